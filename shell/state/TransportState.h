#pragma once

#include "shell/StateSyncShell.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace Virodad
{
class LiveAudioTakePreview;
class LiveTakeOverlays;
class MidiRecorderService;
class RecorderTakeService;
class TakeRecorder;

// The last accepted transport key (key code, -1 recording, -2 metronome) and when.
struct TransportKeyStamp
{
    int kind = 0;
    juce::uint32 atMs = 0;
};

// The takes being recorded and what follows them on screen, the recorder
// effects' takes, the song's length and the transport's repeat guards.
// Message thread (shell/ops/AppShellTransport.cpp, AppShellOperations.cpp,
// AppShellLiveTakePreviews.cpp, AppShellMidiRecorders.cpp, AppShellClockTasks.cpp,
// ToolbarCallbacks.cpp, AppCommands.cpp and the take recorder's readers).
struct ShellTransportState
{
    ShellTransportState(); // shell/ops/AppShellOperations.cpp, with the parts' headers
    ~ShellTransportState();

    // Made by the shell's operations; the take's clips in the lanes follow it.
    std::unique_ptr<TakeRecorder> takeRecorder;
    std::unique_ptr<LiveTakeOverlays> liveTakeOverlays; // made with the state, never null
    bool liveTakeOverlaysShown = false; // some lane may hold an overlay
    std::unique_ptr<LiveAudioTakePreview> liveAudioTakePreview;
    std::unique_ptr<RecorderTakeService> recorderTakes;         // the recorder effects' takes
    std::unique_ptr<MidiRecorderService> midiRecorderBackups;   // the MIDI recorders' takes and backups
    std::vector<RecordingTakeClip> recordingNoteClips, recordingAudioClips;
    double songLengthBeats = 0.0;
    bool songLengthDirty = true;
    bool playbackEndedByItself = false; // read once by the exit-after-play step
    uint32_t songEndPassesSeen = 0;     // the engine's song-end count that step last saw
    juce::uint32 lastPlayClickMs = 0, lastTempoDispatchMs = 0;
    TransportKeyStamp lastTransportKey;
    int lastAutomationWriteMode = 2; // the writing mode the toggle brings back
};
} // namespace Virodad
