/*
 * Measures how much of the wall time goes into painting and how old mouse events are on arrival. A
 * timer reads two running paint totals, takes the difference from the previous reading and sums
 * these differences until a window is full; then the sums become a snapshot. The latency meter
 * fills its ring from mouse events in between and is asked for its figures only when a window
 * closes. Samples and latency stamps share the hi-res millisecond counter, so their times can be
 * compared.
 */
#include "widgets/GuiLoadMonitor.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
GuiInputLatencyMeter::~GuiInputLatencyMeter()
{
    uninstall();
}

void GuiInputLatencyMeter::install()
{
    if (registered)
        return;
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    registered = true;
}

void GuiInputLatencyMeter::uninstall()
{
    if (!registered)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    registered = false;
}

void GuiInputLatencyMeter::record (juce::Time eventTime)
{
    // The age comes from the wall clock, as event times do; the stamp comes from the hi-res
    // counter that figures() compares against.
    const auto latency =
        static_cast<double> (juce::Time::getCurrentTime().toMilliseconds() - eventTime.toMilliseconds());
    recordLatency (latency, juce::Time::getMillisecondCounterHiRes());
}

void GuiInputLatencyMeter::recordLatency (double latencyMs, double nowMs)
{
    // Clock jumps and stale synthetic events.
    if (!(latencyMs < 60000.0))
        return;
    ring[static_cast<size_t> (writeIndex)] = {nowMs, juce::jmax (latencyMs, 0.0)};
    writeIndex = (writeIndex + 1) % static_cast<int> (ring.size());
    count = juce::jmin (count + 1, static_cast<int> (ring.size()));
}

GuiInputLatencyMeter::Figures GuiInputLatencyMeter::figures (double nowMs, double windowMs) const
{
    std::array<double, 256> values{};
    int n = 0;
    for (int k = 0; k < count; ++k)
    {
        // Walks from the newest sample backwards; adding 512 keeps the index positive. With
        // writeIndex 0 and k 0 it gives 511 % 256 = 255, the last slot.
        const auto& s = ring[static_cast<size_t> ((writeIndex - 1 - k + 512) % 256)];
        // Stamps are taken as ascending, so the first sample that is too old ends the walk.
        if (nowMs - s.time > windowMs)
            break;
        values[static_cast<size_t> (n++)] = s.latency;
    }
    if (n == 0)
        return {};
    std::sort (values.begin(), values.begin() + n);
    // Nearest-rank percentile: 30 values give ceil(28.5) = 29, so index 28, the second largest; up
    // to 19 values give the maximum.
    const int rank = static_cast<int> (std::ceil (0.95 * n));
    const int index = juce::jlimit (0, n - 1, rank - 1);
    return {values[static_cast<size_t> (index)], values[static_cast<size_t> (n - 1)], n};
}

GuiLoadMonitor::GuiLoadMonitor (int interval, int window)
    : sampleIntervalMs (juce::jmax (interval, 1)), windowMs (static_cast<double> (juce::jmax (interval, window)))
{
}

GuiLoadMonitor::~GuiLoadMonitor()
{
    stopTimer();
    latencyMeter.uninstall();
}

void GuiLoadMonitor::start()
{
    // Makes the next sample a mere baseline, so time and painting while stopped are not counted.
    // The old snapshot stays until a window closes.
    primed = false;
    wallSum = paintSum = 0.0;
    frameSum = 0;
    latencyMeter.install();
    startTimer (sampleIntervalMs);
}

void GuiLoadMonitor::stop()
{
    stopTimer();
    latencyMeter.uninstall();
}

void GuiLoadMonitor::timerCallback()
{
    const auto frames = paintFramesTotal.load();
    const auto micros = paintMicrosTotal.load();
    takeSample (juce::Time::getMillisecondCounterHiRes(), micros, frames);
}

void GuiLoadMonitor::takeSample (double now, juce::int64 paintMicros, juce::int64 paintFrames)
{
    if (!primed)
    {
        lastSampleMs = now;
        lastPaintMicros = paintMicros;
        lastPaintFrames = paintFrames;
        primed = true;
        return;
    }
    const double wall = now - lastSampleMs;
    const double paint = static_cast<double> (paintMicros - lastPaintMicros) / 1000.0;
    const auto frames = paintFrames - lastPaintFrames;
    // The baseline moves on before the check below, so a sample without elapsed time is dropped,
    // not carried over.
    lastSampleMs = now;
    lastPaintMicros = paintMicros;
    lastPaintFrames = paintFrames;
    if (wall <= 0.0)
        return;

    if (onSample)
        onSample (wall, paint);
    wallSum += wall;
    paintSum += paint;
    frameSum += frames;
    if (wallSum < windowMs)
        return;

    // For example, 120 ms of painting in 60 frames over 1000 ms gives 0.12 busy, 60 fps and 2 ms
    // per frame.
    snapshot.busyFraction = juce::jlimit (0.0, 1.0, paintSum / wallSum);
    snapshot.framesPerSecond = static_cast<double> (frameSum) * 1000.0 / wallSum;
    snapshot.paintMsAvg = frameSum > 0 ? paintSum / static_cast<double> (frameSum) : 0.0;
    wallSum = paintSum = 0.0;
    frameSum = 0;
    // Looks back the meter's default 2000 ms, whatever windowMs is.
    const auto latency = latencyMeter.figures (now);
    snapshot.inputLatencyMsP95 = latency.p95;
    snapshot.inputLatencyMsMax = latency.max;
    snapshot.inputSamples = latency.samples;

    warnIfInputLate (now);
    if (onSnapshot)
        onSnapshot (snapshot);
}

void GuiLoadMonitor::warnIfInputLate (double now)
{
    // Needs five events, so a few stray ones raise no alarm, and leaves ten seconds between
    // warnings.
    if (snapshot.inputSamples < 5 || snapshot.inputLatencyMsP95 < 250.0 || now - lastWarningMs < 10000.0)
        return;
    lastWarningMs = now;
    juce::Logger::writeToLog (
        "[GUI LOAD] input is late: p95 " + juce::String (snapshot.inputLatencyMsP95) + " ms, max " +
        juce::String (snapshot.inputLatencyMsMax) + " ms over " + juce::String (snapshot.inputSamples) +
        " events | painting " + juce::String (snapshot.busyFraction * 100.0) + "% of wall time, " +
        juce::String (snapshot.paintMsAvg, 1) + " ms/frame at " + juce::String (snapshot.framesPerSecond) +
        " fps | renderer: " + (rendererName ? rendererName() : juce::String ("?")));
}

juce::String GuiLoadMonitor::formatHudText() const
{
    auto text = juce::String (juce::roundToInt (snapshot.framesPerSecond)) + " FPS,P " +
                juce::String (juce::roundToInt (snapshot.busyFraction * 100.0)) + "% " +
                juce::String (snapshot.paintMsAvg, 1) + "ms";
    if (snapshot.inputSamples > 0)
        text << ",I " << juce::roundToInt (snapshot.inputLatencyMsP95) << "ms";
    return text;
}
} // namespace Virodad
