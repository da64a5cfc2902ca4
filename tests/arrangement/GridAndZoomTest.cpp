/*
 * Checks the arithmetic of the grid and the zoom first as free functions and then through the
 * panel that uses it. The zoom in pixels per beat is the shared value: it is kept between a floor
 * and 480, it decides how fine the adaptive grid is, and together with the scroll position it
 * makes up the view. The zoom-to-fit tests follow that view as it is fitted, restored or changed
 * by something else. The drag test places the panel on the desktop, because the scrolling works
 * with screen positions.
 */
#include "arrangement/view/ArrangementGrid.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
namespace Arr = Virodad::Arrangement;

TEST (ArrangementGrid, AdaptiveGridByZoom)
{
    const Virodad::MeterMap fourFour;
    struct Case
    {
        double pixelsPerBeat, beats;
    };
    // The chosen grid keeps its lines at a readable distance: 1 beat at 20 px is 20 px, an eighth
    // of a beat at 100 px is 12.5, and 8 beats at 1.5 px are 12.
    for (const auto& c : {Case{20.0, 1.0}, Case{100.0, 0.125}, Case{10.0, 4.0}, Case{1.5, 8.0}, Case{30.0, 0.5}})
        EXPECT_DOUBLE_EQ (Arr::resolveAdaptiveGrid (c.pixelsPerBeat, fourFour, 4), c.beats) << c.pixelsPerBeat;
    // 6/8: the beat unit is an eighth.
    const Virodad::MeterMap sixEight (6, 8);
    // The eighth is half a quarter-note beat, and a quarter of it is 0.125 beats, or 12.5 px at
    // this zoom.
    EXPECT_DOUBLE_EQ (Arr::resolveAdaptiveGrid (100.0, sixEight, 6), 0.5 / 4.0);
}

TEST (ArrangementGrid, GridIdsAndTheirBeats)
{
    EXPECT_EQ (Arr::gridIdForBeats (0.25, 4), 6);
    // A negative length stands for the adaptive grid and has an id of its own. A length that
    // matches no entry, such as 0.3, gives 0.
    EXPECT_EQ (Arr::gridIdForBeats (-1.0, 4), 14);
    EXPECT_EQ (Arr::gridIdForBeats (3.0, 3), 12) << "one bar of 3/4";
    EXPECT_EQ (Arr::gridIdForBeats (0.3, 4), 0);
    EXPECT_DOUBLE_EQ (Arr::snapDivisionToBeats (12, 3), 3.0);
    EXPECT_DOUBLE_EQ (Arr::snapDivisionToBeats (9, 4), 1.0 / 3.0);
    EXPECT_EQ (Arr::gridLabel (7), juce::String ("1/16T"));
    EXPECT_DOUBLE_EQ (Arr::snapBeat (2.5, 1.0), 3.0) << "halves away from zero";
    // A grid of 0 means no snapping, so the beat comes back unchanged and there is no division by
    // zero.
    EXPECT_DOUBLE_EQ (Arr::snapBeat (2.4, 0.0), 2.4);
}

TEST (ArrangementGrid, ZoomLimitsAndSteps)
{
    // A view without width cannot be divided by the content, so a fixed floor is used. Otherwise
    // the floor is the width over the beats: 64 px for 128 beats is 0.5.
    EXPECT_DOUBLE_EQ (Arr::fitFloor (0.0, 64.0), 1.25);
    EXPECT_DOUBLE_EQ (Arr::fitFloor (64.0, 128.0), 0.5);
    EXPECT_DOUBLE_EQ (Arr::contentBeatsFor (0.0), 64.0) << "a song end of 0 gives 64 beats";
    EXPECT_DOUBLE_EQ (Arr::contentBeatsFor (100.0), 116.0);
    EXPECT_DOUBLE_EQ (Arr::zoomStepFactor (1.0f, 0.2), 1.2);
    // Only the direction of the wheel counts: a delta of -3 is still one step out, the exact
    // inverse of one step in.
    EXPECT_DOUBLE_EQ (Arr::zoomStepFactor (-3.0f, 0.2), 1.0 / 1.2);
    EXPECT_DOUBLE_EQ (Arr::clampZoom (900.0, 1.25), 480.0);
    // The 8 beats get a tenth more room, half on each side: 8.8 beats fill the 1000 px and the
    // view starts 0.4 beats early, at 7.6. An empty range has no zoom and is marked invalid.
    const auto z = Arr::zoomForBeatRange (8.0, 16.0, 1000.0, 1.25);
    ASSERT_TRUE (z.valid);
    EXPECT_NEAR (z.pixelsPerBeat, 1000.0 / 8.8, 1e-9);
    EXPECT_NEAR (z.firstBeat, 7.6, 1e-9);
    EXPECT_FALSE (Arr::zoomForBeatRange (4.0, 4.0, 1000.0, 1.25).valid);
    // The beat under the anchor stays: x 100 at 20 px per beat is beat 5 (scroll 0); at 40 it is x 200.
    EXPECT_EQ (Arr::anchoredScroll (100.0, 0.0, 20.0, 40.0), 100);
    // The axis with the larger movement wins. A horizontal one is turned round, so 0.5 sideways
    // counts as -0.5.
    EXPECT_FLOAT_EQ (Arr::wheelDelta (0.1f, -0.5f), -0.5f);
    EXPECT_FLOAT_EQ (Arr::wheelDelta (0.5f, 0.1f), -0.5f);
}

