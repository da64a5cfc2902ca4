#pragma once

#include "engine/ClipSnapshot.h"
#include "engine/midi/MidiEffectChainRender.h"
#include "engine/render/RenderRecords.h"

// The drum steps of a drums track for one segment: the cells of its beats
// clips that fall inside the segment become voices of the track's drum
// engine at their exact samples, and the engine's rows are rendered into the
// track buffer. Runs on the thread that renders the track; no allocation.
namespace Virodad
{
// Notes the pattern sends to another track leave through `outbox`, the
// rendering track's router outbox, which the block render delivers after the
// stage (this block when the target renders later, else the next).
void renderBeats (const TrackRenderJob& job, bool frozenPlayback, const MidiRouterOutbox& outbox) noexcept;

// Triggers the steps of one loop pass: `offset` moves a clip beat to the
// pattern beat, [from, to) is the pass in clip beats. Every step s whose
// pattern beat s x 0.25 - offset lies in [from, to) plays, at the sample of
// its song beat inside the segment.
void triggerStepsInRange (const TrackRenderJob& job, const ClipSnapshot::Entry& clip, double offset, double from,
                          double to) noexcept;
} // namespace Virodad
