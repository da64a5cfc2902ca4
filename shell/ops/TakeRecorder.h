#pragma once

// A take: which tracks record (armed Instrument tracks MIDI, armed Audio
// tracks audio, else the selected track), one take clip each in one undo
// step "Start recording", up to 16 engine capture lanes, an optional one-bar
// count-in; at the stop the takes become clips (notes, audio files placed
// with the device latency taken off) or, when nothing was recorded, vanish
// with their history. Message thread; the engine is reached through its
// capture calls, which wait for the audio thread themselves.

#include "engine/HostAudioProcessor.h"
#include "shell/LiveMidiRecording.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/TakeHistoryMark.h"
#include "store/StateStore.h"

#include <functional>
#include <vector>

namespace Virodad
{
class TakeRecorder
{
public:
    struct Services
    {
        VirodadStore::StateStore& store;
        HostAudioProcessor& engine;
        // The engine clip of a store clip, once the store's change reached the engine.
        std::function<TrackContent* (juce::int64)> findEngineClip;
        std::function<int()> selectedTrack;
        std::function<void (const juce::String&)> showStatus, showToast;
        std::function<int()> inputLatencySamples, outputLatencySamples;
        ProjectSampleFiles* samples = nullptr;
        LiveMidiRecording* liveMidi = nullptr;
        // Parameter automation written during the take: anything to keep, and its commit.
        std::function<bool()> automationPending;
        std::function<void()> clearAutomation, commitAutomation;
        std::function<void()> refreshViews;
        // Runs while a take or its count-in holds the history's trims.
        std::function<void (bool)> holdHistoryTrims;
        // Log lines; empty: the application log.
        std::function<void (const juce::String&)> log;
        // The recording bit depth as the preferences hold it now (24 when unset).
        std::function<int()> bitDepth;
        double maxTakeSeconds = 600.0;
        // Told a take clip's id just before the clip is made (and selected).
        std::function<void (juce::int64)> takeClipCreating;
        // Ends a clip editor's loop preview; the song's loop range is the project's again.
        std::function<void()> restoreSongLoop;
        // The open device for the take's timing log: "device=... type=... bufferSamples=...", empty without one.
        std::function<juce::String()> deviceTimingText;
    };

    enum class Outcome
    {
        none,
        committed,
        discarded
    };

    struct AudioRecordingTarget
    {
        int trackIndex = -1;
        juce::int64 contentId = 0;
        double clipStartBeat = 0.0;
        int laneIndex = -1;
        bool committed = false;
    };

    struct MidiRecordingTarget
    {
        int trackIndex = -1;
        juce::int64 contentId = 0;
        double clipStartBeat = 0.0;
    };

    explicit TakeRecorder (Services services);

    // The record button: a count-in first when asked; nothing while a take or count-in runs.
    void toggleWithCountIn (bool countInEnabled, double nowMs);
    // Starts at once; false when nothing records.
    bool start();
    // Ends the take; what became of it.
    Outcome stop();
    // The clock's count-in check: true when the count-in ran out and the take started.
    bool serviceCountIn (double nowMs);
    void cancelCountIn();

    bool isActive() const noexcept { return active; }
    bool isCountingIn() const noexcept { return countInActive; }
    double getCountInEndMs() const noexcept { return countInEndMs; }
    const std::vector<MidiRecordingTarget>& getMidiTargets() const noexcept { return midiTargets; }
    const std::vector<AudioRecordingTarget>& getAudioTargets() const noexcept { return audioTargets; }

    inline static const juce::String noTracksText{"No tracks armed for recording"};

private:
    struct Collected
    {
        std::vector<int> midi, audio;
    };
    Collected collectTracks() const;
    double currentBeat() const;
    juce::int64 createTakeClip (int trackIndex, int type, double startBeat);
    void deleteClip (juce::int64 contentId, bool undoable);
    void commit (std::vector<juce::AudioBuffer<float>>& takes, const std::vector<bool>& audible);
    void discard();
    void finish();
    void updateHold();
    int clipsOnTrack (int trackIndex) const;
    void log (const juce::String& line) const;
    void logTakeStartTiming() const;

    Services s;
    TakeHistoryMark historyMark;
    bool active = false, countInActive = false;
    double countInEndMs = 0.0;
    std::vector<MidiRecordingTarget> midiTargets;
    std::vector<AudioRecordingTarget> audioTargets;
    std::vector<int> truncatedTracks;
    bool perNoteExpressionSeen = false;
};
} // namespace Virodad
