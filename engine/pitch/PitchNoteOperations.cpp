/*
 * Builds a clip's notes from segmented pitch frames and edits that list in place. Frames and
 * samples meet through one mapping: a frame stands for the centre of its analysis window. Split
 * and merge measure the median pitch again for the ranges they change and, like the octave shift,
 * reset autoTargetMidi to -1. findNoteSplitPoint only proposes a sample; with the same minimum
 * distance, its result passes splitNote's length check.
 */
#include "engine/pitch/PitchNoteOperations.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
PitchNotes::iterator findNote (PitchNotes& notes, int id)
{
    return std::find_if (notes.begin(), notes.end(), [id] (const PitchRenderPlan::Note& n) { return n.id == id; });
}

// Negative values mean unset, so a target or strength of 0 counts as an edit. autoTargetMidi is
// not looked at.
bool carriesEdit (const PitchRenderPlan::Note& n)
{
    return n.targetMidi >= 0 || std::abs (n.offsetCents) > 1.0e-4f || n.strength >= 0.0f || n.flatten >= 0.0f ||
           n.vibratoKeep >= 0.0f || n.detectionOctaveShift != 0;
}

juce::int64 frameCentre (const PitchContour& contour, int frame)
{
    // The cast comes first so that the product is formed in 64 bits. With a hop of 256 and a
    // window of 2048, frame 10 lies at 2560 + 1024 = 3584.
    return (juce::int64)frame * contour.hopSize + contour.windowSize / 2;
}

// The element at n/2 (the upper middle for an even count); a copy is sorted.
template <typename T>
T upperMedian (std::vector<T> values)
{
    // Only the middle element needs its final place. values must not be empty; both callers check
    // that first.
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t)(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The median MIDI pitch of the voiced frames in [from, to]; false for none.
bool medianMidi (const PitchContour& contour, int from, int to, double& out)
{
    std::vector<double> pitches;
    for (int k = from; k <= to; ++k)
        if (const float f = contour.frames[(size_t)k].f0Hz; f > 0.0f)
            pitches.push_back (69.0 + 12.0 * std::log2 (f / 440.0));
    if (pitches.empty())
        return false;
    out = upperMedian (std::move (pitches));
    return true;
}
} // namespace

PitchNotes notesFromSegments (const PitchContour& contour, const std::vector<PitchNoteSegmenter::Segment>& segments)
{
    PitchNotes notes;
    const juce::int64 hop = contour.hopSize, half = contour.windowSize / 2;
    for (const auto& segment : segments)
    {
        if (segment.startFrame >= segment.endFrame)
            continue;
        PitchRenderPlan::Note note;
        note.id = (int)notes.size() + 1;
        note.startSample = segment.startFrame * hop + half;
        // The end lies half a hop past the last frame's centre. With hop 256 and window 2048,
        // frames 10 to 19 give 3584 to 6016, and a segment starting at frame 20 begins at 6144, so
        // the two do not overlap.
        note.endSample = (segment.endFrame - 1) * hop + half + hop / 2;
        note.medianF0 = segment.frequencyHz;
        notes.push_back (note);
    }
    return notes;
}

