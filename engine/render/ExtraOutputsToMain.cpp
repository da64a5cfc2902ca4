/*
 * Adds a track's separately rendered drum rows and hosted-instrument aux buses onto its track
 * buffer at unity gain, for the routing sources marked alsoToMain. It trusts the rowWroteAudio and
 * auxWroteAudio flags in the scratch, so it has to run after the rendering that sets them for this
 * block.
 */
#include "engine/render/ExtraOutputsToMain.h"

#include "engine/Track.h"
#include "engine/mixing/MixingRoutines.h"
#include "engine/routing/EngineGraphSnapshot.h"

#include <algorithm>

namespace Virodad
{
void addExtraOutputsToMain (const TrackRenderJob& job, const EngineGraphSnapshot* graph) noexcept
{
    if (graph == nullptr || !job.valid())
        return;
    const auto& routing = graph->routing;
    const auto& track = *job.track;
    auto& scratch = *job.scratch;
    auto& main = scratch.trackBuffer;
    const int n = std::min (job.transport->numSamples, main.getNumSamples());
    const int auxBuses = std::clamp (track.auxBusCount.load (std::memory_order_relaxed), 0, TrackRenderScratch::maxAuxOutputs);

    for (int i = 0; i < std::min (routing.extraSourceCount, (int)routing.extraSources.size()); ++i)
    {
        // One source that is listed twice for this track would be added twice, at double level.
        const auto& e = routing.extraSources[(size_t)i];
        if (!e.alsoToMain || e.trackSlot != job.trackIndex || e.outputIndex < 0)
            continue;
        // Stays null when the output wrote nothing this block, so audio left in its buffer from an
        // earlier block is not mixed in.
        const juce::AudioBuffer<float>* audio = nullptr;
        if (e.kind == EngineRouting::drumRowOutput && track.beatsEngine != nullptr
            && e.outputIndex < TrackRenderScratch::maxRowOutputs && scratch.rowWroteAudio[(size_t)e.outputIndex] != 0)
            audio = &scratch.rowOutputs[(size_t)e.outputIndex];
        else if (e.kind == EngineRouting::instrumentOutput && track.hostedInstrument != nullptr
                 && e.outputIndex < auxBuses && scratch.auxWroteAudio[(size_t)e.outputIndex] != 0)
            audio = &scratch.auxOutputs[(size_t)e.outputIndex];
        if (audio != nullptr)
            addBufferWithGains (main, *audio, n, 1.0f, 1.0f, 1.0f, 0);
    }
}
} // namespace Virodad
