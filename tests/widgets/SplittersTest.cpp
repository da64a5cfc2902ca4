#include "widgets/Splitters.h"

#include <gtest/gtest.h>

namespace
{
struct Recorder
{
    std::vector<int> positions;
    int clicks = 0;
};

TEST (HorizontalSplitter, TwoPixelsIsAClickThreeADrag)
{
    Recorder r;
    HorizontalSplitter s;
    s.minPosition = 100;
    s.maxPosition = 400;
    s.position = 200;
    s.onPositionChanged = [&r] (int p) { r.positions.push_back (p); };
    s.onClick = [&r] { ++r.clicks; };

    s.beginDrag (500, true);
    s.dragTo (502);
    s.endDrag();
    EXPECT_EQ (r.clicks, 1);
    EXPECT_TRUE (r.positions.empty());

    s.beginDrag (500, true);
    s.dragTo (503);
    s.dragTo (500); // back to the start reports the start again
    s.dragTo (800); // limited
    s.endDrag();
    EXPECT_EQ (r.clicks, 1);
    EXPECT_EQ (r.positions, (std::vector<int>{203, 200, 400}));

    s.beginDrag (500, false); // a right press never clicks
    s.endDrag();
    EXPECT_EQ (r.clicks, 1);
}

TEST (Splitters, AMaximumBelowTheMinimum)
{
    VerticalSplitter v;
    v.minPosition = 300;
    v.maxPosition = 100;
    v.position = 300;
    std::vector<int> seen;
    v.onPositionChanged = [&] (int p) { seen.push_back (p); };
    v.beginDrag (0);
    v.dragTo (-50); // below the minimum
    v.dragTo (50);  // above it: the maximum
    v.dragTo (1);   // no threshold for the vertical bar
    EXPECT_EQ (seen, (std::vector<int>{100}));
    EXPECT_EQ (v.position, 100);
}
TEST (Splitters, StartWithTheirDefaultRangesAndResizeCursors)
{
    HorizontalSplitter h;
    EXPECT_EQ (h.minPosition, 100);
    EXPECT_EQ (h.maxPosition, 600);
    EXPECT_EQ (h.position, 300);
    EXPECT_EQ (h.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    VerticalSplitter v;
    EXPECT_EQ (v.minPosition, 150);
    EXPECT_EQ (v.maxPosition, 400);
    EXPECT_EQ (v.position, 256);
    EXPECT_EQ (v.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    // From the defaults: one or two pixels change nothing, 400 more stops at the maximum, a click calls once.
    std::vector<int> seen;
    int clicks = 0;
    h.onPositionChanged = [&] (int p) { seen.push_back (p); };
    h.onClick = [&] { ++clicks; };
    for (int moved : {1, 2})
    {
        h.beginDrag (700, true);
        h.dragTo (700 + moved);
        h.endDrag();
    }
    EXPECT_TRUE (seen.empty());
    EXPECT_EQ (clicks, 2);
    h.beginDrag (700, true);
    h.dragTo (1100);
    h.endDrag();
    EXPECT_EQ (seen, (std::vector<int>{600}));
    EXPECT_EQ (clicks, 2);
}
} // namespace
