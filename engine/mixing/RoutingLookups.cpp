/*
 * Answers two questions about the engine's routing: which tracks a track's MIDI can reach, and
 * where invalid audio came from. The first follows router targets from chain to chain, matching
 * their uids against the graph snapshot. The second turns a numeric mark left by the render into a
 * kind and, where possible, a slot of the current effect chain.
 */
#include "engine/HostAudioProcessor.h"

#include "engine/render/RenderState.h"

#include <array>

TrackSet HostAudioProcessor::midiRoutedTracks (int sourceTrack, const EngineGraphSnapshot& graph) const noexcept
{
    TrackSet reached;
    if ((unsigned)sourceTrack >= (unsigned)maxTracks)
        return reached;

    // Breadth first over the routers; each track is walked once, so routers
    // that feed each other end the walk.
    std::array<int, maxTracks> queue{};
    // Each track enters the queue at most once, since its walked bit is set on entry, so maxTracks
    // places are enough and tail cannot overrun.
    int head = 0, tail = 0;
    queue[(size_t)tail++] = sourceTrack;
    TrackSet walked;
    walked.set (sourceTrack);

    constexpr int maxTargets = 128;
    std::array<juce::String, maxTargets> targets;
    const int known = std::clamp (graph.activeTrackCount, 0, maxTracks);

    while (head < tail)
    {
        const auto* track = getTrack (queue[(size_t)head++]);
        const auto* chain = track != nullptr ? track->midiChain.readForAudio() : nullptr;
        if (chain == nullptr)
            continue;

        for (const auto& entry : chain->entries)
        {
            const auto* slot = entry.slot;
            if (slot == nullptr || entry.muted || slot->builtInProcessor == nullptr)
                continue;

            const int count =
                std::min (slot->builtInProcessor->getOutputTargets (targets.data(), maxTargets), maxTargets);
            for (int i = 0; i < count; ++i)
            {
                // A uid with no active track leaves -1, which the unsigned comparison below
                // rejects together with indices that are too large.
                int target = -1;
                for (int k = 0; k < known && target < 0; ++k)
                    if (graph.activeTracks[(size_t)k].uid == targets[(size_t)i])
                        target = graph.activeTracks[(size_t)k].trackIndex;

                // The source is never reported as its own target: if A feeds B and B feeds A, the
                // result for A is B alone.
                if ((unsigned)target >= (unsigned)maxTracks || target == sourceTrack)
                    continue;
                reached.set (target);
                if (!walked.test (target))
                {
                    walked.set (target);
                    queue[(size_t)tail++] = target;
                }
            }
        }
    }
    return reached;
}

namespace
{
// A mark of 0 means nothing to report, -1 gives kind 1, other negatives kind 3, and a positive
// mark is a slot's serial, kind 2. This numbering differs from the one nonFiniteNoticeText takes,
// where a slot is kind 1.
HostAudioProcessor::NonFiniteSourceInfo describeSource (int64_t mark, const EffectChainPayload* chain)
{
    HostAudioProcessor::NonFiniteSourceInfo info;
    if (mark == 0)
        return info;
    if (mark == -1)
    {
        info.kind = 1;
        return info;
    }
    if (mark < 0)
    {
        info.kind = 3;
        return info;
    }

    info.kind = 2;
    info.sourceId = mark;
    // The chain may have changed since the mark was set. If no slot has that serial, sourceId is
    // still filled, but the slot's index and name keep their defaults.
    if (chain != nullptr)
        for (int i = 0; i < (int)chain->size(); ++i)
            if (const auto* slot = (*chain)[(size_t)i]; slot != nullptr && slot->serial == mark)
            {
                info.slotIndex = i;
                info.slotName = slot->name;
                break;
            }
    return info;
}
} // namespace

HostAudioProcessor::NonFiniteSourceInfo HostAudioProcessor::nonFiniteSourceInfo (int trackIndex) const
{
    const auto* track = getTrack (trackIndex);
    // Must come before trackIndex is used to index the render's tracks.
    if (track == nullptr)
        return {};
    return describeSource (render->tracks[(size_t)trackIndex].nonFiniteSource, track->effectChain.readForAudio());
}

HostAudioProcessor::NonFiniteSourceInfo HostAudioProcessor::masterNonFiniteSourceInfo() const
{
    return describeSource (masterNonFiniteSource, masterChain.readForAudio());
}
