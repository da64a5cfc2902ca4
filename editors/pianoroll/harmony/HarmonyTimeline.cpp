/*
 * Looks up the chord under a beat, hands out chord ids and writes new chords over an existing
 * list. Timeline::setEvents and overlayChordEvents both pass their lists through the normalisers,
 * and chordAtBeat relies on the order that results. The id counter is shared by the whole process:
 * noteChordEventIds raises it and nextChordEventId only reads it, so ids in use have to be noted
 * before the next one is requested.
 */
#include "editors/pianoroll/harmony/HarmonyTimeline.h"

#include <algorithm>
#include <limits>

namespace Virodad::Harmony
{
namespace
{
constexpr double sameTime = 1e-4;
juce::int64 highestChordId = 0;
} // namespace

const HarmonyChordEvent* chordAtBeat (const std::vector<HarmonyChordEvent>& chords, double beat)
{
    // Sorted order allows the early exit. A chord at 4 lasting 4 covers 4 up to but not including
    // 8; beat 8 goes on to the next chord.
    for (const auto& chord : chords)
    {
        if (chord.beat > beat)
            return nullptr;
        if (beat < chord.beat + chord.length)
            return &chord;
    }
    return nullptr;
}

void Timeline::setEvents (std::vector<HarmonyScaleEvent> scales, std::vector<HarmonyChordEvent> chords)
{
    scaleEvents = normalizeScaleEvents (std::move (scales));
    chordEvents = normalizeChordEvents (std::move (chords));
}

void noteChordEventIds (const std::vector<HarmonyChordEvent>& chords)
{
    for (const auto& chord : chords)
        highestChordId = std::max (highestChordId, chord.id);
}

juce::int64 chordIdAfter (juce::int64 id)
{
    return id < std::numeric_limits<juce::int64>::max() ? id + 1 : id;
}

// Does not reserve the id: two calls with no noteChordEventIds between them return the same one.
// The first id is 1.
juce::int64 nextChordEventId()
{
    return chordIdAfter (highestChordId);
}

// Cuts the union of the cleared and added ranges out of the existing chords, then appends the
// added ones. A chord over 0-8 with 2-4 cleared becomes 0-2 under its old id and 4-8 under a new
// one.
std::vector<HarmonyChordEvent> overlayChordEvents (std::vector<HarmonyChordEvent> existing,
                                                   std::vector<HarmonyChordEvent> added,
                                                   const std::vector<std::pair<double, double>>& clearedRanges,
                                                   juce::int64& nextId)
{
    std::vector<std::pair<double, double>> ranges;
    for (const auto& r : clearedRanges)
        if (r.second > r.first + sameTime)
            ranges.push_back (r);
    for (const auto& chord : added)
        if (chord.length > sameTime)
            ranges.emplace_back (chord.beat, chord.beat + chord.length);
    std::sort (ranges.begin(), ranges.end(), [] (auto& a, auto& b) { return a.first < b.first; });

    // Joins ranges that overlap or touch, so the loop below meets disjoint ranges in rising order.
    std::vector<std::pair<double, double>> merged;
    for (const auto& r : ranges)
    {
        if (!merged.empty() && r.first <= merged.back().second + sameTime)
            merged.back().second = std::max (merged.back().second, r.second);
        else
            merged.push_back (r);
    }

    std::vector<HarmonyChordEvent> result;
    for (const auto& chord : existing)
    {
        auto from = chord.beat;
        auto to = chord.beat + chord.length;
        bool emitted = false;
        auto emit = [&] (double start, double end) {
            auto piece = chord;
            piece.beat = start;
            piece.length = end - start;
            // Only the first remaining piece keeps the chord's id; later pieces need ids of their
            // own.
            if (emitted)
            {
                piece.id = nextId;
                nextId = chordIdAfter (nextId);
            }
            emitted = true;
            result.push_back (piece);
        };
        for (const auto& r : merged)
        {
            if (r.second <= from + sameTime)
                continue;
            if (r.first >= to - sameTime)
                break;
            if (r.first > from + sameTime)
                emit (from, r.first);
            // from is the start of what is still uncovered; once it reaches the end, nothing of
            // the chord remains.
            from = std::max (from, r.second);
            if (from >= to - sameTime)
                break;
        }
        if (to > from + sameTime)
            emit (from, to);
    }

    for (auto& chord : added)
    {
        // Written as a negation so that a NaN length is skipped too.
        if (!(chord.length > sameTime))
            continue;
        if (chord.id < 1)
        {
            chord.id = nextId;
            nextId = chordIdAfter (nextId);
        }
        result.push_back (chord);
    }

    // Normalising may change ids, so nextId is raised from the final list.
    result = normalizeChordEvents (std::move (result));
    for (const auto& chord : result)
        nextId = std::max (nextId, chordIdAfter (chord.id));
    return result;
}
} // namespace Virodad::Harmony
