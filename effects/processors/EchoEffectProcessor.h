#pragma once

#include "effects/dsp/BbdDelayLine.h"
#include "effects/dsp/LinearRamp.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/EchoState.h"

#include <array>
#include <vector>

// The "echo" effect: digital, bucket-brigade and reverse delays that
// crossfade into each other (30 ms), one shared feedback path (band limits,
// diffusion, drive), stereo or ping-pong routing, synced or free times with
// a 30 ms crossfade on a time change, tap modulation and ducking.
//
// Hand-over: the two copies of StatefulEffectProcessor; every continuous
// value then ramps over 20 ms. The tempo comes from the slot on the audio
// thread. Nothing is retired.
class EchoEffectProcessor final : public StatefulEffectProcessor<EchoState>
{
public:
    EchoEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setTempo (double bpm) override;
    double getTempo() const override { return tempo; }
    double getSampleRate() const override { return sampleRate; }

    // Kept for tests: they check the crossfade between modes.
    float modeWeight (int mode) const noexcept { return modeRamps[(size_t)mode].current; }

private:
    // New targets within 1.2e-7 (relative) of the current one are ignored.
    static constexpr float rampTolerance = 1.2e-7f;
    using Ramp = LinearRamp;
    struct Tap
    {
        double current = 0.0, pending = 0.0;
        int crossfade = 0;
    };
    struct Reverse
    {
        double length = 1.0, phase = 0.0, pendingLength = 1.0, pendingPhase = 0.0;
        int crossfade = 0;
    };
    struct AllPass
    {
        std::vector<float> line;
        int position = 0, fill = 0;
    };
    struct Channel
    {
        Tap tap;
        Reverse reverse;
        std::array<AllPass, 4> diffusers;
        float hp = 0.0f, lp = 0.0f;
        BbdDelayLine bbd;
    };

    float readMain (int channel, double delay) const noexcept;
    float readReverse (int channel, double length, double phase, float offset) const noexcept;

    double sampleRate = 44100.0, tempo = 120.0;
    std::array<std::vector<float>, 2> lines;
    int writePosition = 0, fillCount = 0;
    std::array<Channel, 2> channelState;
    std::array<Ramp, EchoState::paramCount> ramps;
    std::array<Ramp, 3> modeRamps;
    Ramp pingPongRamp;
    int crossfadePeriod = 1;
    float duckEnvelope = 0.0f, duckAttack = 0.0f;
    double modulationPhase = 0.0;
    bool bbdWasActive = false, diffusionWasActive = false, firstBlock = true;
};
