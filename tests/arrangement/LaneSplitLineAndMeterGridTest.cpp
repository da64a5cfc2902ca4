#include "arrangement/tracklane/TrackLaneComponent.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::Image paintLaneArea (TrackLaneComponent& lane, juce::Rectangle<int> area = {})
{
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    juce::Graphics g (image);
    if (! area.isEmpty())
        g.reduceClipRegion (area);
    lane.paintEntireComponent (g, true);
    return image;
}

// x of every vertical line in row y: brighter than both neighbours.
std::vector<int> gridLineXs (const juce::Image& image, int y, int from, int to)
{
    const auto b = [&] (int x) { return image.getPixelAt (juce::jlimit (0, image.getWidth() - 1, x), y).getBrightness(); };
    std::vector<int> xs;
    for (int x = from; x < to; ++x)
        if ((x == 0 || b (x) > b (x - 1) + 0.005f) && (x == image.getWidth() - 1 || b (x) > b (x + 1) + 0.005f))
            xs.push_back (x);
    return xs;
}

// The Alt split line marks where a clip would split: it runs down the clip
// area only, never over the automation rows below it.
TEST (LaneSplitLine, StaysInTheClipAreaAboveTheAutomationRows)
{
    ThemePalette::resetToDefaultsForTesting();
    TrackLaneComponent lane (0);
    lane.pixelsPerBeat = 40.0;
    lane.gridBeats = 0.0;
    lane.setBounds (0, 0, 400, 95);
    TrackLaneComponent::AutomationRow row;
    row.parameterId = "volume";
    row.lane = AutomationLane{"volume", {{0.0, 0.5f}, {16.0, 0.5f}}, true};
    lane.setAutomationRows ({row});
    TrackLaneComponent::ClipVM clip;
    clip.contentId = clip.sourceContentId = 5;
    clip.kind = TrackLaneComponent::notesKind;
    clip.lengthBeats = 8.0;
    lane.setClips ({clip}, 1);
    const int c = lane.effectiveClipAreaHeight();
    ASSERT_LT (c + 10, lane.getHeight());

    const auto before = paintLaneArea (lane);
    lane.mouseMove (VirodadTest::mouseEventOn (lane, {100.0f, 20.0f}, juce::ModifierKeys::altModifier));
    const auto after = paintLaneArea (lane);
    // The line is in the clip area...
    EXPECT_NE (after.getPixelAt (100, 20), before.getPixelAt (100, 20));
    // ...ends at its bottom (F = C - 3, caps 2 px high)...
    EXPECT_NE (after.getPixelAt (100, c - 4), before.getPixelAt (100, c - 4));
    EXPECT_EQ (after.getPixelAt (100, c - 2), before.getPixelAt (100, c - 2));
    // ...and leaves the automation row alone.
    for (int y = c; y < lane.getHeight() - 1; ++y)
        EXPECT_EQ (after.getPixelAt (100, y), before.getPixelAt (100, y)) << "y " << y;
}

// A meter grid subdivides the meter's own beat, and thins its bar lines by
// the first bar's length wherever the view starts.
TEST (LaneMeterGrid, SubBeatsDivideTheMetersBeatAndThinningCountsFromTheFirstBar)
{
    ThemePalette::resetToDefaultsForTesting();
    struct Case
    {
        const char* what;
        std::vector<Virodad::MeterPoint> points;
        double z;
        int width, from, to;
        std::vector<int> lines;
    } cases[] = {
        // 6/8 at 100 px a quarter: eighths of 50 px, each in four (12.5 px).
        {"6/8 sub-beats", {{0, 6, 8}}, 100.0, 110, 0, 110, {0, 12, 25, 37, 50, 62, 75, 87, 100}},
        // 4/4 at 48 px: quarter-beat lines as before.
        {"4/4 sub-beats", {{0, 4, 4}}, 48.0, 49, 0, 49, {0, 12, 24, 36, 48}},
        // A 4/4 bar, then bars of 2/16 (2 px at 4 px a quarter): the first bar is
        // 16 px wide, so every bar line shows, also in a view starting later on.
        {"thinning from bar 0", {{0, 4, 4}, {1, 2, 16}}, 4.0, 60, 40, 60, {40, 42, 44, 46, 48, 50, 52, 54, 56, 58}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TrackLaneComponent lane (0);
        lane.tintStrength = 0;
        lane.pixelsPerBeat = c.z;
        lane.meters.setPoints (c.points);
        lane.setBounds (0, 0, c.width, 30);
        const auto image = paintLaneArea (lane, {c.from, 0, c.to - c.from, 30});
        EXPECT_EQ (gridLineXs (image, 15, c.from, c.to), c.lines);
    }
}
} // namespace
