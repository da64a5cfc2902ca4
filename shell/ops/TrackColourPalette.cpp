/*
 * Builds the picker's swatches and converts a colour to and from its stored form, preferring a
 * theme index over hex text.
 */
#include "shell/ops/TrackColourPalette.h"

#include "Common/TrackColourThemes.h"
#include "widgets/ColourSwatch.h"

namespace Virodad
{
std::vector<juce::Colour> buildTrackColourPalette (const juce::Colour themeColours[12])
{
    // The program's standard swatches with this theme's colours after them.
    return standardSwatchColours ({themeColours, themeColours + 12});
}

StoredTrackColour storedTrackColour (juce::Colour colour, const juce::Colour themeColours[12])
{
    // Alpha counts in the match, and the first of equal theme colours wins.
    for (int i = 0; i < 12; ++i)
        if (themeColours[i].getARGB() == colour.getARGB())
            return {i, {}};
    // Padding restores leading zeros: 0x00FF8800 becomes "00FF8800".
    return {-1, juce::String::toHexString ((juce::int64) colour.getARGB()).paddedLeft ('0', 8).toUpperCase()};
}

std::optional<juce::Colour> colourFromStoredHex (const juce::String& text)
{
    return colourFromHexText (text.trim());
}
} // namespace Virodad
