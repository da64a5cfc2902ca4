/*
 * Runs a chain of effect slots in place over one audio buffer, each slot working on what the one
 * before it left. For a track, renderEffectChain advances the modulators, clears the automation
 * marks, applies the segment's values and releases stale overrides before renderEffectSlots
 * processes the audio, and that order matters. Peaks and load figures gather in the track's
 * scratch, from where publishSlotMeters hands them to the meter bank; a run that carries a bank
 * also writes to it directly.
 */
#include "engine/render/EffectChainRender.h"
#include "realtime/RelaxedValue.h"

#include "engine/render/ChainAutomationOverrides.h"

#include "engine/ChainModulators.h"
#include "engine/Track.h"
#include "engine/metering/EngineMeterBank.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/render/InstrumentStage.h"
#include "plugins/PluginGestureUndo.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// Kinds: 0 bypassed pass-through (stored), 1 processed (peaks held), 2 skipped (decaying).
void recordMeter (const EffectChainRun& run, const EffectSlot* slot, int index, float left, float right,
                  int kind) noexcept
{
    if (run.meterBank != nullptr)
        run.meterBank->updateSlotMeter (-1, index, slotMeterKey (slot), kind, left, right);
    auto* scratch = run.meters;
    if (scratch == nullptr)
        return;
    // A full list drops the record and only counts it, since the array is never grown here.
    if (scratch->slotMeterCount >= (int)scratch->slotMeters.size())
    {
        ++scratch->slotMeterOverflow;
        return;
    }
    scratch->slotMeters[(size_t)scratch->slotMeterCount++] = {slot, index, left, right, kind};
}

void recordTiming (const EffectChainRun& run, const EffectSlot* slot, int index, float load) noexcept
{
    if (run.meterBank != nullptr)
        run.meterBank->smoothSlotMeter (-1, index, slotMeterKey (slot), load);
    auto* scratch = run.meters;
    if (scratch == nullptr)
        return;
    if (scratch->slotTimingCount >= (int)scratch->slotTimings.size())
    {
        ++scratch->slotTimingOverflow;
        return;
    }
    scratch->slotTimings[(size_t)scratch->slotTimingCount++] = {slot, index, load};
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
    // Automation values arrive as 0 to 1. Mix takes them as they are; pan is spread to -1 to 1, so
    // 0.25 becomes -0.5 and 0.5 is the centre.
    if (kind == 16 || kind == 18)
        slot.mixOverride = std::clamp (value, 0.0f, 1.0f);
    else if (kind == 17 || kind == 19)
        slot.panOverride = std::clamp (2.0f * value - 1.0f, -1.0f, 1.0f);
}

