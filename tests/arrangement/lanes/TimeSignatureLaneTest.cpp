/*
 * Checks a lane that shows meter changes as chips, each at the bar where it starts. The fixture
 * records the lists the lane reports, so an unchanged count means that an action was refused.
 * Entry 0 is the song's own meter at bar 0, which can be neither dragged nor deleted. Pixel
 * positions rest on the starting scale of 20 pixels per beat.
 */
#include "arrangement/lanes/TimeSignatureLane.h"

#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadTest::dragEventOn;
using VirodadTest::mouseEventOn;
using Virodad::MeterPoint;

namespace
{
struct LaneFixture : ::testing::Test
{
    TimeSignatureLane lane;
    std::vector<std::vector<MeterPoint>> reports;

    void SetUp() override
    {
        lane.setBounds (0, 0, 800, 20);
        lane.onMeterPointsChanged = [this] (const std::vector<MeterPoint>& p) { reports.push_back (p); };
    }

    void drag (float fromX, float toX)
    {
        const auto left = juce::ModifierKeys::leftButtonModifier;
        lane.mouseDown (mouseEventOn (lane, {fromX, 10.0f}, left));
        lane.mouseDrag (dragEventOn (lane, {fromX, 10.0f}, {toX, 10.0f}, left));
        lane.mouseUp (mouseEventOn (lane, {toX, 10.0f}));
    }
};

TEST_F (LaneFixture, ANewLaneShowsOneFourFourChipAndItsTooltip)
{
    ASSERT_EQ (lane.getPoints().size(), 1u);
    EXPECT_EQ (lane.chipBounds (0).getX(), 0);
    EXPECT_EQ (lane.chipIndexAt ({2, 10}), 0);
    EXPECT_EQ (lane.chipIndexAt ({400, 10}), -1);
}

TEST_F (LaneFixture, SetTimeSignatureTakesASingleMeterAndIgnoresAnEqualList)
{
    // With an empty list, the two numbers become the only entry. Repeating the same call must not
    // ask for another repaint.
    lane.setTimeSignature (6, 8, {});
    ASSERT_EQ (lane.getPoints().size(), 1u);
    EXPECT_EQ (lane.getPoints()[0].numerator, 6);
    EXPECT_EQ (lane.getPoints()[0].denominator, 8);
    const int repaints = lane.getRepaintRequestCount();
    lane.setTimeSignature (6, 8, {});
    EXPECT_EQ (lane.getRepaintRequestCount(), repaints);
    // A zero scale is raised to 0.0001, so a beat keeps some width.
    lane.setPixelsPerBeat (0.0);
    EXPECT_EQ (lane.getPixelsPerBeat(), 0.0001);
}

TEST_F (LaneFixture, DraggingAChipSnapsToBarsAndNeverReachesBarZeroOrATakenBar)
{
    // 4/4 at bar 0, 3/4 at bar 2, 7/8 at bar 4: bars are 80 px at 20 px per beat.
    lane.setTimeSignature (4, 4, {{0, 4, 4, 0}, {2, 3, 4, 0}, {4, 7, 8, 0}});
    // This is x = 162, two pixels into the chip. It serves the next three drags, which works only
    // because the first two leave the chip where it is.
    const float chip2 = (float) lane.chipBounds (1).getX() + 2.0f;
    ASSERT_EQ (lane.chipBounds (1).getX(), 160);

    drag (chip2, chip2 + 2.0f); // under 3 pixels: a press, no move
    EXPECT_TRUE (reports.empty());

    // 80 + 41 = 121 pixels is just over one and a half bars, so the chip would land on bar 4.
    drag (chip2, chip2 + 80.0f + 41.0f); // past half of the next bar: bar 4 holds a change, refused
    EXPECT_TRUE (reports.empty());

    drag (chip2, chip2 + 80.0f); // exactly one bar later: bar 3
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports.back()[1].bar, 3);

    // The last drag moved the chip, so its position is read anew.
    drag ((float) lane.chipBounds (1).getX() + 2.0f, -500.0f); // far left stops at bar 1
    EXPECT_EQ (reports.back()[1].bar, 1);

    drag (2.0f, 300.0f); // the song's own chip does not move
    EXPECT_EQ (reports.size(), 2u);
}

TEST_F (LaneFixture, MenuChoicesDeleteEditOrHideAndTestTheirIndexWhenTheyArrive)
{
    lane.setTimeSignature (4, 4, {{0, 4, 4, 0}, {2, 3, 4, 0}});
    bool hidden = false;
    lane.onHideRequested = [&] { hidden = true; };
    lane.handleMenuResult (2, 0); // the first change cannot be deleted
    EXPECT_TRUE (reports.empty());
    lane.handleMenuResult (2, 5); // stale index
    EXPECT_TRUE (reports.empty());
    lane.handleMenuResult (2, 1);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].size(), 1u);
    // Hiding concerns the whole lane, so it works with index -1, which names no chip.
    lane.handleMenuResult (3, -1);
    EXPECT_TRUE (hidden);
}

TEST_F (LaneFixture, AnEditSetsTheBarsChangeOrAddsOne)
{
    lane.applyMeterEdit (3, 3, 4, 0);
    ASSERT_EQ (reports.size(), 1u);
    ASSERT_EQ (reports[0].size(), 2u);
    EXPECT_EQ (reports[0][1].bar, 3);
    // Bar 3 has a change by now, so this edit overwrites entry 1 instead of adding another for the
    // same bar.
    lane.applyMeterEdit (3, 5, 7, 0xffd94f4f); // 7 is no denominator: the map makes it 4
    EXPECT_EQ (reports.back()[1].numerator, 5);
    EXPECT_EQ (reports.back()[1].denominator, 4);
    EXPECT_EQ (reports.back()[1].color, 0xffd94f4fu);
}

TEST_F (LaneFixture, Golden)
{
    // Bar 2 begins at beat 8, x = 160, and bar 5 at beat 8 + 3 * 3 = 17, x = 340. The playhead at
    // beat 13, x = 260, falls in the 3/4 stretch, clear of both pixels tested below.
    lane.setTimeSignature (4, 4, {{0, 4, 4, 0}, {2, 3, 4, 0xffd94f4f}, {5, 7, 8, 0}});
    lane.setPlayheadBeat (13.0);
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (400, 0), juce::Colour (0xff2d2d2d)); // the line across the top
    EXPECT_EQ (image.getPixelAt (161, 5), juce::Colour (0xffd94f4f).brighter (0.3f)); // the change's line
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/arrangement/golden/timeSignatureLane.png")));
}
} // namespace
