#pragma once

#include "instruments/AdsrEnvelope.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/water/WaterSurface.h"

#include <atomic>
#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

// The "water" instrument: eight voices play two wavetables read off a
// simulated water surface each block (WaterSurface), through unison, drive,
// a resonant low-pass with its own envelope and an amplitude envelope.
//
// Parameters are single 32-bit values written by the message thread and read
// whole by the audio thread; modulatable ones reach the block through their
// effective copies. The surface's queues and snapshot are the panel's doors.
class WaterInstrumentEngine final : public InternalInstrumentProcessor
{
public:
    static constexpr int numVoices = 8;

    WaterInstrumentEngine();
    ~WaterInstrumentEngine() override = default;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    void allNotesOff() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Water"; }

    // Message thread: the shell's instrument reset runs a full reset at the next block.
    void requestReset() noexcept { resetRequest.store (1); }

    // Audio thread (and tests between blocks).
    void addDrop (int x, int y, int radius, float amplitude) noexcept { surface.addDrop (x, y, radius, amplitude); }
    void stepSimulation() noexcept { surface.stepSimulation (surfaceSettings()); }
    void publishSnapshot() noexcept { surface.publishSnapshot(); }

    WaterSurface& getSurface() noexcept { return surface; }
    const WaterSurface& getSurface() const noexcept { return surface; }

    struct VoiceView
    {
        int note = -1;
        bool keyHeld = false;
        int ampStage = 0;
        std::uint64_t age = 0;
    };
    VoiceView getVoice (int index) const noexcept;

    // Base parameter values, stored by setState and by the panel.
    struct Parameters
    {
        float damping = 0.993f;
        float attackTime = 0.01f, decayTime = 0.3f, sustainLevel = 0.7f, releaseTime = 0.3f;
        float filterCutoff = 20000.0f, filterResonance = 0.0f;
        float filterAttack = 0.01f, filterDecay = 0.3f, filterSustain = 0.5f, filterRelease = 0.3f;
        float filterEnvAmount = 1.0f;
        float tone = 0.55f, drive = 1.0f, unisonSpread = 0.0f, stereo = 0.3f, feedback = 0.0f, volumeDb = 0.0f;
    };
    Parameters base;

    std::atomic<float> frequency {10.0f};
    std::atomic<int> dropSize {2}, unisonVoices {1}, dropMode {3}, colourScheme {1};
    std::atomic<float> randomRate {1.0f};
    std::atomic<bool> upsample {false}, fast {false}, noteToPos {false};
    std::atomic<bool> filterBypass {false}, filterEnvBypass {false}, ampEnvBypass {false}, pitchEnvBypass {false};

private:
    struct Voice
    {
        AdsrEnvelope amp, filter;
        int note = -1;
        float velocity = 0.0f;
        float frequency = 0.0f;
        bool keyHeld = false;
        double aftertouch = 0.0;
        double phase[8] {};
        double state[2][2] {}; // per channel: s1, s2
        std::uint64_t age = 0;

        bool sounding() const noexcept { return !amp.isIdle() || keyHeld; }
    };

    WaterSurface::Settings surfaceSettings() const noexcept;
    void handleMidi (const juce::MidiMessage& m) noexcept;
    void noteOn (int note, int velocity) noexcept;
    void releaseVoice (Voice& v) noexcept;
    void hardReset (Voice& v) noexcept;
    void releasePedal() noexcept;
    bool anyVoiceSounding() const noexcept;
    void renderVoice (Voice& v, juce::AudioBuffer<float>& buffer, int n, float k, float t, float envAmount, int unison,
                      float gainNorm, const double* ratios, int oversampling) noexcept;

    Parameters live;
    WaterSurface surface;
    Voice voices[numVoices];
    std::uint64_t noteCounter = 0;
    bool sustainDown = false;
    std::bitset<128> pedalNotes;
    double bendRatio = 1.0, modWheel = 0.0, sampleRate = 44100.0;
    double dcIn[2] {}, dcOut[2] {};
    std::atomic<std::uint8_t> resetRequest {0};
};

// Message thread: a consistent copy of one snapshot item (its array in slot A
// and in slot B of the engine's surface), up to 4 attempts; false when the
// writer kept colliding, with the destination holding the last copy made.
bool readWaterSnapshotFloats (const WaterInstrumentEngine& engine, std::vector<float>& destination,
                              std::span<const float> slotA, std::span<const float> slotB);
bool readWaterSnapshotBytes (const WaterInstrumentEngine& engine, std::vector<std::uint8_t>& destination,
                             std::span<const std::uint8_t> slotA, std::span<const std::uint8_t> slotB);
