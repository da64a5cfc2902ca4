#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class HostAudioProcessor;

// The hosted plug-in at a place in the engine's track table: a track's
// instrument, a track's effect slot, or (track index below 0) a master
// effect slot. Null for no track, a slot out of range or an empty slot.
// Message thread (the table's owner).
juce::AudioProcessor* resolveHostedProcessor (const HostAudioProcessor& engine, int trackIndex, bool instrument,
                                              int slot);
