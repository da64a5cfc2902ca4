#include "engine/HostAudioProcessor.h"
#include "engine/mixing/MixingRoutines.h"

void HostAudioProcessor::renderAlignedBus (juce::AudioBuffer<float>& device, const BlockTransport& t,
                                           const EngineGraphSnapshot* graph, const Virodad::BlockSegmentPlan& plan,
                                           int64_t endPosition) noexcept
{
    const int n = t.numSamples;
    if (n <= 0)
        return;
    // Sized by prepareToPlay; like the master bus it grows only for a block longer than any before.
    if (n > alignedBus.getNumSamples())
        alignedBus.setSize (2, n, false, false, true);
    juce::AudioBuffer<float> bus (alignedBus.getArrayOfWritePointers(), 2, n);
    bus.clear();

    // After a jump back to the loop start the click counting starts again.
    for (int k = 0; k < plan.count; ++k)
        if (plan.segments[(size_t)k].wrapped && !plan.stopReached)
            lastClickPosition = -1000000;

    renderMetronome (t, bus, timeSigNumerator.load (std::memory_order_relaxed), endPosition);

    // Delayed like the latency-compensated music while the transport plays;
    // the line runs on silent blocks too, so what it holds comes out in time.
    const int64_t delay =
        graph != nullptr ? (int64_t)graph->routing.latency.maxPathLatency + graph->routing.latency.referenceLatency : 0;
    if (!t.playing)
        alignedBusClearRequested.store (true, std::memory_order_relaxed); // nothing of before a stop comes out later
    else if (delay > 0)
    {
        auto& line = alignedBusDelayLine;
        if (alignedBusClearRequested.exchange (false, std::memory_order_acq_rel))
        {
            line.clear();
            alignedBusWritePos = 0;
        }
        const int length = line.getNumSamples();
        if (length > 1)
        {
            const int d = (int)std::min<int64_t> (length - 1, delay);
            int w = alignedBusWritePos;
            for (int ch = 0; ch < 2; ++ch)
            {
                w = alignedBusWritePos;
                auto* io = bus.getWritePointer (ch);
                auto* l = line.getWritePointer (ch);
                for (int i = 0; i < n; ++i)
                {
                    l[w] = io[i];
                    io[i] = l[(w + length - d) % length];
                    w = (w + 1) % length;
                }
            }
            alignedBusWritePos = w;
        }
    }

    if (!bus.hasBeenCleared())
        Virodad::addBufferToChannelPair (device, 0, {1, 2, 0}, bus, n, 1.0f, 1.0f, 1.0f, 0.5f, 0);
}
