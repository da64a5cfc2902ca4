/*
 * Turns unordered chord and scale lists into sorted ones with repaired fields. Each normaliser
 * works on its own copy of the list, brings the fields into range, sorts by beat and then settles
 * clashes against the last event kept. Chord ids are repaired last, so a chord that was replaced
 * no longer claims its id.
 */
#include "store/HarmonyLists.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace Virodad
{
namespace
{
constexpr double sameTime = 1e-4;

int wrapPitchClass (int value)
{
    return ((value % 12) + 12) % 12;
}

template <typename Event> void sortByBeat (std::vector<Event>& events)
{
    // Stability matters: events on the same beat keep their list order, which lets the later one
    // win afterwards.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.beat < b.beat; });
}
} // namespace

bool harmonyChordEventsEqual (const std::vector<HarmonyChordEvent>& a, const std::vector<HarmonyChordEvent>& b)
{
    return a == b; // the element comparison carries the tolerances
}

bool harmonyScaleEventsEqual (const std::vector<HarmonyScaleEvent>& a, const std::vector<HarmonyScaleEvent>& b)
{
    return a == b;
}

std::vector<HarmonyChordEvent> normalizeHarmonyChordEvents (std::vector<HarmonyChordEvent> events)
{
    // Dropped chords count too, so ids counted up from here differ from theirs as well.
    juce::int64 largestId = 0;
    for (const auto& e : events)
        largestId = std::max (largestId, e.id);

    std::vector<HarmonyChordEvent> kept;
    kept.reserve (events.size());
    for (auto& e : events)
    {
        // Written as a negation so that a NaN length is dropped too.
        if (!(e.length >= sameTime))
            continue;

        e.beat = std::max (e.beat, 0.0);
        e.root = wrapPitchClass (e.root);
        e.bass = e.bass < 0 ? -1 : e.bass % 12;
        e.inversion = std::max (e.inversion, 0);
        if (e.qualityId.isEmpty())
            e.qualityId = "maj";
        kept.push_back (std::move (e));
    }
    sortByBeat (kept);

    std::vector<HarmonyChordEvent> result;
    result.reserve (kept.size());
    for (auto& e : kept)
    {
        if (!result.empty())
        {
            auto& last = result.back();
            // The distance is to the last chord kept: with starts at 0, 0.00006 and 0.00012, each
            // replaces the one before.
            if (e.beat - last.beat < sameTime)
            {
                last = std::move (e); // the later chord wins
                continue;
            }
            // A chord at beat 0 of length 4, followed by one at beat 2, is left with length 2.
            if (e.beat < last.beat + last.length)
                last.length = e.beat - last.beat;
        }
        result.push_back (std::move (e));
    }

    // Fresh ids come from above the largest. A file may hold the largest id
    // there is: past it, the lowest id no chord holds is taken instead.
    std::unordered_set<juce::int64> held;
    for (const auto& e : result)
        if (e.id >= 1)
            held.insert (e.id);
    juce::int64 lowestFree = 1;
    const auto freshId = [&]
    {
        if (largestId < std::numeric_limits<juce::int64>::max())
            return ++largestId;
        while (held.count (lowestFree) != 0)
            ++lowestFree;
        return lowestFree;
    };
    std::unordered_set<juce::int64> used;
    for (auto& e : result)
    {
        // The first holder of an id keeps it: ids 5, 5, 0 become 5, 6, 7.
        if (e.id < 1 || used.count (e.id) != 0)
        {
            e.id = freshId();
            // Recorded so that the search for the lowest free id cannot give it out twice.
            held.insert (e.id);
        }
        used.insert (e.id);
    }
    return result;
}

std::vector<HarmonyScaleEvent> normalizeHarmonyScaleEvents (std::vector<HarmonyScaleEvent> events)
{
    for (auto& e : events)
    {
        e.beat = std::max (e.beat, 0.0);
        e.root = wrapPitchClass (e.root);
        if (e.scaleId.isEmpty())
            e.scaleId = "major";
    }
    sortByBeat (events);

    std::vector<HarmonyScaleEvent> result;
    result.reserve (events.size());
    for (auto& e : events)
    {
        if (!result.empty() && e.beat - result.back().beat < sameTime)
            result.back() = std::move (e);
        else
            result.push_back (std::move (e));
    }
    return result;
}
} // namespace Virodad
