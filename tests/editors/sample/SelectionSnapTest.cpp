#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SelectionSnap.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace Snap = Virodad::SelectionSnap;

TEST (SelectionSnap, RisingCrossingsBehindWinAndTheEndsGoToTheEdges)
{
    // Rising crossings at 1000 and 1110 only; negative before each, positive after.
    std::vector<float> x (4000, -0.5f);
    for (int i = 1000; i < 1100; ++i)
        x[(size_t) i] = 0.5f;
    for (int i = 1110; i < 1200; ++i)
        x[(size_t) i] = 0.5f;
    const int n = (int) x.size();
    EXPECT_EQ (Snap::risingZeroCrossing (x.data(), n, 1100, 512, -1), 1000) << "100 back, not 10 ahead";
    EXPECT_EQ (Snap::risingZeroCrossing (x.data(), n, 1105, 512, -1), 1000) << "the falling edge at 1100 does not count";
    EXPECT_EQ (Snap::risingZeroCrossing (x.data(), n, 300, 512, -1), 0) << "no crossing back to the start: 0";
    EXPECT_EQ (Snap::risingZeroCrossing (x.data(), n, 3700, 512, n), n) << "none ahead within reach of the end: the end";
    EXPECT_EQ (Snap::risingZeroCrossing (x.data(), n, 2500, 512, n), 2500) << "nothing near: unchanged";
    EXPECT_EQ (Snap::risingZeroCrossing (x.data(), 1, 0, 512, 1), 0);
}

TEST (SelectionSnap, ModesAndTheGuardAgainstACollapsedSelection)
{
    std::vector<float> x (48000, -0.5f);
    for (int i = 1000; i < 1100; ++i)
        x[(size_t) i] = 0.5f;
    const std::vector<int> markers{12000, 30000};
    Snap::Input in;
    in.samples = x.data();
    in.sampleCount = (int) x.size();
    in.sampleRate = 48000.0;
    in.lengthSeconds = 1.0;
    in.markers = &markers;

    struct Case
    {
        int mode;
        double bpm, grid, origin, start, end, wantStart, wantEnd;
    } cases[] = {
        {1, 120, 1, 0, 0.3, 0.6, 0.3, 0.6},
        {2, 120, 1, 0, 0.74, 0.76, 0.5, 1.0},       // 120 BPM, one-beat grid
        {2, 120, 1, 0.5, 0.30, 0.90, 0.25, 0.75},   // the clip's origin shifts the grid by a quarter second
        {2, 120, 1, 0, 0.30, 0.40, 0.30, 0.40},     // both ends on one line: left as dragged
        {3, 120, 0, 0, 1050 / 48000.0, 0.9, 1000 / 48000.0, 0.9},
        {3, 120, 0, 0, 1040 / 48000.0, 1060 / 48000.0, 1040 / 48000.0, 1060 / 48000.0}, // would collapse
        {4, 120, 0, 0, 0.2, 0.55, 0.25, 0.625},
    };
    for (const auto& c : cases)
    {
        in.mode = c.mode;
        in.bpm = c.bpm;
        in.gridBeats = c.grid;
        in.originBeats = c.origin;
        const auto [s, e] = Snap::snap (in, c.start, c.end);
        EXPECT_NEAR (s, c.wantStart, 1e-9) << "mode " << c.mode << " from " << c.start;
        EXPECT_NEAR (e, c.wantEnd, 1e-9) << "mode " << c.mode << " to " << c.end;
    }
}

TEST (SelectionSnap, GridStepFollowsThePixelsPerBeat)
{
    const std::tuple<double, int, double> cases[] = {{0, 4, 4},   {18, 4, 1},     {30, 4, 0.5},  {60, 4, 0.25},
                                                     {100, 4, 0.125}, {400, 4, 0.0625}, {10, 4, 4}, {1, 4, 8},
                                                     {1, 1, 8},   {0.5, 3, 24}};
    for (const auto& [p, n, want] : cases)
        EXPECT_DOUBLE_EQ (Snap::gridStepBeats (p, n), want) << p << " px, " << n;
}

// The grid a released selection snaps to is the one the view draws at its
// zoom: zoomed out to whole bars, a short selection finds no two grid lines
// and stays as it was.
TEST (SelectionSnap, TheGridFollowsTheViewsZoom)
{
    VirodadTest::SampleEditorFixture f;
    f.editor.getSnapSelector().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (f.editor.getSnapMode(), 2);
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.editor.setZoom (1000.0);
    const auto fine = f.editor.snapSelection (0.3, 0.7);
    EXPECT_NEAR (fine.first, 0.3125, 1.0e-9) << "1/16 beat at 120 BPM";
    EXPECT_NEAR (fine.second, 0.6875, 1.0e-9);
    f.editor.setZoom (0.0); // the minimum: bars apart
    const auto coarse = f.editor.snapSelection (0.3, 0.7);
    EXPECT_DOUBLE_EQ (coarse.first, 0.3);
    EXPECT_DOUBLE_EQ (coarse.second, 0.7);
}
