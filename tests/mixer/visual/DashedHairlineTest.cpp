#include "mixer/visual/DashedHairline.h"

#include <gtest/gtest.h>

namespace V = Virodad::VisualMixer;

namespace
{
// The ink laid on a black picture: the sum of the red channel, in pixels of full cover.
double inkOf (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getRed() / 255.0;
    return sum;
}

juce::Image blank (juce::Image::PixelFormat format)
{
    juce::Image image (format, 120, 120, false);
    image.clear (image.getBounds(), juce::Colours::black);
    return image;
}
} // namespace

// The same lines as JUCE's dashed stroke of the same width: as much ink, in the same places.
TEST (DashedHairline, LaysTheInkOfADashedStroke)
{
    struct Case
    {
        const char* what;
        juce::Point<float> from, to;
        float width;
    };
    const Case cases[] = {{"down", {40.5f, 10.0f}, {40.5f, 110.0f}, 1.0f},
                          {"between pixels", {40.0f, 10.0f}, {40.0f, 110.0f}, 1.0f},
                          {"slanting", {30.0f, 10.0f}, {52.0f, 105.0f}, 1.0f},
                          {"across", {5.0f, 60.3f}, {115.0f, 70.0f}, 1.0f},
                          {"up and two pixels wide", {70.0f, 110.0f}, {64.0f, 8.0f}, 2.0f}};
    for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        for (const auto& c : cases)
        {
            auto ours = blank (format), theirs = blank (format);
            V::drawDashedHairline (ours, ours.getBounds(), c.from, c.to, c.width, 2.0f * c.width, 3.0f * c.width, juce::Colours::white);
            {
                juce::Graphics g (theirs);
                juce::Path line, dashed;
                line.startNewSubPath (c.from);
                line.lineTo (c.to);
                const float dashes[] = {2.0f * c.width, 3.0f * c.width};
                juce::PathStrokeType (c.width).createDashedStroke (dashed, line, dashes, 2);
                g.setColour (juce::Colours::white);
                g.fillPath (dashed);
            }
            const double expected = inkOf (theirs, theirs.getBounds());
            EXPECT_NEAR (inkOf (ours, ours.getBounds()), expected, 0.12 * expected) << c.what;
            // Quarter by quarter of the line, so the dashes lie where the stroke's do.
            for (int q = 0; q < 4; ++q)
            {
                const auto a = juce::Line<float> (c.from, c.to).getPointAlongLineProportionally ((float)q / 4.0f);
                const auto b = juce::Line<float> (c.from, c.to).getPointAlongLineProportionally ((float)(q + 1) / 4.0f);
                const auto part = juce::Rectangle<float> (a, b).expanded (3.0f).getSmallestIntegerContainer().getIntersection (ours.getBounds());
                const double there = inkOf (theirs, part);
                EXPECT_NEAR (inkOf (ours, part), there, 0.25 * there + 1.0) << c.what << " quarter " << q;
            }
        }
}

// Two on, three off down a pixel column, and nothing outside the clip.
TEST (DashedHairline, DashesFromTheStartAndKeepsInsideItsClip)
{
    auto image = blank (juce::Image::RGB);
    V::drawDashedHairline (image, {0, 0, 120, 60}, {10.5f, 0.0f}, {10.5f, 100.0f}, 1.0f, 2.0f, 3.0f, juce::Colours::white);
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ (image.getPixelAt (10, y).getRed(), y % 5 < 2 ? 255 : 0) << y;
    EXPECT_EQ (inkOf (image, {0, 60, 120, 60}), 0.0) << "below the clip";
    EXPECT_EQ (inkOf (image, {0, 0, 10, 60}) + inkOf (image, {11, 0, 109, 60}), 0.0) << "beside the line";
    // A colour's alpha is the ink's.
    auto faint = blank (juce::Image::RGB);
    V::drawDashedHairline (faint, faint.getBounds(), {10.5f, 0.0f}, {10.5f, 100.0f}, 1.0f, 2.0f, 3.0f, juce::Colours::white.withAlpha (0.5f));
    EXPECT_NEAR (faint.getPixelAt (10, 0).getRed(), 128, 2);
    // Nothing for a point or an empty clip.
    auto none = blank (juce::Image::RGB);
    V::drawDashedHairline (none, none.getBounds(), {10.0f, 10.0f}, {10.0f, 10.0f}, 1.0f, 2.0f, 3.0f, juce::Colours::white);
    V::drawDashedHairline (none, {}, {10.0f, 10.0f}, {10.0f, 100.0f}, 1.0f, 2.0f, 3.0f, juce::Colours::white);
    EXPECT_EQ (inkOf (none, none.getBounds()), 0.0);
}