PitchNotes carryOverNoteEdits (PitchNotes newNotes, const PitchNotes& oldNotes, int* lostEdits)
{
    // New notes choose in list order and an old note is given out once. When an old note now falls
    // into two, the first in the list takes its id and edits and the other becomes a new note.
    std::vector<bool> taken (oldNotes.size(), false), matched (newNotes.size(), false);
    for (size_t i = 0; i < newNotes.size(); ++i)
    {
        auto& n = newNotes[i];
        const auto length = n.endSample - n.startSample;
        if (length <= 0)
            continue;
        int best = -1;
        juce::int64 bestOverlap = 0;
        for (size_t j = 0; j < oldNotes.size(); ++j)
        {
            if (taken[j])
                continue;
            const auto& o = oldNotes[j];
            const auto overlap = std::min (o.endSample, n.endSample) - std::max (o.startSample, n.startSample);
            if (overlap > bestOverlap)
            {
                bestOverlap = overlap;
                best = (int)j;
            }
        }
        // Doubling avoids a rounded half: for a length of 1001, an overlap of 500 fails and 501
        // matches.
        if (best < 0 || 2 * bestOverlap < length)
            continue;
        const auto& o = oldNotes[(size_t)best];
        taken[(size_t)best] = true;
        matched[i] = true;
        n.id = o.id;
        n.targetMidi = o.targetMidi;
        n.autoTargetMidi = o.autoTargetMidi;
        n.offsetCents = o.offsetCents;
        n.strength = o.strength;
        n.flatten = o.flatten;
        n.vibratoKeep = o.vibratoKeep;
        n.detectionOctaveShift = o.detectionOctaveShift;
    }

    // Unmatched old ids count too, so a dropped note's id does not pass to a different note: after
    // old ids 1, 2 and 5 the first new one is 6.
    int top = 0;
    for (const auto& o : oldNotes)
        top = std::max (top, o.id);
    for (size_t i = 0; i < newNotes.size(); ++i)
        if (matched[i])
            top = std::max (top, newNotes[i].id);
    for (size_t i = 0; i < newNotes.size(); ++i)
        if (!matched[i])
            newNotes[i].id = ++top;

    if (lostEdits != nullptr)
    {
        *lostEdits = 0;
        for (size_t j = 0; j < oldNotes.size(); ++j)
            if (!taken[j] && carriesEdit (oldNotes[j]))
                ++*lostEdits;
    }
    return newNotes;
}

bool splitNote (PitchNotes& notes, int id, juce::int64 splitSample, juce::int64 minLength, const PitchContour& contour)
{
    const auto note = findNote (notes, id);
    if (note == notes.end() || splitSample - note->startSample < minLength || note->endSample - splitSample < minLength)
        return false;
    int top = 0;
    for (const auto& n : notes)
        top = std::max (top, n.id);
    auto second = *note;
    second.id = top + 1;
    second.startSample = splitSample;
    // Runs before the first half changes, since it needs the old end and the whole note's median
    // as fallback.
    second.medianF0 = medianF0InRange (contour, splitSample, note->endSample, note->medianF0);
    second.autoTargetMidi = -1;
    note->medianF0 = medianF0InRange (contour, note->startSample, splitSample, note->medianF0);
    note->endSample = splitSample;
    note->autoTargetMidi = -1;
    // Inserting can reallocate the list and invalidate note, so it comes last.
    notes.insert (note + 1, second);
    return true;
}

bool mergeNoteWithNext (PitchNotes& notes, int id, const PitchContour& contour)
{
    const auto note = findNote (notes, id);
    if (note == notes.end())
        return false;
    // The next note is found by start time, not by list position; notes that start before this
    // one's end are passed over.
    auto next = notes.end();
    for (auto it = notes.begin(); it != notes.end(); ++it)
        if (it != note && it->startSample >= note->endSample &&
            (next == notes.end() || it->startSample < next->startSample))
            next = it;
    if (next == notes.end())
        return false;
    // The first note keeps its id and edits; those of the next go with it. A gap between the two
    // becomes part of the note.
    note->endSample = std::max (note->endSample, next->endSample);
    note->medianF0 = medianF0InRange (contour, note->startSample, note->endSample, note->medianF0);
    note->autoTargetMidi = -1;
    notes.erase (next);
    return true;
}

double detectedMidi (const PitchRenderPlan::Note& note)
{
    const double hz = note.medianF0 * std::pow (2.0, note.detectionOctaveShift);
    // The floor of 1 Hz keeps the logarithm finite when medianF0 is 0. 220 Hz with a shift of 1
    // gives 440 Hz, so 69.
    return 12.0 * std::log2 (std::max (hz, 1.0) / 440.0) + 69.0;
}

