#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class HostAudioProcessor;

// The drum step engine of a drums track, as the engine drives it. The track
// owns it (deleted with the track). The track render schedules the steps of
// the track's beats clips and calls triggerVoice for every cell that plays,
// then renderRows once per segment; the engine itself implements none of the
// voices, samples or row routing: those belong to the drum engine that
// derives from this class. The defaults do nothing, so a bare BeatsEngine is
// a silent drum engine.
//
// Threads: prepare and the change callback on the message thread (under the
// engine lock); triggerVoice, renderRows, playbackStopped and resetVoices on
// the thread that renders the track (the audio thread or a render worker),
// never two at once for one engine (the render-busy flag keeps a second
// render out).
class BeatsEngine
{
public:
    static constexpr int rowCount = 24;

    // Every row's output targets: -1 is the track's own output. Immutable once published.
    struct OutputRoutingSnapshot
    {
        std::array<std::vector<int64_t>, rowCount> rows;
    };
    static constexpr int voicesPerRow = 16;

    virtual ~BeatsEngine() = default;

    // Message thread, under the engine lock, with a rate above 0.
    virtual void prepare (double sampleRate, int32_t blockSize) { juce::ignoreUnused (sampleRate, blockSize); }

    // Starts a voice on `row` at `startSample` of the segment about to be
    // rendered; gain 0..1, pan -1..1. Invalid rows are ignored. No allocation.
    virtual void triggerVoice (int row, float gain, float pan, int32_t startSample) noexcept
    {
        juce::ignoreUnused (row, gain, pan, startSample);
    }

    // Renders the sounding voices of this segment and adds them into the
    // track buffer (its first numSamples samples). No allocation.
    virtual void renderRows (juce::AudioBuffer<float>& trackBuffer, int numSamples) noexcept
    {
        juce::ignoreUnused (trackBuffer, numSamples);
    }

    // The track render's row outputs for one segment: each buffer holds the
    // track's channels and at least numSamples samples; a row that renders
    // into its buffer (from sample 0, overwriting) sets its wrote-audio byte,
    // and the mixdown sends it to that row's targets.
    // Where the rows' notes go when the drum engine sends MIDI out: to the
    // MIDI output device of that name, or to the track of that uid (both
    // UTF-8), at a sample of the segment.
    class DeviceMidiOut
    {
    public:
        virtual ~DeviceMidiOut() = default;
        virtual void send (const char* deviceName, const juce::MidiMessage& message, int sampleOffset) noexcept = 0;
        // A track of this engine; what cannot reach it (unknown uid, the
        // drums track itself) is dropped.
        virtual void sendToTrack (const char* trackUid, const juce::MidiMessage& message, int sampleOffset) noexcept
        {
            juce::ignoreUnused (trackUid, message, sampleOffset);
        }
    };

    // The kinds of the drum engine's MIDI output target.
    static constexpr int midiTargetDevice = 1;
    static constexpr int midiTargetTrack = 2;

    struct RowOutputs
    {
        std::array<juce::AudioBuffer<float>, rowCount>* buffers = nullptr;
        std::array<uint8_t, rowCount>* wroteAudio = nullptr;
        // The track's MIDI of the segment, which plays the rows by note (may be null).
        const juce::MidiBuffer* midiIn = nullptr;
        // Null for an offline export or a clip preview: nothing leaves the engine then.
        DeviceMidiOut* midiOut = nullptr;
        bool stepsFire = false; // the transport plays this track's steps in this segment
    };

    // What the render calls: a drum engine whose rows have their own targets
    // (copyDrumOutputTargets) renders those rows into their outputs instead, and all
    // others into the track as renderRows does. The default routes nothing.
    virtual void renderRowsRouted (juce::AudioBuffer<float>& trackBuffer, RowOutputs rowOutputs,
                                   int numSamples) noexcept
    {
        juce::ignoreUnused (rowOutputs);
        renderRows (trackBuffer, numSamples);
    }

    // Message thread: the route target ids of a row's own output (-1: also
    // to the track's main output), at most `capacity`; returns the count.
    virtual int copyDrumOutputTargets (int row, int64_t* targets, int capacity) const
    {
        juce::ignoreUnused (row, targets, capacity);
        return 0;
    }

    // The transport stopped: the block render tells every drums track once.
    virtual void playbackStopped() noexcept {}

    // Stops every voice of every row under the voice lock.
    virtual void resetVoices() noexcept
    {
        const juce::SpinLock::ScopedLockType sl (voiceLock);
        for (auto& row : rows)
            for (auto& voice : row.voices)
                voice.active = false;
    }

    // Set by the engine: republishes the engine graph when the engine's
    // output routing changed (message thread).
    std::function<void()> onChange;

    struct Voice
    {
        bool active = false;
    };

    struct Row
    {
        std::array<Voice, voicesPerRow> voices{};
    };

    std::array<Row, rowCount> rows{};
    juce::SpinLock voiceLock; // guards the voices against the render

    // Claimed (0 to 1) by the render for one segment, so that two renders
    // never run the same engine at once.
    std::atomic<int32_t> renderBusy{0};

    // A routed note that has had its note-on and waits for its note-off.
    // Target kind 1 is a MIDI output device named by targetDevice, kind 2 a
    // track whose uid it holds.
    struct PendingDrumNoteOff
    {
        bool active = false;
        int note = -1;
        int channel = 10;
        int samplesLeft = 0; // until the note-off is due
        bool hasTarget = false;
        int targetKind = 0;
        std::array<char, 128> targetDevice{}; // UTF-8, zero-terminated
    };

    static constexpr int maxPendingNotes = 24;
    std::array<PendingDrumNoteOff, maxPendingNotes> pendingNotes{};
    int pendingCount = 0; // audio thread, or under the engine lock

    // Queues a note-off at max(offset, 0) for every pending note: on the
    // engine's MIDI-out ring for a MIDI output device, into the routed input
    // for a track; then forgets all of them. Under the engine lock; never
    // allocates.
    void releasePendingDeviceNotes (int offset, HostAudioProcessor& engine) noexcept;

    // Sends a note-off at max(offset, 0) for every pending note to its own
    // target through `out`, then forgets all of them. Same threads as above.
    void releasePendingNotes (int offset, DeviceMidiOut& out) noexcept;

    // The note-off a pending note owes its target, sent through `out`.
    static void sendPendingNoteOff (const PendingDrumNoteOff& entry, int offset, DeviceMidiOut& out) noexcept;
};