TEST (TracksArrangementPanel, ZoomThroughThePanelStaysInItsLimits)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1200, 400);
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    // The panel returns the zoom it really set, not the one asked for, and hands the same value on
    // to the lanes.
    EXPECT_DOUBLE_EQ (panel.setPixelsPerBeat (1000.0), 480.0);
    EXPECT_DOUBLE_EQ (panel.getLane (1)->pixelsPerBeat, 480.0);
    EXPECT_DOUBLE_EQ (panel.setPixelsPerBeat (0.01), panel.fitFloor());
    panel.setGridSnapBeats (-1.0);
    panel.setPixelsPerBeat (100.0);
    EXPECT_DOUBLE_EQ (panel.getSnapBeats(), 0.125) << "the adaptive grid follows the zoom";
    EXPECT_TRUE (panel.getLane (0)->adaptiveGrid);
    EXPECT_DOUBLE_EQ (panel.getLane (0)->gridBeats, 0.125);
    panel.setGridSnapBeats (0.0);
    EXPECT_DOUBLE_EQ (panel.snapBeat (2.3), 2.3);
    panel.setTimeSignature (3, 4, {});
    // Three beats are a full bar here, so the setting is remembered as a bar and not as a number
    // of beats. In 4/4 it then becomes 4.
    panel.setGridSnapBeats (3.0); // "1/1" in 3/4
    panel.setTimeSignature (4, 4, {});
    EXPECT_DOUBLE_EQ (panel.getSnapBeats(), 4.0) << "one bar follows the meter";
}
} // namespace

namespace
{
// The zoom-to-fit button fits the selected clips (or the song) and, pressed
// again on that unchanged view, returns to the view before.
TEST (ArrangementZoomToFit, FitsTheSelectionThenReturnsToTheViewBefore)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1200, 500);
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    TrackLaneComponent::ClipVM a, b;
    a.contentId = 1;
    a.startBeat = 40.0;
    a.lengthBeats = 8.0;
    a.selected = true;
    b.contentId = 2;
    b.startBeat = 56.0;
    b.lengthBeats = 8.0;
    b.selected = true;
    panel.setSongEndBeat (200.0);
    panel.setTrackClips (0, {a}, 1);
    panel.setTrackClips (1, {b}, 2);
    panel.setZoomAndScroll (30.0, 120);

    double start = 0.0, end = 0.0;
    // The selection goes before the song's end at beat 200. The range spans both lanes, from the
    // earliest start at 40 to the latest end at 56 plus 8.
    ASSERT_TRUE (panel.selectionOrSongRange (start, end));
    EXPECT_DOUBLE_EQ (start, 40.0);
    EXPECT_DOUBLE_EQ (end, 64.0);

    panel.toggleZoomToFit();
    EXPECT_TRUE (panel.isZoomedToFit());
    const double fitted = panel.getPixelsPerBeat();
    EXPECT_GT (fitted, 30.0) << "24 beats fill the view";
    // Turns the scroll position back into beats to see that the whole range lies inside the view,
    // without fixing how much margin surrounds it.
    const double firstBeat = panel.getScrollX() / fitted;
    EXPECT_LE (firstBeat, 40.0);
    EXPECT_GE ((panel.getScrollX() + panel.getLanesViewport().getMaximumVisibleWidth()) / fitted, 64.0);

    panel.toggleZoomToFit();
    EXPECT_FALSE (panel.isZoomedToFit());
    EXPECT_DOUBLE_EQ (panel.getPixelsPerBeat(), 30.0);
    EXPECT_EQ (panel.getScrollX(), 120);

    // Once the fitted view was changed, the button fits again instead of going back.
    panel.toggleZoomToFit();
    // Any change of the view ends the fitted state, and with it the way back to the earlier view.
    panel.setPixelsPerBeat (fitted * 1.5);
    EXPECT_FALSE (panel.isZoomedToFit());
    panel.toggleZoomToFit();
    EXPECT_TRUE (panel.isZoomedToFit());
}
} // namespace

