#pragma once

#include "engine/Track.h"

#include <juce_core/juce_core.h>

// The whole sound of one engine track as JSON, for track presets: mixer
// values, clips, the instrument with its state, MIDI effects, effects and
// automation lanes. Read from the engine, not the store. Message thread.
juce::var trackSnapshotToVar (const Track& track);

// The snapshot with a "plugins" section holding a plug-in entry for the
// hosted instrument and for each effect slot (void for slots not hosted).
juce::var trackSnapshotWithPlugins (const Track& track);

// Only that "plugins" section: the live state of every hosted plug-in.
juce::var trackPluginsToVar (const Track& track);
