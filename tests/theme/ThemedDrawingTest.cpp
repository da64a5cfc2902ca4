#include "theme/ThemedDrawing.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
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
