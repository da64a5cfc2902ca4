/*
 * Works the equaliser pop-up by calling its mouse, wheel, timer and menu functions directly,
 * without showing a window. Bands can be changed by their handles, by the graph itself, by the
 * wheel or by mapped controls, and the tests read the result back from the one set of bands the
 * pop-up holds. Handles are child components that follow the bands, after a graph drag only at the
 * next timer tick. Frequencies run from 20 to 20000 Hz on a logarithmic axis, gains from -18 to 18
 * dB and Q from 0.1 to 10.
 */
#include "widgets/InstrumentEQPopup.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a fresh pop-up and counts its change reports. The palette is reset first,
// because it is shared and colours left by another test would alter the golden image.
class InstrumentEQPopupTest : public ::testing::Test
{
protected:
    InstrumentEQPopupTest()
    {
        ThemePalette::resetToDefaultsForTesting();
        popup.onChange = [this] { ++changes; };
    }

    // A press on band i's handle, dragged to a point of the pop-up.
    void dragHandle (int band, juce::Point<float> to)
    {
        auto& handle = *popup.getHandle (band);
        const auto start = handle.getLocalBounds().getCentre().toFloat();
        handle.mouseDown (VirodadTest::mouseEventOn (handle, start));
        // The target is given in the pop-up's coordinates, while a handle expects its own, so its
        // position is subtracted.
        handle.mouseDrag (VirodadTest::dragEventOn (handle, start, to - handle.getPosition().toFloat()));
        // The position is read again here, since the drag may have moved the handle.
        handle.mouseUp (VirodadTest::mouseEventOn (handle, to - handle.getPosition().toFloat()));
    }

    // Positive dy is a turn upwards and dx a sideways turn; the three flags say not reversed, not
    // smooth, not inertial.
    void wheel (juce::Component& target, juce::Point<float> at, float dx, float dy)
    {
        juce::MouseWheelDetails w{dx, dy, false, false, false};
        target.mouseWheelMove (VirodadTest::mouseEventOn (target, at), w);
    }

    const InstrumentEQPopup::Band& band (int i) const { return popup.getBands()[(size_t) i]; }

    InstrumentEQPopup popup;
    int changes = 0;
};

// Dragging a handle past the graph's edges stops at the ranges; a pass band
// moves only in frequency and stays drawn at -3 dB.
TEST_F (InstrumentEQPopupTest, HandleDragsClampToTheRanges)
{
    const auto graph = popup.getGraphArea();
    struct Case
    {
        juce::Point<float> to;
        float frequency, gain;
    };
    // Each target lies outside the graph on one side. A frequency of -1 means it is not checked;
    // the sideways drags stay at half height, where the gain is 0.
    const Case cases[] = {{{graph.getCentreX(), graph.getY() - 50.0f}, -1.0f, 18.0f},
                          {{graph.getCentreX(), graph.getBottom() + 80.0f}, -1.0f, -18.0f},
                          {{graph.getX() - 40.0f, graph.getCentreY()}, 20.0f, 0.0f},
                          {{graph.getRight() + 40.0f, graph.getCentreY()}, 20000.0f, 0.0f}};
    for (const auto& c : cases)
    {
        dragHandle (2, c.to);
        if (c.frequency > 0.0f)
        {
            EXPECT_FLOAT_EQ (band (2).frequency, c.frequency);
        }
        EXPECT_NEAR (band (2).gain, c.gain, 0.01f);
    }
    EXPECT_EQ (popup.getDraggedBand(), -1);
    // Four drags must give at least eight reports, so each counts about twice over press, move and
    // release.
    EXPECT_GE (changes, 8); // every move reports

    dragHandle (0, {graph.getX() + graph.getWidth() * 0.5f, graph.getY() + 5.0f});
    EXPECT_EQ (band (0).gain, 0.0f);
    // Half way along the logarithmic axis is 20 * sqrt (1000) = 632.5 Hz. The drag also went
    // almost to the top of the graph, yet the gain stayed 0.
    EXPECT_NEAR (band (0).frequency, 20.0f * std::sqrt (1000.0f), 2.0f);
    // -3 dB lies 15 dB above the bottom of a 36 dB range, so the handle sits at 15 / 36 of the
    // height from below.
    const auto levelY = graph.getY() + graph.getHeight() - graph.getHeight() * 15.0f / 36.0f;
    EXPECT_EQ (popup.getHandle (0)->getBounds().getCentreY(), juce::roundToInt (levelY));
}

