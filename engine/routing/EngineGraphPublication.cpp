/*
 * Builds the engine's routing graph from the current tracks, publishes it as a snapshot and then
 * brings the delay lines into step with the latencies it implies. Publishing runs in two phases:
 * under the graph lock it fills the routing, resolves sidechain indices and computes a latency
 * plan, and after releasing that lock it applies the plan to the tracks, the aligned bus and the
 * effect slots. The second phase compares first and takes the engine lock only when a delay has to
 * change. Readers get the plan back from the published snapshot, not from the working copy.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/master/MasterLayoutTable.h"

#include "Common/RenderPathGuard.h"

namespace
{
// Sizes the aligned bus line for `total` samples of delay: grows it when too
// short (emptied, from the start), else only asks the render to empty it.
void sizeAlignedBusLine (juce::AudioBuffer<float>& line, int32_t& writePos, std::atomic<bool>& clearRequest,
                         int32_t total)
{
    // A delay of n samples needs n + 1 positions, so 480 asks for 481, while 0 still gets the
    // minimum of 2.
    const int needed = std::max (total + 1, 2);
    if (line.getNumSamples() < needed)
    {
        line.setSize (2, needed);
        line.clear();
        writePos = 0;
        return;
    }
    // The line is long enough and is never shrunk, so its storage and write position stay as they
    // are here.
    clearRequest.store (true, std::memory_order_release);
}

// True when the dry delay differs from the slot's latency, or when the numbers agree but the
// buffer is too short: a delay of 64 with a 64-sample line still counts, as 65 are needed. A zero
// delay needs no buffer.
bool slotNeedsAlignment (const EffectSlot& slot)
{
    const int latency = slot.latencySamples();
    return latency != slot.dryDelaySamples
           || (slot.dryDelaySamples > 0 && slot.dryDelayLine.getNumSamples() < slot.dryDelaySamples + 1);
}
} // namespace

void HostAudioProcessor::buildRouting (EngineRouting& routing, const std::array<Track*, maxTracks>& tracks,
                                       const HostAudioProcessor& engine)
{
    const auto* inputs = &engine.inputChannelTable;
    routing.clear();
    routing.addEndpoints (tracks);

    for (int slot = 0; slot < maxTracks; ++slot)
        if (const auto* track = tracks[(size_t)slot])
            routing.addTrackSources (slot, *track, tracks, inputs);

    // Routes are accepted one by one against what is already connected, so
    // of two routes that would close a loop only the later one is refused.
    for (int slot = 0; slot < maxTracks; ++slot)
        routing.addTrackRoutes (slot, tracks[(size_t)slot]);
    routing.addExtraSourceRoutes();
    routing.resolveSidechains();
    routing.acceptMidiEdges();
    routing.buildStages();
    routing.rebuildBusTargetMask();
}

void HostAudioProcessor::publishEngineGraph()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::publishEngineGraph");

    LatencyPlan plan;
    {
        const juce::ScopedLock gl (graphLock);
        graphChanged.store (true, std::memory_order_release);

        auto snapshot = std::make_shared<EngineGraphSnapshot>();
        snapshot->generation = ++graphGeneration;

        const int layout = Virodad::sanitizeMasterLayout (masterLayoutId);
        auto& routing = snapshot->routing;
        routing.master = Virodad::masterBusDescription (layout);

        // Borrowed pointers, indexed by slot number, with null for an empty slot.
        std::array<Track*, maxTracks> slots{};
        for (int i = 0; i < maxTracks; ++i)
            slots[(size_t)i] = tracks[(size_t)i].get();
        buildRouting (routing, slots, *this);

        // Packs the occupied slots together, keeping each slot number: tracks in slots 0, 3 and 7
        // become three consecutive entries.
        for (int i = 0; i < maxTracks; ++i)
            if (const auto* track = slots[(size_t)i])
                snapshot->activeTracks[(size_t)snapshot->activeTrackCount++] = {track->uid, i};

        // Resolved sidechain sources: a track slot, 128 + a device input channel, or -1.
        auto resolvedSource = [&routing] (int trackIndex, int64_t slotKey)
        {
            // The first entry matching both track and key wins. Effects look themselves up by
            // serial and the instrument by key 0; input channel 2 comes back as 130, clear of the
            // track slots 0 to 127.
            for (int i = 0; i < routing.sidechainCount; ++i)
                if (const auto& sc = routing.sidechains[(size_t)i]; sc.trackSlot == trackIndex && sc.slotKey == slotKey)
                    return sc.inputChannel >= 0 ? 128 + sc.inputChannel : sc.sourceTrack;
            return -1;
        };
        for (int j = 0; j < maxTracks; ++j)
        {
            auto* track = slots[(size_t)j];
            if (track == nullptr)
                continue;
            if (auto chain = track->effectChain.readForMessageThread())
                for (auto* slot : *chain)
                    if (slot != nullptr)
                        slot->sidechainSourceIndex = slot->sidechainSourceId != 0 ? resolvedSource (j, slot->serial) : -1;
            track->instrumentSidechainIndex = track->instrumentSidechainSourceId != 0 ? resolvedSource (j, 0) : -1;
        }

        deviceInputsInUse.store (routing.deviceInputsInUse, std::memory_order_release);

        // The master chain's latency counts only in layout 0; every other layout contributes none.
        routing.latency.referenceLatency =
            layout == 0 ? effectChainLatency (masterChain.readForMessageThread().get()) : 0;

        std::array<int32_t, maxTracks> latencies{};
        for (int i = 0; i < maxTracks; ++i)
            if (const auto* track = slots[(size_t)i])
                latencies[(size_t)i] = trackLatencySamples (*track);
        routing.latency.build (routing, latencies);
        // Copied out because the snapshot is moved away below, and the plan is still needed once
        // the graph lock is gone.
        plan = routing.latency;

        engineGraph.publish (std::move (snapshot), blocksCompletedProvider);
    }

    // The graph lock is released before the engine lock is taken.
    alignTrackDelays (plan);
    alignEffectSlotDelayLines();
}

void HostAudioProcessor::alignTrackDelays (const LatencyPlan& plan)
{
    // With a longest path of 512 and a reference latency of 64 the total is 576, which needs a bus
    // line of 577 samples.
    const int32_t total = plan.maxPathLatency + plan.referenceLatency;
    bool changed = total != alignedBusDelayLength;
    for (int i = 0; i < maxTracks && !changed; ++i)
        if (const auto* track = tracks[(size_t)i].get())
            changed = track->latencyCompensationSamples != plan.compensationDelay[(size_t)i];
    if (!changed)
        return;

    const juce::ScopedLock sl (engineLock);
    for (int i = 0; i < maxTracks; ++i)
        if (auto* track = tracks[(size_t)i].get();
            track != nullptr && track->latencyCompensationSamples != plan.compensationDelay[(size_t)i])
            track->setLatencyCompensationSamples (plan.compensationDelay[(size_t)i]);

    // A track's compensation can change while the total stays the same; the bus line is then left
    // untouched, so its contents aren't cleared needlessly.
    if (total != alignedBusDelayLength)
    {
        alignedBusDelayLength = total;
        sizeAlignedBusLine (alignedBusDelayLine, alignedBusWritePos, alignedBusClearRequested, total);
    }
}

void HostAudioProcessor::alignEffectSlotDelayLines()
{
    // Look first, each chain under its own lock; the engine lock only when a line must change.
    bool needed = false;
    for (int i = 0; i < maxTracks && !needed; ++i)
        if (auto* track = tracks[(size_t)i].get())
        {
            const juce::SpinLock::ScopedLockType cl (track->effectChainLock);
            for (const auto* slot : track->effectSlots)
                if (slot != nullptr && slotNeedsAlignment (*slot))
                {
                    needed = true;
                    break;
                }
        }
    // The master chain is examined only if no track slot already needs work.
    if (!needed)
    {
        const juce::SpinLock::ScopedLockType ml (masterChainLock);
        for (const auto* slot : masterEffectSlots)
            if (slot != nullptr && slotNeedsAlignment (*slot))
            {
                needed = true;
                break;
            }
    }
    if (!needed)
        return;

    // Latencies are read again here instead of being carried over from the scan, and every slot is
    // passed its current value, not just the one that ended the search.
    const juce::ScopedLock sl (engineLock);
    for (int i = 0; i < maxTracks; ++i)
        if (auto* track = tracks[(size_t)i].get())
            for (auto* slot : track->effectSlots)
                if (slot != nullptr)
                    slot->alignDryDelay (slot->latencySamples());
    for (auto* slot : masterEffectSlots)
        if (slot != nullptr)
            slot->alignDryDelay (slot->latencySamples());
}

HostAudioProcessor::LatencyPlan HostAudioProcessor::getLatencyPlan() const
{
    // Returns a copy, so the caller doesn't depend on the snapshot's lifetime; with no graph to
    // read, the result is a default plan.
    if (auto graph = engineGraph.readForMessageThread())
        return graph->routing.latency;
    return {};
}
