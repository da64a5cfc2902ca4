#pragma once

#include "realtime/PublishedPayload.h"
#include "engine/Track.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>

// The loop range the transport uses and the state of a running preview.
// Written on the message thread, read lock-free by the render and the
// transport. Hand-off: the atomics are single values; the preview payloads
// are immutable once published and read by the render through their audio
// views. Retire rule: a replaced payload is freed on the message thread 2
// completed blocks later (PublishedPayload).
class LoopStateManager
{
public:
    struct MidiPreviewPayload
    {
        juce::MidiBuffer midi;
        // The note sequence the preview track plays: the buffer's positions
        // read as samples at the engine's rate, in seconds, in time order.
        std::vector<Track::TimedMidiEvent> events;
        double endSeconds = 0.0; // the last event's time (0 without events)
    };

    struct SamplePreviewPayload
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 44100.0;
        double lengthSeconds = 0.0;
        float gain = 1.0f;
        double fadeInSeconds = 0.0, fadeOutSeconds = 0.0;
        float fadeInShape = 0.5f, fadeOutShape = 0.5f;
    };

    enum Kind : int32_t
    {
        noPreview = 0,
        midiPreview = 1,
        samplePreview = 2,
        trackPreview = 3
    };

    enum State : uint8_t
    {
        stopped = 1,
        midiPlaying = 2,
        samplePlaying = 3,
        trackPreviewPlaying = 4,
        playingWithoutSource = 5
    };

    std::function<void()> onChange;      // after every state change
    std::function<void()> onLoopChanged; // after rescaleLoop

    std::atomic<int32_t> active{0};
    std::atomic<int32_t> kind{noPreview};
    std::atomic<int64_t> source{0};
    std::atomic<double> rangeStart{0.0}; // seconds: where the preview, or the transport's loop, starts
    std::atomic<double> rangeEnd{-1.0};  // -1 open
    std::atomic<uint8_t> state{0};
    std::atomic<int64_t> currentSource{0};
    // What the transport's play command plays (1 the song, 2 a notes, 3 a
    // sample, 4 a beats clip, 5 a browser audition) and the clip it plays
    // (0 none). Message thread writes, any thread reads; the pair is two
    // single values, so a reader that needs both reads them twice.
    std::atomic<uint8_t> playMode{1};
    std::atomic<int64_t> playContentId{0};
    // Told the pair that was replaced, after the new one is stored.
    std::function<void (uint8_t previousMode, int64_t previousContentId)> onPlaybackModeChanged;

    // The test the transport and the block render share.
    bool isPreviewMode() const noexcept { return active.load() == 1 && kind.load() != noPreview; }

    // Ends a preview: a preview's range goes back to open; returns the source it reported.
    int64_t stopPreview();
    void startMidiPreview (double start, double end, const juce::MidiBuffer& midi, int64_t sourceId);
    void startSamplePreview (double start, double end, const juce::AudioBuffer<float>& audio, double sampleRate,
                             float gain, int64_t sourceId, double fadeInSeconds = 0.0, double fadeOutSeconds = 0.0,
                             float fadeInShape = 0.5f, float fadeOutShape = 0.5f);
    // False (nothing published) without a sample preview or when nothing changes.
    bool updateSamplePreview (float gain, double fadeInSeconds, double fadeOutSeconds, float fadeInShape,
                              float fadeOutShape);
    void setSampleGain (float gain);
    void markTrackPreview (double start, double end, int64_t sourceId);
    void setState (uint8_t newState, int64_t sourceId);
    void setPlaybackMode (uint8_t mode, int64_t contentId);
    // The project's loop range in seconds; ends any preview.
    void setLoopRange (double start, double end);
    void rescaleLoop (double start, double end, double ratio);
    // Audio thread: the render reached the preview's end. Only the atomics
    // change (state 0); the payloads stay until the message thread replaces them.
    void endFromRender() noexcept;

    PublishedPayload<SamplePreviewPayload> samplePayload;
    PublishedPayload<MidiPreviewPayload> midiPayload;
    std::function<uint64_t()> blocksCompletedProvider; // installed by the engine
    std::function<double()> sampleRateProvider;       // installed by the engine; 44.1 kHz without

private:
    void changed() const;
    void publishEmptyPayloads();
    void beginPreview (int32_t newKind, double start, double end, int64_t sourceId, uint8_t newState);
    static void setShaping (SamplePreviewPayload& payload, float gain, double fadeInSeconds, double fadeOutSeconds,
                            float fadeInShape, float fadeOutShape) noexcept;
};
