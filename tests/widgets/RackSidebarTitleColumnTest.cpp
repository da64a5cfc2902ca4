/*
 * Paints the title column into small off-screen images and reads single pixels to check how the
 * sidebar colour mode and the global colour affect it, then checks that changing these settings
 * moves appearanceGeneration(). The settings are shared by the whole process, so each test holds a
 * RestoreSidebarChoices that puts them back. The first test also relies on this, as it expects
 * global mode at its start.
 */
#include "theme/AppearanceChoices.h"
#include "theme/ThemePalette.h"
#include "widgets/RackSidebarComponent.h"
#include "widgets/SlotFramePainters.h"

#include <gtest/gtest.h>

// The slot title column follows the sidebar colour preference: one global
// colour for every slot, or each slot's own accent as a gradient.
namespace
{
juce::Image paintColumn (juce::Colour accent, bool selected)
{
    juce::Image image (juce::Image::ARGB, 22, 100, true);
    juce::Graphics g (image);
    paintSlotTitleColumn (g, {0.0f, 0.0f, 22.0f, 100.0f}, accent, {}, selected);
    return image;
}

// Allows 3 steps per channel for rounding and for the gradient's slope between neighbouring rows.
// Alpha is not compared.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
           && std::abs (a.getBlue() - b.getBlue()) <= 3;
}

// Declared first in a test, so its destructor resets the mode and colour however the test ends. It
// does not cover dark mode.
struct RestoreSidebarChoices
{
    ~RestoreSidebarChoices()
    {
        Virodad::setSlotSidebarColourMode ("Global");
        Virodad::setSlotSidebarGlobalColour (ThemePalette::instance().rackSidebarDefault);
    }
};
} // namespace

TEST (RackSidebarTitleColumn, GlobalModeUsesTheOneColourAndIndividualTheSlotsAccent)
{
    RestoreSidebarChoices restore;
    const juce::Colour accent (0xff3366cc);
    EXPECT_TRUE (Virodad::slotSidebarUsesGlobalColour()) << "global at start";
    EXPECT_TRUE (near (paintColumn (accent, false).getPixelAt (11, 50), ThemePalette::instance().rackSidebarDefault))
        << "the palette's sidebar colour until one is set";

    Virodad::setSlotSidebarGlobalColour (juce::Colour (0xff445566));
    for (bool selected : {false, true})
    {
        const auto image = paintColumn (accent, selected);
        // The same colour near the top, in the middle and near the bottom, selected or not, rules
        // out both the gradient and the lighter selection in global mode.
        for (int y : {5, 50, 94})
            EXPECT_TRUE (near (image.getPixelAt (11, y), juce::Colour (0xff445566))) << y;
    }

    struct Mode
    {
        const char* text;
        bool global;
    };
    // Case does not matter, and "each", which is neither mode's name, counts as individual.
    for (const auto& m : {Mode{"GLOBAL", true}, Mode{"Individual", false}, Mode{"each", false}, Mode{"global", true}})
    {
        SCOPED_TRACE (m.text);
        Virodad::setSlotSidebarColourMode (m.text);
        EXPECT_EQ (Virodad::slotSidebarUsesGlobalColour(), m.global);
        EXPECT_EQ (near (paintColumn (accent, false).getPixelAt (11, 50), juce::Colour (0xff445566)), m.global);
    }

    Virodad::setSlotSidebarColourMode ("Individual");
    const auto plain = paintColumn (accent, false), selected = paintColumn (accent, true);
    // In blue the gradient runs from 204 / 1.2 = 170 down to 204 / 1.5 / 1.2 = 113, about 0.6 per
    // row, so a pixel one row from the edge stays within the tolerance of near().
    EXPECT_TRUE (near (plain.getPixelAt (11, 1), accent.darker (0.2f))) << "the accent at the top";
    EXPECT_TRUE (near (plain.getPixelAt (11, 98), accent.darker (0.5f).darker (0.2f))) << "darker at the bottom";
    EXPECT_GT (selected.getPixelAt (11, 50).getBrightness(), plain.getPixelAt (11, 50).getBrightness() + 0.03f)
        << "a selected slot is lighter";
}

TEST (RackSidebarTitleColumn, EachChangeMovesTheGenerationThatCachedPicturesKeyOn)
{
    RestoreSidebarChoices restore;
    auto last = Virodad::appearanceGeneration();
    // Each call compares with the previous call and then moves on, so it reports just the changes
    // made in between.
    const auto moved = [&last]
    {
        const auto now = Virodad::appearanceGeneration();
        const bool changed = now != last;
        last = now;
        return changed;
    };
    Virodad::setSlotSidebarColourMode ("Individual");
    EXPECT_TRUE (moved());
    Virodad::setSlotSidebarColourMode ("individual");
    EXPECT_FALSE (moved()) << "the same mode again";
    Virodad::setSlotSidebarGlobalColour (juce::Colour (0xff102030));
    EXPECT_TRUE (moved());
    Virodad::setDarkColourMode (false);
    EXPECT_TRUE (moved());
    // Switched back last because the guard leaves dark mode alone.
    Virodad::setDarkColourMode (true);
    EXPECT_TRUE (moved());
}
