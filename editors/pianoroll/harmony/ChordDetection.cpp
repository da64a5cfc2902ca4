/*
 * Scores weighted pitch-class histograms against the chord table to name chords over time.
 * detectChords places the clips' notes on one timeline and shifts them to a window-aligned origin.
 * It then passes them to detectChordsInWindows, which builds one profile per window, adds the key
 * if a view is given and asks the profile for a chord. The results are shifted back and cut to the
 * stretches that clips cover. The key must be written after the profile is built and before
 * detectChord runs, and it only settles ties. No state survives between calls.
 */
#include "editors/pianoroll/harmony/ChordDetection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Virodad::Harmony
{
namespace
{
// Tolerance for both beats and scores, so rounding noise neither opens an extra window nor decides
// a tie.
constexpr double tiny = 1e-9;

std::vector<int> distinctClasses (int root, const std::vector<int>& intervals)
{
    // Tones that fold onto one class count once: root 0 with 0 4 7 12 gives 0 4 7. A repeat would
    // otherwise skew the average and the share in detectChord.
    std::vector<int> classes;
    for (auto interval : intervals)
    {
        auto pc = normalizePitchClass (root + interval);
        if (std::find (classes.begin(), classes.end(), pc) == classes.end())
            classes.push_back (pc);
    }
    return classes;
}
} // namespace

int PitchClassProfile::keyFitScore (int root, const std::vector<int>& intervals) const
{
    // Without a key every candidate fits equally, so a tied score keeps the earlier candidate.
    if (keyRoot < 0)
        return 0;
    auto r = normalizePitchClass (root);
    int score = 0;
    if (r == keyRoot)
        score += 4;
    if ((keyMask >> r) & 1)
        score += 2;
    // In a key on 0 with mask classes 0 2 4 5 7 9 11, root 7 with 0 4 7 earns 2 + 1 = 3, while
    // root 0 earns 7.
    bool all = true;
    for (auto interval : intervals)
        all = all && ((keyMask >> normalizePitchClass (r + interval)) & 1) != 0;
    if (all)
        score += 1;
    return score;
}

bool PitchClassProfile::detectChord (const ChordDetectionSettings& settings, int& root, juce::String& qualityId,
                                     double& confidence, int* bass) const
{
    // Outputs are reset before any exit. A match rejected for low confidence still leaves its
    // score in confidence, with root and quality blank.
    root = 0;
    qualityId = {};
    confidence = 0.0;
    if (bass != nullptr)
        *bass = -1;
    // With minEnergy at zero or more this also stops silent windows, so the divisions by
    // totalWeight and windowLength below are defined.
    if (settings.minEnergy >= totalWeight || windowLength <= 0.0)
        return false;

    auto lo = std::max (settings.presenceLow, 0.0);
    // hi is kept above lo so the ramp never divides by zero. With 0.05 and 0.2, a presence of
    // 0.125 gives 0.5.
    auto hi = std::max (settings.presenceHigh, lo + tiny);
    auto ramp = [lo, hi] (double presence) {
        if (presence <= lo)
            return 0.0;
        if (presence >= hi)
            return 1.0;
        return (presence - lo) / (hi - lo);
    };

    const ChordType* best = nullptr;
    int bestRoot = 0, bestFit = 0;
    double bestScore = 0.0;
    for (int r = 0; r < 12; ++r)
    {
        for (const auto& row : chordTypes())
        {
            if (row.intervals.empty())
                continue;
            // Score is the mean ramp times the share of all weight the chord explains. With
            // classes 0, 4 and 7 held throughout, 0 4 7 on root 0 scores 1, 0 4 7 10 scores 0.75
            // for its absent tone, and 0 7 scores 0.67 for the unexplained one.
            auto classes = distinctClasses (r, row.intervals);
            double ramps = 0.0, share = 0.0;
            for (auto p : classes)
            {
                // Overlapping notes of one class can add up to more than the window, hence the
                // cap.
                ramps += ramp (std::min (weight[(size_t)p] / windowLength, 1.0));
                share += weight[(size_t)p] / totalWeight;
            }
            auto score = ramps / (double)classes.size() * share;
            // Separates chords with identical tones: 0 4 7 9 on root 0 and 0 3 7 10 on root 9
            // score alike until the bass favours one.
            if (bassPitchClass >= 0 && bassPitchClass == r)
                score *= 1.0 + settings.bassRootBonus;

            bool better = false;
            if (best == nullptr)
                better = score > tiny;
            else if (score > bestScore + tiny)
                better = true;
            else if (std::abs (score - bestScore) <= tiny)
                better = keyFitScore (r, row.intervals) > bestFit;
            if (better)
            {
                // best is read after the loops, so the table behind chordTypes must outlive them.
                best = &row;
                bestRoot = r;
                bestScore = score;
                bestFit = keyFitScore (r, row.intervals);
            }
        }
    }

    // The bass bonus can push a score past 1, so the cap comes only after ranking. The bonus also
    // counts towards minConfidence.
    confidence = std::min (bestScore, 1.0);
    if (best == nullptr || confidence < settings.minConfidence)
        return false;

    // A bass is reported only if it differs from the root, belongs to the chord and sounds for at
    // least the upper presence limit; otherwise it stays -1.
    if (bass != nullptr && bassPitchClass >= 0 && bassPitchClass != bestRoot)
    {
        auto classes = distinctClasses (bestRoot, best->intervals);
        auto presence = std::min (bassWeight / windowLength, 1.0);
        if (std::find (classes.begin(), classes.end(), bassPitchClass) != classes.end() && ramp (presence) >= 1.0)
            *bass = bassPitchClass;
    }
    root = bestRoot;
    qualityId = best->id;
    return true;
}

PitchClassProfile buildPitchClassProfile (const std::vector<DetectionNote>& notes, double from, double to)
{
    PitchClassProfile profile;
    // The returned profile has windowLength 0, which detectChord rejects.
    if (to - from <= tiny)
        return profile;
    int lowest = -1;
    for (const auto& note : notes)
    {
        if (!(note.length > 0.0))
            continue;
        auto overlap = std::min (note.start + note.length, to) - std::max (note.start, from);
        if (overlap <= tiny)
            continue;
        profile.weight[(size_t)normalizePitchClass (note.pitch)] += overlap;
        profile.totalWeight += overlap;
        // The bass is tracked by pitch, not class: a lower note restarts its weight and a repeat
        // adds to it, but the same class an octave up does not. Pitches must not be negative,
        // since -1 means none yet.
        if (lowest < 0 || note.pitch < lowest)
        {
            lowest = note.pitch;
            profile.bassWeight = overlap;
        }
        else if (note.pitch == lowest)
        {
            profile.bassWeight += overlap;
        }
    }
    profile.bassPitchClass = lowest < 0 ? -1 : normalizePitchClass (lowest);
    profile.windowLength = to - from;
    return profile;
}

std::vector<DetectedChord> detectChordsInWindows (const std::vector<DetectionNote>& notes, double totalLength,
                                                  const ChordDetectionSettings& settings, const HarmonyView* view,
                                                  double originBeat)
{
    std::vector<DetectedChord> chords;
    if (totalLength <= tiny || settings.windowBeats <= tiny || notes.empty())
        return chords;

    // A length of 4.5 with one-beat windows gives five, the last half a beat long. Subtracting the
    // tolerance stops a length a hair over 4 from adding a fifth.
    auto windows = (int)std::ceil (totalLength / settings.windowBeats - tiny);
    for (int i = 0; i < windows; ++i)
    {
        auto from = i * settings.windowBeats;
        auto to = std::min ((i + 1) * settings.windowBeats, totalLength);
        if (to - from <= tiny)
            continue;
        auto profile = buildPitchClassProfile (notes, from, to);
        if (view != nullptr)
        {
            // The key is sampled at the window's middle, with originBeat turning the local beat
            // back into a timeline position.
            auto active = view->scaleAt ((from + to) / 2.0 + originBeat);
            profile.keyRoot = normalizePitchClass (active.scale.root);
            for (auto interval : scaleIntervals (active.scale.scaleId))
                profile.keyMask |= 1 << normalizePitchClass (profile.keyRoot + interval);
        }

        int root = 0, bass = -1;
        juce::String quality;
        double confidence = 0.0;
        if (!profile.detectChord (settings, root, quality, confidence, &bass))
            continue;
        // Only touching windows join, so a window without a chord keeps equal neighbours apart.
        // The joined chord keeps the lowest confidence.
        if (!chords.empty())
        {
            auto& last = chords.back();
            if (last.root == root && last.qualityId == quality && last.bass == bass &&
                std::abs (last.start + last.length - from) <= tiny)
            {
                last.length = to - last.start;
                last.confidence = std::min (last.confidence, confidence);
                continue;
            }
        }
        chords.push_back ({from, to - from, root, quality, bass, confidence});
    }
    return chords;
}

ChordDetectionResult detectChords (const std::vector<DetectionClip>& clips, const ChordDetectionSettings& settings,
                                   const HarmonyView* view)
{
    ChordDetectionResult result;
    auto minStart = std::numeric_limits<double>::max();
    auto maxEnd = std::numeric_limits<double>::lowest();
    std::vector<DetectionNote> placed;

    for (const auto& clip : clips)
    {
        if (!(clip.length > tiny))
            continue;
        // Recorded before the notes are looked at, so clips without notes still count towards the
        // ranges and the overall extent.
        result.clipRanges.emplace_back (clip.start, clip.start + clip.length);
        minStart = std::min (minStart, clip.start);
        maxEnd = std::max (maxEnd, clip.start + clip.length);

        auto loop = clip.loopLength;
        int passes = 1;
        // A 10-beat clip with a 4-beat loop takes three passes, the last 2 beats long. Loops under
        // 0.0625 or not shorter than the clip are ignored and the content plays once.
        if (loop >= 0.0625 && clip.length > loop + tiny)
            passes = std::max (1, (int)std::min (4096.0, std::ceil (clip.length / loop - tiny)));
        else
            loop = clip.length;

        for (int i = 0; i < passes; ++i)
        {
            auto passLength = std::min (clip.length - i * loop, loop);
            for (const auto& note : clip.notes)
            {
                if (!(note.length > 0.0))
                    continue;
                auto rel = note.start - clip.contentOffset;
                auto relEnd = note.start + note.length - clip.contentOffset;
                // A note starting before the content offset is dropped whole, even if it rings
                // past it.
                if (!(rel >= 0.0 && rel < passLength && relEnd >= 0.0))
                    continue;
                auto end = std::min (passLength, relEnd);
                if (end > rel)
                    placed.push_back ({clip.start + i * loop + rel, end - rel, note.pitch});
            }
        }
    }

    if (placed.empty() || maxEnd - minStart <= tiny)
        return result;
    result.hadNotes = true;

    // Windows sit on multiples of windowBeats, not on the first clip: a start at 5 with 4-beat
    // windows gives origin 4.
    auto origin = minStart;
    if (settings.windowBeats > tiny)
        origin = std::floor (minStart / settings.windowBeats + tiny) * settings.windowBeats;
    for (auto& note : placed)
        note.start -= origin;
    auto chords = detectChordsInWindows (placed, maxEnd - origin, settings, view, origin);
    for (auto& chord : chords)
        chord.start += origin;

    // Sorting a copy leaves clipRanges in clip order. Overlapping or touching ranges are fused so
    // that a chord is not split or emitted twice.
    auto merged = result.clipRanges;
    std::sort (merged.begin(), merged.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::pair<double, double>> ranges;
    for (const auto& r : merged)
    {
        if (!ranges.empty() && r.first <= ranges.back().second + tiny)
            ranges.back().second = std::max (ranges.back().second, r.second);
        else
            ranges.push_back (r);
    }

    for (const auto& chord : chords)
    {
        for (const auto& r : ranges)
        {
            // A chord over 0 to 4 with ranges 0 to 1 and 3 to 6 becomes two pieces, 0 to 1 and 3
            // to 4.
            auto start = std::max (chord.start, r.first);
            auto length = std::min (r.second, chord.start + chord.length) - start;
            if (length > tiny)
            {
                auto piece = chord;
                piece.start = start;
                piece.length = length;
                result.chords.push_back (piece);
            }
        }
    }
    return result;
}
} // namespace Virodad::Harmony
