#include "engine/midi/MidiEffectChainRender.h"

#include "engine/Track.h"
#include "engine/render/EffectChainRender.h"
#include "engine/render/InstrumentStage.h"

namespace Virodad
{
void renderMidiEffectChain (const TrackRenderJob& job) noexcept
{
    const auto* chain = job.track->midiChain.readForAudio();
    if (chain == nullptr || chain->entries.empty())
        return;

    const auto& t = *job.transport;
    auto& midi = job.scratch->instrumentMidi;

    bool anySolo = false;
    for (const auto& entry : chain->entries)
        anySolo = anySolo || entry.soloed;

    const auto info = effectTransportInfo (t);
    for (const auto& entry : chain->entries)
    {
        auto* slot = entry.slot;
        if (slot == nullptr)
            continue;

        advanceModulators (slot->modulators, t, &midi, t.numSamples);
        if (entry.muted || (anySolo && !entry.soloed) || !slot->isBuiltIn || slot->builtInProcessor == nullptr)
            continue;

        auto& processor = *slot->builtInProcessor;
        processor.applyPendingState();
        processor.setTransportInfo (info);
        slot->modulators.applyToTargets();
        processor.processMidi (midi, t.bpm, t.startBeat, t.numSamples);
        slot->modulators.endBlock();
    }
}
} // namespace Virodad
