#pragma once

#include "engine/Track.h"
#include "engine/render/RenderRecords.h"

// Device messages and track notes of the block into one track's instrument
// MIDI, keeping the track's live held-note table. Runs on the thread that
// renders the track; no allocation while the MIDI buffers hold their reserve.
namespace Virodad
{
// True when a note-on was taken (the track's MIDI-in light).
bool collectDeviceAndTrackNotes (const TrackRenderJob& job, const StageRenderContext& stage) noexcept;
} // namespace Virodad