bool shiftNoteOctave (PitchNotes& notes, int id, int delta)
{
    const auto note = findNote (notes, id);
    if (note == notes.end())
        return false;
    const int shifted = std::clamp (note->detectionOctaveShift + delta, -3, 3);
    // At the limit nothing changes and the result is false: 3 plus 1 stays 3, while 2 plus 5
    // becomes 3 and succeeds.
    if (shifted == note->detectionOctaveShift)
        return false;
    note->detectionOctaveShift = shifted;
    note->autoTargetMidi = -1;
    return true;
}

double medianF0InRange (const PitchContour& contour, juce::int64 start, juce::int64 end, double fallback)
{
    if (contour.frames.empty() || start >= end)
        return fallback;
    std::vector<float> f0;
    for (int k = contour.frameForSample (start), last = contour.frameForSample (end - 1); k <= last; ++k)
        if (const float f = contour.frames[(size_t)k].f0Hz; f > 0.0f)
            f0.push_back (f);
    return f0.empty() ? fallback : upperMedian (std::move (f0));
}

juce::int64 findNoteSplitPoint (const PitchNotes& notes, int id, const PitchContour& contour, juce::int64 minDistance)
{
    const auto note = std::find_if (notes.begin(), notes.end(), [id] (const PitchRenderPlan::Note& n) { return n.id == id; });
    if (note == notes.end() || contour.frames.empty() || contour.hopSize < 1 || !(contour.sampleRate > 0.0))
        return -1;
    const int a = contour.frameForSample (note->startSample);
    const int z = contour.frameForSample (std::max (note->startSample, note->endSample - 1));
    std::vector<int> candidates;
    // The first and last frames are left out so that each candidate has a frame on both sides to
    // compare with.
    for (int k = a + 1; k <= z - 1; ++k)
    {
        const auto centre = frameCentre (contour, k);
        if (centre - note->startSample >= minDistance && note->endSample - centre >= minDistance)
            candidates.push_back (k);
    }
    if (candidates.empty())
        return -1;

    const auto level = [&] (int k) { return (double)contour.frames[(size_t)k].levelDb; };
    const auto loudest = [&] (int from, int to) // over [from, to]
    {
        double top = -1000.0;
        for (int k = from; k <= to; ++k)
            top = std::max (top, level (k));
        return top;
    };

    const double secondsPerFrame = contour.hopSize / contour.sampleRate;
    const int r = std::max (2, (int)std::lround (0.12 / secondsPerFrame));
    int split = -1;
    double bestDip = 0.0;
    for (int k : candidates)
    {
        const double before = loudest (std::max (a, k - r), k - 1);
        const double after = loudest (k + 1, std::min (k + r, z));
        // Taking the quieter side keeps a steady fade from counting as a dip. Sides at -20 and -24
        // dB around -30 dB give 6 dB.
        const double dip = std::min (before, after) - level (k);
        if (dip > bestDip)
        {
            bestDip = dip;
            split = k;
        }
    }

    if (split < 0 || bestDip < 2.5)
    {
        // Compares the median pitch of the w frames before k with that of the w frames from k on.
        // Candidates with no voiced frame on one side are skipped.
        const int w = std::max (3, r / 2);
        double bestJump = -1.0;
        int jumpFrame = -1;
        for (int k : candidates)
        {
            double left = 0.0, right = 0.0;
            if (!medianMidi (contour, std::max (a, k - w), std::min (z, k - 1), left) ||
                !medianMidi (contour, std::max (a, k), std::min (z, k + w - 1), right))
                continue;
            const double jump = std::abs (right - left) * 100.0;
            if (jump > bestJump)
            {
                bestJump = jump;
                jumpFrame = k;
            }
        }
        // Candidates are consecutive frames, so their midpoint is one of them and keeps
        // minDistance. bestJump is still -1 when no candidate could be compared, which also leads
        // to the midpoint.
        split = bestJump >= 30.0 ? jumpFrame : (candidates.front() + candidates.back()) / 2;
    }
    return frameCentre (contour, split);
}
} // namespace Virodad
