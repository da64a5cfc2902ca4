#pragma once

// Moves the master output that the engine's monitor tap collects to the
// control server's listening clients, every 50 ms while a client listens.
// Message thread only. The tap's FIFO is the one hand-off with the audio
// thread: the audio thread writes while the tap is enabled, this pump is its
// only reader (start and stop drain it by reading, never by resetting).
#include "engine/metering/OutputTaps.h"
#include "widgets/UiFrameClock.h"

#include <functional>
#include <vector>

namespace Virodad
{
class MonitorStreamDrainTimer final : private UiClockedTimer
{
public:
    static constexpr int periodMs = 50;
    static constexpr int maxFramesPerTick = 4096;

    struct Listeners
    {
        std::function<bool()> anyListening;
        std::function<void (const void* bytes, std::size_t count)> send;
        // The owner's clocked callback, which calls pump(); empty: pump() itself.
        std::function<void()> tick;
    };

    MonitorStreamDrainTimer (MonitorTap& tap, Listeners listeners);
    ~MonitorStreamDrainTimer() override;

    void setActive (bool active);
    bool isActive() const noexcept { return isTimerRunning(); }
    // {"sampleRate", "channels", "format", "approxLatencyMs"}.
    juce::var describe() const;
    // One tick; public for tests.
    void pump();

private:
    void timerCallback() override { listeners.tick ? listeners.tick() : pump(); }
    void drain();
    void halt();

    MonitorTap& tap;
    Listeners listeners;
    std::vector<float> scratch; // grows only: a running stream allocates nothing per tick
};
} // namespace Virodad
