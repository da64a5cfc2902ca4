/*
 * Checks the shared drawing code in two ways: geometry functions by their returned rectangles, and
 * painting functions by drawing into a transparent image and looking at which pixels changed. Each
 * image starts out empty, so any alpha above zero is ink from the call under test. Pixel checks
 * use loose limits where edges are smoothed or layers overlap, while layout results are compared
 * exactly or to a tiny tolerance. The spectrum colours are checked as a fixed table of twelve.
 */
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
    // Thumbs are 14 px high unless the track is shorter. Position 50 gives a top of 50 - 7 = 43,
    // and position 199 would give 192 but is held at 200 - 14 = 186.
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
    // 20.1 is 0.67 of 30. The same share of 2 would be 1.34, so the 3 px minimum applies in the
    // next check.
    EXPECT_FLOAT_EQ (Virodad::sliderTrackWidth (30.0f), 20.1f);
    EXPECT_FLOAT_EQ (Virodad::sliderTrackWidth (2.0f), 3.0f);
}

TEST (SharedDrawingHelpers, AFlatCapStillPaintsItsShadowAndCentreBar)
{
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g (image);
        // The panel has no height at all, so whatever appears comes from the shadow and the centre
        // bar, not from a filled body.
        Virodad::drawShadowedPanel (g, {20, 20, 20, 0}, juce::Colours::red);
    }
    // The 2 px centre bar at y 19..21 in the given colour; the outer shadow layer reaches y 20 + 1.5 + 5.5.
    const auto bar = image.getPixelAt (30, 19); // under the dark rim's edge
    EXPECT_GT (bar.getRed(), 100);
    EXPECT_LT (bar.getGreen(), 40);
    // Row 25 lies inside the shadow, which ends at 27, and row 30 lies beyond it.
    EXPECT_GT (image.getPixelAt (30, 25).getAlpha(), 0) << "the shadow below the cap";
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << "nothing below the outer shadow layer";
}

TEST (SharedDrawingHelpers, ComboZonesChevronsAndTicks)
{
    EXPECT_EQ (Virodad::comboArrowZone ({5, 2, 10, 20}), juce::Rectangle<int> (5, 2, 10, 20)) << "narrow: all arrow";
    EXPECT_EQ (Virodad::comboArrowZone ({0, 0, 100, 20}), juce::Rectangle<int> (82, 0, 18, 20));
    juce::Rectangle<int> r (0, 0, 30, 20);
    // The arrow takes 18 of the 30 px and the left margin 8, which leaves 4 for text starting at x
    // 8. The argument is changed by the call, so it has to be a named variable.
    EXPECT_EQ (Virodad::comboTextZone (r), juce::Rectangle<int> (8, 0, 4, 20));
    EXPECT_EQ (r, juce::Rectangle<int> (8, 0, 4, 20)) << "the zone is cut out of the given rectangle";
    juce::Rectangle<int> tiny (0, 0, 20, 10);
    // 20 px less the 18 px arrow leaves 2, which the 8 px margin uses up.
    EXPECT_TRUE (Virodad::comboTextZone (tiny).isEmpty());

    // Ink of a drawing in a 40 x 40 image, as the smallest box around the pixels it touched.
    auto ink = [] (auto&& draw)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            juce::Graphics g (image);
            draw (g);
        }
        // Stays empty when nothing was painted; the check of a tick in an area without width
        // relies on that.
        juce::Rectangle<int> box;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({x, y, 1, 1});
        return box;
    };
    // The last argument picks the direction: false points down, true points right.
    const auto down = ink ([] (juce::Graphics& g) { Virodad::drawChevron (g, {0, 0, 40, 40}, juce::Colours::white, false); });
    const auto right = ink ([] (juce::Graphics& g) { Virodad::drawChevron (g, {0, 0, 40, 40}, juce::Colours::white, true); });
    EXPECT_GT (down.getWidth(), down.getHeight()) << "a down chevron is wide: " << down.toString();
    EXPECT_GT (right.getHeight(), right.getWidth()) << "a right chevron is tall: " << right.toString();
    EXPECT_NEAR (down.getCentreX(), 20, 1);
    EXPECT_NEAR (right.getCentreY(), 20, 1);

    // A 6 x 10 area gets a 6 px tick with the 1.5 px minimum stroke, centred.
    const auto tick = ink ([] (juce::Graphics& g) { Virodad::drawTick (g, {10, 10, 6, 10}, juce::Colours::white); });
    const auto outline = Virodad::makeTickPath (6.0f, 1.5f).getBounds();
    // Smoothing also touches pixels the outline covers only in part, so the ink may be wider than
    // the path by up to the tolerance.
    EXPECT_NEAR (tick.getWidth(), outline.getWidth(), 1.5f);
    EXPECT_GE (tick.getX(), 10);
    EXPECT_LE (tick.getRight(), 16);
    EXPECT_GE (tick.getY(), 12) << "centred in the 10 px height";
    EXPECT_LE (tick.getBottom(), 18);
    EXPECT_TRUE (ink ([] (juce::Graphics& g) { Virodad::drawTick (g, {0, 0, 0, 10}, juce::Colours::white); }).isEmpty());
    EXPECT_NEAR (Virodad::makeTickPath (20.0f).getBounds().getHeight(), 0.5f * 20 + 0.15f * 20, 0.5f)
        << "the default stroke is 0.15 of the size";
}