// A graph click between two close bands takes the lower-numbered one; the
// wheel sets Q within 0.1..10, sideways only over a handle.
TEST_F (InstrumentEQPopupTest, GraphHitsAndWheelOnQ)
{
    // The two bands are close enough for a point half way between them to hit both, which puts the
    // choice of band to the test.
    auto bands = InstrumentEQPopup::flatBands();
    bands[1].frequency = 1000.0f;
    bands[2].frequency = 1080.0f;
    bands[2].q = 9.5f;
    popup.setBands (bands);
    const auto between = (popup.bandPoint (1) + popup.bandPoint (2)) * 0.5f;
    popup.mouseDown (VirodadTest::mouseEventOn (popup, between));
    EXPECT_EQ (popup.getDraggedBand(), 1);
    // A graph drag moves the band at once and its handle at the next tick.
    const auto target = between + juce::Point<float> (-60.0f, -30.0f);
    popup.mouseDrag (VirodadTest::dragEventOn (popup, between, target));
    EXPECT_NEAR (popup.bandPoint (1).x, target.x, 1.0f);
    EXPECT_NEAR (popup.bandPoint (1).y, target.y, 1.0f);
    EXPECT_NE (popup.getHandle (1)->getBounds().getCentre(), target.roundToInt());
    // Called by hand so that the tick comes without a running message loop. One pixel of
    // difference is allowed for rounding.
    popup.timerCallback();
    EXPECT_LE (popup.getHandle (1)->getBounds().getCentre().getDistanceFrom (target.roundToInt()), 1);
    popup.mouseUp (VirodadTest::mouseEventOn (popup, target));
    // Takes the dragged band into the local copy first; setting the bands again would otherwise
    // put it back to 1000 Hz.
    bands[1] = popup.getBands()[1];
    popup.setBands (bands);

    auto& handle = *popup.getHandle (2);
    const auto centre = handle.getLocalBounds().getCentre().toFloat();
    // A wheel step of 1 changes Q by 1.25: 9.5 would become 10.75 and stops at 10. The turn of -10
    // below ends at the lower limit, 0.1.
    wheel (handle, centre, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ (band (2).q, 10.0f);
    wheel (handle, centre, 0.0f, -10.0f);
    EXPECT_FLOAT_EQ (band (2).q, 0.1f);
    // 0.4 * 1.25 = 0.5 on top of 0.1 gives 0.6, so over a handle a sideways turn counts like an
    // upright one.
    wheel (handle, centre, 0.4f, 0.0f); // sideways over a handle
    EXPECT_FLOAT_EQ (band (2).q, 0.6f);
    const auto q1 = band (1).q;
    // Sent to the pop-up rather than to the handle, so the graph's rule applies: sideways does
    // nothing, while the upright 0.2 below adds 0.25.
    wheel (popup, popup.bandPoint (1), 0.4f, 0.0f); // sideways over the graph
    EXPECT_FLOAT_EQ (band (1).q, q1);
    wheel (popup, popup.bandPoint (1), 0.0f, 0.2f);
    EXPECT_FLOAT_EQ (band (1).q, q1 + 0.25f);
}

// The band menus, the mapped controls' ids and values, and "Reset".
TEST_F (InstrumentEQPopupTest, MenusMappedControlsAndReset)
{
    // Collects the item ids of a band's menu and skips separators, which are no choices.
    auto menuIds = [this] (int b)
    {
        std::vector<int> ids;
        const auto menu = popup.makeBandMenu (b);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (!it.getItem().isSeparator)
                ids.push_back (it.getItem().itemID);
        return ids;
    };
    // Bands 0 and 4 are the pass bands and lack item 51; the gain bands have it.
    EXPECT_EQ (menuIds (0), (std::vector<int>{1, 50, 52}));
    EXPECT_EQ (menuIds (2), (std::vector<int>{1, 50, 51, 52}));
    EXPECT_EQ (menuIds (4), (std::vector<int>{1, 50, 52}));

    // The first index selects frequency, gain or Q (0, 1, 2), the second the band, counted from 0
    // as in the id.
    EXPECT_EQ (popup.getMappedControl (1, 2)->getControllerTargetId(), "instrumenteq/band2/gain");
    // With true the second number counts, as a position along the range: 0.5 is 632.46 Hz. With
    // false, as for Q below, the first number is the value itself, and 30 is cut to 10.
    popup.getMappedControl (0, 1)->setValueFromMapping (0.0, 0.5, true);
    EXPECT_NEAR (band (1).frequency, 632.46f, 0.1f);
    // A relative change far beyond the range stops at 18 dB instead of being refused.
    popup.getMappedControl (1, 3)->applyRelativeChange (50.0, true);
    EXPECT_FLOAT_EQ (band (3).gain, 18.0f);
    popup.getMappedControl (2, 4)->setValueFromMapping (30.0, 0.0, false);
    EXPECT_FLOAT_EQ (band (4).q, 10.0f);

    popup.applyBandMenuResult (3, 1);
    EXPECT_EQ (band (3).gain, 0.0f);
    // Cleared so that the reset is counted alone: it changes several bands but must report once.
    changes = 0;
    popup.getResetButton().onClick();
    EXPECT_EQ (changes, 1);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (band (i).frequency, InstrumentEQPopup::flatBands()[(size_t) i].frequency);
        EXPECT_EQ (band (i).q, 0.707f);
    }
}

// The pop-up as it paints with a boost, a cut and both pass bands moved in.
TEST_F (InstrumentEQPopupTest, MatchesItsGoldenImage)
{
    auto bands = InstrumentEQPopup::flatBands();
    bands[0].frequency = 60.0f;
    bands[1].gain = 6.0f;
    bands[2] = {1, 1500.0f, -9.0f, 2.0f};
    bands[3].gain = 3.0f;
    bands[4].frequency = 12000.0f;
    popup.setBands (bands);
    // Starts out fully transparent, so what the comparison sees comes from the pop-up's own
    // painting.
    juce::Image image (juce::Image::ARGB, popup.getWidth(), popup.getHeight(), true);
    {
        // The block ends the graphics context before the image is read, so that all drawing has
        // reached it.
        juce::Graphics g (image);
        popup.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/instrumentEqPopup.png")));
}
} // namespace