namespace
{
// Dragging near the lanes' edges scrolls them, faster the deeper the pointer
// goes; the middle and the left end at 0 do nothing.
TEST (ArrangementAutoScroll, EdgeZonesScrollByDepthAndStopAtTheEnds)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1200, 500);
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    panel.setSongEndBeat (100.0);
    panel.addToDesktop (0);
    panel.setVisible (true);
    auto& viewport = panel.getLanesViewport();
    const int left = viewport.getScreenX(), width = viewport.getMaximumVisibleWidth();
    ASSERT_GT (width, 300);
    // A fifth of the width, held between 16 and 56 px. The cases below are placed relative to this
    // zone, so it must match the panel's own.
    const int zone = juce::jlimit (16, 56, width / 5); // 56 at this width

    EXPECT_FALSE (panel.autoScrollAtScreenX (left + width / 2)) << "the middle";
    EXPECT_FALSE (panel.autoScrollAtScreenX (left + 2)) << "already at the left end";

    struct Case
    {
        int offsetFromRight, step;
    };
    // One pixel into the zone gives the smallest step of 2, half way 16, and the edge 32. Outside
    // the view the step stays at 32, however far the pointer goes.
    for (const auto& c : {Case{zone - 1, 2}, Case{zone / 2, 16}, Case{0, 32}, Case{-40, 32}})
    {
        // Read anew for each case, as the scrolling adds up. The four steps make 82 px, which
        // leaves room for the full step back to the left.
        const int before = panel.getScrollX();
        EXPECT_TRUE (panel.autoScrollAtScreenX (left + width - c.offsetFromRight)) << c.offsetFromRight;
        EXPECT_EQ (panel.getScrollX() - before, c.step) << c.offsetFromRight;
    }
    const int scrolled = panel.getScrollX();
    EXPECT_TRUE (panel.autoScrollAtScreenX (left - 10));
    EXPECT_EQ (panel.getScrollX(), scrolled - 32);
    panel.removeFromDesktop();
}
} // namespace

namespace
{
// Looks through the panel's direct children by type and returns null when there is no such button,
// so callers have to check first.
const juce::Button* findZoomToFitButton (const juce::Component& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<const Virodad::ZoomToFitButton*> (child))
            return button;
    return nullptr;
}

// A zoom to a range that keeps the zoom but moves the view (as the control
// server's zoom command can) turns the zoom-to-fit button off.
TEST (ArrangementZoomToFit, AZoomToARangeThatOnlyScrollsTurnsTheButtonOff)
{
    TracksArrangementPanel panel;
    panel.setBounds (0, 0, 1200, 500);
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    panel.setSongEndBeat (2000.0); // the whole song fits only at the zoom floor
    const auto* button = findZoomToFitButton (panel);
    ASSERT_NE (button, nullptr);

    panel.toggleZoomToFit();
    ASSERT_TRUE (panel.isZoomedToFit());
    ASSERT_TRUE (button->getToggleState());
    const double fitted = panel.getPixelsPerBeat();

    // 2200 beats would need a zoom below the floor, so the zoom stays as it was and only the
    // scroll position changes. Comparing the zoom alone would miss that the view has left the fit.
    panel.zoomToBeatRange (200.0, 2400.0); // wider than the view: clamped to the same floor
    EXPECT_DOUBLE_EQ (panel.getPixelsPerBeat(), fitted);
    EXPECT_GT (panel.getScrollX(), 0);
    EXPECT_FALSE (panel.isZoomedToFit());
    EXPECT_FALSE (button->getToggleState()) << "the button still shows a fit the view has left";
}
} // namespace
