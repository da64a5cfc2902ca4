/*
 * Compares the latency each hosted plugin reports now with the figures the published engine graph
 * was planned with, and publishes a new graph at the first difference. A refresh first attaches
 * the latency listener to the hosted plugins, then checks the master chain, then the tracks. While
 * an export runs it leaves a flag and touches neither the plugins nor the graph. Two further jobs,
 * resetting the processors with their delay lines and widening the render scratch, make their
 * changes under engineLock.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/hosting/LatencyChangeListener.h"
#include "engine/render/RenderState.h"
#include "engine/routing/LatencyPlan.h"

#include "Common/MasterLayout.h"
#include "Common/RenderPathGuard.h"

#include <algorithm>
#include <limits>

// Goes through each track's instrument and then its effect slots, with the master slots last.
// Crash flags are not looked at here, so the visitor also gets plugins marked as crashed.
void HostAudioProcessor::forEachHostedPlugin (const std::function<void (juce::AudioProcessor&)>& visit)
{
    auto visitSlots = [&visit] (const juce::OwnedArray<EffectSlot>& slots)
    {
        for (auto* slot : slots)
            if (slot != nullptr && slot->hostedPlugin != nullptr)
                visit (*slot->hostedPlugin);
    };

    for (auto& track : tracks)
    {
        if (track == nullptr)
            continue;
        if (track->hostedInstrument != nullptr)
            visit (*track->hostedInstrument);
        visitSlots (track->effectSlots);
    }
    visitSlots (masterEffectSlots);
}

int32_t HostAudioProcessor::trackLatencySamples (const Track& track)
{
    // A frozen track counts as zero whatever its plugins report; trackPluginLatencySamples gives
    // the figure without regard to freezing.
    return track.frozen ? 0 : trackPluginLatencySamples (track);
}

int32_t HostAudioProcessor::trackPluginLatencySamples (const Track& track)
{
    // Summed in 64 bits so that the total cannot wrap before the clamp: 2147483647 from the
    // instrument plus 512 from the chain ends at 2147483647.
    int64_t latency = 0;
    // A crashed instrument is not asked and adds nothing; a negative report counts as 0.
    if (track.hostedInstrument != nullptr && !track.instrumentCrashed.load())
        latency += std::max (0, track.hostedInstrument->getLatencySamples());
    if (!track.chainBypassedForLatencyScan())
        latency += effectChainLatency (track.effectChain.readForMessageThread().get());
    return (int32_t)std::clamp<int64_t> (latency, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

void HostAudioProcessor::refreshLatencyPlanIfChanged()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::refreshLatencyPlanIfChanged");
    // Cleared before the latencies are read, so a request raised later in the pass stays set for
    // another one.
    latencyRefreshRequested.store (false, std::memory_order_relaxed); // this pass looks at every latency

    if (exportInProgress.load())
    {
        deferredLatencyRefresh.store (true);
        return;
    }

    if (latencyListener == nullptr)
    {
        latencyUpdater = std::make_unique<LatencyRefreshUpdater> (*this);
        latencyListener = std::make_unique<LatencyChangeListener> (*latencyUpdater);
    }
    // Repeated on each pass to reach plugins loaded since the last one; JUCE does not add a
    // listener twice.
    forEachHostedPlugin ([this] (juce::AudioProcessor& plugin) { plugin.addListener (latencyListener.get()); });

    const auto graph = engineGraph.readForMessageThread();
    // Without a published graph there is nothing to compare with, so one is published at once.
    if (graph == nullptr)
    {
        publishEngineGraph();
        return;
    }

    const auto& plan = graph->routing.latency;
    // The master chain counts as reference latency just in the stereo layout; any other layout
    // expects 0.
    const int expectedMaster = Virodad::sanitizeMasterLayout (masterLayoutId) != 0
                                   ? 0
                                   : effectChainLatency (masterChain.readForMessageThread().get());
    if (expectedMaster != plan.referenceLatency)
    {
        publishEngineGraph();
        return;
    }

    for (int t = 0; t < maxTracks; ++t)
    {
        const auto* track = tracks[(size_t)t].get();
        const int latency = track != nullptr ? trackLatencySamples (*track) : 0;
        // Compared within 0..maxTrackLatency, since a raw value beyond that range could not match
        // a planned one kept inside it. An empty slot expects 0.
        if (std::clamp (latency, 0, LatencyPlan::maxTrackLatency) != plan.ownLatency[(size_t)t])
        {
            publishEngineGraph();
            return;
        }
    }
}

bool HostAudioProcessor::takeDeferredGraphRebuild() noexcept
{
    // Reads and clears in one step, so a single request is handed to a single caller.
    return graphRepublishAfterExport.exchange (false);
}

void HostAudioProcessor::resetAllPlugins()
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::resetAllPlugins");
    if (currentSampleRate <= 0.0)
        return;

    auto resetSlot = [] (EffectSlot* slot)
    {
        if (slot == nullptr)
            return;
        // A crashed plugin is not called again, while the slot's built-in processor is reset
        // either way.
        if (slot->hostedPlugin != nullptr && !slot->crashed)
            slot->hostedPlugin->reset();
        if (slot->builtInProcessor != nullptr)
            slot->builtInProcessor->reset();
    };

    const juce::ScopedLock sl (engineLock);
    for (auto& track : tracks)
    {
        if (track == nullptr)
            continue;
        if (track->hostedInstrument != nullptr && !track->instrumentCrashed.load())
            track->hostedInstrument->reset();
        for (auto* slot : track->effectSlots)
            resetSlot (slot);
        // Without this, audio from before the reset would still come out of the delay line.
        track->delayLine.clear();
        track->delayLineWritePos = 0;
    }
    for (auto* slot : masterEffectSlots)
        resetSlot (slot);

    alignedBusDelayLine.clear();
    alignedBusWritePos = 0;
}

void HostAudioProcessor::ensureRenderScratchWideCapacity (int channels)
{
    Virodad::warnIfOnRenderPath ("HostAudioProcessor::ensureRenderScratchWideCapacity");
    auto& pool = render->scratchPool;
    if (pool.sets.empty())
        return;

    // At least 8 channels are asked for, so 6 gives 8 and 12 stays 12. The pool does not shrink:
    // enough width returns before the lock is taken.
    const int wanted = std::max (channels, 8);
    if (pool.geometry.wideChannels >= wanted)
        return;

    // The larger of the two sizes, so that widening does not shorten the blocks the pool already
    // holds.
    const int block = std::max (pool.geometry.blockSize, currentBlockSize.load());
    if (block <= 0)
        return;

    const juce::ScopedLock sl (engineLock);
    resizeRenderScratchSets (pool, std::max (pool.geometry.outputChannels, 2), block, wanted, maxTracks);
}
