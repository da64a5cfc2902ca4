/*
 * Checks the two drawing routines, drawDashedHairline and fillRoundedBar, by painting the same
 * shape with them and with JUCE's own path strokes, then comparing the two pictures. Both start
 * from black pictures and use white ink, so a pixel's red value divided by 255 is its cover, and
 * sums of it can be compared between renderers whose edge pixels differ a little. Exact pixel
 * values are asked for only where the line fills whole pixels; elsewhere the limits are relative.
 * Clips are tested with shapes that run past them.
 */
#include "mixer/visual/RoomRaster.h"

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
    // The picture is created uncleared, so the fill is needed. Opaque black also matters for ARGB:
    // getPixelAt undoes premultiplied alpha, so on a transparent picture a half covered white
    // pixel would read red 255, not about 128.
    juce::Image image (format, 120, 120, false);
    image.clear (image.getBounds(), juce::Colours::black);
    return image;
}
} // namespace

// The same lines as JUCE's dashed stroke of the same width: as much ink, in the same places.
TEST (RoomRaster, LaysTheInkOfADashedStroke)
{
    struct Case
    {
        const char* what;
        juce::Point<float> from, to;
        float width;
    };
    // At width 1 the pattern is 2 on, 3 off, so the 100 pixel "down" line carries 20 dashes, or 40
    // pixels of ink. At x = 40.0 the same ink is split, half cover each, between columns 39 and
    // 40.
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
                // The inner block ends the Graphics before the pixels are read, so any drawing its
                // context defers is finished by then.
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
                // The margin of 3 takes in the line's width and its soft edges. For "down",
                // quarter 0 spans y 7 to 38 and holds six dashes, 12 pixels of ink, so the limit
                // is 0.25 * 12 + 1 = 4.
                const auto part = juce::Rectangle<float> (a, b).expanded (3.0f).getSmallestIntegerContainer().getIntersection (ours.getBounds());
                const double there = inkOf (theirs, part);
                EXPECT_NEAR (inkOf (ours, part), there, 0.25 * there + 1.0) << c.what << " quarter " << q;
            }
        }
}

// Two on, three off down a pixel column, and nothing outside the clip.
TEST (RoomRaster, DashesFromTheStartAndKeepsInsideItsClip)
{
    auto image = blank (juce::Image::RGB);
    // x = 10.5 is the middle of column 10, so a line one pixel wide fills that column fully and
    // the rows can be compared exactly. Row 60 would begin a new dash (60 % 5 = 0), so a clip that
    // leaked would show at once.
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
    // A line of no length has no direction to step along, so it needs its own case.
    V::drawDashedHairline (none, none.getBounds(), {10.0f, 10.0f}, {10.0f, 10.0f}, 1.0f, 2.0f, 3.0f, juce::Colours::white);
    V::drawDashedHairline (none, {}, {10.0f, 10.0f}, {10.0f, 100.0f}, 1.0f, 2.0f, 3.0f, juce::Colours::white);
    EXPECT_EQ (inkOf (none, none.getBounds()), 0.0);
}

// As much ink as JUCE's stroke with round caps, and nothing outside the clip.
TEST (RoomRaster, ARoundedBarCoversWhatARoundCappedStrokeDoes)
{
    struct Case
    {
        const char* what;
        juce::Point<float> from, to;
        float thickness;
    };
    const Case cases[] = {{"upright", {60.0f, 20.0f}, {60.0f, 100.0f}, 9.0f},
                          {"slanting and thin", {20.0f, 30.0f}, {90.0f, 80.0f}, 3.0f},
                          {"wide and short", {60.0f, 60.0f}, {62.0f, 66.0f}, 30.0f},
                          {"a dot", {50.5f, 50.5f}, {50.5f, 50.5f}, 10.0f}};
    for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
        for (const auto& c : cases)
        {
            auto ours = blank (format), theirs = blank (format);
            V::fillRoundedBar (ours, ours.getBounds(), c.from, c.to, c.thickness, juce::Colours::white);
            {
                juce::Graphics g (theirs);
                juce::Path bar;
                bar.startNewSubPath (c.from);
                bar.lineTo (c.to);
                g.setColour (juce::Colours::white);
                g.strokePath (bar, juce::PathStrokeType (c.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            const double expected = inkOf (theirs, theirs.getBounds());
            // JUCE draws nothing for a line of no length; the bar is then a round dot.
            const double wanted = c.from != c.to ? expected : juce::MathConstants<double>::pi * 25.0;
            // For "upright" the ink is about 80 * 9 for the body plus 63.6 for the two half-round
            // caps, 783.6 in all, which allows a difference of about 33.
            EXPECT_NEAR (inkOf (ours, ours.getBounds()), wanted, 0.04 * wanted + 2.0) << c.what;
            // Equal sums could hide ink in the wrong place, so the largest difference at a single
            // pixel is checked too. The dot is left out because its JUCE picture stays black.
            int apart = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 120; ++x)
                    apart = std::max (apart, std::abs (ours.getPixelAt (x, y).getRed() - theirs.getPixelAt (x, y).getRed()));
            if (c.from != c.to)
            {
                EXPECT_LT (apart, 110) << c.what << ": no pixel far from the stroke's";
            }
        }
    auto clipped = blank (juce::Image::RGB);
    V::fillRoundedBar (clipped, {0, 0, 120, 50}, {60.0f, 20.0f}, {60.0f, 100.0f}, 9.0f, juce::Colours::white);
    EXPECT_EQ (inkOf (clipped, {0, 50, 120, 70}), 0.0);
    // Above the clip's edge lie 30 * 9 = 270 pixels of body and a half-round cap of about 32, so
    // 200 proves the bar was cut, not dropped.
    EXPECT_GT (inkOf (clipped, {0, 0, 120, 50}), 200.0);
}
