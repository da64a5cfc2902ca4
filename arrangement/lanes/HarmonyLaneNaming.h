#pragma once

// What the harmony lane asks of the harmony vocabulary: chord symbols,
// numerals, scale names, voicings and the overlay of new chords onto a list.
// An empty member asks the vocabulary itself; a test may stand in its own.

#include "store/HarmonyEvents.h"

#include <functional>
#include <vector>

namespace Virodad
{
struct HarmonyLaneNaming
{
    std::function<juce::String (const HarmonyChordEvent&)> chordSymbol;
    std::function<juce::String (const HarmonyChordEvent&, const HarmonyScaleEvent&)> romanNumeral;
    std::function<juce::String (const HarmonyScaleEvent&)> scaleDisplayName;
    std::function<std::vector<int> (const HarmonyChordEvent&, int octaveBase)> chordVoicing;
    std::function<std::vector<HarmonyChordEvent> (std::vector<HarmonyChordEvent> existing,
                                                  const std::vector<HarmonyChordEvent>& added)>
        overlayChordEvents;
    // (id, name) rows the editors offer, in table order.
    std::function<std::vector<std::pair<juce::String, juce::String>>()> chordQualities, scaleTypes;

    juce::String symbolOf (const HarmonyChordEvent& chord) const;
    juce::String numeralOf (const HarmonyChordEvent& chord, const HarmonyScaleEvent& scale) const;
    juce::String scaleNameOf (const HarmonyScaleEvent& scale) const;
    std::vector<int> voicingOf (const HarmonyChordEvent& chord, int octaveBase) const;
    std::vector<HarmonyChordEvent> overlay (std::vector<HarmonyChordEvent> existing,
                                            const std::vector<HarmonyChordEvent>& added) const;
    // The chords as copies landing on these beat ranges will cut them, for
    // showing only: the pieces' ids are not taken from the process counter.
    std::vector<HarmonyChordEvent> underlay (std::vector<HarmonyChordEvent> existing,
                                             const std::vector<std::pair<double, double>>& landingRanges) const;
    std::vector<std::pair<juce::String, juce::String>> qualityRows() const;
    std::vector<std::pair<juce::String, juce::String>> scaleRows() const;
};

} // namespace Virodad