// Returns 0 when every processed slot gave finite audio, otherwise an identifier of the first slot
// that did not.
int64_t renderEffectSlots (const EffectChainPayload& chain, const EffectChainRun& run) noexcept
{
    if (chain.empty() || run.buffer == nullptr)
        return 0;

    auto& buffer = *run.buffer;
    const int n = buffer.getNumSamples();
    // Solo concerns the whole chain and has to be known before the first slot runs: with only the
    // third slot soloed, the first two are already skipped.
    const bool solo = anySoloed (chain);
    int64_t badSlot = 0;
    // Peaks are taken for the slot meters only.
    const bool metered = !(run.stage != nullptr && run.stage->meteringSuspended) &&
                         !(run.meterBank != nullptr && run.meterBank->isUnseen());
    const auto peakOf = [&] { return metered ? blockPeak (buffer, n, 1.0f, 1.0f) : std::pair (0.0f, 0.0f); };

    for (int i = 0; i < (int)chain.size(); ++i)
    {
        auto* slot = chain[(size_t)i];
        if (slot == nullptr)
            continue;

        // A slot with nothing to run (empty, or a crashed plug-in) passes the
        // audio on like a muted one.
        if (slot->muted.load (std::memory_order_relaxed) || !slot->hasProcessor())
        {
            const auto [left, right] = peakOf();
            recordMeter (run, slot, i, left, right, 0);
            // NaN stands for "no override". Dropping it here keeps a value meant for this block
            // from taking effect later, when the slot is unmuted.
            slot->mixOverride = slot->panOverride = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        if (solo && !slot->soloed.load (std::memory_order_relaxed))
        {
            // A soloed-out slot leaves the buffer untouched, and its meter gets zeros with the
            // decaying kind instead of the peaks of audio it did not handle.
            recordMeter (run, slot, i, 0.0f, 0.0f, 2);
            slot->mixOverride = slot->panOverride = std::numeric_limits<float>::quiet_NaN();
            continue;
        }

        slot->runModulation();

        // Each slot starts from a fresh copy of the track's MIDI, so what one slot writes into the
        // buffer does not reach the next. With keepSlotMidi set the buffer is left as it is and
        // carries on from slot to slot.
        if (run.slotMidi != nullptr && !run.keepSlotMidi)
        {
            run.slotMidi->clear();
            if (run.trackMidi != nullptr)
                run.slotMidi->addEvents (*run.trackMidi, 0, -1, 0);
        }
        // The source is set on every pass, null included, so a slot does not keep a pointer from
        // an earlier block once its sidechain is gone.
        const auto* sidechain = sidechainSourceBuffer (run.stage, *slot);
        if (slot->isBuiltIn && slot->builtInProcessor != nullptr && slot->builtInProcessor->acceptsSidechain())
            slot->builtInProcessor->setSidechainBuffer (sidechain);
        slot->sidechainSource = sidechain;

        juce::MidiBuffer none;
        const auto started = juce::Time::getHighResolutionTicks();
        slot->process (buffer, run.slotMidi != nullptr ? *run.slotMidi : none, run.bpm, run.transportInfo);
        // Load is the share of the block's own duration spent in process: 512 samples at 48000 Hz
        // last about 10.67 ms, so 2.67 ms of work gives 0.25. Without a usable sample rate or any
        // samples it is recorded as -1.
        const double blockSeconds = run.sampleRate > 0.0 ? n / run.sampleRate : 0.0;
        const double elapsed =
            juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - started);
        recordTiming (run, slot, i, blockSeconds > 0.0 ? (float)(elapsed / blockSeconds) : -1.0f);

        // The finite check stands first in the condition so that it runs after every slot, even
        // once a bad one is known. A slot without a serial reports its index plus one, because 0
        // already means that nothing went wrong; the first slot would report 1.
        if (clearIfNonFinite (buffer, n) && badSlot == 0)
            badSlot = slot->serial != 0 ? slot->serial : (int64_t)i + 1;

        const auto [left, right] = peakOf();
        recordMeter (run, slot, i, left, right, 1);
        if (run.output != nullptr)
            *run.output = {true, metered, n, left, right};
        slot->endModulation();

        // This has to come before the next pass, which may clear and refill the same MIDI buffer.
        if (run.midiOut != nullptr && run.slotMidi != nullptr && !slot->isBuiltIn && slot->hostedPlugin != nullptr &&
            !slot->crashed && slot->hostedPlugin->producesMidi())
            run.midiOut->queueMidiBufferOut (*run.slotMidi);

        // From the wrap offset to the end of the block the slot's output is silenced, so the next
        // slot gets silence there as well. With 512 samples and an offset of 300, the last 212 are
        // cleared. The peak stored in the output was measured before this and no longer describes
        // the buffer.
        if (run.loopWrapInSegment && run.loopWrapOffset >= 0 && run.loopWrapOffset < n)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.clear (ch, run.loopWrapOffset, n - run.loopWrapOffset);
            if (run.output != nullptr)
                run.output->peakValid = false; // silence written: still checked, another peak
        }
    }

    return badSlot;
}

const juce::AudioBuffer<float>* sidechainSourceBuffer (const StageRenderContext* stage, const EffectSlot& slot) noexcept
{
    if (stage == nullptr)
        return nullptr;

    return stage->sourceBuffer (slot.sidechainSourceIndex);
}

