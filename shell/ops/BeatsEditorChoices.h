#pragma once

// What the beats editor's rows and MIDI-out menu may send to, for the drums
// track of the shown clip: the other bus tracks, the audio interface's
// outputs, the instrument tracks and the MIDI output devices. Pure; message
// thread.

#include "app/settings/SettingsValues.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "store/AppState.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>
#include <vector>

namespace Virodad
{
struct BeatsEditorChoices
{
    std::vector<BeatsOutputChoice> buses, interfaceOutputs;
    std::vector<BeatsMidiOutDestination> midiDestinations;
    bool operator== (const BeatsEditorChoices&) const = default;
};

// `drumsTrack` is the shown beats clip's track, left out of the lists; -1
// (no beats clip shown) gives empty lists. `interfaceOutputs` are the active
// output pairs by first channel. Tracks are offered by uid; a device counts
// as available once the program's MIDI settings enable it.
BeatsEditorChoices makeBeatsEditorChoices (const VirodadStore::AppState& state, int drumsTrack,
                                           const std::vector<std::pair<int, juce::String>>& interfaceOutputs,
                                           const juce::Array<juce::MidiDeviceInfo>& midiOutputDevices,
                                           const std::vector<ConfiguredMidiPort>& configuredMidiOutputs);

// The MIDI output list with the device enabled: the first entry of exactly
// that id is enabled (and renamed when a name is given), else one is added
// on port 1. Nothing when the id is empty or the device is enabled already.
std::optional<std::vector<ConfiguredMidiPort>> withMidiOutputEnabled (const std::vector<ConfiguredMidiPort>& outputs,
                                                                 const juce::String& deviceId,
                                                                 const juce::String& deviceName);
} // namespace Virodad
