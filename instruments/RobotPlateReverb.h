#pragma once

#include <vector>

// The robot voice's own stereo plate reverb (pre-delay, band limit, four input
// diffusers, two cross-coupled tanks, fourteen output taps). Only the wet share
// changes at run time. Audio thread: `process` and `clear` never allocate;
// `prepare` builds every buffer.
class RobotPlateReverb
{
public:
    struct DelayLine
    {
        int length = 0;
        std::vector<float> buffer;
        int mask = 0;
        int writeIndex = 0;
        float coefficient = 0.0f;

        void create (int requestedLength, float g = 0.0f);
        float read (float delay) const noexcept;
        void write (float value) noexcept;
        float allpass (float x, float delay) noexcept;
        void clear() noexcept;
    };

    struct Tank
    {
        float output = 0.0f;
        DelayLine modulatedAllpass, secondAllpass, firstDelay, secondDelay;
        float sampleRate = 44100.0f;
        float dampingHz = 3500.0f;
        float dampOneMinus = 0.0f, damp = 0.0f, dampState = 0.0f;
        float lfoHz = 1.0f, lfoIncrement = 0.0f, lfoPhase = -3.14159265f;
        int allpassBase = 0;
        float excursion = 0.0f;
        float scaledExcursion = 0.0f, scaledBase = 0.0f, scaledSecondAllpass = 0.0f, scaledFirstDelay = 0.0f,
              scaledSecondDelay = 0.0f;
        float decay = 0.7f;
        float size = 0.6f;

        void process (float input) noexcept;
    };

    void prepare (float sampleRate);
    void process (float left, float right, float& outLeft, float& outRight) noexcept;
    void clear() noexcept;
    void setMix (float wetShare) noexcept { mix = wetShare; }

    float sampleRate = 44100.0f;
    float mix = 0.0f;
    float preDelay = 441.0f;
    float decay = 0.7f;
    DelayLine preDelayLine;
    float bandLimitHz = 8000.0f;
    float bandOneMinus = 0.0f, band = 0.0f, bandState = 0.0f;
    DelayLine diffusers[4];
    Tank tankA, tankB;
    float taps[14]{};
    float scaledTaps[14]{};
};