// Renders one segment of a track's chain and returns the bad slot identifier from
// renderEffectSlots, or 0 when the chain is missing, empty or bypassed.
int64_t renderEffectChain (const TrackRenderJob& job, const StageRenderContext& stage, ChainOutput* output) noexcept
{
    const auto* chain = job.track->effectChain.readForAudio();
    if (chain == nullptr || chain->empty())
        return 0;

    const auto& t = *job.transport;
    auto& scratch = *job.scratch;

    // Modulators run ahead of the bypass test, so they keep advancing with the transport while the
    // chain is bypassed.
    runChainModulators (*chain, t.bpm, t.startBeat, t.playing, &scratch.instrumentMidiCopy, t.numSamples);

    // This segment's automation marks start empty; what was automated last
    // block and is not now goes back to the slot's own value.
    clearAutomationOverrideMarks (*chain);

    EffectChainRun bypassed;
    bypassed.meters = &scratch;
    if (job.entry->effectChainBypassed)
    {
        // No value has been applied since the marks were cleared, so this releases every parameter
        // that was automated in the last segment.
        releaseUnautomatedOverrides (*chain);
        for (int i = 0; i < (int)chain->size(); ++i)
            recordMeter (bypassed, (*chain)[(size_t)i], i, 0.0f, 0.0f, 2);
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
        const int index = entry.target.effectSlot;
        // Values aimed at another kind of target, or at a slot the chain no longer has, are passed
        // over.
        if (index < 0 || index >= (int)chain->size())
            continue;
        if (auto* slot = (*chain)[(size_t)index])
        {
            // Only built-in parameters return an index and need a mark. Mix and pan are reset to
            // NaN each segment instead, and hosted parameters are written straight to the plug-in.
            const int parameter = applyEffectSlotAutomation (*slot, entry);
            if (parameter >= 0)
                markAutomatedParameter (*slot->builtInProcessor, parameter, entry.value);
        }
    }
    // This must follow the loop above: run any earlier, it would find no marks and release
    // overrides that are still being automated.
    releaseUnautomatedOverrides (*chain);

    // A slot that starts reporting latency asks for a new latency plan.
    const auto reportingBefore = slotsReportingLatency (*chain);

    const auto info = effectTransportInfo (t);
    EffectChainRun run;
    run.buffer = &scratch.trackBuffer;
    // The slots' working buffer and the track's MIDI are separate, so clearing the first for each
    // slot leaves the source intact for the next copy.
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
    run.output = output;
    const auto badSlot = renderEffectSlots (*chain, run);

    // The flag is only ever raised here, never lowered, so a request from one chain is not
    // cancelled by another that has no news.
    if (slotsStartedReportingLatency (*chain, reportingBefore) && stage.latencyRefresh != nullptr)
        stage.latencyRefresh->store (true, std::memory_order_release);
    return badSlot;
}

// One bit per slot, slot 0 lowest: slots 0 and 2 reporting give 5. Places from 64 on have no bit
// and are left out.
uint64_t slotsReportingLatency (const EffectChainPayload& chain) noexcept
{
    uint64_t bits = 0;
    for (int i = 0; i < std::min ((int)chain.size(), 64); ++i)
        if (const auto* slot = chain[(size_t)i]; slot != nullptr && slot->latencyReported)
            bits |= 1ull << i;
    return bits;
}

bool slotsStartedReportingLatency (const EffectChainPayload& chain, uint64_t before) noexcept
{
    // The loop does not stop at the first hit, since each slot's latencyReported must be brought
    // up to date. If only slot 0 reported before and slots 0 and 1 do now, the result is true; a
    // slot that falls back to zero latency does not count as a start.
    bool started = false;
    for (int i = 0; i < std::min ((int)chain.size(), 64); ++i)
        if (auto* slot = chain[(size_t)i]; slot != nullptr && slot->hasProcessor())
        {
            slot->latencyReported = slot->latencySamples() > 0;
            started = started || (slot->latencyReported && (before & (1ull << i)) == 0);
        }
    return started;
}

