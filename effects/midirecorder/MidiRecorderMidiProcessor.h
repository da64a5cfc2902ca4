#pragma once

// "midi_recorder": captures the MIDI that passes through its slot into a take,
// keeps the take in its own state and plays it back into the slot's output.
// Incoming MIDI always passes on unchanged; playback only adds events.
//
// Hand-overs (all flags and exchanges below are sequentially consistent):
// - Capture buffer: sized on the message thread before `armed` is set; the
//   audio thread writes into it only while `armed` is set and after it has
//   set `busy`. The message thread re-sizes or frees it only after clearing
//   `armed` and then seeing `busy` clear or a later block enter
//   (`waitForAudioThread`); after a
//   time-out the free is deferred to the next successful wait. Events below
//   `writeCount` are complete: the audio thread stores the count after them.
// - Playback take: the message thread owns it (`playbackTake`); the audio
//   thread loads only the raw `playbackView`. Retire rule: the message thread
//   clears `playing` and `playbackView`, then drops its reference after a
//   successful wait; after a time-out the take waits in `retiredTakes` for the
//   next successful wait. The audio thread never frees.
// - Pending start and seek cross by exchange; display position, clocks and
//   counts are single values written by the audio thread.
// - Process-wide counters (armed, changed state, end pending) change by one on
//   each flip of their flag; `pendingServiceCount` is their sum.

