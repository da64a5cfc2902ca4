#pragma once

#include "instruments/analogdrums/DrumVoice.h"

// The snare-category models "Analog", "808", "Clap" and "Rim": a tuned body
// mixed with noise, three noise bursts with a tail, and a short rim click.
namespace AnalogDrums
{
// Tone and noise envelopes at their factors of the decay; silent when both have run out.
class ToneNoiseVoice : public DrumVoiceBase
{
public:
    ToneNoiseVoice (float toneFactor, float noiseFactor) noexcept
        : DrumVoiceBase (0.7f), toneFactor (toneFactor), noiseFactor (noiseFactor)
    {
    }
    void trigger (float v) override
    {
        velocity = v;
        tone.trigger();
        noiseEnv.trigger();
        phase1 = phase2 = 0.0f;
    }
    void setDecay (float d) override
    {
        tone.setDecay (toneFactor * d);
        noiseEnv.setDecay (noiseFactor * d);
    }
    void stop() override
    {
        tone.stop();
        noiseEnv.stop();
        filter.reset();
    }

protected:
    float toneFactor, noiseFactor;
    LinearDecayEnvelope tone, noiseEnv;
    juce::dsp::IIR::Filter<float> filter;
    float phase1 = 0.0f, phase2 = 0.0f;
    void prepareEnvelopes (double rate) noexcept { sampleRate = tone.sampleRate = noiseEnv.sampleRate = rate; }
};

class SnareVoice : public ToneNoiseVoice
{
public:
    SnareVoice() noexcept : ToneNoiseVoice (0.4f, 1.0f) {}
    void prepare (double rate) override;
    float renderSample() override;
};

class Snare808Voice : public ToneNoiseVoice
{
public:
    Snare808Voice() noexcept : ToneNoiseVoice (0.35f, 1.0f) {}
    void prepare (double rate) override;
    float renderSample() override;
};

class RimShotVoice : public ToneNoiseVoice
{
public:
    RimShotVoice() noexcept : ToneNoiseVoice (0.2f, 0.1f) {}
    void prepare (double rate) override { prepareEnvelopes (rate); }
    float renderSample() override;
};

class ClapVoice : public DrumVoiceBase
{
public:
    ClapVoice() noexcept : DrumVoiceBase (0.7f) {}
    void prepare (double rate) override;
    void trigger (float v) override;
    void setDecay (float d) override { tail.setDecay (d); }
    void setPitch (float p) override;
    void stop() override;
    float renderSample() override;

private:
    LinearDecayEnvelope tail;
    juce::dsp::IIR::Filter<float> filter;
    int burstCount = 0, burstTimer = 0;
    float burstLevel = 0.0f;
};
} // namespace AnalogDrums
