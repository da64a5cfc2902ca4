/*
 * Paints single control parts into small transparent images and checks chosen pixels or rows
 * instead of comparing whole pictures. Since each image starts fully clear, any alpha found was
 * put there by the drawing call. Drawing mostly happens in an inner block, so the Graphics object
 * is gone before pixels are read.
 */
#include "theme/ControlDrawing.h"
#include "theme/ThemedDrawing.h"

#include <gtest/gtest.h>

namespace
{
juce::Image blank (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

// The darkest alpha-weighted pixel in a row span: how much shadow landed there.
int maxAlpha (const juce::Image& image, int y, int x0, int x1)
{
    // x1 is exclusive, and a span without any paint returns 0.
    int a = 0;
    for (int x = x0; x < x1; ++x)
        a = juce::jmax (a, (int) image.getPixelAt (x, y).getAlpha());
    return a;
}
} // namespace

TEST (ControlLooks, PlusMinusBoxPointsRightClosedAndDownOpenInGrey)
{
    struct Case
    {
        bool open, hovered;
        juce::Point<int> inside, outside;
    };
    // Area 20 x 20: the triangle fits (2, 5, 16, 10).
    for (const auto& c : {Case{false, false, {5, 10}, {15, 6}}, Case{false, true, {5, 10}, {15, 6}},
                          Case{true, false, {10, 7}, {6, 13}}, Case{true, true, {10, 7}, {6, 13}}})
    {
        auto image = blank (20, 20);
        {
            juce::Graphics g (image);
            Virodad::drawThemedPlusMinusBox (g, {0.0f, 0.0f, 20.0f, 20.0f}, c.open, c.hovered);
        }
        // Hovering brightens the grey, while open or closed changes only the direction of the
        // triangle.
        const auto grey = juce::Colour::greyLevel (0.42f);
        const auto expected = c.hovered ? grey.brighter (0.4f) : grey;
        EXPECT_EQ (image.getPixelAt (c.inside.x, c.inside.y).getARGB(), expected.getARGB()) << c.open << c.hovered;
        // The outside points lie within the triangle's bounding box but beyond its slanted sides.
        // At x = 15 the closed one has narrowed towards its tip at mid-height, so row 6 is clear;
        // at y = 13 the open one has narrowed around x = 10, so x = 6 is clear.
        EXPECT_EQ (image.getPixelAt (c.outside.x, c.outside.y).getAlpha(), 0) << c.open << c.hovered;
        EXPECT_EQ (image.getPixelAt (10, 1).getAlpha(), 0) << "nothing above a quarter of the height";
    }
}

TEST (ControlLooks, TableHeaderColumnHighlightsPressedAndHovered)
{
    juce::TableHeaderComponent header;
    const auto highlight = juce::Colour (0xff3366cc);
    header.setColour (juce::TableHeaderComponent::highlightColourId, highlight);
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::white);
    struct Case
    {
        bool over, down;
        int alpha;
    };
    // Hover paints the highlight at 0.625 of its alpha, 255 * 0.625 = 159 after rounding. Pressed
    // paints it in full and wins over hover, also when the pointer is not over the column.
    for (const auto& c : {Case{false, false, 0}, Case{true, false, juce::roundToInt (255 * 0.625f)},
                          Case{true, true, 255}, Case{false, true, 255}})
    {
        auto image = blank (80, 20);
        {
            juce::Graphics g (image);
            // With an empty name and no sort flag, the highlight is all that can colour the probed
            // pixel.
            Virodad::drawThemedTableHeaderColumn (g, header, "", 80, 20, c.over, c.down, 0);
        }
        EXPECT_NEAR (image.getPixelAt (70, 2).getAlpha(), c.alpha, 1) << c.over << c.down;
    }
    // A sorted column gets its triangle at the right edge in the text colour.
    auto sorted = blank (80, 20);
    {
        juce::Graphics g (sorted);
        Virodad::drawThemedTableHeaderColumn (g, header, "", 80, 20, false, false,
                                              juce::TableHeaderComponent::sortedForwards);
    }
    // Columns 66 to 75 hold the triangle; columns 0 to 59 of the same row must stay empty, as
    // neither text nor highlight is drawn.
    EXPECT_GT (maxAlpha (sorted, 10, 66, 76), 100);
    EXPECT_EQ (maxAlpha (sorted, 10, 0, 60), 0);
}

TEST (ControlLooks, RaisedShadowFallsBelowAndTheBevelOnlyWhenPressed)
{
    juce::Component parent, button;
    parent.setBounds (0, 0, 100, 60);
    parent.addAndMakeVisible (button);
    button.setBounds (20, 10, 60, 30);
    // The same rectangle as the button's bounds, in the parent's coordinates. It covers rows 10 to
    // 39, so row 9 lies just above the button and row 41 just below it.
    const juce::Rectangle<float> area (20.0f, 10.0f, 60.0f, 30.0f);
    const auto shadow = juce::Colours::black;

    auto raised = blank (100, 60);
    {
        juce::Graphics g (raised);
        Virodad::drawButtonDropShadow (g, button, area, 6.0f, false, shadow, false);
    }
    EXPECT_GT (maxAlpha (raised, 41, 30, 70), 0) << "shadow under the bottom edge";
    EXPECT_EQ (maxAlpha (raised, 25, 30, 70), 0) << "the face is left to the button";
    EXPECT_GT (maxAlpha (raised, 41, 30, 70), maxAlpha (raised, 9, 30, 70)) << "heavier below than above";

    for (const bool pressed : {false, true})
    {
        auto bevel = blank (100, 60);
        {
            juce::Graphics g (bevel);
            Virodad::drawPressedInnerShadow (g, area, 6.0f, pressed, shadow);
        }
        // Row 12 is two pixels inside the top edge. It must show paint exactly when pressed is
        // true, so the unpressed pass proves that nothing is drawn.
        EXPECT_EQ (maxAlpha (bevel, 12, 30, 70) > 0, pressed);
        EXPECT_EQ (maxAlpha (bevel, 35, 30, 70), 0) << "the bevel stays at the top";
    }
}

TEST (ControlLooks, ThemedLinearSliderDrawsTheValue)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 120, 20);
    slider.setRange (0.0, 1.0);
    auto at = [&] (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        auto image = blank (120, 20);
        juce::Graphics g (image);
        // Maps 0..1 onto x = 10..110, so the two samples below put the thumb at 20 and 100. The
        // drawing function takes this pixel position as well as the slider itself.
        const float pos = 10.0f + (float) value * 100.0f;
        Virodad::drawThemedLinearSlider (g, 0, 0, 120, 20, pos, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
        return image;
    };
    const auto low = at (0.1), high = at (0.9);
    int differing = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 20; ++y)
            differing += low.getPixelAt (x, y) != high.getPixelAt (x, y) ? 1 : 0;
    // Counts pixels that differ between the two images; asking for more than 20 of the 2400 rules
    // out a stray difference.
    EXPECT_GT (differing, 20) << "the value moves the drawing";
    EXPECT_GT (maxAlpha (low, 10, 0, 120), 0);
}
