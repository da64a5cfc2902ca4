/*
 * Connects the phaser kernel to the effect framework: the base class supplies the state record,
 * and this class adds the kernel and the tempo.
 */
#pragma once

#include "effects/dsp/PhaserKernel.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/PhaserState.h"

// "phaser": the all-pass phaser, the flanger, or both in series.
class PhaserEffectProcessor final : public StatefulEffectProcessor<PhaserState>
{
public:
    PhaserEffectProcessor();

    void prepareToPlay (double sampleRate, int) override { kernel.prepare (sampleRate); }
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override { kernel.reset(); }
    void setTempo (double bpm) override { tempo = (float)bpm; }
    double getTempo() const override { return tempo; }
    // The kernel holds the only copy of the rate, set by prepareToPlay.
    double getSampleRate() const override { return kernel.getSampleRate(); }

    const PhaserKernel& sweep() const noexcept { return kernel; }

private:
    // Used by processBlock to work out the LFO rate.
    float tempo = 120.0f;
    PhaserKernel kernel;
};
