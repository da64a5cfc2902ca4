#pragma once

#include "instruments/analogdrums/DrumVoice.h"

// The kick models "Analog", "808", "FM", "Noise" and the tom models "Analog",
// "808", "FM": sine or noise bodies whose pitch sweeps down, shaped by linear
// decay envelopes and driven into the fast saturator.
namespace AnalogDrums
{
// A sine body with one amplitude envelope and a pitch envelope of `pitchFactor`
// times the decay (0 for none); the shared frame of five of the seven models.
class SweptSineVoice : public DrumVoiceBase
{
public:
    SweptSineVoice (float defaultLevel, float pitchFactor) noexcept : DrumVoiceBase (defaultLevel), pitchFactor (pitchFactor) {}
    void prepare (double rate) override
    {
        sampleRate = amp.sampleRate = sweep.sampleRate = rate;
    }
    void trigger (float v) override
    {
        velocity = v;
        amp.trigger();
        sweep.trigger();
        phase = 0.0f;
    }
    void setDecay (float d) override
    {
        amp.setDecay (d);
        sweep.setDecay (pitchFactor * d);
    }
    void stop() override
    {
        amp.stop();
        sweep.stop();
    }

protected:
    float pitchFactor;
    LinearDecayEnvelope amp, sweep;
    float phase = 0.0f;
};

class KickVoice : public SweptSineVoice
{
public:
    KickVoice() noexcept : SweptSineVoice (0.8f, 0.0f) {}
    void trigger (float v) override
    {
        SweptSineVoice::trigger (v);
        sweep.stop();
    }
    float renderSample() override;
};

class Kick808Voice : public SweptSineVoice
{
public:
    Kick808Voice() noexcept : SweptSineVoice (0.8f, 0.15f) {}
    float renderSample() override;
};

class TomVoice : public SweptSineVoice
{
public:
    TomVoice() noexcept : SweptSineVoice (0.7f, 0.12f) {}
    float renderSample() override;
};

class Tom808Voice : public SweptSineVoice
{
public:
    Tom808Voice() noexcept : SweptSineVoice (0.7f, 0.1f) {}
    float renderSample() override;
};

// Carrier and modulator, the index envelope at `indexFactor` times the decay.
class FmBodyVoice : public DrumVoiceBase
{
public:
    FmBodyVoice (float defaultLevel, float indexFactor, float e0, float ep, float ea, float depth, float gain) noexcept
        : DrumVoiceBase (defaultLevel), indexFactor (indexFactor), e0 (e0), ep (ep), ea (ea), depth (depth), gain (gain)
    {
    }
    void prepare (double rate) override { sampleRate = amp.sampleRate = index.sampleRate = rate; }
    void trigger (float v) override
    {
        velocity = v;
        amp.trigger();
        index.trigger();
        carrier = modulator = 0.0f;
    }
    void setDecay (float d) override
    {
        amp.setDecay (d);
        index.setDecay (indexFactor * d);
    }
    void stop() override
    {
        amp.stop();
        index.stop();
    }
    float renderSample() override;

private:
    float indexFactor, e0, ep, ea, depth, gain;
    LinearDecayEnvelope amp, index;
    float carrier = 0.0f, modulator = 0.0f;
};

class KickFMVoice : public FmBodyVoice
{
public:
    KickFMVoice() noexcept : FmBodyVoice (0.8f, 0.3f, 40.0f, 50.0f, 100.0f, 3.0f, 1.8f) {}
};

class TomFMVoice : public FmBodyVoice
{
public:
    TomFMVoice() noexcept : FmBodyVoice (0.7f, 0.25f, 90.0f, 200.0f, 80.0f, 2.0f, 1.5f) {}
};

class KickNoiseVoice : public DrumVoiceBase
{
public:
    KickNoiseVoice() noexcept : DrumVoiceBase (0.8f) {}
    void prepare (double rate) override;
    void trigger (float v) override
    {
        velocity = v;
        amp.trigger();
        filter.reset();
    }
    void setDecay (float d) override { amp.setDecay (d); }
    void stop() override
    {
        amp.stop();
        filter.reset();
    }
    float renderSample() override;

private:
    LinearDecayEnvelope amp;
    juce::dsp::IIR::Filter<float> filter;
};
} // namespace AnalogDrums
