/*
 * Turns frame-wise pitch into note segments in passes that hand on lists of pieces. Frames are
 * tested for voicing, smoothed and joined over short gaps; a tracker then starts a new piece when
 * the pitch leaves the running median for good. Touching pieces are merged, then cut where the
 * level dips, then trimmed, centred and measured for vibrato and drift. Merging has to come before
 * the level cuts, or it would join repeated notes of one pitch again. Pitch is in MIDI semitones,
 * and frame ranges exclude their end.
 */
#include "engine/pitch/PitchNoteSegmenter.h"

#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

namespace
{
using Value = std::pair<int, double>; // frame, MIDI value

// Median of two heaps: the lower half (max-heap) holds as many values as the
// upper half or one more.
class RunningMedian
{
public:
    // At most one value changes heaps per insert. Inserting 3, 1, 2 leaves 1 and 2 in lower and 3
    // in upper, so the median is 2.
    void insert (double v)
    {
        if (lower.empty() || v <= lower.top())
            lower.push (v);
        else
            upper.push (v);
        if (lower.size() > upper.size() + 1)
        {
            upper.push (lower.top());
            lower.pop();
        }
        else if (upper.size() > lower.size())
        {
            lower.push (upper.top());
            upper.pop();
        }
    }
    // Needs at least one value, since top() on an empty heap is undefined; the tracker checks
    // size() first.
    double median() const { return lower.size() != upper.size() ? lower.top() : (lower.top() + upper.top()) * 0.5; }
    size_t size() const { return lower.size() + upper.size(); }
    void clear()
    {
        lower = {};
        upper = {};
    }

private:
    std::priority_queue<double> lower;
    std::priority_queue<double, std::vector<double>, std::greater<double>> upper;
};

double medianOf (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element (v.begin(), v.begin() + (std::ptrdiff_t)mid, v.end());
    const double m = v[mid];
    if (v.size() % 2 != 0)
        return m;
    // nth_element leaves nothing larger than m before mid, so the maximum there is the other
    // middle value: 4, 1, 3, 2 gives (3 + 2) / 2 = 2.5.
    return (m + *std::max_element (v.begin(), v.begin() + (std::ptrdiff_t)mid)) * 0.5;
}

std::vector<double> medianFilter (const std::vector<double>& v, int window)
{
    // Widths below 4 act as 3 frames and even widths gain one: 4 reaches two frames each way, five
    // in all. At the ends the window is cut short.
    const int half = window >= 4 ? window / 2 : 1;
    std::vector<double> out (v.size());
    const int n = (int)v.size();
    for (int i = 0; i < n; ++i)
    {
        const int a = std::max (0, i - half), b = std::min (n - 1, i + half);
        out[(size_t)i] = medianOf (std::vector<double> (v.begin() + a, v.begin() + b + 1));
    }
    return out;
}

struct Working
{
    // values holds voiced frames only, so it can be shorter than end - start where a gap was
    // bridged.
    int start = 0, end = 0;
    std::vector<Value> values;
};

std::vector<double> valuesOf (const std::vector<Value>& v)
{
    std::vector<double> out;
    out.reserve (v.size());
    for (const auto& p : v)
        out.push_back (p.second);
    return out;
}

// Compares a median near the end with one near the start, leaving out a tenth of the frames on
// each side.
float driftOf (const std::vector<double>& trend)
{
    const int n = (int)trend.size();
    const int m = n / 10;
    int t = std::max (1, (n - 2 * m) / 4);
    if (t < 2)
        t = 1;
    const double a = medianOf (std::vector<double> (trend.begin() + m, trend.begin() + m + t));
    const double b = medianOf (std::vector<double> (trend.begin() + (n - m - t), trend.begin() + (n - m)));
    double drift = b - a;
    const int divisor = n - 2 * m - t;
    // The medians sit divisor frames apart, so the difference is stretched to the full length. For
    // 100 frames m is 10, t is 20 and the divisor 60; a rise of 0.01 per frame gives 0.6 * 99 / 60
    // = 0.99.
    if (divisor > 0)
        drift *= (double)(n - 1) / divisor;
    return (float)drift;
}

void analyseMovement (const std::vector<double>& values, double spf, PitchNoteSegmenter::Segment& out)
{
    const int n = (int)values.size();
    if (n < 30)
        return;
    const auto trend = medianFilter (values, (int)std::lround (0.25 / spf));
    std::vector<double> residual ((size_t)n);
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        residual[(size_t)i] = values[(size_t)i] - trend[(size_t)i];
        energy += residual[(size_t)i] * residual[(size_t)i];
    }
    // Set before the vibrato tests, so a note without vibrato still gets its drift.
    out.driftSemitones = driftOf (trend);

