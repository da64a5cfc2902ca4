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

juce::Image paintLane (AutomationLaneEditor& editor, const AutomationLaneEditor::LaneArea& area,
                       const AutomationLane& lane)
{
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

    const auto open = paintLane (editor, area, lane);
    const int lastY = juce::roundToInt (AutomationLaneEditor::valueToY (0.8f, area));
    EXPECT_GT (open.getPixelAt (450, lastY).getRed(), 100) << "the curve holds its last value to the right";

    area.contentEndX = 300;
    area.baselineValue = 0.5f;
    const auto clipped = paintLane (editor, area, lane);
    EXPECT_GT (clipped.getPixelAt (250, lastY).getRed(), 100);
    EXPECT_LT (clipped.getPixelAt (450, lastY).getRed(), 60) << "nothing past the content's end";
    const int baseY = juce::roundToInt (AutomationLaneEditor::valueToY (0.5f, area));
    EXPECT_GT (clipped.getPixelAt (500, baseY).getGreen(), 40) << "the baseline runs across";

    // Hovering a point shows its value beside it when the area formats values.
    area.formatValue = [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + "%"; };
    const auto point = juce::Point<float> (AutomationLaneEditor::beatToX (2.0, area),
                                           AutomationLaneEditor::valueToY (0.8f, area));
    editor.mouseMove (point, area, &lane, 0.0, nullptr);
    const auto tipped = paintLane (editor, area, lane);
    const auto boxPixel = tipped.getPixelAt ((int)point.x + 12, (int)point.y - 10);
    EXPECT_NE (boxPixel, clipped.getPixelAt ((int)point.x + 12, (int)point.y - 10));
}
