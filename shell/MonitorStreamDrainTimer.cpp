/*
 * Gates a sample tap and empties it towards a listener callback. Switching on discards old
 * samples, opens the tap and starts the timer; a tick then reaches pump(), directly or through the
 * owner's tick callback, and sends at most one block. Switching off, destruction and a tick
 * without listeners all end in halt().
 */
#include "shell/MonitorStreamDrainTimer.h"

#include "Common/AppLog.h"

namespace Virodad
{
MonitorStreamDrainTimer::MonitorStreamDrainTimer (MonitorTap& tapToUse, Listeners toUse)
    : tap (tapToUse), listeners (std::move (toUse))
{
}

MonitorStreamDrainTimer::~MonitorStreamDrainTimer() { halt(); }

void MonitorStreamDrainTimer::drain()
{
    float discard[2 * 512];
    while (tap.pop (discard, 512) > 0)
    {
    }
}

void MonitorStreamDrainTimer::halt()
{
    // The tap is closed before the drain; otherwise new samples could keep arriving behind the
    // read.
    stopTimer();
    tap.enabled.store (false);
    drain();
}

void MonitorStreamDrainTimer::setActive (bool active)
{
    if (active)
    {
        drain();
        tap.enabled.store (true);
        if (! isTimerRunning())
            startTimer (periodMs);
        AppLog::write ("[WS CONTROL] monitor stream started");
        return;
    }
    halt();
    AppLog::write ("[WS CONTROL] monitor stream stopped");
}

juce::var MonitorStreamDrainTimer::describe() const
{
    auto* data = new juce::DynamicObject();
    data->setProperty ("sampleRate", tap.sampleRate.load());
    data->setProperty ("channels", 2);
    data->setProperty ("format", "f32le-interleaved");
    data->setProperty ("approxLatencyMs", periodMs);
    return juce::var (data);
}

void MonitorStreamDrainTimer::pump()
{
    if (! listeners.anyListening || ! listeners.anyListening())
    {
        halt();
        return;
    }
    // A frame is two floats: 4096 frames need 8192 floats, and 100 popped frames go out as 800
    // bytes.
    if (scratch.size() < static_cast<size_t> (2 * maxFramesPerTick))
        scratch.resize (static_cast<size_t> (2 * maxFramesPerTick));
    const auto frames = tap.pop (scratch.data(), maxFramesPerTick);
    if (frames > 0 && listeners.send)
        listeners.send (scratch.data(), static_cast<std::size_t> (frames) * 2 * sizeof (float));
}
} // namespace Virodad
