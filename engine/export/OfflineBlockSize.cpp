/*
 * Decides whether an offline render may use the large block without changing what the song sounds
 * like. The checks run from the whole song down to single effect slots, and the first thing found
 * to depend on the block size sends the render back to the caller's block. Soloing is not
 * considered, so a track that will not be heard still counts.
 */
#include "engine/export/OfflineBlockSize.h"

#include "effects/framework/BlockSizeFreeEffects.h"
#include "engine/HostAudioProcessor.h"

#include <algorithm>

namespace Virodad
{
namespace
{
bool hasModulatorRoutes (const ModulatorEngine& modulators) noexcept
{
    // A missing table means no routes. A modulator without routes does not hold the song to the
    // small block.
    const auto* table = modulators.targets.readForAudio();
    if (table == nullptr)
        return false;
    for (const auto& m : table->modulators)
        if (m.routeCount > 0)
            return true;
    return false;
}

bool chainIsBlockSizeFree (const EffectChainPayload* chain) noexcept
{
    if (chain == nullptr)
        return true;
    // Empty slots are skipped. The null test on the processor stands before isBlockSizeFreeEffect,
    // which is handed that pointer.
    for (const auto* slot : *chain)
        if (slot != nullptr &&
            (slot->hostedPlugin != nullptr || !slot->isBuiltIn || slot->builtInProcessor == nullptr ||
             !isBlockSizeFreeEffect (slot->builtInTypeId, slot->builtInProcessor.get()) || hasModulatorRoutes (slot->modulators)))
            return false;
    return true;
}

bool trackIsBlockSizeFree (const Track& track) noexcept
{
    // Instruments, drum engines and MIDI effects render notes and envelopes
    // the block steps; lanes are read once a block.
    if (track.hostedInstrument != nullptr || track.builtInInstrument != nullptr || track.beatsEngine != nullptr)
        return false;
    if (const auto* midi = track.midiChain.readForAudio(); midi != nullptr && !midi->entries.empty())
        return false;
    if (const auto* lanes = track.lanesPayload.readForAudio(); lanes != nullptr && !lanes->empty())
        return false;
    if (const auto* clips = track.clipSnapshot.readForAudio();
        clips != nullptr && (clips->hasClipAutomation || clips->hasBeatsClips || clips->hasRenderedNoteAudio))
        return false;
    if (track.frozen)
        return false;
    return !hasModulatorRoutes (track.modulators) && chainIsBlockSizeFree (track.effectChain.readForAudio());
}
} // namespace

int offlineBlockSizeFor (const HostAudioProcessor& engine, double sampleRate, int fallback) noexcept
{
    // A tempo change moves the beat once a block.
    const auto* maps = engine.musicalTime.readForAudio();
    if (maps != nullptr && maps->tempo.getPoints().size() > 1)
        return fallback;
    // The tempo only has to be valid; its value does not scale the block. The negated comparisons
    // also catch NaN.
    const double bpm = maps != nullptr ? maps->tempo.initialTempo() : engine.tempo.load (std::memory_order_relaxed);
    if (!(sampleRate > 0.0) || !(bpm > 0.0))
        return fallback;

    if (const auto* lanes = engine.masterAutomation.readForAudio(); lanes != nullptr && !lanes->empty())
        return fallback;
    if (!chainIsBlockSizeFree (engine.masterChain.readForAudio()))
        return fallback;
    for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
        if (const auto* track = engine.getTrack (t); track != nullptr && !trackIsBlockSizeFree (*track))
            return fallback;
    // Never shorter than the block the caller would have used anyway.
    return std::max (fallback, largeOfflineBlock);
}
} // namespace Virodad
