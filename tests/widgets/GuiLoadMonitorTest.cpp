/*
 * Feeds the load monitor hand-made wall times and running totals of paint time and frames, so the
 * figures of a closed window can be worked out exactly. The first sample sets the starting point;
 * later ones add their differences to a window, which is closed and published as a snapshot once
 * its wall time reaches the window length. Input latencies go into a separate meter that the
 * monitor owns and consults when it decides whether to warn. Except for the last test, which runs
 * the monitor on real time, the clock is passed in, so no test has to wait.
 */
#include "widgets/GuiLoadMonitor.h"
#include "support/CapturingLogger.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Virodad::GuiLoadMonitor;

TEST (GuiLoadMonitor, ClosesAWindowOnceTheWallTimeReachesIt)
{
    // Samples every 33 ms, windows of 500 ms. Fifteen samples make 495 ms and leave the window
    // open; the sixteenth brings it to 528 ms and closes it.
    GuiLoadMonitor monitor (33, 500);
    int snapshots = 0, samples = 0;
    monitor.onSnapshot = [&] (const auto&) { ++snapshots; };
    monitor.onSample = [&] (double, double) { ++samples; };

    // Both are running totals that only grow; the monitor works on the difference from the
    // previous sample.
    juce::int64 micros = 0, frames = 0;
    monitor.takeSample (0.0, micros, frames); // primes only
    EXPECT_EQ (samples, 0);
    for (int i = 1; i <= 15; ++i)
    {
        micros += 8250; // 8.25 ms of painting per 33 ms sample
        frames += 2;
        monitor.takeSample (33.0 * i, micros, frames);
    }
    EXPECT_EQ (snapshots, 0); // 495 ms so far
    micros += 8250;
    frames += 2;
    monitor.takeSample (33.0 * 16, micros, frames);
    EXPECT_EQ (snapshots, 1);
    EXPECT_EQ (samples, 16);

    const auto& s = monitor.getSnapshot();
    // 8.25 ms of painting in 33 ms is 0.25. Over the window 16 * 8.25 = 132 ms is shared by 32
    // frames, which gives 4.125 ms a frame.
    EXPECT_NEAR (s.busyFraction, 0.25, 1e-9);
    EXPECT_NEAR (s.paintMsAvg, 4.125, 1e-9);
    EXPECT_NEAR (s.framesPerSecond, 32 * 1000.0 / 528.0, 1e-9);
    // 32 frames in 528 ms are 60.6 per second, shown rounded as 61. No latency was recorded, so
    // the text has no input part.
    EXPECT_EQ (monitor.formatHudText(), "61 FPS,P 25% 4.1ms");
}

TEST (GuiLoadMonitor, EmptyWindowsJumpsAndStalledClocks)
{
    // The window is as long as one sample, so a sample taken 100 ms after the last one closes a
    // window by itself.
    GuiLoadMonitor monitor (100, 100);
    monitor.takeSample (0.0, 0, 0);
    // No frame was painted in this window: the average per frame must come out as 0, not as a
    // division by zero.
    monitor.takeSample (100.0, 0, 0);
    EXPECT_EQ (monitor.getSnapshot().paintMsAvg, 0.0);
    EXPECT_EQ (monitor.getSnapshot().framesPerSecond, 0.0);
    EXPECT_EQ (monitor.getSnapshot().busyFraction, 0.0);

    monitor.takeSample (100.0, 500000, 1); // no wall time: dropped, counters taken
    // The dropped sample still moved the starting point to 500000 and 1, so this one sees 400 ms
    // and one frame. Had the counters not been taken, the average would be 900 / 2 = 450 ms. The
    // busy share of 400 / 100 is capped at 1.
    monitor.takeSample (200.0, 900000, 2); // 400 ms painted in 100 ms
    EXPECT_EQ (monitor.getSnapshot().busyFraction, 1.0);
    EXPECT_NEAR (monitor.getSnapshot().paintMsAvg, 400.0, 1e-9);
}

