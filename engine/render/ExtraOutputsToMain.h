#pragma once

#include "engine/render/RenderRecords.h"

namespace Virodad
{
struct EngineGraphSnapshot;

// Drum rows and hosted-instrument aux buses whose targets hold -1 also play
// into the track's own buffer, before its chain, so they pass the track's
// effects, freeze and fader as the rest of the track does; the mixdown sends
// them on to their other targets. Built-in instrument groups are left out:
// the instrument mixes such a group into its main output itself. Runs on the
// thread that renders the track and writes only the track's own buffer; no
// allocation.
void addExtraOutputsToMain (const TrackRenderJob& job, const EngineGraphSnapshot* graph) noexcept;
} // namespace Virodad
