#include "engine/render/EffectChainRender.h"

#include "engine/Track.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/InstrumentStage.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
void recordMeter (TrackRenderScratch* scratch, const EffectSlot* slot, int index, float left, float right,
                  int kind) noexcept
{
    if (scratch == nullptr)
        return;
    if (scratch->slotMeterCount >= (int)scratch->slotMeters.size())
    {
        ++scratch->slotMeterOverflow;
        return;
    }
    scratch->slotMeters[(size_t)scratch->slotMeterCount++] = {slot, index, left, right, kind};
}

bool anySoloed (const EffectChainPayload& chain) noexcept
{
    for (const auto* slot : chain)
        if (slot != nullptr && slot->soloed.load (std::memory_order_relaxed))
            return true;
    return false;
}
} // namespace

TransportInfo effectTransportInfo (const BlockTransport& t) noexcept
{
    TransportInfo info;
    info.playing = t.playing;
    info.beatPosition = t.startBeat;
    info.timeSeconds = t.startSeconds;
    info.offlineExport = t.offline;
    if (t.meterMap != nullptr && !t.meterMap->getPoints().empty())
        info.timeSignatureNumerator = t.meterMap->getPoints().front().numerator;
    return info;
}

void applyEffectSlotMixPanAutomation (EffectSlot& slot, int kind, float value) noexcept
{
    if (kind == 16 || kind == 18)
        slot.mixOverride = std::clamp (value, 0.0f, 1.0f);
    else if (kind == 17 || kind == 19)
        slot.panOverride = std::clamp (2.0f * value - 1.0f, -1.0f, 1.0f);
}

int64_t renderEffectSlots (const EffectChainPayload& chain, const EffectChainRun& run) noexcept
{
    if (chain.empty() || run.buffer == nullptr)
        return 0;

    auto& buffer = *run.buffer;
    const int n = buffer.getNumSamples();
    const bool solo = anySoloed (chain);
    int64_t badSlot = 0;

    for (int i = 0; i < (int)chain.size(); ++i)
    {
        auto* slot = chain[(size_t)i];
        if (slot == nullptr)
            continue;

        // A slot with nothing to run (empty, or a crashed plug-in) passes the
        // audio on like a muted one.
        if (slot->muted.load (std::memory_order_relaxed) || !slot->hasProcessor())
        {
            const auto [left, right] = blockPeak (buffer, n, 1.0f, 1.0f);
            recordMeter (run.meters, slot, i, left, right, 0);
            slot->mixOverride = slot->panOverride = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        if (solo && !slot->soloed.load (std::memory_order_relaxed))
        {
            recordMeter (run.meters, slot, i, 0.0f, 0.0f, 2);
            slot->mixOverride = slot->panOverride = std::numeric_limits<float>::quiet_NaN();
            continue;
        }

        if (slot->isBuiltIn && slot->builtInProcessor != nullptr)
            slot->builtInProcessor->applyPendingState();
        slot->modulators.applyToTargets();

        if (run.slotMidi != nullptr && !run.keepSlotMidi)
        {
            run.slotMidi->clear();
            if (run.trackMidi != nullptr)
                run.slotMidi->addEvents (*run.trackMidi, 0, -1, 0);
        }
        const auto* sidechain = sidechainSourceBuffer (run.stage, *slot);
        if (slot->isBuiltIn && slot->builtInProcessor != nullptr && slot->builtInProcessor->acceptsSidechain())
            slot->builtInProcessor->setSidechainBuffer (sidechain);
        slot->sidechainSource = sidechain;

        juce::MidiBuffer none;
        slot->process (buffer, run.slotMidi != nullptr ? *run.slotMidi : none, run.bpm, run.transportInfo);

        if (clearIfNonFinite (buffer, n) && badSlot == 0)
            badSlot = slot->serial != 0 ? slot->serial : (int64_t)i + 1;

        const auto [left, right] = blockPeak (buffer, n, 1.0f, 1.0f);
        recordMeter (run.meters, slot, i, left, right, 1);
        slot->modulators.endBlock();

        if (run.midiOut != nullptr && run.slotMidi != nullptr && !slot->isBuiltIn && slot->hostedPlugin != nullptr
            && !slot->crashed && slot->hostedPlugin->producesMidi())
            run.midiOut->queueBuffer (*run.slotMidi);

        if (run.loopWrapInSegment && run.loopWrapOffset >= 0 && run.loopWrapOffset < n)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.clear (ch, run.loopWrapOffset, n - run.loopWrapOffset);
    }

    return badSlot;
}

const juce::AudioBuffer<float>* sidechainSourceBuffer (const StageRenderContext* stage, const EffectSlot& slot) noexcept
{
    if (stage == nullptr)
        return nullptr;

    return stage->sourceBuffer (slot.sidechainSourceIndex);
}

int64_t renderTrackEffectChain (const TrackRenderJob& job, const StageRenderContext& stage) noexcept
{
    const auto* chain = job.track->effectChain.readForAudio();
    if (chain == nullptr || chain->empty())
        return 0;

    const auto& t = *job.transport;
    auto& scratch = *job.scratch;

    for (auto* slot : *chain)
        if (slot != nullptr)
            advanceModulators (slot->modulators, t, &scratch.instrumentMidiCopy, t.numSamples);

    if (job.entry->effectChainBypassed)
    {
        for (int i = 0; i < (int)chain->size(); ++i)
            recordMeter (&scratch, (*chain)[(size_t)i], i, 0.0f, 0.0f, 2);
        return 0;
    }

    // Slot mix and pan automation of this segment; without a value the
    // slot's own settings hold.
    for (auto* slot : *chain)
        if (slot != nullptr)
            slot->mixOverride = slot->panOverride = std::numeric_limits<float>::quiet_NaN();

    const auto& values = scratch.automationValues;
    for (int i = 0; i < values.count; ++i)
    {
        const auto& entry = values.entries[(size_t)i];
        const int kind = (int)entry.target.kind;
        if ((kind == 16 || kind == 17) && entry.target.effectSlot >= 0 && entry.target.effectSlot < (int)chain->size())
            if (auto* slot = (*chain)[(size_t)entry.target.effectSlot])
                applyEffectSlotMixPanAutomation (*slot, kind, entry.value);
    }

    const auto info = effectTransportInfo (t);
    EffectChainRun run;
    run.buffer = &scratch.trackBuffer;
    run.slotMidi = &scratch.effectChainMidi;
    run.trackMidi = &scratch.instrumentMidiCopy;
    run.bpm = t.bpm;
    run.sampleRate = t.sampleRate;
    run.transportInfo = &info;
    run.loopWrapInSegment = t.loopWrapInSegment;
    run.loopWrapOffset = t.loopWrapOffset;
    run.meters = &scratch;
    run.stage = &stage;
    run.midiOut = &scratch;
    return renderEffectSlots (*chain, run);
}
} // namespace Virodad
