#pragma once

#include "store/TrackState.h"
#include "store/json/DeviceSlotJson.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// The track object of the project file, the action documents, track presets
// and the control API. The reader starts from the record's defaults, repairs
// what it reads, still understands older keys, and never fails.
juce::var trackStateToVar (const TrackState& track);
TrackState trackStateFromVar (const juce::var& object);

// Keys of a MIDI input filter list and of its older form (device names that
// share one channel). The track object and the MIDI-input action name them apart.
struct MidiFilterKeys
{
    const char* list;
    const char* channel;
    const char* deviceNames;
    const char* deviceName;
};

// The list when it is an array; otherwise the older form. Unnamed filters are dropped.
std::vector<MidiDeviceFilter> midiFiltersFromVar (const juce::var& object, const MidiFilterKeys& keys);
} // namespace VirodadStore
