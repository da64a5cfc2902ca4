// The stopped engine's sleep. While the transport is stopped and nothing has
// sounded for longer than any built-in effect holds an echo, and nothing asks
// for sound (live or routed MIDI, a preview, monitored input, the test tone,
// a count-in, a seek, a changed graph or track, a generator, a hosted
// plug-in), live blocks skip the tracks and the master chain: the device gets
// silence, meters and taps keep their (decayed) readings. The first reason
// to sound renders that same block in full. Render thread only.
#include "engine/HostAudioProcessor.h"
#include "engine/render/RenderState.h"
#include "engine/Track.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "instruments/InternalInstrumentProcessor.h"

namespace
{
// Quieter than a 24-bit output can show.
constexpr float idleSoundThreshold = 1.0e-6f;
// Longer than the longest echo a built-in delay holds (10 s), so a tail with
// gaps between its repeats is never cut in a gap.
constexpr double idleHoldSeconds = 12.0;
// How often a sleeping engine plans its tracks again to see whether one of
// them started to sound by itself (a generator switched on).
constexpr double idleCheckSeconds = 0.05;

bool chainBlocksSleep (const EffectChainPayload* chain) noexcept
{
    if (chain == nullptr)
        return false;
    for (const auto* slot : *chain)
    {
        if (slot == nullptr || slot->muted.load (std::memory_order_relaxed))
            continue;
        if (slot->hostedPlugin != nullptr)
            return true;
        if (slot->builtInProcessor != nullptr && slot->builtInProcessor->producesSoundWithoutInput())
            return true;
    }
    return false;
}
} // namespace

bool HostAudioProcessor::idleWakeFlags (bool playingNow) const noexcept
{
    const auto& r = *render;
    if (playingNow || r.playedPreviousBlock || r.stopFlushPending)
        return true;
    // Only flags the block consumes count: a pending clear of the aligned
    // line, for one, waits for the next play and sounds nothing.
    if (pendingSeek.load (std::memory_order_relaxed) >= 0 || transportDiscontinuity.load (std::memory_order_relaxed)
        || playStarted.load (std::memory_order_relaxed) || voiceResetRequested.load (std::memory_order_relaxed))
        return true;
    if (loopState.isPreviewMode() || previewTrack.active.load (std::memory_order_relaxed))
        return true;
    if (testToneEnabled.load (std::memory_order_relaxed) || countInActive.load (std::memory_order_relaxed)
        || recording.load (std::memory_order_relaxed) || recordingActive.load (std::memory_order_relaxed))
        return true;
    if (monitorMask[0].load (std::memory_order_relaxed) != 0 || monitorMask[1].load (std::memory_order_relaxed) != 0
        || inputListenMask.load (std::memory_order_relaxed) != 0 || deviceInputsInUse.load (std::memory_order_relaxed) != 0)
        return true;
    {
        // A MIDI preview between its notes still plays; a busy lock counts as playing.
        const juce::SpinLock::ScopedTryLockType sl (midiPreview.lock);
        if (!sl.isLocked() || midiPreview.active)
            return true;
    }
    return false;
}

bool HostAudioProcessor::idleBlockedByTracks() const noexcept
{
    const auto& r = *render;
    for (const auto& entry : r.plan)
    {
        if (!entry.render || entry.track == nullptr)
            continue;
        // An armed track sounds only through its monitoring (or once recording, which plays).
        if (entry.monitor || entry.isSamplePreviewTrack || !entry.noHostedProcessors)
            return true;
        const auto& track = *entry.track;
        if (track.builtInInstrument != nullptr && track.builtInInstrument->playsWithoutNotes())
            return true;
        if (track.instrumentSidechainIndex >= 0)
            return true;
        if (chainBlocksSleep (track.effectChain.readForAudio()))
            return true;
    }
    return chainBlocksSleep (masterChain.readForAudio());
}

void HostAudioProcessor::updateIdleSleep (const juce::AudioBuffer<float>& device, int n, double rate,
                                          const void* graph, bool slept, bool wakeReason) noexcept
{
    auto& idle = render->idle;
    if (slept)
    {
        idle.quietSamples += n;
        idleSleptBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    bool sounded = idle.sounded.exchange (false, std::memory_order_relaxed);
    if (!sounded && n > 0)
    {
        const int count = std::min (n, std::min (device.getNumSamples(), masterBus.getNumSamples()));
        sounded = (count > 0 && device.getNumChannels() > 0 && device.getMagnitude (0, count) >= idleSoundThreshold)
                  || (count > 0 && masterBus.getMagnitude (0, count) >= idleSoundThreshold);
    }
    idle.quietSamples = sounded || wakeReason ? 0 : idle.quietSamples + n;
    idle.asleep = (double)idle.quietSamples >= idleHoldSeconds * rate && !idleBlockedByTracks();
    if (idle.asleep)
    {
        idle.graph = graph;
        idle.samplesSinceCheck = 0;
    }
}

bool HostAudioProcessor::idleRecheckDue (int n, double rate) noexcept
{
    auto& idle = render->idle;
    idle.samplesSinceCheck += n;
    if ((double)idle.samplesSinceCheck < idleCheckSeconds * rate)
        return false;
    idle.samplesSinceCheck = 0;
    return true;
}

float HostAudioProcessor::idleThreshold() noexcept
{
    return idleSoundThreshold;
}
