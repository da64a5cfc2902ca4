/*
 * Turns the note model's per-frame scores into timed notes. The decoder works on its own copies:
 * it blanks pitches out of range, may strengthen onsets from sudden rises in energy, then follows
 * each onset peak forward until the energy fades. Notes found this way erase their energy from a
 * further copy, and the optional sweep builds more notes from what is left, so it has to come
 * second. Frame spans become seconds and velocities at the end, and pitch-bend curves survive only
 * on notes that overlap no other.
 */
#include "ml/transcription/NoteEventDecoding.h"

#include <algorithm>
#include <cmath>

namespace Virodad::AudioToMidi
{
namespace
{
constexpr int pitchBins = 88;
constexpr int contourBins = 264;

// A note in frame units. The end frame is exclusive, and amplitude is the mean frame energy over
// the span.
struct Candidate
{
    std::int32_t start = 0, end = 0, bin = 0;
    float amplitude = 0.0f;
};

void constrainPitchRange (std::vector<float>& onsets, std::vector<float>& frames, int n, const DecodeSettings& s)
{
    // Bin 0 is MIDI pitch 21 and hi is exclusive, hence 21 and 20. A range of 36 to 96 gives lo 15
    // and hi 76, keeping bins 15 to 75. Both arrays are blanked, so neither the onset peaks nor
    // the sweep can bring an excluded pitch back.
    const int lo = std::clamp (s.minMidiPitch - 21, 0, pitchBins);
    const int hi = std::clamp (s.maxMidiPitch - 20, 0, pitchBins);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < pitchBins; ++j)
            if (j < lo || j >= hi)
                onsets[(size_t) (i * pitchBins + j)] = frames[(size_t) (i * pitchBins + j)] = 0.0f;
}

// Scores a cell by its smallest rise over the previous depth frames, so a jump counts only if it
// stands out from all of them. With energies 0.1, 0.2, 0.7 and depth 2 the rises are 0.5 and 0.6,
// and 0.5 is kept. The first depth frames get no score.
void inferOnsetsFromFrames (std::vector<float>& onsets, const std::vector<float>& frames, int n, int depth)
{
    std::vector<float> diff ((size_t) n * pitchBins, 0.0f);
    float maxDiff = 0.0f;
    for (int i = std::min (n, depth); i < n; ++i)
        for (int j = 0; j < pitchBins; ++j)
        {
            float d = 0.0f;
            for (int back = 1; back <= depth; ++back)
            {
                const float before = i - back >= 0 ? frames[(size_t) ((i - back) * pitchBins + j)] : 0.0f;
                const float step = frames[(size_t) (i * pitchBins + j)] - before;
                d = back == 1 ? step : std::min (d, step);
            }
            d = std::max (d, 0.0f);
            diff[(size_t) (i * pitchBins + j)] = d;
            maxDiff = std::max (maxDiff, d);
        }
    // No rise anywhere: nothing to add, and the division below would be by zero.
    if (maxDiff <= 0.0f)
        return;
    // Brings the rises to the scale of the model's own onsets. With a top onset of 0.8 and a top
    // rise of 0.5 the scale is 1.6, so a rise of 0.25 counts as 0.4. Taking the larger value means
    // an existing onset is never lowered.
    const float scale = *std::max_element (onsets.begin(), onsets.end()) / maxDiff;
    for (size_t k = 0; k < onsets.size(); ++k)
        onsets[k] = std::max (onsets[k], scale * diff[k]);
}

// Per-bin maxima of the remaining energy, so the sweep rescans only the
// columns a new note touched.
class ColumnMaxTracker
{
public:
    // Holds a reference to the matrix, not a copy: whoever writes to a column must call
    // refreshColumn for it before the next globalMax.
    ColumnMaxTracker (const std::vector<float>& m, int n) : remaining (m), frames (n)
    {
        for (int j = 0; j < pitchBins; ++j)
            refreshColumn (j);
    }

    void refreshColumn (int j)
    {
        float best = 0.0f;
        int at = 0;
        // The strict comparison keeps the earliest of equal maxima. A column with nothing above
        // zero reports 0 at frame 0.
        for (int i = 0; i < frames; ++i)
            if (remaining[(size_t) (i * pitchBins + j)] > best)
            {
                best = remaining[(size_t) (i * pitchBins + j)];
                at = i;
            }
        maxValue[(size_t) j] = best;
        maxFrame[(size_t) j] = at;
    }

    struct Peak
    {
        float value;
        int frame, bin;
    };

