/*
 * Builds readable labels from parameter ids in one pass over the characters, and finds where zero
 * sits in a value range.
 */
#include "Common/ParameterDisplayNames.h"

namespace Virodad
{
juce::String automationParamDisplayName (const juce::String& id)
{
    juce::String out;
    auto p = id.getCharPointer();
    if (p.isEmpty())
        return out;
    out << juce::String::charToString (juce::CharacterFunctions::toUpperCase (p.getAndAdvance()));
    while (!p.isEmpty())
    {
        const auto c = p.getAndAdvance();
        if (c == '_')
        {
            out << ' ';
            continue;
        }
        // The check for a space keeps "attack_Time" at one space between the words. Capitals in a
        // row are split: "LFORate" reads "L F O Rate".
        if (juce::CharacterFunctions::isUpperCase (c) && !out.endsWithChar (' '))
            out << ' ';
        out << juce::String::charToString (c);
    }
    return out;
}

float normalisedZeroOfRange (float minimum, float maximum) noexcept
{
    if (maximum <= minimum + 1.0e-9f || minimum >= 0.0f)
        return 0.0f;
    if (maximum <= 0.0f)
        return 1.0f;
    // -12 to 36 gives 12 / 48 = 0.25.
    return juce::jlimit (0.0f, 1.0f, (0.0f - minimum) / (maximum - minimum));
}
} // namespace Virodad
