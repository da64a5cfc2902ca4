#include "theme/CustomLookAndFeel.h"
#include "theme/ThemedDrawing.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The renderer blends a clipped fill one step apart from an unclipped one.
int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha())});
}
TEST (ThemedDrawing, ShadowOverflows)
{
    EXPECT_EQ (Virodad::buttonShadowOverflow (20, 20), 3);   // ceil (6 * 0.35 * 1.05) = ceil (2.205)
    EXPECT_EQ (Virodad::buttonShadowOverflow (100, 100), 3); // spread capped at 8: ceil (2.94)
    EXPECT_EQ (Virodad::buttonShadowOverflow (4, 4), 2);     // at least 3: ceil (1.1025)
    EXPECT_EQ (Virodad::buttonShadowOverflow (0, 10), 0);
    EXPECT_EQ (Virodad::rotaryShadowOverflow (8, 8), 0);   // R = 1
    EXPECT_EQ (Virodad::rotaryShadowOverflow (40, 40), 6); // R = 17: ceil (25.33 - 20)
}

TEST (ThemedDrawing, DimmingFlagsRepaintOnlyOnChange)
{
    juce::Component parent;
    juce::Component control;
    parent.addAndMakeVisible (control);
    EXPECT_FALSE (Virodad::isControlDimmed (control));
    Virodad::setSlotMuted (control, false); // never had it: stays absent
    EXPECT_FALSE (control.getProperties().contains (Virodad::ControlFlags::slotMuted));
    Virodad::setSectionOff (control, true);
    EXPECT_TRUE (Virodad::isControlDimmed (control));
    Virodad::setSectionOff (control, false);
    parent.setEnabled (false);
    EXPECT_TRUE (Virodad::isControlDimmed (control)); // a disabled ancestor dims too
}

TEST (ThemedDrawing, PressedShadowRepaintsTheSurroundingsOnce)
{
    juce::Component parent;
    juce::Component button;
    parent.setBounds (0, 0, 100, 100);
    button.setBounds (40, 40, 20, 20);
    parent.addAndMakeVisible (button);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);

    Virodad::drawButtonDropShadow (g, button, {0, 0, 20, 20}, 4, false, juce::Colours::black, false);
    EXPECT_TRUE (button.isPaintingUnclipped());
    EXPECT_FALSE (static_cast<bool> (button.getProperties()[Virodad::ControlFlags::buttonShadowPressed]));
    Virodad::drawButtonDropShadow (g, button, {0, 0, 20, 20}, 4, true, juce::Colours::black, false);
    EXPECT_TRUE (static_cast<bool> (button.getProperties()[Virodad::ControlFlags::buttonShadowPressed]));
}

TEST (ThemedDrawing, FlatPanelAtLowContrastAndReversal)
{
    const VirodadTest::ScopedThemeFile theme;
    auto panelPixels = [] (float contrast, bool reversed)
    {
        juce::Image image (juce::Image::ARGB, 20, 40, true);
        juce::Graphics g (image);
        Virodad::fillThemedPanel (g, {0, 0, 20, 40}, 0, 1, 1, contrast, reversed);
        return std::pair{image.getPixelAt (10, 3), image.getPixelAt (10, 36)};
    };
    const auto [flatTop, flatBottom] = panelPixels (0.4f, false);
    EXPECT_EQ (flatTop, flatBottom);
    const auto [top, bottom] = panelPixels (1.0f, false);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
    const auto [rTop, rBottom] = panelPixels (1.0f, true);
    EXPECT_LT (rTop.getBrightness(), rBottom.getBrightness());
}

TEST (ThemedDrawing, PressedInnerShadowOnlyWhilePressed)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        Virodad::drawPressedInnerShadow (g, {0, 0, 20, 20}, 4, false, juce::Colours::red);
    }
    EXPECT_EQ (image.getPixelAt (10, 2).getAlpha(), 0);
    {
        juce::Graphics g (image);
        Virodad::drawPressedInnerShadow (g, {0, 0, 20, 20}, 4, true, juce::Colours::red);
    }
    EXPECT_GT (image.getPixelAt (10, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 12).getAlpha(), 0); // band = 6 px
}
} // namespace

// A shadowed button paints unclipped, so it is asked to paint whenever its
// parent's clip box reaches it; what it draws into each dirty rectangle must
// be what a full paint puts there, its shadow included.
TEST (ThemedDrawing, AShadowedButtonPaintsIntoEveryDirtyRectangleItReaches)
{
    const VirodadTest::ScopedThemeFile theme;
    CustomLookAndFeel look;
    juce::Component parent;
    juce::TextButton button ("Go");
    parent.setBounds (0, 0, 100, 100);
    button.setBounds (40, 40, 24, 20);
    button.setLookAndFeel (&look);
    parent.addAndMakeVisible (button);
    const auto background = juce::Colour (0xff203040);
    const auto paint = [&] (const juce::RectangleList<int>* clip)
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        g.fillAll (background);
        if (clip != nullptr)
            g.reduceClipRegion (*clip);
        parent.paintEntireComponent (g, false);
        return image;
    };
    paint (nullptr); // the first paint makes the button unclipped
    ASSERT_TRUE (button.isPaintingUnclipped());
    const auto full = paint (nullptr);
    // The shadow reaches below the button: the band case is not empty.
    bool shadowBelow = false;
    for (int x = 40; x < 64; ++x)
        shadowBelow = shadowBelow || full.getPixelAt (x, 61) != background;
    ASSERT_TRUE (shadowBelow);

    const std::vector<std::pair<const char*, juce::RectangleList<int>>> cases{
        {"inside the button", juce::RectangleList<int> ({45, 45, 6, 6})},
        // JUCE paints a child only where the clip box meets its bounds; these
        // reach one or two pixels in, the rest of each is the shadow.
        {"a band over its bottom edge and the shadow below", juce::RectangleList<int> ({36, 59, 32, 5})},
        {"a band over its left edge and the shadow beside", juce::RectangleList<int> ({36, 42, 6, 16})},
        {"the shadow below it alone, with a far corner that brings the box over it",
         [] { juce::RectangleList<int> r ({36, 60, 32, 4}); r.add ({0, 0, 8, 8}); return r; }()},
        {"far corners whose box covers it", [] { juce::RectangleList<int> r ({0, 0, 8, 8}); r.add ({92, 92, 8, 8}); return r; }()},
    };
    for (const auto& [name, clip] : cases)
    {
        const auto clipped = paint (&clip);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
            {
                const auto expected = clip.containsPoint ({x, y}) ? full.getPixelAt (x, y) : background;
                ASSERT_LE (channelDifference (clipped.getPixelAt (x, y), expected), 2) << name << " at " << x << "," << y;
            }
    }
    button.setLookAndFeel (nullptr);
}
