#pragma once

// Track presets: the track a preset makes of an existing one, keeping what
// belongs to the place rather than the sound (its identity, clips, mixer
// switches and colour). The preset file itself is read by TrackPresetManager.
// Message thread.

#include "store/TrackState.h"

#include <juce_core/juce_core.h>

namespace Virodad
{
// The preset's track at the place of `current`; a bus is never armed. A preset
// without a name or height (the engine snapshot) keeps the place's own.
VirodadStore::TrackState trackFromPreset (const juce::var& presetTrack, const VirodadStore::TrackState& current,
                                          int targetIndex);
} // namespace Virodad
