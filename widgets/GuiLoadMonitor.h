#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

namespace Virodad
{
// The GUI load of the last closed window; key names as the control API
// reports them.
struct GuiLoadSnapshot
{
    double busyFraction = 0.0;
    double paintMsAvg = 0.0;
    double framesPerSecond = 0.0;
    double inputLatencyMsP95 = 0.0;
    double inputLatencyMsMax = 0.0;
    juce::int32 inputSamples = 0;
};

// How old mouse events are when they are delivered: a global mouse listener
// recording into a fixed ring (no allocation per event).
class GuiInputLatencyMeter : public juce::MouseListener
{
public:
    struct Figures
    {
        double p95 = 0.0;
        double max = 0.0;
        int samples = 0;
    };

    ~GuiInputLatencyMeter() override;

    void mouseMove (const juce::MouseEvent& e) override { record (e.eventTime); }
    void mouseDown (const juce::MouseEvent& e) override { record (e.eventTime); }
    void mouseDrag (const juce::MouseEvent& e) override { record (e.eventTime); }
    void mouseUp (const juce::MouseEvent& e) override { record (e.eventTime); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { record (e.eventTime); }

    void install();
    void uninstall();
    bool isInstalled() const noexcept { return registered; }

    // One event of the given age, stamped at nowMs (hi-res clock).
    void recordLatency (double latencyMs, double nowMs);
    Figures figures (double nowMs, double windowMs = 2000.0) const;
    int getCount() const noexcept { return count; }

private:
    void record (juce::Time eventTime);

    struct Sample
    {
        double time = 0.0;
        double latency = 0.0;
    };
    std::array<Sample, 256> ring{};
    int writeIndex = 0;
    int count = 0;
    bool registered = false;
};

// Samples the process-wide paint counters that the main window's paint adds
// to, and condenses them per window into a snapshot; warns in the log when
// input is late. A framework timer of its own (it measures the clock's load).
class GuiLoadMonitor : private juce::Timer
{
public:
    // Written by the shell's main-window paint; never reset.
    static inline std::atomic<juce::int64> paintMicrosTotal{0};
    static inline std::atomic<juce::int64> paintFramesTotal{0};

    GuiLoadMonitor (int sampleIntervalMs, int windowMs);
    ~GuiLoadMonitor() override;

    std::function<void (double wallMs, double paintMs)> onSample;
    std::function<void (const GuiLoadSnapshot&)> onSnapshot;
    std::function<juce::String()> rendererName;

    void start();
    void stop();

    // One sample with the given counter values at nowMs.
    void takeSample (double nowMs, juce::int64 paintMicros, juce::int64 paintFrames);

    const GuiLoadSnapshot& getSnapshot() const noexcept { return snapshot; }
    GuiInputLatencyMeter& getLatencyMeter() noexcept { return latencyMeter; }

    // "60 FPS,P 12% 2.1ms,I 16ms"
    juce::String formatHudText() const;

private:
    void timerCallback() override;
    void warnIfInputLate (double nowMs);

    int sampleIntervalMs;
    double windowMs;
    bool primed = false;
    double lastSampleMs = 0.0;
    juce::int64 lastPaintMicros = 0;
    juce::int64 lastPaintFrames = 0;
    double wallSum = 0.0;
    double paintSum = 0.0;
    juce::int64 frameSum = 0;
    double lastWarningMs = -1e12;
    GuiLoadSnapshot snapshot;
    GuiInputLatencyMeter latencyMeter;
};
} // namespace Virodad
