#pragma once

#include "instruments/AdsrEnvelope.h"
#include "instruments/GuardedString.h"
#include "instruments/InternalInstrumentProcessor.h"

#include <cstdint>

// The sub-bass instrument: one monophonic voice with a band-limited
// oscillator (five waveforms), a four-pole low-pass filter, drive, a DC
// blocker, an amplitude envelope, a decaying pitch envelope, portamento with
// last-note priority, and up to four fading tails of the previous note so
// retriggers do not click.
//
// setState (message thread) writes base values, the waveform and the flags as
// plain values; the next block's syncParameters copies base to live. Only the
// preset name is under a lock. All voice state belongs to the audio thread.
class SubEngine : public InternalInstrumentProcessor
{
public:
    SubEngine();
    ~SubEngine() override = default;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override;
    void reset() override;
    void setState (const juce::var& state) override;
    juce::var getState() override;
    juce::String getName() override { return "Sub"; }

    // Read-outs for the panel and for tests.
    int getCurrentNote() const noexcept { return currentNote; }
    double getCurrentFrequency() const noexcept { return currentFrequency; }
    int getActiveTails() const noexcept { return activeTails; }
    const AdsrEnvelope& getEnvelope() const noexcept { return envelope; }

    struct Params
    {
        float attack = 0.005f;
        float decay = 0.3f;
        float sustain = 1.0f;
        float release = 0.3f;
        float filterCutoff = 200.0f;
        float filterResonance = 0.0f;
        float drive = 0.0f;
        float volume = 0.8f;
        float pitchEnvAmount = 0.0f;
        float pitchEnvDecay = 0.1f;
        float portamentoTime = 0.0f;
        float velSensitivity = 1.0f;
        float phaseOffset = 0.0f;
    };

    // Stored values (the state), written by setState and by the panel on the
    // message thread as plain values the audio thread takes at its next block.
    Params base;
    int waveform = 0;
    bool phaseRetrigger = true;
    bool filterBypass = false, filterEnvBypass = false, ampEnvBypass = false, pitchEnvBypass = false;
    GuardedString presetName;

private:
    struct Filter
    {
        double s[2][2] {}; // two state-variable stages, two integrators each
        double dcIn = 0.0, dcOut = 0.0;
        void clear() noexcept { *this = Filter(); }
    };

    struct Tail
    {
        Filter filter;
        double phase = 0.0, increment = 0.0;
        float gain = 0.0f;
        int counter = 0;
        bool active = false;
    };

    struct BlockCoefficients
    {
        int waveform = 0;
        double a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
        double pitchEnvCoefficient = 0.0, portamentoCoefficient = 0.0;
        double driveGain = 1.0;
        bool driveOn = false;
        bool filterOn = true;
    };

    void resetVoice() noexcept;
    void renderSegment (juce::AudioBuffer<float>& output, int start, int end, const BlockCoefficients& k) noexcept;
    double oscillator (double phase, double increment, int waveform) const noexcept;
    double shape (double x, Filter& f, const BlockCoefficients& k) const noexcept;
    double tailSum (const BlockCoefficients& k) noexcept;
    void handleMidi (const juce::MidiMessage& m) noexcept;
    void noteOn (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;
    void releasePedalHeld() noexcept;
    void removeHeld (int note) noexcept;
    void stepVolume() noexcept;

    // Live values (render; modulation writes them).
    Params live;

    double sampleRate = 44100.0;
    int currentNote = -1;
    double targetFrequency = 0.0, currentFrequency = 0.0;
    float velocity = 0.0f;
    double phase = 0.0, phaseIncrement = 0.0;
    double pitchEnvLevel = 0.0;
    int heldNotes[16] {};
    float heldVelocities[16] {};
    int numHeld = 0;
    float pitchBendCents = 0.0f, modWheel = 0.0f, channelPressure = 0.0f, aftertouch = 0.0f;
    bool pedalDown = false;
    std::uint64_t pedalHeld[2] {};
    AdsrEnvelope envelope;
    Filter filter;
    double dcCoefficient = 1.0 - 2.0 * juce::MathConstants<double>::pi * 3.5 / 44100.0;
    float volumeTarget = 0.8f, volumeCurrent = 0.8f, volumeStep = 1.0f / (0.02f * 44100.0f);
    Tail tails[4];
    int activeTails = 0;
    int tailLength = 480;
};
