#pragma once

// The project side of the recorder effect: a pass every 50 ms that keeps each
// armed recorder's capture memory ahead, collects finished takes, writes
// unsaved ones into the project's samples folder (or keeps an intact
// crash-safety stream file) and writes the recorder's state into the document;
// and the stream files recordings write to. A take that cannot be written
// stays in memory, and the user is told once per take. Message thread.

#include "effects/recorder/RecorderEffectProcessor.h"
#include "realtime/TakeDiskStream.h"

#include <functional>
#include <set>

class HostAudioProcessor;

namespace Virodad
{
struct RecorderTakeHost
{
    std::function<juce::File()> samplesFolder; // none when the project has no folders
    std::function<int()> bitDepth; // read at each take: a changed preference applies to the next one (24 when unset)
    // The recorder's state into the document (track -1: the master chain).
    std::function<void (int trackIndex, int slotIndex, const juce::var& state)> pushState;
    std::function<void (const juce::String& message)> tellUser;
    // An audio file onto a track at a beat (a new audio track when the index names none).
    std::function<void (const juce::File& file, int trackIndex, double beat)> dropFile;
    std::function<double()> transportBeat; // the play position in beats
    // A take file in "Samples" becomes one of the project's sample files.
    std::function<void (const juce::File& file)> announceSampleFile;
};

using RecorderVisitor = std::function<void (RecorderEffectProcessor&, int trackIndex, int slotIndex)>;

// Tracks 0..127 in slot order, then the master chain as track -1.
void forEachRecorderEffect (HostAudioProcessor& engine, const RecorderVisitor& visit);

class RecorderTakeService
{
public:
    explicit RecorderTakeService (RecorderTakeHost host);

    void service (const std::function<void (const RecorderVisitor&)>& forEach);
    bool persistTake (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex);
    // The recorder's state into the document as an undoable, mergeable step.
    void pushRecorderStateToDocument (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex);
    // "<name>_r<n>.wav" in the samples folder (not created); none without one.
    TakeStreamTarget makeTakeStreamTarget (const juce::String& name);
    // A take written as a WAV file beside the others; none when it failed.
    juce::File writeTakeFile (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::String& name);

    // The file to place: a rendered excerpt or edit, else the take's own file.
    juce::File renderTakeFile (RecorderEffectProcessor& recorder, double selStart, double selEnd);
    // The take onto the track at its record start beat (else the play position);
    // an unsaved take is saved first, and nothing is placed when that fails.
    bool sendTakeToTrack (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex);
    // A dropped take (or its selection) onto a track at a beat; the recorder
    // sits at recorderTrack/recorderSlot, where an unsaved take is saved first.
    bool placeTake (RecorderEffectProcessor& recorder, int recorderTrack, int recorderSlot, int trackIndex,
                    double beat, double selStart, double selEnd);
    // The editor's pending excerpt onto the track at the play position.
    bool sendExcerptToTrack (RecorderEffectProcessor& recorder, int trackIndex);
    // An audio file onto a track at a beat (a new audio track when the index names none).
    void dropTakeFileOnTrack (const juce::File& file, int trackIndex, double beat);

private:
    juce::File nextTakeFile (const juce::String& name);
    int bitDepth() const { return host.bitDepth ? host.bitDepth() : 24; }
    // Collected, with audio, and saved when it was not.
    bool readyToPlace (RecorderEffectProcessor& recorder, int trackIndex, int slotIndex);

    RecorderTakeHost host;
    std::set<std::pair<const void*, int>> toldAbout; // recorder and take generation
};
} // namespace Virodad
