/*
 * Checks how stored theme names become display names, how a name yields its colours, and when a
 * stored colour text is taken instead of a palette entry.
 */
#include "Common/TrackColourThemes.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::normaliseTrackColorThemeName;

TEST (TrackColourThemes, StoredValuesNormaliseToDisplayNames)
{
    // Aliases match in any case, but a full display name comes first: "sakura" gives "Sunset
    // Bloom" while "sakura dusk" gives "Sakura Dusk". Part of a display name is not enough, so
    // "inferno" falls to the default.
    const std::pair<const char*, const char*> cases[]{
        {"desert", "Inferno Coast"}, {"ClAy", "Inferno Coast"},   {"Sakura Dusk", "Sakura Dusk"},
        {"sakura", "Sunset Bloom"},  {"sakura dusk", "Sakura Dusk"}, {"coral", "Coral Heat"},
        {"coral heat", "Coral Heat"}, {"It's Logical", "It's Logical"}, {"", "It's Logical"},
        {"inferno", "It's Logical"}, {"HALLOWEEN", "Halloween"},  {"dusk", "Autumn Ember"}};
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ (normaliseTrackColorThemeName (stored), shown) << stored;
}

TEST (TrackColourThemes, EveryDisplayNameGivesItselfAndTwelveColoursFromFirstToLastStop)
{
    const auto& names = Virodad::trackColorThemeNames();
    ASSERT_EQ (names.size(), 22);
    // A display name must not be caught by another theme's alias, or it would change when
    // normalised again.
    for (const auto& name : names)
        EXPECT_EQ (normaliseTrackColorThemeName (name), name);

    const auto logical = Virodad::trackColorThemeColours ("It's Logical");
    EXPECT_EQ (logical[0].getARGB(), 0xFF2696CEu);
    EXPECT_EQ (logical[11].getARGB(), 0xFFC910A5u);
    const auto royal = Virodad::trackColorThemeColours ("royal verdant");
    EXPECT_EQ (royal[0].getARGB(), 0xFF1A4F58u);
    EXPECT_EQ (royal[11].getARGB(), 0xFFC9B070u);
    // An unknown name gives the default theme's colours.
    EXPECT_EQ (Virodad::trackColorThemeColours ("nothing")[5].getARGB(), logical[5].getARGB());
}
} // namespace

TEST (TrackColourThemes, AStoredColourTextWinsOnlyWhenItIsSixOrEightHexDigits)
{
    std::array<juce::Colour, 12> palette;
    // Each entry holds its index plus one, so the result shows which was picked: 0xff000004 is
    // index 3.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = juce::Colour (0xff000000u | (juce::uint32)(i + 1));
    const struct
    {
        // A negative index gives the first entry, while one past the end wraps: 14 gives index 2,
        // hence 0xff000003.
        int index;
        const char* text;
        // Six digits get full alpha; eight carry it in front, so "8012AB34" has alpha 0x80.
        juce::uint32 argb;
    } cases[]{{3, "12ab34", 0xFF12AB34u},   {3, "8012AB34", 0x8012AB34u}, {3, "", 0xff000004u},
              {-5, "", 0xff000001u},        {14, "", 0xff000003u},       {3, "12AB3", 0xff000004u},
              {3, "#12AB34", 0xff000004u},   {3, "12ABZ4", 0xff000004u},  {3, "0012AB34FF", 0xff000004u}};
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::parseColourHex (palette, c.index, c.text).getARGB(), c.argb) << c.text << " " << c.index;
}
