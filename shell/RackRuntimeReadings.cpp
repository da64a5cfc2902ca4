#include "shell/RackRuntimeReadings.h"

#include <atomic>
#include <cmath>

namespace Virodad
{
namespace
{
// The audio thread may be writing a later block into the bank's other
// buffers; every reading here is a relaxed atomic load, never a plain float
// read, and a non-finite one shows as silence.
float readLevel (const float& stored)
{
    const float v = std::atomic_ref<float> (const_cast<float&> (stored)).load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

void fillSlots (Rack::RackRuntime& rt, const std::array<SlotMeterRecord, MeterSnapshot::maxSlots>& slots, int count)
{
    rt.effectSlots.resize ((size_t) juce::jlimit (0, MeterSnapshot::maxSlots, count));
    for (size_t n = 0; n < rt.effectSlots.size(); ++n)
    {
        rt.effectSlots[n].levelLeft = readLevel (slots[n].value0);
        rt.effectSlots[n].levelRight = readLevel (slots[n].value1);
    }
}
} // namespace

Rack::RackRuntime RackRuntimeReadings::trackRuntime (int trackIndex)
{
    Rack::RackRuntime rt;
    if (trackIndex < 0 || trackIndex >= MeterSnapshot::maxTracks || engine.getTrack (trackIndex) == nullptr)
        return rt;
    const auto& snapshot = engine.meterBank.newest();
    fillSlots (rt, snapshot.slots[(size_t) trackIndex], effectSlotCount ? effectSlotCount (trackIndex) : 0);
    // The instrument's meter stands in front of the effects: the track's first peak pair.
    rt.instrumentLevels.peakLeft = readLevel (snapshot.tracks[(size_t) trackIndex].peakPair0[0]);
    rt.instrumentLevels.peakRight = readLevel (snapshot.tracks[(size_t) trackIndex].peakPair0[1]);
    // The built-in engine the instrument panel edits; the sync swaps it on this thread.
    if (auto* instrument = engine.getTrack (trackIndex)->builtInInstrument)
    {
        rt.instrumentHandles.processor = instrument;
        rt.instrumentHandles.processorIdentity = (juce::int64) instrument->getInstanceSerial();
    }
    return rt;
}

Rack::RackRuntime RackRuntimeReadings::masterRuntime()
{
    Rack::RackRuntime rt;
    fillSlots (rt, engine.meterBank.newest().masterSlots, masterSlotCount ? masterSlotCount() : 0);
    return rt;
}
} // namespace Virodad
