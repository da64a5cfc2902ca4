/*
 * Drives a marker lane by mouse events, menu results and direct calls, and checks what it reports.
 * The fixture ties the lane's callbacks to lists of markers, song ranges and seeks, so a test
 * reads the newest entry to see the outcome. Pixel positions rest on the lane's starting scale of
 * 20 pixels per beat. An end beat of -1 stands for an end that is not fixed but follows the
 * content.
 */
#include "arrangement/lanes/MarkerLane.h"

#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadStore::MarkerState;
using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;

namespace
{
struct MarkerFixture : ::testing::Test
{
    MarkerLane lane;
    std::vector<std::vector<MarkerState>> reports;
    std::vector<std::pair<double, double>> ranges;
    std::vector<double> seeks;

    void SetUp() override
    {
        lane.setBounds (0, 0, 800, 20);
        lane.onMarkersChanged = [this] (const std::vector<MarkerState>& m) { reports.push_back (m); };
        lane.onSongRangeChanged = [this] (double s, double e) { ranges.push_back ({s, e}); };
        lane.onSeekRequested = [this] (double b) { seeks.push_back (b); };
    }

    void drag (float fromX, float toX)
    {
        const auto left = juce::ModifierKeys::leftButtonModifier;
        lane.mouseDown (mouseEventOn (lane, {fromX, 10.0f}, left));
        lane.mouseDrag (dragEventOn (lane, {fromX, 10.0f}, {toX, 10.0f}, left));
        lane.mouseUp (mouseEventOn (lane, {toX, 10.0f}));
    }
};

TEST_F (MarkerFixture, ANewLaneHasAStartAndAnAutomaticEndFlag)
{
    const auto items = lane.buildItems();
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].label, "Start");
    EXPECT_EQ (items[1].label, "End");
    EXPECT_TRUE (items[1].automatic);
    EXPECT_EQ (lane.itemIndexAt ({2, 10}), 1); // the end flag paints over the start
}

TEST_F (MarkerFixture, ClicksSeekAndDragsMoveMarkersWithSnapping)
{
    lane.setMarkers ({{8.0, "", "", 0}, {16.0, "Chorus", "big", 0}}, 0.0, 32.0);
    // Item 0 is the start flag, so item 1 is the first marker; its empty name is shown as
    // "Marker".
    EXPECT_EQ (lane.buildItems()[1].label, "Marker");

    lane.mouseDown (mouseEventOn (lane, {162.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier));
    lane.mouseUp (mouseEventOn (lane, {162.0f, 10.0f}));
    EXPECT_EQ (seeks, (std::vector<double>{8.0}));

    drag (162.0f, 162.0f + 20.0f * 9.4f); // 9.4 beats further: snapped to beat 17, after "Chorus"
    ASSERT_EQ (reports.size(), 1u);
    // The report is sorted by beat: the marker moved from 8 to 17 passes "Chorus" at 16 and
    // becomes entry 1.
    EXPECT_EQ (reports[0][0].name, "Chorus");
    EXPECT_EQ (reports[0][1].beat, 17.0);
}

TEST_F (MarkerFixture, TheEndStaysAfterTheStartAndTheStartBeforeAFixedEnd)
{
    lane.setMarkers ({}, 4.0, 16.0);
    // The end flag stands at 16 * 20 = 320 pixels. Pulled to about beat 0.5, it stops one beat
    // after the start, at 5. The second drag mirrors this: the start is held at 16 - 1 = 15, and
    // the lane seeks there as well.
    drag (321.0f, 10.0f); // the end flag dragged before the start
    ASSERT_FALSE (ranges.empty());
    EXPECT_EQ (ranges.back(), (std::pair<double, double>{4.0, 5.0}));

    lane.setMarkers ({}, 4.0, 16.0);
    drag (81.0f, 700.0f); // the start dragged past the end
    EXPECT_EQ (ranges.back(), (std::pair<double, double>{15.0, 16.0}));
    EXPECT_EQ (seeks.back(), 15.0);
}

TEST_F (MarkerFixture, MenuChoicesInsertDeleteAndFollowTheContentAgain)
{
    lane.setMarkers ({{8.0, "A", "", 0}}, 2.0, 16.0);
    // Index -1 adds a marker instead of changing one, and beat 4 sorts it before "A".
    lane.applyMarkerEdit (-1, 4.0, "Intro", "", 0);
    ASSERT_EQ (reports.back().size(), 2u);
    EXPECT_EQ (reports.back()[0].name, "Intro");
    lane.handleMenuResult (5, 9, 0.0); // stale index: nothing
    EXPECT_EQ (reports.size(), 1u);
    lane.handleMenuResult (5, 1, 0.0);
    EXPECT_EQ (reports.back().size(), 1u);
    // Choice 6 gives up the fixed end and keeps the start at 2; choice 7 then puts the start back
    // to 0 and seeks there.
    lane.handleMenuResult (6, -1, 0.0);
    EXPECT_EQ (ranges.back(), (std::pair<double, double>{2.0, -1.0}));
    lane.handleMenuResult (7, -1, 0.0);
    EXPECT_EQ (ranges.back().first, 0.0);
    EXPECT_EQ (seeks.back(), 0.0);
    EXPECT_EQ (lane.snapBeat (3.4), 3.0);
    lane.setSnapBeats (0.0);
    EXPECT_EQ (lane.snapBeat (3.4), 3.4);
}

TEST_F (MarkerFixture, AnEqualListDoesNotRepaint)
{
    lane.setMarkers ({{8.0, "A", "", 0}}, 0.0, -1.0);
    const int repaints = lane.getRepaintRequestCount();
    // A shift of 0.00001 beats counts as no change, so the repaint count must stand still.
    lane.setMarkers ({{8.00001, "A", "", 0}}, 0.0, -1.0);
    EXPECT_EQ (lane.getRepaintRequestCount(), repaints);
}

TEST_F (MarkerFixture, Golden)
{
    lane.setMarkers ({{8.0, "Verse", "", 0}, {16.0, "Chorus", "", (int) 0xff58b96f}}, 0.0, -1.0);
    lane.setContentEndBeat (32.0);
    // Beat 10 falls at x = 200, the column whose colour is tested below.
    lane.setPlayheadBeat (10.0);
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        // The inner scope ends the Graphics object before the image is read, so that all drawing
        // has reached the pixels.
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (200, 1), ThemePalette::instance().playheadColour());
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden/markerLane.png")));
}
} // namespace
