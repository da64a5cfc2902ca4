#pragma once

#include "instruments/AdsrEnvelope.h"
#include "instruments/InstrumentRandom.h"
#include "instruments/synth/SynthOscillator.h"

#include <cstdint>

// One of the synth's eight voices: three oscillator slots with six unison
// copies each, two envelopes, the filter and DC-blocker states of both
// channels, glide and the per-voice tolerances. Audio thread only.
struct SynthVoice
{
    static constexpr int unisonCopies = 6;

    SynthOscillator oscillators[3];
    SynthOscillator unisonOscillators[3 * unisonCopies];
    AdsrEnvelope ampEnv, filterEnv;

    double currentFrequency = 440.0;
    double targetFrequency = 440.0;
    int note = -1;
    float velocity = 0.0f;
    bool active = false;

    struct ChannelState
    {
        double ic1 = 0.0, ic2 = 0.0, previousInput = 0.0, previousOutput = 0.0;
    };
    ChannelState left, right;
    bool rightStatesValid = false;

    double vibratoPhase = 0.0;
    float polyAftertouch = 0.0f;
    float cutoffTolerance = 0.0f, resonanceTolerance = 0.0f, keyTrackTolerance = 0.0f, filterBiasRandom = 0.0f;
    float driftValue = 0.0f, driftTarget = 0.0f;
    int driftCountdown = 1;
    InstrumentRandom driftRandom, noiseRandom;
    double smoothedCutoff = 1000.0;
    bool smoothedCutoffValid = false;
    std::uint64_t startCounter = 0;

    SynthOscillator& copy (int slot, int u) noexcept
    {
        return u == 0 ? oscillators[slot] : unisonOscillators[slot * unisonCopies + u - 1];
    }

    void prepare (double sampleRate, std::uint32_t seed) noexcept
    {
        InstrumentRandom r (seed);
        cutoffTolerance = r.nextBipolar();
        resonanceTolerance = r.nextBipolar();
        keyTrackTolerance = r.nextBipolar();
        filterBiasRandom = r.nextBipolar();
        driftValue = r.nextBipolar() * 0.35f;
        driftTarget = r.nextBipolar();
        driftRandom.state = r.nextBits();
        noiseRandom.state = r.nextBits();
        driftCountdown = 1;
        smoothedCutoff = 1000.0;
        ampEnv.setSampleRate (sampleRate);
        filterEnv.setSampleRate (sampleRate);
        ampEnv.seedVariation ((int)r.nextBits());
        filterEnv.seedVariation ((int)r.nextBits());
        for (int slot = 0; slot < 3; ++slot)
            for (int u = 0; u <= unisonCopies; ++u)
            {
                auto& o = copy (slot, u);
                o.setSampleRate (sampleRate);
                o.seed (r.nextBits());
            }
    }

    void clearFilter() noexcept
    {
        left = {};
        right = {};
        rightStatesValid = false;
        smoothedCutoff = 1000.0;
        smoothedCutoffValid = false;
    }

    // The switched-off filter only: the DC blocker runs on without a break, or
    // it would restart at every block and let a waveform's offset through.
    void clearFilterIntegrators() noexcept
    {
        left.ic1 = left.ic2 = right.ic1 = right.ic2 = 0.0;
        smoothedCutoff = 1000.0;
        smoothedCutoffValid = false;
    }

    // Stops at once: what reset, all-notes-off and all-sound-off do.
    void hardStop() noexcept
    {
        ampEnv.reset();
        filterEnv.reset();
        active = false;
        note = -1;
        clearFilter();
        vibratoPhase = 0.0;
        polyAftertouch = 0.0f;
        startCounter = 0;
    }
};
