#pragma once

#include "shell/AppShellForward.h"

class AppShell;
namespace juce
{
class MidiMessage;
}

// The MIDI side's own steps: the MIDI thread's copy of the claimed controllers, the
// "midi.input" topic, a configured port not yet offered, the recorders' tracks, the
// MIDI chooser's pick.
struct ShellMidiOps
{
    // The MIDI thread's copy of which controllers mapped controls take (message thread).
    static void rebuildClaimedControllers (AppShell& shell);
    static void postMidiInputTopic (AppShell& shell, const juce::MidiMessage& message, const juce::String& source, int port);
    // An enabled configured port the system does not offer yet (its arrival wants a reconcile).
    static bool isConfiguredMidiDeviceClosed (const AppShell& shell);
    static int midiRecorderTrack (const AppShell& shell, const Virodad::Rack::RackOwner& owner);
    // The MIDI chooser's choice added at index of the track's MIDI chain (one undo step).
    static void addChosenMidiEffect (AppShell& shell, int trackIndex, int index, const EffectSelectorSelection& chosen);
};