TEST (GuiInputLatencyMeter, RingAndPercentiles)
{
    Virodad::GuiInputLatencyMeter meter;
    meter.recordLatency (30.0, 1000.0);
    auto f = meter.figures (1000.0);
    EXPECT_EQ (f.samples, 1);
    // With one sample the 95th percentile is that sample: ceil (0.95 * 1) = 1st.
    EXPECT_EQ (f.p95, 30.0);
    EXPECT_EQ (f.max, 30.0);

    for (int i = 1; i <= 20; ++i)
        meter.recordLatency (i, 2000.0);
    meter.recordLatency (-5.0, 2000.0);    // counts as 0
    meter.recordLatency (60000.0, 2000.0); // ignored
    f = meter.figures (3000.0);            // the 30 ms sample is 2000 ms old: still in
    EXPECT_EQ (f.samples, 22);
    EXPECT_EQ (f.max, 30.0);
    EXPECT_EQ (f.p95, 20.0); // ceil (0.95 * 22) = 21st of 0, 1..20, 30
    // At 3000.5 the 30 ms sample is 2000.5 ms old and drops out; an age of exactly 2000 ms still
    // counts.
    EXPECT_EQ (meter.figures (3000.5).samples, 21);

    // One more than the ring holds, so the oldest entries are overwritten and the count stays at
    // 256.
    for (int i = 0; i < 257; ++i)
        meter.recordLatency (1.0, 5000.0);
    EXPECT_EQ (meter.getCount(), 256);
    EXPECT_EQ (meter.figures (5000.0).samples, 256);
}

TEST (GuiLoadMonitor, LateInputWarnsAtMostEveryTenSeconds)
{
    const VirodadTest::CapturingLogger log;
    GuiLoadMonitor monitor (100, 100);
    monitor.rendererName = [] { return juce::String ("native"); };
    double now = 0.0;
    monitor.takeSample (now, 0, 0);
    // Stamps the events with the time of the coming sample, then takes that sample, which closes a
    // 100 ms window.
    auto window = [&] (int events, double latency)
    {
        for (int i = 0; i < events; ++i)
            monitor.getLatencyMeter().recordLatency (latency, now + 100.0);
        now += 100.0;
        monitor.takeSample (now, 0, 0);
    };

    window (4, 300.0); // four events: no warning
    EXPECT_TRUE (log.linesContaining ("[GUI LOAD]").isEmpty());
    // The four earlier events are only 100 ms old and still count, so one more makes five. The
    // threshold looks at the meter's 2000 ms, not at the monitor's own window.
    window (1, 300.0); // five late events
    ASSERT_EQ (log.linesContaining ("[GUI LOAD]").size(), 1);
    EXPECT_TRUE (log.linesContaining ("[GUI LOAD]")[0].startsWith (
        "[GUI LOAD] input is late: p95 300 ms, max 300 ms over 5 events"));
    EXPECT_TRUE (log.linesContaining ("[GUI LOAD]")[0].endsWith ("| renderer: native"));
    // Comes 100 ms after the warning, so it is held back although the input is still late.
    window (5, 300.0);
    EXPECT_EQ (log.linesContaining ("[GUI LOAD]").size(), 1);
    // The first warning was at 200 ms; the next window ends at 10400 ms, past the ten seconds. The
    // older events have aged out by then, so the five new ones must reach the threshold alone.
    now += 10000.0;
    window (5, 300.0);
    EXPECT_EQ (log.linesContaining ("[GUI LOAD]").size(), 2);
    EXPECT_EQ (monitor.formatHudText().fromFirstOccurrenceOf (",I ", false, false), "300ms");
}
// With nothing painted and no input the monitor goes on sampling at its
// interval and closing windows, each covering only its own time.
TEST (GuiLoadMonitor, AnIdleMonitorGoesOnSamplingAndClosingWindows)
{
    GuiLoadMonitor monitor (33, 200);
    std::vector<double> walls;
    int snapshots = 0;
    monitor.onSample = [&] (double wall, double) { walls.push_back (wall); };
    monitor.onSnapshot = [&] (const Virodad::GuiLoadSnapshot&) { ++snapshots; };
    monitor.start();
    VirodadTest::pumpMessages (1200);
    monitor.stop();
    // 1200 ms has room for about 36 samples and five windows; the lower bounds leave slack for a
    // busy machine.
    EXPECT_GE (walls.size(), 15u);
    EXPECT_GE (snapshots, 3);
    for (const auto wall : walls)
        EXPECT_LT (wall, 200.0);
}
} // namespace
