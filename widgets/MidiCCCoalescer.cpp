/*
 * Carries MIDI control changes to the mapped controls on the message thread. enqueue fills a slot
 * and raises dirty; the timer's flush lowers dirty, collects the marked slots and passes each
 * value to dispatch, which offers it to the registered controls. The timer is started either
 * directly or by the first enqueue.
 */
#include "widgets/MidiCCCoalescer.h"

#include "widgets/MappedControlHelpers.h"

#include <algorithm>

namespace MappedControlHelpers
{
MidiCCCoalescer& MidiCCCoalescer::instance()
{
    static MidiCCCoalescer coalescer;
    return coalescer;
}

MidiCCCoalescer::~MidiCCCoalescer()
{
    stopTimer();
}

void MidiCCCoalescer::enqueue (int channel, int controller, int value) noexcept
{
    if (channel < 1 || channel > channels || controller < 0 || controller >= controllers)
        return;
    // Channels count from 1, controllers from 0: channel 2, controller 7 lands in slot 1 * 128 + 7
    // = 135.
    auto& slot = slots[(size_t)((channel - 1) * controllers + controller)];
    slot.value.store (value, std::memory_order_relaxed);
    slot.pending.store (true, std::memory_order_release);
    dirty.store (true, std::memory_order_release);

    if (!scheduled.exchange (true))
        juce::MessageManager::callAsync ([this] { ensureRunning(); });
}

void MidiCCCoalescer::startOnMessageThread()
{
    JUCE_ASSERT_MESSAGE_THREAD
    scheduled.store (true);
    // A timer keeps the clock it started on; a new shell brings a new clock.
    stopTimer();
    startTimerHz (60);
}

// Leaves a running timer alone, as startOnMessageThread may have started it before the posted call
// arrives.
void MidiCCCoalescer::ensureRunning()
{
    if (!isTimerRunning())
        startTimerHz (60);
}

void MidiCCCoalescer::flush()
{
    // Lowered before the scan: a value stored behind the scan raises it again and is found next
    // tick.
    if (!dirty.exchange (false, std::memory_order_acq_rel))
        return;
    for (int channel = 1; channel <= channels; ++channel)
        for (int controller = 0; controller < controllers; ++controller)
        {
            auto& slot = slots[(size_t)((channel - 1) * controllers + controller)];
            if (slot.pending.exchange (false, std::memory_order_acq_rel))
                dispatch (channel, controller, slot.value.load (std::memory_order_relaxed));
        }
}

void MidiCCCoalescer::dispatch (int channel, int controller, int value)
{
    // Of several controls sharing an explicit id, the first that takes the
    // change applies it; the copy survives controls made or destroyed by callbacks.
    juce::StringArray handledIds;
    const auto controls = mappedControls();
    for (auto* control : controls)
    {
        if (control == nullptr || !isRegistered (control))
            continue;
        // Read before the handler runs, since the handler may destroy the control.
        const auto id = control->getControllerTargetId();
        if (id.isNotEmpty() && handledIds.contains (id))
            continue;
        if (control->handleMidiCc (channel, controller, value) && id.isNotEmpty())
            handledIds.add (id);
    }
}
} // namespace MappedControlHelpers
