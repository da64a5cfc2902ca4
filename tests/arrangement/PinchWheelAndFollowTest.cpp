// Pinch, wheel and playhead following on a headless panel: events arrive the
// way JUCE forwards them, from the child under the pointer up to the panel.

#include "arrangement/view/TracksArrangementPanel.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::mouseEventOn;

struct Rig
{
    TracksArrangementPanel panel;

    Rig()
    {
        panel.setBounds (0, 0, 1200, 500);
        panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
        panel.setPixelsPerBeat (20.0);
        panel.setSongEndBeat (1000.0);
        panel.getLanesViewport().setViewPosition (0, 0);
    }
    int viewWidth() { return panel.getLanesViewport().getMaximumVisibleWidth(); }
    int viewX() { return panel.getLanesViewport().getViewPositionX(); }
    int contentWidth() { return panel.getLanesContent().getWidth(); }
    void pinchOn (juce::Component& c, float scale) { c.mouseMagnify (mouseEventOn (c, {5.0f, 5.0f}), scale); }
    void wheelOn (juce::Component& c, float dy, juce::ModifierKeys mods = {})
    {
        c.mouseWheelMove (mouseEventOn (c, {5.0f, 5.0f}, mods), juce::MouseWheelDetails{0.0f, dy, false, false, false});
    }
};

TEST (ArrangementPinch, APinchOverALaneZoomsAboutTheViewCentre)
{
    Rig rig;
    ASSERT_GT (rig.viewWidth(), 0);
    rig.pinchOn (*rig.panel.getLane (0), 2.0f);
    EXPECT_DOUBLE_EQ (rig.panel.getPixelsPerBeat(), 40.0);
    EXPECT_DOUBLE_EQ (rig.panel.getLane (1)->pixelsPerBeat, 40.0);
    // The pointer is not over the panel: the beat at the middle of the view stays there.
    EXPECT_EQ (rig.viewX(), rig.viewWidth() / 2);

    rig.pinchOn (*rig.panel.getLane (1), 100.0f);
    EXPECT_DOUBLE_EQ (rig.panel.getPixelsPerBeat(), 480.0) << "the zoom stops at its limit";
    rig.pinchOn (rig.panel.getMasterLane(), 0.5f);
    EXPECT_DOUBLE_EQ (rig.panel.getPixelsPerBeat(), 240.0);
}

TEST (ArrangementPinch, PinchesOnControlsAndOnThePanelItselfLeaveTheZoom)
{
    Rig rig;
    auto& header = *rig.panel.getHeader (0);
    rig.pinchOn (header.volumeKnob, 2.0f);
    EXPECT_DOUBLE_EQ (rig.panel.getPixelsPerBeat(), 20.0) << "a knob's pinch is the knob's";
    rig.pinchOn (rig.panel, 2.0f);
    EXPECT_DOUBLE_EQ (rig.panel.getPixelsPerBeat(), 20.0);
    // Elsewhere on a header (its name area) the pinch zooms like over a lane.
    header.mouseMagnify (mouseEventOn (header, {2.0f, 2.0f}), 2.0f);
    EXPECT_DOUBLE_EQ (rig.panel.getPixelsPerBeat(), 40.0);
}

TEST (ArrangementWheel, TheLanesWheelGoesThroughThePanelsRules)
{
    Rig rig;
    auto& lane = *rig.panel.getLane (0);
    rig.wheelOn (lane, 1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (rig.panel.getPixelsPerBeat(), 24.0, 1e-9);
    rig.wheelOn (lane, -1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (rig.panel.getPixelsPerBeat(), 20.0, 1e-9);
    rig.panel.getLanesViewport().setViewPosition (0, 0);

    // Two rows fit: a plain vertical turn scrolls sideways, 160 px per unit.
    rig.wheelOn (lane, -0.5f);
    EXPECT_EQ (rig.viewX(), 80);
    rig.wheelOn (lane, 1.0f);
    EXPECT_EQ (rig.viewX(), 0) << "never before the start";
    rig.wheelOn (lane, -0.25f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (rig.viewX(), 40);

    // A turn over a header's knob is the knob's.
    rig.wheelOn (rig.panel.getHeader (1)->panKnob, -1.0f);
    EXPECT_EQ (rig.viewX(), 40);
}

TEST (ArrangementFollow, PageModeTurnsThePageWhenThePlayheadLeavesIt)
{
    Rig rig;
    const int w = rig.viewWidth();
    rig.panel.setFollowMode (1);
    rig.panel.setPlayheadBeat (10.0, true);
    EXPECT_EQ (rig.viewX(), 0) << "still on the page";
    const double beyond = (w + 100) / 20.0;
    rig.panel.setPlayheadBeat (beyond, true);
    EXPECT_EQ (rig.viewX(), (int) std::round (beyond * 20.0 - w / 10.0)) << "a tenth of the view leads";
    // While stopped nothing follows.
    rig.panel.setPlayheadBeat (900.0, false);
    EXPECT_EQ (rig.viewX(), (int) std::round (beyond * 20.0 - w / 10.0));
}

TEST (ArrangementFollow, CentreModeClampsAndAUserScrollStopsFollowingUntilReset)
{
    Rig rig;
    const int w = rig.viewWidth();
    rig.panel.setFollowMode (2);
    rig.panel.setPlayheadBeat (1.0, true);
    EXPECT_EQ (rig.viewX(), 0) << "not before the start";
    rig.panel.setPlayheadBeat (100.0, true);
    EXPECT_EQ (rig.viewX(), 2000 - w / 2);
    rig.panel.setPlayheadBeat (1015.0, true);
    EXPECT_EQ (rig.viewX(), rig.contentWidth() - w) << "not beyond the end";

    rig.panel.setPlayheadBeat (100.0, true);
    rig.panel.getLanesViewport().setViewPosition (5000, 0); // the user scrolls
    rig.panel.setPlayheadBeat (101.0, true);
    rig.panel.setPlayheadBeat (300.0, true);
    EXPECT_EQ (rig.viewX(), 5000);

    rig.panel.setPlayheadBeat (-1.0, true); // a reset (play started again)
    rig.panel.setPlayheadBeat (200.0, true);
    EXPECT_EQ (rig.viewX(), 4000 - w / 2);

    // Switching following off leaves the view alone; switching it on again follows at once.
    rig.panel.setFollowMode (0);
    rig.panel.setPlayheadBeat (50.0, true);
    EXPECT_EQ (rig.viewX(), 4000 - w / 2);
    rig.panel.setFollowMode (2);
    EXPECT_EQ (rig.viewX(), 1000 - w / 2);
}
} // namespace
