#pragma once

#include "engine/render/RenderRecords.h"

// A track's MIDI-effect chain for one segment: every built-in MIDI effect
// that takes part (mute and solo) works in place on the MIDI the instrument
// will hear, with its modulators advanced and its transport record set. Runs
// on the thread that renders the track; allocation-free.
namespace Virodad
{
void renderMidiEffectChain (const TrackRenderJob& job) noexcept;
} // namespace Virodad
