#pragma once

// What the beats editor's rows and MIDI-out menu may send to, for the drums
// track of the shown clip: the other bus tracks, the audio interface's
// outputs, the instrument tracks and the MIDI output devices. Pure; message
// thread.

#include "app/settings/SettingsValues.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "store/AppState.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace Virodad
{
struct BeatsEditorChoices
{
    std::vector<BeatsDrumTrackControl::OutputChoice> buses, interfaceOutputs;
    std::vector<BeatsMidiOutDestination> midiDestinations;
    bool operator== (const BeatsEditorChoices&) const = default;
};

// `drumsTrack` is left out of the lists (-1 for none); `interfaceOutputs` are
// the active output pairs by first channel; a device counts as available
// once the program's MIDI settings enable it.
BeatsEditorChoices makeBeatsEditorChoices (const VirodadStore::AppState& state, int drumsTrack,
                                           const std::vector<std::pair<int, juce::String>>& interfaceOutputs,
                                           const juce::Array<juce::MidiDeviceInfo>& midiOutputDevices,
                                           const std::vector<MidiPortEntry>& configuredMidiOutputs);
} // namespace Virodad
