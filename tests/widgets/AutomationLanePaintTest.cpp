/*
 * Paints automation lanes into off-screen images and probes pixels or small boxes where the curve,
 * baseline, hint, handles and value tip should land. The first test goes through an
 * AutomationLaneEditor object, where mouseMove sets a hover that shows in the next paint; the
 * others call the static painter, which takes hover and highlight as arguments. Rows for the curve
 * come from the editor's own valueToY, so those probes follow its layout. Several checks compare
 * two images that differ in one input, which avoids fixing exact colours.
 */
#include "widgets/AutomationLaneEditor.h"

#include <gtest/gtest.h>

using Virodad::AutomationLaneEditor;

namespace
{
AutomationLane twoPoints()
{
    AutomationLane lane;
    AutomationPoint a, b;
    a.beatPosition = 0.0;
    a.value = 0.2f;
    b.beatPosition = 2.0;
    b.value = 0.8f;
    lane.points = {a, b};
    return lane;
}

// The brightest of a pixel and the two beside it vertically: a 1 px curve at a
// fractional y covers two rows in part.
juce::Colour strongest (const juce::Image& image, int x, int y)
{
    // The comparison below is strict, so on a tie the pixel at y itself is kept. Rows outside the
    // image read as transparent black and cannot win.
    auto best = image.getPixelAt (x, y);
    for (int dy : {-1, 1})
        if (image.getPixelAt (x, y + dy).getBrightness() > best.getBrightness())
            best = image.getPixelAt (x, y + dy);
    return best;
}

juce::Image paintLane (AutomationLaneEditor& editor, const AutomationLaneEditor::LaneArea& area,
                       const AutomationLane& lane)
{
    // The image starts cleared to black, so brightness found by a probe was painted by the editor.
    juce::Image image (juce::Image::RGB, 600, 100, true);
    juce::Graphics g (image);
    editor.paint (g, area, &lane, true, false);
    return image;
}
} // namespace

TEST (AutomationLanePaint, BaselineContentEndAndValueTip)
{
    AutomationLaneEditor editor;
    AutomationLaneEditor::LaneArea area;
    area.pixelsPerBeat = 50.0;
    area.originX = 60;
    area.right = 600;
    area.height = 100;
    area.colour = juce::Colour (0xffff0000);
    const auto lane = twoPoints();

    // Painted before the content end and the baseline are set, so this image shows the lane with
    // those two fields at their defaults.
    const auto open = paintLane (editor, area, lane);
    const int lastY = juce::roundToInt (AutomationLaneEditor::valueToY (0.8f, area));
    EXPECT_GT (strongest (open, 450, lastY).getRed(), 80) << "the curve holds its last value to the right";

    // The columns 250 and 450 probed below lie on either side of this end. Both are to the right
    // of the last point, which is 2 beats or 100 px from the first, so they test the held value
    // and not the slope.
    area.contentEndX = 300;
    area.baselineValue = 0.5f;
    const auto clipped = paintLane (editor, area, lane);
    EXPECT_GT (strongest (clipped, 250, lastY).getRed(), 80);
    // The limit is 60 rather than 0, which leaves room for a little red in the lane's background.
    EXPECT_LT (strongest (clipped, 450, lastY).getRed(), 60) << "nothing past the content's end";
    const int baseY = juce::roundToInt (AutomationLaneEditor::valueToY (0.5f, area));
    // The lane colour is pure red, so green here must come from something other than the curve.
    // Column 500 is past the content's end at 300, where the baseline still has to show.
    EXPECT_GT (clipped.getPixelAt (500, baseY).getGreen(), 40) << "the baseline runs across";

    // Hovering a point shows its value beside it when the area formats values.
    area.formatValue = [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + "%"; };
    const auto point = juce::Point<float> (AutomationLaneEditor::beatToX (2.0, area),
                                           AutomationLaneEditor::valueToY (0.8f, area));
    // The hover is kept in the editor, so the paint that follows must use the same object.
    editor.mouseMove (point, area, &lane, 0.0, nullptr);
    const auto tipped = paintLane (editor, area, lane);
    const auto boxPixel = tipped.getPixelAt ((int)point.x + 12, (int)point.y - 10);
    // The clipped image was painted with nothing hovered and no formatter but is otherwise the
    // same, so a difference at this pixel comes from the tip.
    EXPECT_NE (boxPixel, clipped.getPixelAt ((int)point.x + 12, (int)point.y - 10));
}

namespace
{
AutomationLaneEditor::LaneArea paintArea (int height = 100)
{
    AutomationLaneEditor::LaneArea area;
    area.pixelsPerBeat = 50.0;
    area.originX = 60;
    area.right = 600;
    area.height = height;
    area.colour = juce::Colour (0xff20c040);
    return area;
}

// An index of -1 means no point hovered or no segment highlighted. The image stays 100 px high
// even when the area is lower.
juce::Image paintStateless (const AutomationLaneEditor::LaneArea& area, const AutomationLane* lane, int hovered = -1,
                            int highlighted = -1, bool handles = true)
{
    juce::Image image (juce::Image::RGB, 600, 100, true);
    juce::Graphics g (image);
    AutomationLaneEditor::paintLaneArea (g, area, lane, hovered, -1, true, highlighted, -1, handles);
    return image;
}

// The right and bottom edges are exclusive, as in juce::Rectangle.
bool anyBrightIn (const juce::Image& image, juce::Rectangle<int> r)
{
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                return true;
    return false;
}
} // namespace