uint64_t slotMeterKey (const void* slot) noexcept
{
    if (slot == nullptr)
        return 0;
    const auto serial = static_cast<const EffectSlot*> (slot)->serial;
    // The serial identifies the slot when it has one; otherwise its address serves as the key. The
    // pointer must be null or point to an EffectSlot, as the cast checks nothing.
    return serial != 0 ? (uint64_t)serial : (uint64_t) reinterpret_cast<uintptr_t> (slot);
}

void publishSlotMeters (EngineMeterBank& bank, int track, const TrackRenderScratch& scratch) noexcept
{
    // Meters and timings are separate lists because bypassed and skipped slots record a peak entry
    // but no load.
    for (int i = 0; i < std::min (scratch.slotMeterCount, (int)scratch.slotMeters.size()); ++i)
    {
        const auto& m = scratch.slotMeters[(size_t)i];
        bank.updateSlotMeter (track, m.slotIndex, slotMeterKey (m.slot), m.kind, m.peakLeft, m.peakRight);
    }
    for (int i = 0; i < std::min (scratch.slotTimingCount, (int)scratch.slotTimings.size()); ++i)
    {
        const auto& t = scratch.slotTimings[(size_t)i];
        bank.smoothSlotMeter (track, t.slotIndex, slotMeterKey (t.slot), t.load);
    }
}

// Returns the index of the built-in parameter that was set. A result of -1 is not always a
// failure: it also covers mix, pan and hosted values that were applied.
int applyEffectSlotAutomation (EffectSlot& slot, const AutomationValueList::Entry& entry, bool applyPending) noexcept
{
    const auto& target = entry.target;
    const int kind = target.kind;
    if (kind >= 16 && kind <= 19)
    {
        applyEffectSlotMixPanAutomation (slot, kind, entry.value);
        return -1;
    }

    // A target that names a master slot is read from its master fields, the others from the track
    // effect fields.
    const int hostedIndex =
        kind == 18 || target.masterEffectSlot >= 0 ? target.masterEffectParamIndex : target.effectParamIndex;
    const int nameStart =
        target.masterEffectSlot >= 0 ? target.masterEffectParamNameStart : target.effectParamNameStart;

    if (hostedIndex >= 0)
    {
        if (auto* plugin = slot.hostedPlugin; plugin != nullptr && !slot.crashed)
        {
            const auto& parameters = plugin->getParameters();
            if (hostedIndex < parameters.size())
            {
                const PluginGestureUndo::ApplyingScope notTheUser;
                parameters[hostedIndex]->setValue (std::clamp (entry.value, 0.0f, 1.0f));
            }
        }
        // A target with a hosted index ends here even if the plug-in is absent, crashed or has
        // fewer parameters; it never falls through to the lookup by name.
        return -1;
    }

    if (nameStart < 0 || !slot.isBuiltIn || slot.builtInProcessor == nullptr || entry.id == nullptr)
        return -1;

    // Pending state is taken before the value is written; the other way round it could replace the
    // automated value just set.
    auto& processor = *slot.builtInProcessor;
    if (applyPending)
        processor.applyPendingState();
    const auto& parameters = processor.getModulatableParameters();
    for (int p = 0; p < (int)parameters.size(); ++p)
    {
        const auto& parameter = parameters[(size_t)p];
        if (parameter.value == nullptr || !automationTargetNameEquals (*entry.id, nameStart, parameter.id))
            continue;
        // The value is held to 0 to 1 before it is mapped to the parameter's own range, so 1.3
        // lands on the same setting as 1. The first parameter whose id matches wins.
        Virodad::relaxedStore (parameter.value, parameter.mapNormalised (std::clamp (entry.value, 0.0f, 1.0f)));
        return p;
    }
    return -1;
}

} // namespace Virodad
