#pragma once

#include "instruments/GuardedString.h"
#include "instruments/InternalInstrumentProcessor.h"

#include <atomic>
#include <bitset>
#include <cstdint>

// The vocoder instrument: up to eight carrier voices (three detuned
// oscillators each) through a bank of 8 to 32 band-pass filters whose levels
// follow the modulator audio's spectrum, or a moving built-in pattern when no
// modulator arrives; high-band noise keeps sibilants.
//
// setState (message thread) writes base values with atomic stores; the
// engine's syncParameters copies them to the live values each block. The
// modulator buffer is handed over by the audio thread just before render and
// used for that block only. Only the preset name is under a lock.
class VocoderEngine : public InternalInstrumentProcessor
{
public:
    VocoderEngine();
    ~VocoderEngine() override = default;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    bool usesModulatorInput() override { return true; }
    void setModulatorInput (const juce::AudioBuffer<float>* source) override { modulatorInput = source; }
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Vocoder"; }

    struct Params
    {
        float modGain = 0.75f, gate = 0.12f, octave = 0.0f, tone = 0.65f, detune = 0.28f, attack = 0.035f,
              release = 0.09f, formant = 0.0f, clarity = 0.55f, sibilance = 0.35f, width = 0.45f, mix = 1.0f,
              masterLevel = 0.8f;
    };

    static int quantiseBandCount (int count) noexcept;

    // Read-outs for the panel and tests.
    const float* getBandDisplay() const noexcept { return bandDisplay; }
    double bandCentreHz (int band) const noexcept;

    struct Voice
    {
        bool active = false;
        int note = -1;
        float velocity = 0.0f, aftertouch = 0.0f;
        double phase1 = 0.0, phase2 = 0.0, phase3 = 0.0;
    };
    const Voice& getVoice (int i) const noexcept { return voices[i]; }

private:
    void handleMidi (const juce::MidiBuffer& midi) noexcept;
    float nextCarrierSample (int mode, float tone) noexcept;
    void designBands (int n) noexcept;
    float analyseModulator (const juce::AudioBuffer<float>& buffer, int start, int length, int n) noexcept;
    void updateBandEnvelopes (int n, float level, float sibilanceTarget, float tone, float sibilance, float seconds,
                              const float* shape) noexcept;
    float nextNoise() noexcept;
    void releaseSustained() noexcept;
    void freeVoice (Voice& v) noexcept { v = Voice(); }

    std::atomic<int> modulatorSource{0}, carrierMode{0}, bandCount{16};
    Params base, live;
    GuardedString presetName;
    double sampleRate = 44100.0;
    Voice voices[8];
    float bandDisplay[32]{};
    float bandEnvelope[32]{};
    float carrierState1[32]{}, carrierState2[32]{};
    float b0[32]{}, a1[32]{}, a2[32]{};
    int designedBands = 0;
    double designedRate = 0.0;
    float sibilanceLevel = 0.0f;
    const juce::AudioBuffer<float>* modulatorInput = nullptr;
    float analysisState1[32]{}, analysisState2[32]{};
    float modulatorShape[32]{};
    float bandWeight[32]{};
    float topBandLevel = 0.0f;
    std::uint32_t noiseSeed = 0x12345678u;
    float patternPhase = 0.0f;
    double vibratoPhase = 0.0;
    float bendCents = 0.0f, modWheel = 0.0f;
    bool sustainDown = false;
    float pressure = 0.0f;
    std::bitset<128> sustainedNotes;
};
