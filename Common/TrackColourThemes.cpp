/*
 * Holds the colour themes as lists of stops and derives twelve track colours from a chosen one. A
 * stored name is first normalised to a display name, whose position in the name list then picks
 * the stops. Names and stops come from the same table, so their indices agree. A single track's
 * colour comes from its own hex text or, failing that, from the palette.
 */
#include "Common/TrackColourThemes.h"

#include <cmath>
#include <vector>

namespace Virodad
{
namespace
{
struct Theme
{
    // Shown to the user and also the key that stored names are matched against.
    const char* name;
    // Opaque 0xAARRGGBB colours. There must be at least two, because the interpolation reads a
    // stop and the one after it.
    std::vector<juce::uint32> stops;
};

const std::vector<Theme>& themes()
{
    // The order matters: it is the order of trackColorThemeNames, and the first entry is the
    // fallback for unknown names.
    static const std::vector<Theme> list{
        {"It's Logical", {0xFF2696CE, 0xFF553AC0, 0xFFC910A5}},
        {"Inferno Coast", {0xFFC00707, 0xFFFF4400, 0xFFFFB33F, 0xFF134E8E}},
        {"Vintage Harbor", {0xFF2B53A3, 0xFF547792, 0xFFFAB95B, 0xFFC2BDB7}},
        {"Citrus Grove", {0xFF237227, 0xFF519A66, 0xFFFFAA00, 0xFFDFBC75}},
        {"Coral Heat", {0xFF309898, 0xFFFF9F00, 0xFFF4631E, 0xFFCB0404}},
        {"Neon Pulse", {0xFF1FA8C8, 0xFF7B5FFF, 0xFFE94976, 0xFFFFAA3B}},
        {"Magenta Flame", {0xFF72147E, 0xFFF21170, 0xFFFA9905, 0xFFFF5200}},
        {"Sunset Bloom", {0xFFCFB64C, 0xFFF49D1A, 0xFFDC3535, 0xFFB01E68}},
        {"Tropical Circuit",
         {0xFFF94144, 0xFFF3722C, 0xFFF8961E, 0xFFF9844A, 0xFFF9C74F, 0xFF90BE6D, 0xFF43AA8B, 0xFF4D908E, 0xFF577590,
          0xFF277DA1}},
        {"Autumn Ember", {0xFF8EA604, 0xFFF5BB00, 0xFFEC9F05, 0xFFD76A03, 0xFFBF3100}},
        {"Arctic Aurora", {0xFF1B6E7A, 0xFF3FA88E, 0xFF6E5CB8, 0xFFC757A8}},
        {"Forest Mist", {0xFF2E5A40, 0xFF6F9F73, 0xFFC6B586}},
        {"Cosmic Berry", {0xFF682B8F, 0xFF8E2C7C, 0xFFC7458A, 0xFFE07A6E}},
        {"Royal Verdant", {0xFF1A4F58, 0xFFC9B070}},
        {"Sakura Dusk", {0xFF2F3F75, 0xFFC66E8B, 0xFFE89D7E}},
        {"Grayscale", {0xFF2A2A2A, 0xFF555555, 0xFF888888, 0xFFBBBBBB}},
        {"50s", {0xFF4FB1B8, 0xFFE8C97A, 0xFFE8917D, 0xFFC75474}},
        {"60s", {0xFF3F7BC8, 0xFF5DAA45, 0xFFD86420, 0xFFC73B7C}},
        {"70s", {0xFF80512D, 0xFFB85220, 0xFFC8943B, 0xFF7A8A30}},
        {"80s", {0xFF5BE03A, 0xFFF2DC1A, 0xFFFF6D2B, 0xFFDC2A82}},
        {"90s", {0xFF6E458C, 0xFF1E8FB8, 0xFF5DBB6E, 0xFFE76F1B}},
        {"Halloween", {0xFFFF7A1A, 0xFFF2A33A, 0xFFB8461A, 0xFF3C3A3E, 0xFF8E8C90, 0xFF7BC043, 0xFF2E6B2C}}};
    return list;
}
} // namespace

const juce::StringArray& trackColorThemeNames()
{
    // Filled once from the table on the first call; later calls return the same array, so the
    // reference stays good.
    static const juce::StringArray names = []
    {
        juce::StringArray n;
        for (const auto& t : themes())
            n.add (t.name);
        return n;
    }();
    return names;
}

juce::String normaliseTrackColorThemeName (const juce::String& stored)
{
    const auto& names = trackColorThemeNames();
    // The identifiers are the display names in lower case; "It's Logical" has none.
    for (int i = 1; i < names.size(); ++i)
        if (stored.equalsIgnoreCase (names[i]))
            return names[i];
    // Names of earlier themes, each led to a current one. They are tried only after the current
    // names.
    static const std::pair<const char*, const char*> earlier[]{
        {"desert", "Inferno Coast"},    {"sunset", "Coral Heat"},       {"citrus", "Citrus Grove"},
        {"volcano", "Magenta Flame"},   {"reef", "Tropical Circuit"},   {"iris", "Neon Pulse"},
        {"copper", "Inferno Coast"},    {"meadow", "Citrus Grove"},     {"oceanic", "Vintage Harbor"},
        {"rosewood", "Autumn Ember"},   {"twilight", "Vintage Harbor"}, {"aurora", "Neon Pulse"},
        {"coastal", "Vintage Harbor"},  {"sakura", "Sunset Bloom"},     {"ember", "Coral Heat"},
        {"honey", "Citrus Grove"},      {"clay", "Inferno Coast"},      {"moss", "Citrus Grove"},
        {"lagoon", "Tropical Circuit"}, {"plum", "Neon Pulse"},         {"slate", "Vintage Harbor"},
        {"fern", "Citrus Grove"},       {"coral", "Coral Heat"},        {"dusk", "Autumn Ember"}};
    for (const auto& [old, now] : earlier)
        if (stored.equalsIgnoreCase (old))
            return now;
    // Reached by unknown and empty text, and by "It's Logical" itself, which the loop above skips.
    return names[0];
}

std::array<juce::Colour, 12> trackColorThemeColours (const juce::String& themeName)
{
    const auto name = normaliseTrackColorThemeName (themeName);
    // The normalised name is in the list, so indexOf finds it; the jmax merely keeps a -1 from
    // becoming a huge index.
    const auto& stops = themes()[(size_t) juce::jmax (0, trackColorThemeNames().indexOf (name))].stops;
    const int n = (int) stops.size();
    std::array<juce::Colour, 12> colours;
    for (int i = 0; i < 12; ++i)
    {
        // Position along the stops, from 0 to n - 1. With four stops, i = 5 gives 5 / 11 * 3 =
        // 1.36: stop 1 blended 36 % towards stop 2.
        const double t = (double) i / 11.0 * (n - 1);
        // At i = 11 t equals n - 1, which has no following stop. The clamp makes k = n - 2 with a
        // blend of 1, which is the last stop exactly.
        const int k = juce::jlimit (0, n - 2, (int) std::floor (t));
        colours[(size_t) i] = juce::Colour (stops[(size_t) k])
                                  .interpolatedWith (juce::Colour (stops[(size_t) k + 1]), (float) (t - k));
    }
    return colours;
}

std::optional<juce::Colour> colourFromHexText (const juce::String& text)
{
    if ((text.length() != 6 && text.length() != 8) || !text.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    // Six digits get an opaque alpha in front: "2696CE" is read as 0xFF2696CE.
    return juce::Colour ((juce::uint32) (text.length() == 6 ? "FF" + text : text).getHexValue64());
}

juce::Colour parseColourHex (const std::array<juce::Colour, 12>& palette, int index, const juce::String& text)
{
    // Index 14 takes palette entry 2, and a negative index entry 0.
    return colourFromHexText (text).value_or (palette[(size_t)(juce::jmax (0, index) % 12)]);
}
} // namespace Virodad
