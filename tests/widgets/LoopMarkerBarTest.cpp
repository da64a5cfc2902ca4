/*
 * Drives the loop marker bar with hand-made mouse events and checks the range it ends up with and
 * the callbacks it sends. A fixture records two streams: changes, whose flag is true during a
 * gesture and false at its end, and commits, which carry the final range. Positions are written as
 * the left inset of 10 plus an offset, at 20 pixels a beat unless a test sets another scale. An
 * unset start or end is -1.
 */
#include "widgets/LoopMarkerBar.h"

#include "support/DesktopWindows.h"
#include "support/GoldenImages.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
// The press position travels with each event, as in a real drag. The last argument stays false, so
// mouseWasDraggedSinceMouseDown() denies a drag even in drag events; only the positions and the
// mouseDrag calls tell of one.
juce::MouseEvent at (juce::Component& c, float x, float downX, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {x, 5.0f}, mods, 1.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, &c, &c, t, {downX, 5.0f}, t, 1, false);
}

struct Bar
{
    LoopMarkerBar bar;
    std::vector<std::tuple<double, double, bool>> changes;
    std::vector<std::pair<double, double>> commits;
    Bar()
    {
        bar.setSize (400, 20);
        bar.leftInset = 10;
        // The callbacks capture this, so a Bar must stay where it was built.
        bar.onLoopRangeChanged = [this] (double s, double e, bool d) { changes.push_back ({s, e, d}); };
        bar.onLoopRangeCommitted = [this] (double s, double e) { commits.push_back ({s, e}); };
    }
    void click (float x)
    {
        bar.mouseDown (at (bar, x, x));
        bar.mouseUp (at (bar, x, x, {}));
    }
    void drag (float from, float to)
    {
        // Two moves, one halfway, so the bar also passes through an intermediate range before the
        // last one.
        bar.mouseDown (at (bar, from, from));
        bar.mouseDrag (at (bar, (from + to) / 2, from));
        bar.mouseDrag (at (bar, to, from));
        bar.mouseUp (at (bar, to, from, {}));
    }
};

TEST (LoopMarkerBar, ClickPlacesASnappedStartAndClearsTheEnd)
{
    Bar b;
    b.bar.setLoopRange (4.0, 8.0);
    // 31 pixels are beat 1.55, which snaps to 2. The old markers lie at 90 and 170, too far from
    // 41 to be grabbed.
    b.click (10 + 31);
    EXPECT_DOUBLE_EQ (b.bar.getLoopStart(), 2.0);
    EXPECT_DOUBLE_EQ (b.bar.getLoopEnd(), -1.0);
    ASSERT_FALSE (b.changes.empty());
    // setLoopRange itself reports nothing, so the first entry already comes from the press.
    EXPECT_EQ (b.changes.front(), std::make_tuple (2.0, -1.0, true));
    EXPECT_EQ (b.changes.back(), std::make_tuple (2.0, -1.0, false));
    EXPECT_EQ (b.commits, (std::vector<std::pair<double, double>>{{2.0, -1.0}}));
}

TEST (LoopMarkerBar, PressingALoneStartClearsTheLoop)
{
    Bar b;
    b.bar.setLoopRange (2.0, -1.0);
    // Beat 2 lies at 10 + 2 * 20 = 50, so the press hits the marker itself.
    b.click (10 + 40);
    EXPECT_DOUBLE_EQ (b.bar.getLoopStart(), -1.0);
    EXPECT_EQ (b.commits, (std::vector<std::pair<double, double>>{{-1.0, -1.0}}));
    EXPECT_EQ (b.changes.back(), std::make_tuple (-1.0, -1.0, false));
}

TEST (LoopMarkerBar, OnlyTheLeftButtonEditsTheRange)
{
    for (const auto mods : {juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier),
                            juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)})
    {
        Bar b;
        b.bar.setLoopRange (4.0, 8.0);
        // The same spot where a left click places a new start at beat 2.
        b.bar.mouseDown (at (b.bar, 10 + 31, 10 + 31, mods));
        b.bar.mouseUp (at (b.bar, 10 + 31, 10 + 31, {}));
        EXPECT_DOUBLE_EQ (b.bar.getLoopStart(), 4.0);
        EXPECT_DOUBLE_EQ (b.bar.getLoopEnd(), 8.0);
        EXPECT_TRUE (b.changes.empty());
        EXPECT_TRUE (b.commits.empty());
    }
}

TEST (LoopMarkerBar, DraggingDrawsMovesAndStopsAtTheMinimum)
{
    Bar b;
    b.drag (10 + 40, 10 + 160); // beats 2 .. 8
    EXPECT_DOUBLE_EQ (b.bar.getLoopStart(), 2.0);
    EXPECT_DOUBLE_EQ (b.bar.getLoopEnd(), 8.0);
    EXPECT_EQ (b.commits.back(), (std::pair<double, double> (2.0, 8.0)));

    // The pointer ends at beat 1, but the end stops one beat after the start: 2 + 1 = 3.
    b.drag (10 + 160, 10 + 20); // the end dragged before the start
    EXPECT_DOUBLE_EQ (b.bar.getLoopEnd(), 3.0);

    b.drag (10 + 40, 10 + 120); // the start marker dragged past the end
    EXPECT_DOUBLE_EQ (b.bar.getLoopStart(), 2.0); // clamped to end - minimum

    Bar shortRange;
    shortRange.bar.snap = 4.0;
    shortRange.bar.setScale (40.0);
    // The pointer goes from beat 5 to 5.75, and both snap to 4, so no range is drawn and the end
    // stays unset.
    shortRange.drag (10 + 200, 10 + 230); // less than half a snap step
    EXPECT_DOUBLE_EQ (shortRange.bar.getLoopEnd(), -1.0);
}

TEST (LoopMarkerBar, NearMarkersGrabTheStartAndLengthZeroIsInert)
{
    Bar b;
    b.bar.setScale (8.0);
    b.bar.setLoopRange (4.0, 5.0); // markers at 42 and 50
    // 46 is 4 pixels from either marker; the tie goes to the start, zone 1.
    EXPECT_EQ (b.bar.zoneAt (10 + 32 + 4), 1);
    b.bar.setLength (0.0);
    EXPECT_EQ (b.bar.zoneAt (42), 0);
    EXPECT_TRUE (b.bar.getTooltip().isEmpty());
    b.click (100);
    EXPECT_TRUE (b.changes.empty());
}

TEST (LoopMarkerBar, Golden)
{
    VirodadTest::prepareDesktopForWindows();
    ThemePalette::resetToDefaultsForTesting();
    Bar b;
    b.bar.setLength (64.0);
    b.bar.setLoopRange (4.0, 12.0);
    b.bar.setPlayheadPosition (6.5);
    b.bar.setUseMeterMap (true);
    // As large as the bar, so the golden image shows all of it.
    juce::Image image (juce::Image::ARGB, 400, 20, true);
    {
        juce::Graphics g (image);
        b.bar.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/widgets/golden/loopMarkerBar.png")));
}
} // namespace
