#pragma once

#include "instruments/SfzInstrumentSound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

// One voice of the SFZ player: one region of one sample, with gain from
// volume and velocity, pitch from key tracking and the wheel, a 5 ms fade-in,
// an exponential release and short fades when stopped hard or stolen. Frames
// past the preloaded start come from two stream buffers of its own, filled by
// the sound's streaming worker (or synchronously in non-realtime mode).
// Created and destroyed on the message thread; rendered on the audio thread.
class SfzVoice
{
public:
    static constexpr int streamBufferFrames = SfzInstrumentSound::streamChunkFrames;

    explicit SfzVoice (int slotInSynth);
    ~SfzVoice();

    // --- what the synthesiser keeps per voice (as a JUCE synthesiser would)
    int getCurrentlyPlayingNote() const noexcept { return currentlyPlayingNote; }
    bool isPlayingChannel (int channel) const noexcept { return currentChannel == channel; }
    bool isKeyDown() const noexcept { return keyDown; }
    bool isSustainPedalDown() const noexcept { return sustainPedalDown; }
    bool isSostenutoPedalDown() const noexcept { return sostenutoPedalDown; }
    SfzInstrumentSound* getCurrentlyPlayingSound() const noexcept { return playingSound.get(); }
    void clearCurrentNote() noexcept;

    void setCurrentPlaybackSampleRate (double rate) noexcept { playbackRate = rate; }
    double getSampleRate() const noexcept { return playbackRate > 0.0 ? playbackRate : 44100.0; }

    // --- voice operations
    void startNote (int note, float velocity, SfzInstrumentSound* sound, int wheel);
    void stopNote (float velocity, bool allowTailOff);
    void pitchWheelMoved (int wheel) noexcept;
    void pressureChanged (int value) noexcept;
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    void startRegion (SfzInstrumentSound* sound, const SfzRegion* region, int note, int velocity, float gain,
                      int startOffset);
    // Drops everything the voice plays, at once: a new sound is being installed.
    void silence() noexcept;

    bool isBusy() const noexcept { return region != nullptr && sample != nullptr; }
    bool isReleased() const noexcept { return released; }
    bool isSustained() const noexcept { return sustained; }
    void setSustained (bool on) noexcept { sustained = on; }
    bool hasPendingStart() const noexcept { return pending; }
    bool isBeingKilled() const noexcept { return killing; }
    const SfzRegion* getRegion() const noexcept { return region; }
    const SfzRegion* getPendingRegion() const noexcept { return pending ? pendingStart.region : nullptr; }
    int getNote() const noexcept { return note; }
    float getReleaseLevel() const noexcept { return releaseLevel; }
    std::int64_t getSamplesPlayed() const noexcept { return samplesPlayed; }
    void cancelPendingStart() noexcept { pending = false; }
    void kill() noexcept;

    // --- streaming (the sound's fill writes through these)
    bool readFrame (juce::int64 position, float& left, float& right);
    std::uint64_t currentGeneration() const noexcept { return generation.load (std::memory_order_acquire); }
    void writeStreamChunk (const juce::AudioBuffer<float>& source, int frames, juce::int64 firstFrame,
                           std::uint64_t requestGeneration) noexcept;
    int getSlotInSynth() const noexcept { return slotInSynth; }

    // Set by the synthesiser when it starts the voice for a note.
    int currentlyPlayingNote = -1;
    int currentChannel = 0;
    std::uint32_t noteOnTime = 0;
    bool keyDown = false;
    bool sustainPedalDown = false;
    bool sostenutoPedalDown = false;
    SfzInstrumentSound::Ptr playingSound;

private:
    struct Frame
    {
        float left = 0.0f, right = 0.0f;
    };

    void beginRegion (SfzInstrumentSound* sound, const SfzRegion* region, const SfzSampleSlot* slot, int note,
                      int velocity, float gain, int startOffset);
    bool startPendingRegion();
    void endVoice() noexcept;
    void resetStreaming() noexcept;
    bool interpolatedFrame (float& left, float& right);
    void requestChunk (juce::int64 start);
    juce::int64 clampStart (juce::int64 x) const noexcept;
    juce::AudioBuffer<float>& targetBuffer (juce::AudioBuffer<float>& main) const noexcept;
    float groupLevel() const noexcept;
    // Renders a kill fade or crossfade of what is playing; returns samples used.
    int renderFade (juce::AudioBuffer<float>& target, int start, int n, int& counter, int length);

    const int slotInSynth;
    double playbackRate = 0.0;

    SfzInstrumentSound* sound = nullptr;
    const SfzRegion* region = nullptr;
    const SfzSampleSlot* sample = nullptr;
    int sampleIndex = -1;
    int note = 60;
    int velocity = 64;
    double position = 0.0;
    double increment = 1.0;
    float voiceGain = 1.0f;
    double baseRatio = 1.0;
    double bendRatio = 1.0;
    bool keyTracking = true;
    float pressureGain = 1.0f;
    int startDelay = 0;
    juce::Random random;
    bool released = false;
    bool sustained = false;
    float releaseLevel = 1.0f;
    float releaseCoefficient = 1.0f;
    int fadeInLeft = 0;
    int fadeInLength = 1;
    bool declick = false;
    int declickLeft = 0;
    float holdGain = 1.0f;
    float holdCoefficient = 1.0f;
    Frame held, last;
    bool oneShot = false;
    int outputGroup = 0;
    int regionGroup = 0;
    std::int64_t samplesPlayed = 0;
    float blockPeak = 0.0f;

    struct PendingStart
    {
        SfzInstrumentSound* sound = nullptr;
        const SfzRegion* region = nullptr;
        int note = 60;
        int velocity = 64;
        float gain = 1.0f;
        bool releasedWhilePending = false;
    } pendingStart;
    bool pending = false;
    int crossfadeCounter = 0;
    int crossfadeLength = 0;
    bool killing = false;
    int killCounter = 0;
    int killLength = 0;

    // Stream buffers: allocated once, never resized; pages are touched only when filled.
    std::unique_ptr<float[]> streamData[2][2];
    std::atomic<juce::int64> streamFirst[2];
    std::atomic<int> streamValid[2];
    std::atomic<int> currentStream {-1};
    juce::int64 lastRequestedStart = -1;
    std::atomic<std::uint64_t> generation {0};
    SfzInstrumentSound* registeredSound = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SfzVoice)
};