    // Lags of 0.11 to 0.4 s cover rates from 9 down to 2.5 Hz, or 19 to 69 frames at 5.8 ms each.
    // The limit of n / 2 keeps at least half of the note overlapping itself.
    const int lmin = std::max (2, (int)std::lround (0.111111 / spf));
    const int lmax = std::min ((int)std::lround (0.4 / spf), n / 2);
    if (energy <= 1e-9 || lmin >= lmax)
        return;
    std::vector<double> acf ((size_t)(lmax - lmin + 1), 0.0);
    for (int l = lmin; l <= lmax; ++l)
    {
        double s = 0.0;
        for (int j = 0; j + l < n; ++j)
            s += residual[(size_t)j] * residual[(size_t)(j + l)];
        // Longer lags sum fewer products, so the energy is scaled to the overlap to keep lags
        // comparable.
        const double norm = (double)(n - l) * energy / n;
        acf[(size_t)(l - lmin)] = norm > 1e-12 ? s / norm : 0.0;
    }
    const auto peak = std::max_element (acf.begin(), acf.end());
    const double A = *peak;
    if (A < 0.3)
        return;
    // Multiples of the period correlate about as well, so the first lag reaching 85 % of the peak
    // is followed up to its local top. With 0.80 at lag 30 and 0.82 at lag 60, the threshold of
    // 0.697 is met on the rise to 30.
    int i = 0;
    while (acf[(size_t)i] < 0.85 * A)
        ++i;
    while (i + 1 < (int)acf.size() && acf[(size_t)i + 1] > acf[(size_t)i])
        ++i;
    double period = lmin + i;
    if (i > 0 && i + 1 < (int)acf.size())
    {
        // A parabola through the top and its neighbours places the period between frames: 0.6,
        // 0.8, 0.7 shifts it by -0.1 / -0.6, about 0.17 frame.
        const double a = acf[(size_t)i - 1], b = acf[(size_t)i], c = acf[(size_t)i + 1];
        const double den = a - 2.0 * b + c;
        if (std::abs (den) > 1e-12)
            period += std::clamp ((a - c) / (2.0 * den), -0.5, 0.5);
    }
    const int peakIndex = (int)(peak - acf.begin());
    const auto slow = medianFilter (values, 2 * (lmin + peakIndex) + 1);
    std::vector<double> deviation ((size_t)n);
    for (int k = 0; k < n; ++k)
        deviation[(size_t)k] = std::abs (values[(size_t)k] - slow[(size_t)k]);
    // A sine's median absolute value is its amplitude divided by the square root of 2, so the
    // factor restores the amplitude: 0.2 semitones become 28 cents.
    const double depth = medianOf (deviation) * std::sqrt (2.0) * 100.0;
    if (depth < 8.0)
        return;
    out.vibratoRateHz = (float)(1.0 / (period * spf));
    out.vibratoDepthCents = (float)depth;
    out.driftSemitones = driftOf (slow);
}
} // namespace

