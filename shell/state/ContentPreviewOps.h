#pragma once

#include "shell/AppShellForward.h"
#include <juce_audio_basics/juce_audio_basics.h>

class AppShell;

// The selected clip's preview in the engine: its MIDI, a rebuild while it runs, the
// tempo it follows.
struct ShellContentPreviewOps
{
    // A running MIDI preview of this selected clip is rebuilt; nothing else is started.
    static void refreshRunningMidiPreview (AppShell& shell, juce::int64 contentId);
    static void followTempoInContentPreview (AppShell& shell, double bpm);
    static juce::MidiBuffer clipPreviewMidi (const AppShell& shell, const TrackContent& clip);
};
