#include "shell/ops/TrackColourPalette.h"

#include "Common/TrackColourThemes.h"

#include <algorithm>

namespace Virodad
{
std::vector<juce::Colour> buildTrackColourPalette (const juce::Colour themeColours[12])
{
    static constexpr juce::uint32 fixed[24]{
        0xFFD94F4F, 0xFFE0763D, 0xFFE5AD3A, 0xFFD6D055, 0xFF9CC65A, 0xFF58B96F, 0xFF4CB59F, 0xFF4AA8C7,
        0xFF4C86D8, 0xFF666FD1, 0xFF8D67C7, 0xFFB462B8, 0xFFD66EA9, 0xFFC7778A, 0xFF9D808F, 0xFF7F8898,
        0xFF6D7F8E, 0xFF8C8F6E, 0xFFB18F58, 0xFFBA7653, 0xFF4E9C8C, 0xFF5A85A8, 0xFF8B7AA9, 0xFFA9787F,
    };
    std::vector<juce::Colour> out;
    out.reserve (36);
    for (auto argb : fixed)
        out.emplace_back (argb);
    for (int i = 0; i < 12; ++i)
    {
        const auto argb = themeColours[i].getARGB();
        if (std::none_of (out.begin(), out.end(), [argb] (juce::Colour c) { return c.getARGB() == argb; }))
            out.push_back (themeColours[i]);
    }
    return out;
}

StoredTrackColour storedTrackColour (juce::Colour colour, const juce::Colour themeColours[12])
{
    for (int i = 0; i < 12; ++i)
        if (themeColours[i].getARGB() == colour.getARGB())
            return {i, {}};
    return {-1, juce::String::toHexString ((juce::int64) colour.getARGB()).paddedLeft ('0', 8).toUpperCase()};
}

std::optional<juce::Colour> colourFromStoredHex (const juce::String& text)
{
    return colourFromHexText (text.trim());
}
} // namespace Virodad
