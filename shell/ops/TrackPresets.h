#pragma once

// Track presets: the preset file's track, and the track a preset makes of an
// existing one, keeping what belongs to the place rather than the sound (its
// identity, clips, mixer switches and colour). Message thread.

#include "store/TrackState.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// The "track" object of a track preset file; void when the file is missing,
// not JSON, of another format or without a track.
juce::var readPresetTrackJson (const juce::File& file);

// The preset's track at the place of `current`; a bus is never armed. A preset
// without a name or height (the engine snapshot) keeps the place's own.
VirodadStore::TrackState trackFromPreset (const juce::var& presetTrack, const VirodadStore::TrackState& current,
                                          int targetIndex);
} // namespace Virodad
