#pragma once

#include "app/LiveMidiInputReader.h"
#include "engine/HostAudioProcessor.h"
#include "shell/MidiRecordingController.h"
#include "store/AppState.h"
#include "widgets/UiFrameClock.h"

#include <array>
#include <bitset>
#include <functional>

namespace Virodad
{
// The shell's intake of live MIDI for a take: switches the engine's MIDI
// capture on and off, drains every recording track's record ring once per UI
// frame (and once more at the stop) with the latency and the user's offset
// taken off, and hands the placed events to the recorder. Message thread only.
class LiveMidiRecording : private UiClockedTimer
{
public:
    explicit LiveMidiRecording (HostAudioProcessor& engine);
    ~LiveMidiRecording() override;

    // The device's output latency in samples (0 when unknown).
    std::function<int()> outputLatencySamples;
    // True when a mapped control takes the controller (number, channel 1..16).
    std::function<bool (int cc, int channel)> consumedByMappedControl;
    // Posted after every committed note (the piano roll's refresh).
    std::function<void()> onNoteCommitted;

    void setMidiRecordOffsetMs (int milliseconds) noexcept { offsetMs = juce::jlimit (-500, 500, milliseconds); }
    int getMidiRecordOffsetMs() const noexcept { return offsetMs; }
    // Output latency plus the user's offset in samples: how much earlier than
    // its measured arrival recorded MIDI is placed.
    int32_t getEffectiveEarlierSamples() const;
    double getTransportBeat() const;

    // Starts the take's MIDI: one lane per armed MIDI track with its
    // recording clip; the rings are read from what they hold now.
    void start (std::vector<MidiRecordingController::RecordingLane> lanes);
    void drainTrackMidiInputRecording();
    // Drains once more, logs the take's timing, ends the held notes at
    // endBeat and switches the capture off. True when a track's per-note
    // expression arrived on several channels and was left out.
    bool stop (double endBeat);
    void resetMidiInputReadCursors();

    // Every state change: a track that lost its arm gets note-offs for the
    // notes held, so its monitoring stops sounding them; when no recording
    // track stays armed the held notes end at the playhead. The first call
    // only takes note of the armed tracks.
    void handleArmedTracksChanged (const VirodadStore::AppState& state);

    bool isActive() const noexcept { return recorder.active; }
    MidiRecordingController& getRecorder() noexcept { return recorder; }
    const MidiRecordingController& getRecorder() const noexcept { return recorder; }
    const MidiTimingStats& getTimingStats() const noexcept { return stats; }

private:
    void timerCallback() override { drainTrackMidiInputRecording(); } // the per-frame drain

    HostAudioProcessor& engine;
    MidiRecordingController recorder;
    std::array<uint32_t, 128> midiInputReadCursors{};
    MidiTimingStats stats;
    int offsetMs = 0;
    std::bitset<128> armedTracks; // among the first 128 tracks, at the last state change
    bool armedTracksKnown = false;
};
} // namespace Virodad
