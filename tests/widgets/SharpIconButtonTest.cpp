/*
 * Checks how the icon button picks the pixel size of its rendered image and when it renders again.
 * The size arithmetic is tested on its own; the button is then taken through source, bounds and
 * refresh, where both an icon and a non-empty area are needed before anything is rendered.
 */
#include "widgets/SharpIconButton.h"

#include <gtest/gtest.h>

namespace
{
TEST (SharpIconButton, PixelSizeFollowsTheScaleWithinItsLimits)
{
    EXPECT_EQ (Virodad::sharpIconPixelSize (20, 20, 1.5), juce::Point<int> (30, 30));
    // The scale stops at 0.5 below, so 20 gives 10 and not 5.
    EXPECT_EQ (Virodad::sharpIconPixelSize (20, 20, 0.25), juce::Point<int> (10, 10));
    // The scale stops at 8 above: 3 x 8 = 24 and 5 x 8 = 40.
    EXPECT_EQ (Virodad::sharpIconPixelSize (3, 5, 20.0), juce::Point<int> (24, 40));
    EXPECT_EQ (Virodad::sharpIconPixelSize (1, 1, 0.5), juce::Point<int> (1, 1));
    // Each side is rounded to the nearest pixel by itself: 26.25 gives 26, 18.75 gives 19.
    EXPECT_EQ (Virodad::sharpIconPixelSize (21, 15, 1.25), juce::Point<int> (26, 19));
}

TEST (SharpIconButton, RendersOnlyWhenThePixelSizeChanges)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Virodad::SharpIconButton button;
    button.refreshIconImages(); // no source: nothing
    EXPECT_EQ (button.renderedPixelSize(), juce::Point<int>());

    juce::Image icon (juce::Image::ARGB, 64, 64, true);
    button.setSourceImage (icon, {}, {0.8f, {}}, {0.6f, juce::Colours::white.withAlpha (0.2f)});
    // An icon is set now, but a width of 0 still leaves nothing to render.
    button.setSize (0, 20);
    button.refreshIconImages();
    EXPECT_EQ (button.renderedPixelSize(), juce::Point<int>());

    button.setSize (20, 20);
    button.refreshIconImages();
    const auto first = button.renderedPixelSize();
    // The display scale differs between machines, so only the lower limit is fixed: 20 x 0.5 = 10.
    EXPECT_GE (first.x, 10);
    EXPECT_EQ (first.x, first.y);
    EXPECT_EQ (button.getNormalImage().getWidth(), first.x);
}

// A new size or a new icon is rendered at once, not only at the next paint.
TEST (SharpIconButton, ALayoutOrANewIconRendersAtOnce)
{
    juce::ScopedJuceInitialiser_GUI gui;
    Virodad::SharpIconButton button;
    juce::Image red (juce::Image::ARGB, 64, 64, true), blue (juce::Image::ARGB, 64, 64, true);
    red.clear (red.getBounds(), juce::Colours::red);
    blue.clear (blue.getBounds(), juce::Colours::blue);
    button.setSourceImage (red, {}, {}, {});
    button.setSize (20, 20);
    const auto first = button.renderedPixelSize();
    EXPECT_GE (first.x, 10);
    button.setSize (40, 40);
    EXPECT_GT (button.renderedPixelSize().x, first.x);

    // The bounds stay at 40 x 40, so only the change of icon can cause this render.
    button.setSourceImage (blue, {}, {}, {});
    const auto image = button.getNormalImage();
    ASSERT_TRUE (image.isValid());
    const auto middle = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    EXPECT_GT (middle.getBlue(), 200);
    EXPECT_LT (middle.getRed(), 50);
}
} // namespace
