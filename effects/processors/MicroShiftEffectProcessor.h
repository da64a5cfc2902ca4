#pragma once

#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/MicroShiftState.h"

#include <vector>

// A rotating two-tap delay-line pitch shifter with a 1024-sample window.
struct MicroShiftVoice
{
    float process (float input, float baseDelay, float ratio, float feedback) noexcept;
    float readLinear (float delay) const noexcept;
    void clear() noexcept;

    std::vector<float> line;
    int writeIndex = 0;
    float phase = 0.0f;
};

// "microshift": widens with a copy of the left channel shifted down and
// delayed 0.78 x delayMs, and one of the right shifted up and delayed 1.22 x.
class MicroShiftEffectProcessor final : public StatefulEffectProcessor<MicroShiftState>
{
public:
    MicroShiftEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;

private:
    double sampleRate = 44100.0;
    MicroShiftVoice voiceA, voiceB;
    float toneA = 0.0f, toneB = 0.0f;
    double lfoAngle = 0.0;
};
