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
} // namespace