std::vector<PitchNoteSegmenter::Segment> PitchNoteSegmenter::segment (const Virodad::PitchContour& contour,
                                                                      const Params& params)
{
    Virodad::warnIfOnRenderPath ("PitchNoteSegmenter::segment");
    std::vector<Segment> notes;
    const int count = (int)contour.frames.size();
    const double spf = contour.sampleRate > 0.0 ? contour.hopSize / contour.sampleRate : 0.0;
    if (count == 0 || !(spf > 0.0))
        return notes;

    // 1-2. Voiced frames and their (smoothed) MIDI values.
    std::vector<char> voiced ((size_t)count, 0);
    std::vector<double> raw ((size_t)count, 0.0);
    for (int k = 0; k < count; ++k)
    {
        const auto& f = contour.frames[(size_t)k];
        // raw stays 0 for unvoiced frames, so later passes must test voiced before using a value.
        voiced[(size_t)k] = f.f0Hz > 0.0f && f.clarity >= params.minClarity && f.levelDb >= params.minLevelDb;
        if (voiced[(size_t)k])
            raw[(size_t)k] = 69.0 + 12.0 * std::log2 (f.f0Hz / 440.0);
    }
    auto value = raw;
    const int h = params.medianWindowFrames / 2;
    if (h >= 1)
    {
        // Reads raw and writes value, so smoothed frames do not feed the next median. In 60, 60,
        // 72, 60, 60 the middle frame becomes 60.
        std::vector<double> around;
        for (int k = 0; k < count; ++k)
        {
            if (!voiced[(size_t)k])
                continue;
            around.clear();
            for (int j = std::max (0, k - h); j <= std::min (count - 1, k + h); ++j)
                if (voiced[(size_t)j])
                    around.push_back (raw[(size_t)j]);
            value[(size_t)k] = medianOf (around);
        }
    }

    // 3. Short unvoiced gaps between voiced frames stay in the phrase.
    std::vector<char> inPhrase (voiced);
    const int G = (int)std::floor (params.maxGapSeconds / spf + 0.5);
    for (int k = 0; k < count;)
    {
        if (voiced[(size_t)k])
        {
            ++k;
            continue;
        }
        int e = k;
        while (e < count && !voiced[(size_t)e])
            ++e;
        // A gap at either end of the contour has no voiced frame on one side and stays out.
        if (k > 0 && e < count && e - k <= G)
            std::fill (inPhrase.begin() + k, inPhrase.begin() + e, 1);
        k = e;
    }

    // 4. Lengths in frames, tolerances in semitones.
    const int minNote = params.minNoteSeconds <= 0.0
                            ? 1
                            : std::max (1, (int)std::floor ((params.minNoteSeconds + contour.windowSize / contour.sampleRate) / spf + 0.5));
    const int minSplit = params.minSplitSeconds <= 0.0 ? 1 : std::max (1, (int)std::lround (params.minSplitSeconds / spf));
    const int sustain = std::max (minSplit, (int)std::lround (params.sustainSeconds / spf));
    const double base = params.toleranceCents / 100.0, stable = params.stableRangeCents / 100.0,
                 cap = params.maxToleranceCents / 100.0;

    // 5. Pitch-change segmentation.
    std::vector<Working> emitted;
    bool open = false;
    Working current;
    RunningMedian P, D;
    // Frames outside the tolerance wait here until they prove to be a new pitch or a passing
    // excursion.
    std::vector<Value> pending;
    auto accept = [&] (int k, double v)
    {
        // The deviation is taken before v enters P, so v does not pull the median it is measured
        // against.
        if (P.size() > 0)
            D.insert (std::abs (v - P.median()));
        P.insert (v);
        current.values.push_back ({ k, v });
    };
    // Returns an excursion to the current piece. It has to run before a later frame is accepted,
    // to keep values in frame order.
    auto flush = [&]
    {
        for (const auto& p : pending)
            accept (p.first, p.second);
        pending.clear();
    };
    // e is exclusive. Pending frames are dropped here, so callers flush them or move them out
    // first.
    auto close = [&] (int e)
    {
        if (!current.values.empty())
        {
            current.end = e;
            emitted.push_back (current);
        }
        P.clear();
        D.clear();
        current = {};
        pending.clear();
        open = false;
    };
    for (int k = 0; k < count; ++k)
    {
        if (!inPhrase[(size_t)k])
        {
            if (open)
            {
                flush();
                close (k);
            }
            continue;
        }
        if (!open)
        {
            open = true;
            current = {};
            current.start = k;
        }
        if (!voiced[(size_t)k])
        {
            // A bridged gap ends the wait: a change not yet confirmed stays in the current piece.
            flush();
            continue;
        }
        const double v = value[(size_t)k];
        if (P.size() == 0)
        {
            accept (k, v);
            continue;
        }
        const double m = P.median();
        // Base applies until there are six values. After that the defaults turn a median deviation
        // of 0.3 into 0.75 semitones, raise 0.1 to the base of 0.5 and hold 1.0 at the cap of 1.8,
        // so a wavering note tolerates more.
        const double tol = P.size() < 6 || D.size() < 5 ? base : std::max (base, std::min (params.madMultiplier * D.median(), cap));
        if (std::abs (v - m) <= tol)
        {
            flush();
            accept (k, v);
            continue;
        }
        pending.push_back ({ k, v });
        double largest = 0.0, lo = pending.front().second, hi = lo;
        for (const auto& p : pending)
        {
            largest = std::max (largest, std::abs (p.second - m));
            lo = std::min (lo, p.second);
            hi = std::max (hi, p.second);
        }
        // A long run splits if its last value is still near the farthest distance, so not on its
        // way back; a shorter one only if it is level. At 5.8 ms per frame, five frames between
        // 62.00 and 62.10 against a median of 60 are enough.
        const bool split = ((int)pending.size() >= sustain && std::abs (pending.back().second - m) >= largest - stable)
                           || ((int)pending.size() >= minSplit && hi - lo <= stable);
        if (split)
        {
            // The new piece starts at the first deviating frame, not where the change was
            // confirmed. pending is moved out before close clears it, and open is set again after
            // close resets it.
            const int s = pending.front().first;
            auto taken = std::move (pending);
            pending.clear();
            close (s);
            open = true;
            current.start = s;
            for (const auto& p : taken)
                accept (p.first, p.second);
        }
    }
    if (open)
    {
        flush();
        close (count);
    }

    // 6. Merging of short or same-pitch neighbours.
    std::vector<Working> merged;
    for (auto& s : emitted)
    {
        if (!merged.empty())
        {
            // A prev below minNote joins s whatever the pitch; otherwise the medians must lie
            // closer than base: 60.0 and 60.3 join, 60.0 and 61.0 stay apart. prev grows with each
            // merge, and its new median meets the next piece.
            auto& prev = merged.back();
            if (!prev.values.empty() && !s.values.empty() && prev.end == s.start
                && (prev.end - prev.start < minNote
                    || std::abs (medianOf (valuesOf (prev.values)) - medianOf (valuesOf (s.values))) < base))
            {
                prev.values.insert (prev.values.end(), s.values.begin(), s.values.end());
                prev.end = s.end;
                continue;
            }
        }
        merged.push_back (std::move (s));
    }

    // 7. Re-articulations: cut at the quietest frame of a level dip.
    auto level = [&] (int k) { return (double)contour.frames[(size_t)k].levelDb; };
    std::vector<Working> pieces;
    const int L = std::max (1, (int)std::lround (params.onsetWindowSeconds / spf));
    for (auto& s : merged)
    {
        std::vector<int> cuts;
        if (params.onsetDipDb > 0.0f)
        {
            auto isDip = [&] (int l)
            {
                double before = -200.0, after = -200.0;
                for (int j = std::max (s.start, l - L); j < l; ++j)
                    before = std::max (before, level (j));
                for (int j = l + 1; j <= std::min (l + L, s.end - 1); ++j)
                    after = std::max (after, level (j));
                return std::min (before, after) - level (l) >= params.onsetDipDb;
            };
            // Staying minNote frames away from both ends keeps the outer pieces at that length or
            // more.
            for (int l = s.start + minNote; l < s.end - minNote;)
            {
                if (!isDip (l))
                {
                    ++l;
                    continue;
                }
                // Walks through the whole dip first, so one dip gives at most one cut.
                int lowest = l;
                while (l < s.end - minNote && isDip (l))
                {
                    if (level (l) < level (lowest))
                        lowest = l;
                    ++l;
                }
                if (lowest - (cuts.empty() ? s.start : cuts.back()) >= minNote)
                    cuts.push_back (lowest);
            }
        }
        int from = s.start;
        // With s.end as the last cut, the loop also emits the remainder, or the whole piece when
        // there is no dip.
        cuts.push_back (s.end);
        for (int to : cuts)
        {
            Working piece;
            piece.start = from;
            piece.end = to;
            for (const auto& v : s.values)
                if (v.first >= from && v.first < to)
                    piece.values.push_back (v);
            if (!piece.values.empty())
                pieces.push_back (std::move (piece));
            from = to;
        }
    }

    // 8-9. Notes with their centre, vibrato and drift.
    for (auto& s : pieces)
    {
        // Length is checked before the trim, so a trimmed note may be shorter than minNote.
        if (s.end - s.start < minNote || s.values.empty())
            continue;
        if (params.edgeTrimDb > 0.0 && s.end - s.start > 3)
        {
            std::vector<double> levels;
            for (int k = s.start; k < s.end; ++k)
                levels.push_back (level (k));
            const auto nth = levels.begin() + (std::ptrdiff_t)(((levels.size() - 1) * 80) / 100);
            std::nth_element (levels.begin(), nth, levels.end());
            const double threshold = *nth - params.edgeTrimDb;
            // Each edge moves by at most the hops in one window plus two: 2048 / 256 gives 8 + 2 =
            // 10 frames.
            const int maxMove = (contour.windowSize + contour.hopSize - 1) / contour.hopSize + 2;
            int a = s.start, b = s.end;
            for (int moved = 0; moved < maxMove && b - a > 1 && level (a) < threshold; ++moved)
                ++a;
            for (int moved = 0; moved < maxMove && b - a > 1 && level (b - 1) < threshold; ++moved)
                --b;
            if (a != s.start || b != s.end)
            {
                std::vector<Value> inside;
                for (const auto& v : s.values)
                    if (v.first >= a && v.first < b)
                        inside.push_back (v);
                // A trim that would leave no voiced frame is discarded.
                if (!inside.empty())
                {
                    s.start = a;
                    s.end = b;
                    s.values = std::move (inside);
                }
            }
        }
        const auto values = valuesOf (s.values);
        const double m0 = medianOf (values);
        std::vector<double> near;
        for (double v : values)
            if (std::abs (v - m0) <= 1.5)
                near.push_back (v);
        double centre = m0;
        // near can be empty: 60 and 64 have the median 62, both 2 away, so m0 stands. From ten
        // values on, the first fifth is dropped to keep the note's onset out of the centre.
        if (!near.empty())
        {
            if (near.size() >= 10)
                near.erase (near.begin(), near.begin() + (std::ptrdiff_t)(near.size() / 5));
            centre = medianOf (near);
        }
        Segment out;
        out.startFrame = s.start;
        out.endFrame = s.end;
        out.midi = centre;
        out.frequencyHz = 440.0 * std::pow (2.0, (centre - 69.0) / 12.0);
        analyseMovement (values, spf, out);
        notes.push_back (out);
    }
    return notes;
}
