/*
 * Checks the names and short labels of the MIDI modulation sources, then paints the modulator
 * column into an off-screen image and judges the tiles by their pixels. The painting tests set the
 * theme to its defaults first, since they depend on its colours.
 */
#include "rack/ModulatorMidiSources.h"
#include "rack/ModulatorStripPainter.h"

#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace Virodad::Rack;

TEST (ModulatorTiles, MidiSourceLabels)
{
    struct Case
    {
        int source, cc;
        const char* label;
    };
    // Source 7 is labelled with its controller number, here 74; the other sources ignore the
    // number. Source 9 is outside the table and gets an empty label.
    for (const auto& c : {Case{0, 1, "MOD"}, Case{1, 1, "AT"}, Case{2, 1, "PIT"}, Case{3, 1, "EXPR"}, Case{4, 1, "BRTH"},
                          Case{5, 1, "VEL"}, Case{6, 1, "NOTE"}, Case{7, 74, "74"}, Case{9, 1, ""}})
    {
        RackSlotStyle::ModulatorSlot slot;
        slot.midiSource = c.source;
        slot.midiCc = c.cc;
        EXPECT_EQ (midiSourceShortLabel (slot), c.label) << c.source;
    }
    const char* names[] = {"Mod wheel", "Aftertouch", "Pitch bend", "Expression", "Breath", "Velocity", "Note",
                           "CC number..."};
    // ASSERT, not EXPECT: the loop below indexes names by this count and would run past the array
    // if a source were added.
    ASSERT_EQ (midiSourceCount, 8);
    for (int i = 0; i < midiSourceCount; ++i)
        EXPECT_EQ (midiSourceName (i), names[i]);
    EXPECT_EQ (midiSourceName (8), "");
    EXPECT_EQ (midiSourceName (-1), "");
    // This overload gets only the source index, so it has no controller number to show.
    EXPECT_EQ (midiSourceShortLabel (7), "CC");
}

namespace
{
// The brightest channel sum inside the first tile.
int brightestInFirstTile (const RackSlotStyle::ModulatorSlots& slots)
{
    const juce::Rectangle<int> area (0, 0, 60, 300);
    juce::Image image (juce::Image::ARGB, 60, 300, true);
    {
        juce::Graphics g (image);
        paintModulatorColumn (g, area, 0, slots, -1, 0);
    }
    // Taking 4 px off each side leaves the tile's edge out of the measurement.
    const auto tile = modulatorSlotBounds (area, 0, 0, 0).reduced (4);
    int best = 0;
    for (int y = tile.getY(); y < tile.getBottom(); ++y)
        for (int x = tile.getX(); x < tile.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = juce::jmax (best, (int) c.getRed() + c.getGreen() + c.getBlue());
        }
    return best;
}
} // namespace

TEST (ModulatorTiles, ADisabledSlotsPreviewIsDimmedAndAnEmptyOneShowsThePlus)
{
    ThemePalette::resetToDefaultsForTesting();
    RackSlotStyle::ModulatorSlots slots;
    const int empty = brightestInFirstTile (slots);
    slots[0].type = RackSlotStyle::Oscillator;
    const int shown = brightestInFirstTile (slots);
    slots[0].disabled = true;
    const int dimmed = brightestInFirstTile (slots);
    // Channel sums run from 0 to 765; the margin of 100 asks for a dimming that can be seen, not a
    // rounding difference.
    EXPECT_GT (shown, dimmed + 100);
    EXPECT_GT (dimmed, empty / 2);
    // The plus is grey, so its sum is 3 * 88 = 264.
    EXPECT_NEAR (empty, 3 * 0x58, 12); // the plus in 0xff585858
}

// A tile looks the same whether or not its slot drives targets: no marker
// is drawn for connections.
TEST (ModulatorTiles, ATileDrawsNoMarkForItsConnections)
{
    ThemePalette::resetToDefaultsForTesting();
    auto paint = [] (const RackSlotStyle::ModulatorSlots& slots)
    {
        juce::Image image (juce::Image::ARGB, 60, 300, true);
        juce::Graphics g (image);
        paintModulatorColumn (g, {0, 0, 60, 300}, 0, slots, -1, 0);
        return image;
    };
    RackSlotStyle::ModulatorSlots slots;
    slots[0].type = RackSlotStyle::Oscillator;
    const auto plain = paint (slots);
    // The connection is the only difference between the two paintings.
    slots[0].connections.push_back ({0.5f, "cutoff", -1});
    const auto connected = paint (slots);
    // ASSERT stops at the first differing pixel instead of reporting up to 18000 of them.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (plain.getPixelAt (x, y), connected.getPixelAt (x, y)) << x << ", " << y;
}