TEST (SharedDrawingHelpers, OnlyAnActiveHighlightedMenuItemFades)
{
    juce::LookAndFeel_V4 look;
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::red);
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    // Draws one item 200 px wide and returns the alpha at column x of its middle row, or 0 if the
    // pixel is not clearly red. The alpha thus measures how strong the highlight is at that point.
    // The text is empty so that no lettering gets in the way.
    auto redAt = [&] (bool active, bool highlighted, int x)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        {
            juce::Graphics g (image);
            Virodad::drawThemedPopupMenuItem (look, g, {0, 0, 200, 24}, false, active, highlighted, false, false, "",
                                              {}, nullptr, nullptr);
        }
        const auto p = image.getPixelAt (x, 12);
        return p.getAlpha() > 0 && p.getRed() > 3 * p.getGreen() ? p.getAlpha() : 0;
    };
    EXPECT_GT (redAt (true, true, 2), 200) << "strong at the left";
    EXPECT_LT (redAt (true, true, 196), 20) << "faded out at the right";
    EXPECT_EQ (redAt (false, true, 2), 0) << "a disabled item gets no highlight";
    EXPECT_EQ (redAt (true, false, 2), 0);
}

TEST (SharedDrawingHelpers, SpectrumGradientRunsThroughItsThreeStops)
{
    // Must stay a reference, because the last check compares addresses and a copy would have its
    // own.
    const auto& t = spectrumGradientColours();
    EXPECT_EQ (t[0], juce::Colour (0xff2696ce));
    EXPECT_EQ (t[11], juce::Colour (0xffc910a5));
    // Entry 5 sits at t = 10/11, just before the middle stop; entry 6 just past it.
    EXPECT_EQ (t[5], juce::Colour (0xff2696ce).interpolatedWith (juce::Colour (0xff553ac0), 10.0f / 11.0f));
    // Twelve entries span eleven steps. Entry 6 sits at 6/11 of the whole, and the half from the
    // middle stop onwards begins at 5.5/11, so it is 1/11 of the way into that half.
    EXPECT_EQ (t[6], juce::Colour (0xff553ac0).interpolatedWith (juce::Colour (0xffc910a5), 1.0f / 11.0f));
    for (const auto& c : t)
        EXPECT_TRUE (c.isOpaque());
    EXPECT_EQ (&spectrumGradientColours(), &t) << "one table for the process";
}
} // namespace
