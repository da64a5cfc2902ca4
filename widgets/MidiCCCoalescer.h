#pragma once

#include "widgets/UiFrameClock.h"

#include <array>
#include <atomic>

namespace MappedControlHelpers
{
// Hands MIDI control changes from the MIDI input thread to the mapped
// controls. The producer writes the newest value of each (channel,
// controller) pair into a fixed slot and marks it; the message thread's 60 Hz
// flush applies every marked slot once. A burst of any size therefore keeps
// exactly the newest value per pair and never needs more room. Retire rule:
// a slot's `pending` is set by the producer after its value (release) and
// exchanged back by the consumer before it reads the value (acquire); a value
// that lands between the two is applied again next tick, which is harmless.
class MidiCCCoalescer : private Virodad::UiClockedTimer
{
public:
    static constexpr int channels = 16;
    static constexpr int controllers = 128;
    static constexpr int slotCount = channels * controllers;

    // The process-wide instance, never deleted while the program runs, so the
    // posted start may refer to it unguarded.
    static MidiCCCoalescer& instance();

    MidiCCCoalescer() = default;
    ~MidiCCCoalescer() override;

    // Any thread; lock-free and allocation-free after the first call, which
    // posts the timer start to the message thread unless it was started.
    void enqueue (int channel, int controller, int value) noexcept;

    // Message thread: starts the clock at once, so that no enqueue has to
    // post the start; called before MIDI input opens, the MIDI input thread
    // then never allocates. Each shell calls it: the clock restarts on the
    // shell's own frame clock.
    void startOnMessageThread();

    // Message thread: apply every marked slot, channel 1 first and controller
    // 0 first within a channel.
    void flush();

    bool isRunning() const noexcept { return isTimerRunning(); }

private:
    struct Slot
    {
        std::atomic<int> value{0};
        std::atomic<bool> pending{false};
    };

    void ensureRunning();
    void timerCallback() override { flush(); }
    static void dispatch (int channel, int controller, int value);

    std::array<Slot, slotCount> slots;
    std::atomic<bool> dirty{false};
    std::atomic<bool> scheduled{false};
};
} // namespace MappedControlHelpers
