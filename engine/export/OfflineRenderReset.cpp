#include "engine/HostAudioProcessor.h"
#include "engine/render/RenderState.h"
#include "engine/render/SilentBufferClears.h"

#include <array>

namespace
{
// The chain the render plays; a hosted plug-in that crashed stays untouched.
void resetSlots (const std::shared_ptr<const EffectChainPayload>& chain, juce::SpinLock& lock)
{
    if (chain == nullptr)
        return;
    const juce::SpinLock::ScopedLockType sl (lock);
    const uint64_t crashed = crashedSlotMask (*chain);
    for (size_t i = 0; i < chain->size(); ++i)
        if (auto* slot = (*chain)[i]; slot != nullptr)
        {
            const bool slotCrashed = i < 64 ? ((crashed >> i) & 1u) != 0 : slot->crashed;
            if (slot->hostedPlugin != nullptr && !slotCrashed)
                slot->hostedPlugin->reset();
            if (slot->builtInProcessor != nullptr)
                slot->builtInProcessor->reset();
        }
}
} // namespace

void HostAudioProcessor::resetForOfflineRender()
{
    auto& r = *render;
    r.playedPreviousBlock = false;
    r.hasPreviousEnd = false;
    r.previousEndSeconds = -1.0;
    transportDiscontinuity.store (false);
    outputDeclicker.requestReset();

    for (auto& state : r.tracks)
        state = TrackRenderState{};
    surroundGainsValid.fill (false);
    masterVolumeChanged.store (true);

    masterBus.clear();
    r.silence.clear();
    // Only those not silent already; on every core of a process that only renders offline.
    std::array<juce::AudioBuffer<float>*, 2 * maxTracks> written{};
    int count = 0;
    for (auto* list : {&r.trackOutputs, &r.routedInputs})
        for (auto& b : *list)
            if (!b.hasBeenCleared())
                written[(size_t)count++] = &b;
    Virodad::clearBuffersSideBySide (written.data(), count, Virodad::silentClearThreads (offlineRenderWorkers));

    // Nothing live carries over into the render: routed MIDI, the aligned
    // bus's line, the remembered loop end.
    for (auto* list : {&r.routedMidiNow, &r.routedMidiNext})
        for (auto& midi : *list)
            midi.clear();
    r.routerOutboxCount.fill (0);
    alignedBusClearRequested.store (true);
    r.alignedLineHoldsSound = false;
    r.hasPreviousLoopEnd = false;
    r.previousLoopEndSamples = -1;

    for (int t = 0; t < maxTracks; ++t)
    {
        auto* track = tracks[(size_t)t].get();
        if (track == nullptr)
            continue;
        if (track->hostedInstrument != nullptr && !track->instrumentCrashed.load())
            track->hostedInstrument->reset();
        if (track->builtInInstrument != nullptr)
            track->builtInInstrument->reset();
        // Drum tails and MIDI-effect state (held arpeggio notes, step positions)
        // from live play must not reach the render.
        if (track->beatsEngine != nullptr)
            track->beatsEngine->resetVoices();
        {
            const juce::SpinLock::ScopedLockType sl (track->midiChainLock);
            for (auto* slot : track->midiEffectSlots)
                if (slot != nullptr)
                    slot->reset();
        }
        resetSlots (track->effectChain.readForMessageThread(), track->effectChainLock);
    }
    resetSlots (masterChain.readForMessageThread(), masterChainLock);
}

void HostAudioProcessor::applyDeferredPrepare()
{
    if (deferredPreparePending.exchange (false))
    {
        if (deferredSampleRate > 0.0 && deferredBlockSize > 0)
        {
            const juce::ScopedLock sl (engineLock);
            prepareLocked (deferredSampleRate, deferredBlockSize);
        }
    }

    // A latency change heard during the export is caught up once it has ended.
    if (!exportInProgress.load() && deferredLatencyRefresh.exchange (false))
        refreshLatencyPlanIfChanged();
}
