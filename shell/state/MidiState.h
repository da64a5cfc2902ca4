#pragma once

#include "Common/ConfiguredMidiPort.h"
#include "shell/LiveMidiRecording.h"

#include <memory>
#include <vector>

class HostAudioProcessor;
class MidiController;
class MidiDeviceListWatcher;

namespace Virodad
{
// The MIDI devices the main window opens and the live recording of what they
// play (shell/AppShellMidiPorts.cpp, AppShellMidi.cpp).
struct ShellMidiState
{
    explicit ShellMidiState (HostAudioProcessor& engine);
    ~ShellMidiState();

    std::unique_ptr<MidiController> midiController;
    // Declared after the controller it reads, so it goes first.
    std::unique_ptr<MidiDeviceListWatcher> midiDeviceWatcher;
    std::vector<ConfiguredMidiPort> configuredMidiInputs, configuredMidiOutputs;
    bool midiReconcilePending = false;
    juce::uint32 midiReconcileDueMs = 0; // millisecond counter
    LiveMidiRecording liveMidiRecording;
};
} // namespace Virodad