#include "effects/framework/InternalMidiEffectProcessor.h"
#include "effects/midirecorder/MidiRecorderState.h"
#include "effects/midirecorder/MidiTakeNotes.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MidiRecorderMidiProcessor final : public InternalMidiEffectProcessor
{
public:
    using CaptureEvent = Virodad::MidiRecorder::CaptureEvent;
    using Take = Virodad::MidiRecorder::Take;
    using SharedTake = Virodad::MidiRecorder::SharedTake;

    static constexpr int maxSoundingNotes = 64;
    static constexpr int maxCaptureEvents = 524288;
    static constexpr double backupIntervalSeconds = 15.0;

    struct SoundingNote
    {
        double endBeat = 0.0;
        uint8_t channel = 1, note = 0;
    };

    struct TakeBackup
    {
        SharedTake take;
        juce::String file; // may be empty
        juce::String name;
    };
    using BackupSink = std::function<void (const TakeBackup&)>;

    MidiRecorderMidiProcessor();
    ~MidiRecorderMidiProcessor() override;

    void prepareToPlay (double sampleRate) override;
    void processMidi (juce::MidiBuffer& midi, double bpm, double positionBeats, int numSamples) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() const override;
    void setTransportInfo (const TransportInfo& info) override;

    // Message thread.
    bool beginRecording();
    void finishRecording();
    bool finishRecordingIfPending();
    void clearTake();
    bool loadTake (Take notes, const juce::String& takeName);
    void publishTake (Take notes);
    void setPlaying (bool shouldPlay);
    void pausePlayback();
    void seekPlayback (double beat);
    bool refreshLivePreview();
    bool backupIfDue (bool force);
    bool backupIfDueUnforced() { return backupIfDue (false); }
    void sendBackup (const SharedTake& take);
    void setBackupTarget (const juce::String& file, const juce::String& takeName);
    bool needsBackupTarget() const { return armed.load() && !backupTargetSet; }
    void setStateDirty (bool dirty);
    bool isStateDirty() const noexcept { return stateChanged.load(); }

    const MidiRecorderMidiState& getStateRecord() const noexcept { return state; }
    SharedTake getTake() const noexcept { return currentTake; }
    int getTakeRevision() const noexcept { return takeRevision; }
    int getViewRevision() const noexcept { return viewRevision; }
    int getEmptyTakeMarker() const noexcept { return emptyTakeMarker; }
    double getTakeEnd() const noexcept { return takeEnd; }
    double getLoopLength() const noexcept { return loopLength; }
    bool isArmed() const noexcept { return armed.load(); }
    bool isCapturing() const noexcept { return capturing.load(); }
    bool isEndPending() const noexcept { return endPending.load(); }
    bool hasReachedLimit() const noexcept { return limitReached.load(); }
    bool isPlaying() const noexcept { return playing.load(); }
    double getDisplayPosition() const noexcept { return displayPosition.load(); }
    double getPausedBeat() const noexcept { return pausedBeat; }
    double getSecondsCaptured() const noexcept { return secondsCapturedView.load(); }
    double getBeatsCaptured() const noexcept { return beatsCapturedView.load(); }
    int getCaptureCapacity() const noexcept { return capacity.load(); }
    bool takePlaybackFinished() noexcept { return playbackFinished.exchange (false); }

    // Events a recording of `limitSeconds` may hold (0: no limit).
    static int captureCapacityFor (double limitSeconds) noexcept;
    static int pendingServiceCount() noexcept;
    static BackupSink installBackupSink (BackupSink sink);

private:
    static BackupSink& backupSink();

    void setArmed (bool value);
    void setEndPending (bool value);
    bool waitForAudioThread (int milliseconds);
    bool ensureCaptureBuffer (double limitSeconds);
    void releaseCaptureBuffer (bool waited);
    void feedBuilder();
    void stopPlaybackForReplace();
    void resetLiveView();

    // Audio thread.
    void captureBlock (const juce::MidiBuffer& midi, double bpm, double blockBeat, int numSamples) noexcept;
    void renderPlayback (juce::MidiBuffer& midi, double bpm, int numSamples) noexcept;
    void renderSegment (juce::MidiBuffer& midi, const Take& take, double s, double e, double consumed, double bps,
                        int numSamples) noexcept;
    void locate (juce::MidiBuffer& midi, const Take& take, double beat) noexcept;
    void allNotesOff (juce::MidiBuffer& midi, int sample) noexcept;

    MidiRecorderMidiState state;

    // Working copies the audio thread reads.
    std::atomic<int> recordMode{0};
    std::atomic<double> timeLimit{600.0};
    std::atomic<bool> loopPlayback{false};

    // Capture.
    std::vector<CaptureEvent> captureBuffer; // message thread owns
    std::atomic<CaptureEvent*> captureView{nullptr};
    std::atomic<int> capacity{0}, writeCount{0};
    double beatsCaptured = 0.0, secondsCaptured = 0.0; // audio thread
    std::atomic<double> beatsCapturedView{0.0}, secondsCapturedView{0.0};
    double captureStartBeat = -1.0; // audio thread while capturing; message thread after the wait
    uint16_t channelMask = 0;       // audio thread
    bool deferredRelease = false;

    std::atomic<bool> armed{false}, capturing{false}, endPending{false}, limitReached{false}, busy{false};
    std::atomic<bool> stateChanged{false};
    std::atomic<uint32_t> blocksEntered{0}; // counted after busy is set

    // Take (message thread).
    SharedTake currentTake;
    int takeRevision = 1, viewRevision = 0, emptyTakeMarker = -1;
    double takeEnd = 0.0, loopLength = 0.0;

    // Live view and backups (message thread).
    Virodad::MidiRecorder::TakeBuilder builder;
    int fedCount = 0;
    double lastPreviewSeconds = -1.0;
    bool newEvents = false;
    juce::String backupFile, backupName;
    bool backupTargetSet = false;
    double lastBackupSeconds = 0.0;
    int fedAtLastBackup = 0;

    // Playback.
    SharedTake playbackTake;
    std::vector<SharedTake> retiredTakes;
    std::atomic<const Take*> playbackView{nullptr};
    std::atomic<bool> playing{false}, playbackFinished{false}, notesOffRequested{false};
    std::atomic<double> displayPosition{-1.0}, pendingStart{-1.0}, pendingSeek{-1.0}, playbackLoopLength{0.0};
    double pausedBeat = -1.0;
    double cursor = 0.0; // audio thread
    int nextIndex = 0;   // audio thread
    std::array<SoundingNote, maxSoundingNotes> sounding{};
    int soundingCount = 0; // audio thread

    std::atomic<double> sampleRate{44100.0};
    TransportInfo transport; // audio thread copy, set just before processMidi
};