// The stateless painter of one lane, probed where the lane's rules put things.
TEST (AutomationLanePaint, OnePointIsAFlatLineAndAnEmptyLaneSaysHowToAddPoints)
{
    const auto area = paintArea();
    AutomationLane one;
    AutomationPoint p;
    p.beatPosition = 4.0;
    p.value = 0.25f;
    one.points = {p};
    const auto flat = paintStateless (area, &one);
    const int y = juce::roundToInt (AutomationLaneEditor::valueToY (0.25f, area));
    // The point is 4 beats or 200 px from the lane's origin, so the columns test the flat line
    // both before and after it.
    for (int x : {62, 200, 590})
        EXPECT_GT (strongest (flat, x, y).getGreen(), 60) << x;

    AutomationLane empty;
    const auto hint = paintStateless (area, &empty);
    // With a top of 0 and a height of 100 the box starts at (100 - 2) / 2 - 6 = 43, the same row
    // as in the null lane check below.
    EXPECT_TRUE (anyBrightIn (hint, {70, area.top + (area.height - 2) / 2 - 6, 150, 12})) << "Click to add points";
    // A dark box elsewhere proves that the background alone does not pass the brightness test.
    EXPECT_FALSE (anyBrightIn (hint, {300, 10, 200, 30}));
    EXPECT_TRUE (anyBrightIn (paintStateless (area, nullptr), {70, 43, 150, 12}));
}

TEST (AutomationLanePaint, HandlesShowOnCurvesWithRoomAndTheHighlightedSegmentIsBold)
{
    const auto area = paintArea();
    AutomationLane lane;
    AutomationPoint a, b, c, d;
    a.beatPosition = 0.0;
    a.value = 0.1f;
    a.shape = AutomationPoint::sCurveShape;
    b.beatPosition = 4.0;
    b.value = 0.9f;
    b.shape = AutomationPoint::holdShape;
    c.beatPosition = 6.0;
    c.value = 0.3f;
    d.beatPosition = 6.2; // 10 px wide: handles too close together
    d.value = 0.7f;
    lane.points = {a, b, c, d};
    // The S curve has two handles, picked by the last argument; the narrow segment 2 is asked for
    // its handle 0.
    const auto h0 = AutomationLaneEditor::curveHandlePosition (&lane, 0, area, 0).roundToInt();
    const auto h1 = AutomationLaneEditor::curveHandlePosition (&lane, 0, area, 1).roundToInt();
    const auto narrow = AutomationLaneEditor::curveHandlePosition (&lane, 2, area, 0).roundToInt();

    const auto plain = paintStateless (area, &lane, -1, -1, false);
    const auto handles = paintStateless (area, &lane);
    EXPECT_NE (handles.getPixelAt (h0.x + 2, h0.y), plain.getPixelAt (h0.x + 2, h0.y));
    EXPECT_NE (handles.getPixelAt (h1.x + 2, h1.y), plain.getPixelAt (h1.x + 2, h1.y));
    // Segment 2 has no room for a handle, so turning handles on must leave this pixel as it was.
    EXPECT_EQ (handles.getPixelAt (narrow.x + 2, narrow.y + 2), plain.getPixelAt (narrow.x + 2, narrow.y + 2));

    // Highlighted, the narrow segment shows its handle in the large disc.
    const auto bold = paintStateless (area, &lane, -1, 2);
    EXPECT_NE (bold.getPixelAt (narrow.x + 5, narrow.y), handles.getPixelAt (narrow.x + 5, narrow.y));
}

TEST (AutomationLanePaint, TheValueTipNeedsALaneOf32Pixels)
{
    for (const auto& [height, shown] : {std::pair{31, false}, std::pair{32, true}})
    {
        auto area = paintArea (height);
        area.formatValue = [] (float) { return juce::String ("50%"); };
        AutomationLane lane;
        AutomationPoint p;
        p.beatPosition = 2.0;
        p.value = 0.5f;
        lane.points = {p};
        // The two images differ in the hovered index alone, so a difference in the searched box
        // shows that hovering drew something there.
        const auto with = paintStateless (area, &lane, 0);
        const auto without = paintStateless (area, &lane, -1);
        bool differs = false;
        // The search starts 9 px right of the point, so a change in the point's own mark nearer
        // than that is not taken for the tip.
        const auto q = juce::Point<int> ((int)AutomationLaneEditor::beatToX (2.0, area), 0);
        for (int y = 0; y < height && ! differs; ++y)
            for (int x = q.x + 9; x < q.x + 40 && ! differs; ++x)
                differs = with.getPixelAt (x, y) != without.getPixelAt (x, y);
        EXPECT_EQ (differs, shown) << height;
    }
}
