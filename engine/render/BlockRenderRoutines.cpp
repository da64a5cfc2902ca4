/*
 * Works out which tracks stay audible under solo, sums the latency of an effect chain, and
 * silences bus input buffers. The solo search walks the routing one hop at a time over track bit
 * sets; the other two routines stand alone and share no state with it.
 */
#include "engine/HostAudioProcessor.h"

#include <algorithm>

TrackSet HostAudioProcessor::computeSoloAudibleSet (const EngineRouting* routing) const noexcept
{
    TrackSet soloed;
    for (int t = 0; t < maxTracks; ++t)
        if (const auto* track = getTrack (t); track != nullptr && track->soloed)
            soloed.set (t);

    // With nothing soloed the result is the empty set, which therefore means "no solo active", not
    // "everything silent".
    if (!soloed.any() || routing == nullptr)
        return soloed;

    // Downstream: everything a soloed track feeds, all the way down.
    TrackSet audible = soloed;
    TrackSet frontier = soloed;
    while (frontier.any())
    {
        TrackSet next;
        for (int t = 0; t < maxTracks; ++t)
            if (frontier.test (t))
                next |= routing->routeTargetsOf (t);
        // Tracks already reached are dropped from the next hop, so a routing loop ends instead of
        // keeping the frontier filled forever.
        for (int w = 0; w < 2; ++w)
            next.words[(size_t)w] &= ~audible.words[(size_t)w];
        audible |= next;
        frontier = next;
    }

    // Upstream of soloed busses: everything that feeds them, all the way up.
    TrackSet targets;
    // Only soloed busses start the upward walk, not busses reached downstream. If tracks 1 and 2
    // both feed bus 9, soloing 1 gives {1, 9} and leaves 2 out, while soloing 9 gives {1, 2, 9}.
    for (int b = 0; b < routing->busTrackCount; ++b)
        if (const int slot = routing->busTracks[(size_t)b].slot; soloed.test (slot))
            targets.set (slot);

    TrackSet seen = targets;
    while (targets.any())
    {
        TrackSet feeders;
        for (int t = 0; t < maxTracks; ++t)
        {
            if (seen.test (t))
                continue;
            const auto reached = routing->routeTargetsOf (t);
            if ((reached.words[0] & targets.words[0]) != 0 || (reached.words[1] & targets.words[1]) != 0)
                feeders.set (t);
        }
        audible |= feeders;
        seen |= feeders;
        targets = feeders;
    }

    return audible;
}

int HostAudioProcessor::effectChainLatency (const EffectChainPayload* chain) noexcept
{
    if (chain == nullptr)
        return 0;

    // An empty place in the chain adds nothing and solos nothing.
    bool anySoloed = false;
    for (auto* slot : *chain)
        anySoloed = anySoloed || (slot != nullptr && slot->soloed.load (std::memory_order_relaxed));

    int total = 0;
    for (auto* slot : *chain)
    {
        if (slot == nullptr)
            continue;
        // Muted, soloed-out and processorless slots count nothing, the same slots
        // renderEffectSlots does not process. Latencies of 64 and 128 sum to 192, or to 128 with
        // only the second soloed.
        const bool soloOk = !anySoloed || slot->soloed.load (std::memory_order_relaxed);
        if (!slot->muted.load (std::memory_order_relaxed) && soloOk && slot->hasProcessor())
            total += slot->latencySamples();
    }
    return total;
}

void HostAudioProcessor::clearBusInputs (const TrackSet& set, juce::AudioBuffer<float>* routedInputs,
                                         int numSamples) noexcept
{
    if (routedInputs == nullptr)
        return;

    for (int i = 0; i < maxTracks; ++i)
    {
        if (!set.test (i))
            continue;

        auto& buffer = routedInputs[i];
        if (buffer.hasBeenCleared())
            continue;

        const int n = std::min (buffer.getNumSamples(), numSamples);
        // The whole-buffer clear also sets JUCE's cleared flag, which lets the check above skip
        // the buffer next time; a partial clear leaves that flag alone.
        if (n >= buffer.getNumSamples())
            buffer.clear();
        else
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.clear (ch, 0, n);
    }
}