    Peak globalMax() const
    {
        Peak p{maxValue[0], maxFrame[0], 0};
        // Ties go to the earlier frame, then the lower bin, the same cell a first-maximum scan of
        // the whole frame-major matrix would find.
        for (int j = 1; j < pitchBins; ++j)
            if (maxValue[(size_t) j] > p.value || (maxValue[(size_t) j] == p.value && maxFrame[(size_t) j] < p.frame))
                p = {maxValue[(size_t) j], maxFrame[(size_t) j], j};
        return p;
    }

private:
    const std::vector<float>& remaining;
    int frames;
    float maxValue[pitchBins]{};
    int maxFrame[pitchBins]{};
};

// Clears the two neighbouring semitones as well, so energy spilt beside a note does not become a
// note of its own. The edge tests matter because bin 87 plus one would be bin 0 of the next frame.
void clearCell (std::vector<float>& m, int frame, int bin)
{
    m[(size_t) (frame * pitchBins + bin)] = 0.0f;
    if (bin < pitchBins - 1)
        m[(size_t) (frame * pitchBins + bin + 1)] = 0.0f;
    if (bin > 0)
        m[(size_t) (frame * pitchBins + bin - 1)] = 0.0f;
}

float meanOver (const std::vector<float>& frames, int start, int end, int bin)
{
    double sum = 0.0;
    for (int f = start; f < end; ++f)
        sum += frames[(size_t) (f * pitchBins + bin)];
    return end > start ? (float) (sum / (end - start)) : 0.0f;
}

// Finds the strongest contour bin near the note's pitch in each frame, favouring bins close to the
// centre through a Gaussian with a deviation of 5 bins. There are 36 contour bins to the octave
// from 27.5 Hz, so pitch 69 (440 Hz) has centre 144, and a tolerance of 25 searches bins 119 to
// 169.
std::vector<float> estimatePitchBends (const std::vector<float>& contour, int start, int end, int pitch, int tol)
{
    const double hz = 440.0 * std::pow (2.0, (pitch - 69) / 12.0);
    const int centre = (int) std::nearbyint (36.0 * std::log2 (hz / 27.5));
    const int lo = std::max (centre - tol, 0), hi = std::min (centre + tol + 1, contourBins);
    std::vector<float> bends;
    if (lo >= hi)
        return bends;
    std::vector<float> weight ((size_t) (hi - lo));
    for (int j = lo; j < hi; ++j)
    {
        const double z = (j - centre) / 5.0;
        weight[(size_t) (j - lo)] = (float) std::exp (-0.5 * z * z);
    }
    bends.reserve ((size_t) std::max (end - start, 0));
    for (int f = start; f < end; ++f)
    {
        float best = -1.0f;
        int bestBin = lo;
        for (int j = lo; j < hi; ++j)
        {
            const float v = contour[(size_t) (f * contourBins + j)] * weight[(size_t) (j - lo)];
            if (v > best)
            {
                best = v;
                bestBin = j;
            }
        }
        // Three bins make a semitone, so a best bin of 147 around centre 144 is a bend of +1.
        bends.push_back ((float) (bestBin - centre) / 3.0f);
    }
    return bends;
}

// Clears the curves of both notes in an overlapping pair, since bends from all notes end up in one
// shared lane. Sorting indices leaves the events in place, and sorting by start lets the inner
// loop stop at the first note that begins at or after the current end. Notes that merely touch
// keep their curves.
void dropOverlappingPitchBends (std::vector<NoteEvent>& events)
{
    std::vector<size_t> order (events.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort (order.begin(), order.end(),
               [&] (size_t a, size_t b)
               {
                   const auto& x = events[a];
                   const auto& y = events[b];
                   if (x.startSeconds != y.startSeconds)
                       return x.startSeconds < y.startSeconds;
                   if (x.endSeconds != y.endSeconds)
                       return x.endSeconds < y.endSeconds;
                   return x.pitch < y.pitch;
               });
    std::vector<bool> marked (events.size(), false);
    for (size_t p = 0; p < order.size(); ++p)
        for (size_t q = p + 1; q < order.size() && events[order[q]].startSeconds < events[order[p]].endSeconds; ++q)
            marked[order[p]] = marked[order[q]] = true;
    for (size_t i = 0; i < events.size(); ++i)
        if (marked[i])
            events[i].pitchBends.clear();
}

double frameSeconds (int f)
{
    // A frame is 256 samples at 22,050 Hz, about 11.6 ms, less a fixed correction for each full
    // 172 frames. Frame 171 is at 1.9853 s and frame 172 at 1.9866 s: the correction is smaller
    // than a frame, so time still moves forward.
    return f * 256.0 / 22050.0 - std::floor (f / 172.0) * 0.010326077097505668;
}
} // namespace

std::vector<NoteEvent> decodeNotes (const ModelOutput& output, const DecodeSettings& s)
{
    const int n = output.frames;
    // A negative frame count is raised to zero before the cast, which would otherwise make it
    // huge.
    const auto cells = (size_t) std::max (n, 0) * pitchBins;
    if (n <= 1 || output.note.size() < cells || output.onset.size() < cells
        || (s.includePitchBends && output.contour.size() < (size_t) n * contourBins))
        return {};
    std::vector<float> frames (output.note.begin(), output.note.begin() + (std::ptrdiff_t) cells);
    std::vector<float> onsets (output.onset.begin(), output.onset.begin() + (std::ptrdiff_t) cells);
    const int tol = std::max (s.energyToleranceFrames, 1);
    const int minLen = std::max (s.minNoteLengthFrames, 0);
    const float thr = s.frameThreshold;

    constrainPitchRange (onsets, frames, n, s);
    if (s.inferOnsets)
        inferOnsetsFromFrames (onsets, frames, n, 2);

    std::vector<std::pair<int, int>> peaks;
    for (int i = 1; i < n - 1; ++i)
        for (int j = 0; j < pitchBins; ++j)
        {
            // A peak must be strictly higher than both neighbours in time, so the first and last
            // frames cannot hold one, and neither can a plateau such as 0.2, 0.6, 0.6, 0.2.
            const float v = onsets[(size_t) (i * pitchBins + j)];
            if (v >= s.onsetThreshold && v > onsets[(size_t) ((i - 1) * pitchBins + j)]
                && v > onsets[(size_t) ((i + 1) * pitchBins + j)])
                peaks.emplace_back (i, j);
        }
    // Latest frame first. Later notes claim their energy before earlier ones are followed, so a
    // repeated pitch is split: with onsets at frames 40 and 90, the walk from 40 meets cleared
    // cells at 90 and ends there.
    std::sort (peaks.begin(), peaks.end(), [] (auto a, auto b) { return a > b; });

    auto remaining = frames;
    const auto at = [&] (int f, int b) -> float& { return remaining[(size_t) (f * pitchBins + b)]; };
    std::vector<Candidate> candidates;
    for (const auto& [h, b] : peaks)
    {
        if (h >= n - 1)
            continue;
        int i = h + 1, k = 0;
        while (i < n - 1 && k < tol)
        {
            // Counts quiet frames in a row, and a loud one resets the count, so short dips do not
            // break a note. Taking k off afterwards removes the quiet tail: energy gone from frame
            // 30 with a tolerance of 11 stops the walk at 41 and gives end 30.
            k = at (i, b) < thr ? k + 1 : 0;
            ++i;
        }
        const int end = i - k;
        // A minimum of 11 needs at least 12 frames. A rejected note leaves its energy in place for
        // the sweep.
        if (end - h <= minLen)
            continue;
        for (int f = h; f < end; ++f)
            clearCell (remaining, f, b);
        // The mean comes from frames, not remaining, where these cells have just been zeroed.
        candidates.push_back ({h, end, b, meanOver (frames, h, end, b)});
    }

    if (s.sweepRemainingEnergy)
    {
        ColumnMaxTracker tracker (remaining, n);
        // Takes the strongest cell left, grows it both ways and erases what it covers. Each pass
        // zeroes at least its own peak, so with a threshold of zero or more the loop ends.
        for (;;)
        {
            const auto peak = tracker.globalMax();
            if (peak.value <= thr)
                break;
            const int m = peak.frame, b = peak.bin;
            at (m, b) = 0.0f;
            int i = m + 1, k = 0;
            while (i < n - 1 && k < tol)
            {
                // The energy is tested before the cell is cleared; the other way round each frame
                // would look quiet.
                k = at (i, b) < thr ? k + 1 : 0;
                clearCell (remaining, i, b);
                ++i;
            }
            int e = i - 1 - k;
            i = m - 1;
            k = 0;
            while (i > 0 && k < tol)
            {
                k = at (i, b) < thr ? k + 1 : 0;
                clearCell (remaining, i, b);
                --i;
            }
            // Steps back over the quiet frames: with energy gone from frame 40 downwards and a
            // tolerance of 11, i stops at 29 and start is 41.
            int start = i + 1 + k;
            // The walks cleared cells in these three columns only. A stale maximum would send the
            // sweep back to a cell already erased.
            if (b >= 1)
                tracker.refreshColumn (b - 1);
            tracker.refreshColumn (b);
            if (b <= pitchBins - 2)
                tracker.refreshColumn (b + 1);
            start = std::clamp (start, 0, n - 1);
            e = std::clamp (e, 0, n - 1);
            if (e - start > minLen)
                candidates.push_back ({start, e, b, meanOver (frames, start, e, b)});
        }
    }

    std::vector<NoteEvent> events;
    events.reserve (candidates.size());
    for (const auto& c : candidates)
    {
        NoteEvent ev;
        ev.pitch = c.bin + 21;
        // A mean of 0.6 gives 76. The floor of 1 is needed because MIDI reads a note-on with
        // velocity 0 as a note-off.
        ev.velocity = std::clamp ((int) std::nearbyint (c.amplitude * 127.0f), 1, 127);
        ev.startSeconds = frameSeconds (c.start);
        ev.endSeconds = frameSeconds (c.end);
        if (! (ev.endSeconds > ev.startSeconds))
            continue;
        if (s.includePitchBends)
            ev.pitchBends = estimatePitchBends (output.contour, c.start, c.end, ev.pitch, s.pitchBendToleranceBins);
        events.push_back (std::move (ev));
    }
    if (s.includePitchBends)
        dropOverlappingPitchBends (events);
    // Onset notes were collected from last to first and swept notes by strength, so time order is
    // made here. Notes equal in start and pitch keep the order they were found in, onset notes
    // first.
    std::stable_sort (events.begin(), events.end(),
                      [] (const NoteEvent& a, const NoteEvent& b)
                      {
                          if (a.startSeconds != b.startSeconds)
                              return a.startSeconds < b.startSeconds;
                          return a.pitch < b.pitch;
                      });
    return events;
}
} // namespace Virodad::AudioToMidi
