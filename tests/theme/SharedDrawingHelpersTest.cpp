#include "theme/ControlDrawing.h"
#include "theme/SpectrumGradient.h"

#include <gtest/gtest.h>

namespace
{
TEST (SharedDrawingHelpers, ThumbBoundsStayOnTheirTrack)
{
    struct Case
    {
        juce::Rectangle<float> track;
        float position;
        juce::Rectangle<float> expected;
    };
    for (const auto& c : {// A track 10 px high: a 10 px thumb at its top wherever the position is.
                          Case{{0, 0, 20, 10}, 50.0f, {0.4f, 0, 19.2f, 10}},
                          Case{{0, 0, 20, 10}, -30.0f, {0.4f, 0, 19.2f, 10}},
                          // A track 6 px wide: the 10 px minimum gives way to the track's width.
                          Case{{10, 0, 6, 100}, 50.0f, {10, 43, 6, 14}},
                          // Inside a tall track the thumb centres on the position, and stops at the bottom.
                          Case{{0, 0, 30, 200}, 100.0f, {0, 93, 30, 14}},
                          Case{{0, 0, 30, 200}, 199.0f, {0, 186, 30, 14}}})
    {
        const auto r = Virodad::sliderThumbBounds (c.track, c.position);
        EXPECT_NEAR (r.getX(), c.expected.getX(), 1.0e-4f) << c.track.toString() << " @ " << c.position;
        EXPECT_NEAR (r.getY(), c.expected.getY(), 1.0e-4f);
        EXPECT_NEAR (r.getWidth(), c.expected.getWidth(), 1.0e-4f);
        EXPECT_NEAR (r.getHeight(), c.expected.getHeight(), 1.0e-4f);
    }
    EXPECT_FLOAT_EQ (Virodad::sliderTrackWidth (30.0f), 20.1f);
    EXPECT_FLOAT_EQ (Virodad::sliderTrackWidth (2.0f), 3.0f);
}

TEST (SharedDrawingHelpers, AFlatCapStillPaintsItsShadowAndCentreBar)
{
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g (image);
        Virodad::drawShadowedPanel (g, {20, 20, 20, 0}, juce::Colours::red);
    }
    // The 2 px centre bar at y 19..21 in the given colour; the outer shadow layer reaches y 20 + 1.5 + 5.5.
    const auto bar = image.getPixelAt (30, 19); // under the dark rim's edge
    EXPECT_GT (bar.getRed(), 100);
    EXPECT_LT (bar.getGreen(), 40);
    EXPECT_GT (image.getPixelAt (30, 25).getAlpha(), 0) << "the shadow below the cap";
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << "nothing below the outer shadow layer";
}

TEST (SharedDrawingHelpers, SpectrumGradientRunsThroughItsThreeStops)
{
    const auto& t = spectrumGradientColours();
    EXPECT_EQ (t[0], juce::Colour (0xff2696ce));
    EXPECT_EQ (t[11], juce::Colour (0xffc910a5));
    // Entry 5 sits at t = 10/11, just before the middle stop; entry 6 just past it.
    EXPECT_EQ (t[5], juce::Colour (0xff2696ce).interpolatedWith (juce::Colour (0xff553ac0), 10.0f / 11.0f));
    EXPECT_EQ (t[6], juce::Colour (0xff553ac0).interpolatedWith (juce::Colour (0xffc910a5), 1.0f / 11.0f));
    for (const auto& c : t)
        EXPECT_TRUE (c.isOpaque());
    EXPECT_EQ (&spectrumGradientColours(), &t) << "one table for the process";
}
} // namespace
