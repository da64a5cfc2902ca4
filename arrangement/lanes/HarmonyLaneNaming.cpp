#include "arrangement/lanes/HarmonyLaneNaming.h"

#include "store/HarmonyLists.h"

namespace Virodad
{
namespace
{
const juce::StringArray noteNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

juce::String noteName (int pitchClass)
{
    return noteNames[((pitchClass % 12) + 12) % 12];
}
} // namespace

juce::String projectScaleId (int index)
{
    static const juce::StringArray ids{"major",   "minor",         "harmonicMinor", "melodicMinor", "majorPentatonic",
                                       "minorPentatonic", "blues", "dorian",        "phrygian",     "lydian",
                                       "mixolydian", "locrian", "chromatic"};
    return ids[juce::isPositiveAndBelow (index, ids.size()) ? index : 0];
}

juce::String HarmonyLaneNaming::symbolOf (const HarmonyChordEvent& chord) const
{
    if (chordSymbol)
        return chordSymbol (chord);
    auto text = noteName (chord.root) + (chord.qualityId == "maj" ? juce::String() : chord.qualityId);
    if (chord.bass >= 0 && chord.bass != chord.root)
        text << "/" << noteName (chord.bass);
    return text;
}

juce::String HarmonyLaneNaming::numeralOf (const HarmonyChordEvent& chord, const HarmonyScaleEvent& scale) const
{
    return romanNumeral ? romanNumeral (chord, scale) : juce::String();
}

juce::String HarmonyLaneNaming::scaleNameOf (const HarmonyScaleEvent& scale) const
{
    return scaleDisplayName ? scaleDisplayName (scale) : noteName (scale.root) + " " + scale.scaleId;
}

std::vector<int> HarmonyLaneNaming::voicingOf (const HarmonyChordEvent& chord, int octaveBase) const
{
    if (chordVoicing)
        return chordVoicing (chord, octaveBase);
    const int root = octaveBase + ((chord.root % 12) + 12) % 12;
    return {root, root + 4, root + 7};
}

std::vector<HarmonyChordEvent> HarmonyLaneNaming::overlay (std::vector<HarmonyChordEvent> existing,
                                                           const std::vector<HarmonyChordEvent>& added) const
{
    if (overlayChordEvents)
        return overlayChordEvents (std::move (existing), added);
    existing.insert (existing.end(), added.begin(), added.end());
    return normalizeHarmonyChordEvents (std::move (existing));
}
std::vector<std::pair<juce::String, juce::String>> HarmonyLaneNaming::qualityRows() const
{
    if (chordQualities)
        return chordQualities();
    return {{"maj", "Major"}, {"min", "Minor"}, {"7", "Dominant 7th"}, {"maj7", "Major 7th"}, {"min7", "Minor 7th"},
            {"dim", "Diminished"}, {"aug", "Augmented"}, {"sus2", "Suspended 2nd"}, {"sus4", "Suspended 4th"}};
}

std::vector<std::pair<juce::String, juce::String>> HarmonyLaneNaming::scaleRows() const
{
    if (scaleTypes)
        return scaleTypes();
    std::vector<std::pair<juce::String, juce::String>> rows;
    for (int i = 0; i < 13; ++i)
        rows.push_back ({projectScaleId (i), projectScaleId (i)});
    return rows;
}
} // namespace Virodad
