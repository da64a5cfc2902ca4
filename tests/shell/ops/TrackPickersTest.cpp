/*
 * Checks which colours a track can be offered and how a chosen one is stored. The palette joins
 * fixed colours with the theme's and drops repeats. A stored colour is either a theme index or a
 * hex text, and the shell test reads both forms back from the store after a pick and after its
 * undo.
 */
#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/TrackColourPalette.h"
#include "theme/AppearanceChoices.h"

#include <gtest/gtest.h>

namespace
{
TEST (TrackColourPalette, FixedColoursComeFirstAndThemeColoursOnlyOnce)
{
    juce::Colour theme[12];
    for (int i = 0; i < 12; ++i)
        theme[i] = juce::Colour (0xff101010u + (juce::uint32) i);
    theme[3] = juce::Colour (0xFF4C86D8); // the ninth fixed colour
    theme[7] = theme[5];
    const auto palette = Virodad::buildTrackColourPalette (theme);
    // 24 fixed colours and 12 theme colours, less theme[3], which equals a fixed one, and
    // theme[7], which repeats theme[5].
    ASSERT_EQ (palette.size(), 24u + 10u);
    EXPECT_EQ (palette[0].getARGB(), 0xFFD94F4Fu);
    EXPECT_EQ (palette[23].getARGB(), 0xFFA9787Fu);
    EXPECT_EQ (palette[24], theme[0]);
    // Indices 24 to 26 hold theme[0] to theme[2]; with theme[3] dropped, theme[4] moves up to 27.
    EXPECT_EQ (palette[27], theme[4]) << "a theme colour among the fixed ones is not repeated";
    EXPECT_EQ (palette.back(), theme[11]);

    // A theme colour yields its index and no text; other colours yield -1 and eight hex digits,
    // alpha first.
    const struct
    {
        juce::uint32 argb;
        int index;
        const char* text;
    } stored[] = {{0xff101010u, 0, ""}, {0xff10101bu, 11, ""}, {0x80123456u, -1, "80123456"}, {0xff0000abu, -1, "FF0000AB"}};
    for (const auto& c : stored)
    {
        const auto s = Virodad::storedTrackColour (juce::Colour (c.argb), theme);
        EXPECT_EQ (s.colorIndex, c.index);
        EXPECT_EQ (s.customColor, c.text);
    }
    // Six digits are taken as opaque, eight carry their own alpha, and blanks around them are
    // ignored.
    EXPECT_EQ (Virodad::colourFromStoredHex ("12ab34")->getARGB(), 0xff12ab34u);
    EXPECT_EQ (Virodad::colourFromStoredHex (" 8012AB34 ")->getARGB(), 0x8012ab34u);
    EXPECT_FALSE (Virodad::colourFromStoredHex ("12ab3").has_value());
    EXPECT_FALSE (Virodad::colourFromStoredHex ("zzzzzz").has_value());
}

class TrackPickers : public VirodadTest::OpsShellFixture
{
};
} // namespace

// Several tracks take one colour in one undo step; a theme colour is kept as its index.
TEST_F (TrackPickers, AColourForSeveralTracksIsOneUndoStepAndThemeColoursKeepTheirIndex)
{
    auto& store = shell->getStore();
    for (int i = 0; i < 3; ++i)
        addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto& theme = Virodad::currentTrackColours();

    shell->applyTrackColourToTracks ({2, 0}, juce::Colour (0xff123456));
    EXPECT_EQ (store.getUndoLabels()[0], "Set track color");
    for (int i : {0, 2})
    {
        EXPECT_EQ (store.getState().tracks[(size_t) i].customColor, "FF123456");
        EXPECT_EQ (shell->effectiveTrackColour (i).getARGB(), 0xff123456u);
    }
    shell->applyTrackColour (1, theme[5]);
    EXPECT_EQ (store.getState().tracks[1].colorIndex, 5);
    EXPECT_TRUE (store.getState().tracks[1].customColor.isEmpty());

    // The first undo takes back track 1's theme colour, the second the shared colour of tracks 2
    // and 0.
    ASSERT_TRUE (shell->performUndo());
    ASSERT_TRUE (shell->performUndo());
    EXPECT_NE (store.getState().tracks[0].customColor, "FF123456") << "both tracks went back in one step";
    EXPECT_NE (store.getState().tracks[2].customColor, "FF123456");
    EXPECT_EQ (shell->effectiveTrackColour (7), juce::Colour());

    shell->applyMasterBusColour (juce::Colour (0xff0a0b0c));
    EXPECT_EQ (store.getState().project.masterBusColor, "FF0A0B0C");
    EXPECT_EQ (shell->masterBusColour().getARGB(), 0xff0a0b0cu);
}
