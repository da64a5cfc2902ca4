/*
 * Answers the lane's questions about chords and scales: where a function member is set its answer
 * is returned as it is, otherwise the Harmony functions are called. Two methods cut a chord list
 * around new material. One gives the list to keep and works with the process-wide id counter, the
 * other gives a picture for showing only and numbers its pieces locally.
 */
#include "arrangement/lanes/HarmonyLaneNaming.h"

#include "editors/pianoroll/harmony/HarmonyTimeline.h"
#include "store/HarmonyLists.h"
#include "store/HarmonyTables.h"

namespace Virodad
{
juce::String HarmonyLaneNaming::symbolOf (const HarmonyChordEvent& chord) const
{
    return chordSymbol ? chordSymbol (chord) : Harmony::chordSymbol (chord, false);
}

juce::String HarmonyLaneNaming::numeralOf (const HarmonyChordEvent& chord, const HarmonyScaleEvent& scale) const
{
    return romanNumeral ? romanNumeral (chord, scale) : Harmony::romanNumeral (chord, scale);
}

juce::String HarmonyLaneNaming::scaleNameOf (const HarmonyScaleEvent& scale) const
{
    return scaleDisplayName ? scaleDisplayName (scale) : Harmony::scaleDisplayName (scale, false);
}

std::vector<int> HarmonyLaneNaming::voicingOf (const HarmonyChordEvent& chord, int octaveBase) const
{
    return chordVoicing ? chordVoicing (chord, octaveBase) : Harmony::chordVoicing (chord, octaveBase);
}

std::vector<HarmonyChordEvent> HarmonyLaneNaming::overlay (std::vector<HarmonyChordEvent> existing,
                                                           const std::vector<HarmonyChordEvent>& added) const
{
    if (overlayChordEvents)
        return overlayChordEvents (std::move (existing), added);
    // Chords the new ones cover are cut or split around them, never lost past them.
    Harmony::noteChordEventIds (existing);
    Harmony::noteChordEventIds (added);
    // Drawn only after both lists are noted, so that the counter has been told of the ids in use.
    auto nextId = Harmony::nextChordEventId();
    auto result = Harmony::overlayChordEvents (std::move (existing), added, {}, nextId);
    // Pieces split off may carry ids counted on from the local nextId; noting the result tells the
    // counter of them.
    Harmony::noteChordEventIds (result);
    return result;
}
std::vector<HarmonyChordEvent>
HarmonyLaneNaming::underlay (std::vector<HarmonyChordEvent> existing,
                             const std::vector<std::pair<double, double>>& landingRanges) const
{
    // Stays 1 for an empty list. It must be worked out before existing is moved from below.
    juce::int64 nextId = 1;
    for (const auto& c : existing)
        nextId = juce::jmax (nextId, Harmony::chordIdAfter (c.id));
    return Harmony::overlayChordEvents (std::move (existing), {}, landingRanges, nextId);
}

std::vector<std::pair<juce::String, juce::String>> HarmonyLaneNaming::qualityRows() const
{
    // A set member has the last word: even an empty answer is returned, without falling back to
    // the table.
    if (chordQualities)
        return chordQualities();
    std::vector<std::pair<juce::String, juce::String>> rows;
    for (const auto& type : Harmony::chordTypes())
        rows.push_back ({type.id, type.name});
    return rows;
}

std::vector<std::pair<juce::String, juce::String>> HarmonyLaneNaming::scaleRows() const
{
    if (scaleTypes)
        return scaleTypes();
    std::vector<std::pair<juce::String, juce::String>> rows;
    for (const auto& type : Harmony::scaleTypes())
        rows.push_back ({type.id, type.name});
    return rows;
}
} // namespace Virodad
