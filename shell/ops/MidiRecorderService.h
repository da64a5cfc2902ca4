#pragma once

// The project side of the MIDI recorders: the pass every 50 ms (backup
// targets, pending ends, periodic backups, changed state into the document),
// the backup files in the project's "MIDI Recordings", the take as a MIDI file
// and the plan of a new piano-roll track made from a take. Message thread.

#include "Common/MusicalTime.h"
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "shell/ops/MidiRecorderVisitor.h"
#include "shell/ops/MidiTakeBackupWriter.h"

#include <functional>
#include <memory>
#include <set>

class HostAudioProcessor;

namespace Virodad
{
// Tracks 0..127 in track and slot order.
void forEachMidiRecorder (HostAudioProcessor& engine, const MidiRecorderVisitor& visit);
MidiRecorderMidiProcessor* findMidiRecorderProcessor (HostAudioProcessor& engine, int trackIndex, int slotIndex);

struct MidiRecorderHost
{
    std::function<juce::File()> projectFolder;            // made sure of; none when it cannot be
    std::function<juce::String (int trackIndex)> trackName; // empty for none
    std::function<void (int trackIndex, int slotIndex, const juce::var& state)> pushState;
    std::function<double()> tempo;                          // BPM
    std::function<std::pair<int, int>()> timeSignature;
};

// A new piano-roll track's clip from a take.
struct PianoRollTakePlan
{
    double startBeat = 0.0, lengthBeats = 1.0;
    juce::String name;
};
PianoRollTakePlan planPianoRollTrack (const MidiRecorderMidiProcessor& recorder, const MeterMap& meters,
                                      double playPositionBeats);

// ".mid" unless the chosen file ends in ".mid" or ".midi".
juce::File midiSaveTarget (const juce::File& chosen);

class MidiRecorderService
{
public:
    explicit MidiRecorderService (MidiRecorderHost host);
    ~MidiRecorderService();

    void service (const std::function<void (const MidiRecorderVisitor&)>& forEach);

    // The track's name trimmed, else the recorder's take name, else "MIDI Take".
    juce::String defaultTakeName (int trackIndex, const MidiRecorderMidiProcessor& recorder) const;
    // "<name>_<date>_<time>[_n].mid" in "MIDI Recordings", each path handed out once; empty without a folder.
    juce::String makeMidiRecorderBackupFile (const juce::String& takeName);

    // Starts the writer and installs the recorders' backup sink (it holds a
    // weak reference and moves calls from other threads to the message thread).
    void installMidiRecorderBackups();
    void writeMidiRecorderBackup (const MidiRecorderMidiProcessor::TakeBackup& backup);
    // A last forced backup of every recorder, then the sink out and the writer stopped.
    void shutdownMidiRecorderBackups (const std::function<void (const MidiRecorderVisitor&)>& forEach);

    bool saveTake (const MidiRecorderMidiProcessor& recorder, const juce::String& name, const juce::File& file,
                   juce::String& error) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiRecorderService)

private:
    MidiRecorderHost host;
    std::unique_ptr<MidiRecorder::BackupWriter> writer;
    std::set<juce::String> handedOut;
};
} // namespace Virodad
