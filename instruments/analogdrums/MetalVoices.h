/*
 * Declares the hi-hat and cymbal voices and holds their triggering, decay and stop logic, while
 * preparation and rendering are defined elsewhere. Most of them share a frame of one envelope and
 * one filter and override only what differs, such as clearing an oscillator phase on a hit. The
 * standard cymbal and the crash go further and share their rendering too, differing in constructor
 * values and in a formula for the partials. The ride stands apart because it needs two envelopes.
 */
#pragma once

#include "instruments/analogdrums/DrumVoice.h"

// The hi-hat models "Metallic", "FM", "Noise", "Shaker" and the cymbal models
// "Standard", "Ride", "Crash", "Cowbell": filtered noise, ring- and
// FM-modulated sines and banks of inharmonic partials.
namespace AnalogDrums
{
// One envelope, one filter: the frame of all but the ride.
class FilteredVoice : public DrumVoiceBase
{
public:
    using DrumVoiceBase::DrumVoiceBase;
    // Leaves the filter state and the oscillator phases alone, so a retrigger runs on from the
    // previous hit. Subclasses that need a fixed starting phase call this and then clear their
    // own.
    void trigger (float v) override
    {
        velocity = v;
        env.trigger();
    }
    void setDecay (float d) override { env.setDecay (d); }
    void stop() override
    {
        env.stop();
        // Clears what is still ringing in the filter, so the next hit does not begin with a
        // remnant of the stopped one.
        filter.reset();
    }

protected:
    LinearDecayEnvelope env;
    juce::dsp::IIR::Filter<float> filter;
};

class HiHatVoice : public FilteredVoice
{
public:
    HiHatVoice() noexcept : FilteredVoice (0.5f) {}
    void prepare (double rate) override;
    void setPitch (float p) override;
    float renderSample() override;

private:
    // Not cleared on trigger, so successive hits start at different points of the sine.
    float phase = 0.0f;
};

class HiHatFMVoice : public FilteredVoice
{
public:
    HiHatFMVoice() noexcept : FilteredVoice (0.5f) {}
    void prepare (double rate) override;
    void trigger (float v) override
    {
        FilteredVoice::trigger (v);
        // Both phases restart together, which gives every hit the same carrier and modulator
        // relation and so the same attack.
        carrier = modulator = 0.0f;
    }
    float renderSample() override;

private:
    float carrier = 0.0f, modulator = 0.0f;
};

class NoiseHatVoice : public FilteredVoice
{
public:
    NoiseHatVoice() noexcept : FilteredVoice (0.5f) {}
    void prepare (double rate) override;
    void setPitch (float p) override;
    float renderSample() override;
};

class ShakerVoice : public FilteredVoice
{
public:
    ShakerVoice() noexcept : FilteredVoice (0.5f) {}
    void prepare (double rate) override;
    void trigger (float v) override
    {
        FilteredVoice::trigger (v);
        // Starts each hit near the middle gain of 0.6 on the rising side of the tremolo.
        tremolo = 0.0f;
    }
    void setPitch (float p) override;
    float renderSample() override;

private:
    float tremolo = 0.0f;
};

// Square partials through a fixed high-pass: the standard cymbal (6) and the crash (8).
class PartialBankVoice : public FilteredVoice
{
public:
    // count must not exceed 8, the size of the phase and frequency arrays, because the loops in
    // prepare and renderSample run up to it unchecked. The spread values form the factor
    // spreadBase + spreadPitch * pitch that scales all partials.
    PartialBankVoice (int count, float spreadBase, float spreadPitch, float noiseMix, float toneMix, float highPass) noexcept
        : FilteredVoice (0.4f), count (count), spreadBase (spreadBase), spreadPitch (spreadPitch), noiseMix (noiseMix),
          toneMix (toneMix), highPass (highPass)
    {
    }
    void prepare (double rate) override;
    float renderSample() override;

protected:
    // Called from prepare for i from 0 to count - 1 and cached, so it should depend on the index
    // only; pitch is applied later, during rendering.
    virtual float partialFrequency (int i) const noexcept = 0;

private:
    int count;
    float spreadBase, spreadPitch, noiseMix, toneMix, highPass;
    float phases[8] {}, frequencies[8] {};
};

class CymbalVoice : public PartialBankVoice
{
public:
    CymbalVoice() noexcept : PartialBankVoice (6, 0.8f, 1.5f, 0.4f, 0.15f, 4000.0f) {}

protected:
    // Both factors grow with i, which keeps the partials off a harmonic series: 200, 395.5, 630
    // and so on up to 1567.5.
    float partialFrequency (int i) const noexcept override { return (200.0f + 150.0f * (float)i) * (1.0f + 0.13f * (float)i); }
};

class CrashVoice : public PartialBankVoice
{
public:
    CrashVoice() noexcept : PartialBankVoice (8, 0.7f, 1.6f, 0.55f, 0.1f, 3000.0f) {}

protected:
    // Gives 150 for the first partial and 3394.5 for the eighth.
    float partialFrequency (int i) const noexcept override { return (1.0f + 0.17f * (float)i) * (150.0f + 200.0f * (float)i); }
};

class RideVoice : public DrumVoiceBase
{
public:
    RideVoice() noexcept : DrumVoiceBase (0.4f) {}
    void prepare (double rate) override;
    void trigger (float v) override
    {
        velocity = v;
        strike.trigger();
        sustain.trigger();
    }
    void setDecay (float d) override
    {
        // The strike lasts 8 percent of the decay: a decay of 1.0 gives 0.08 for the noisy attack
        // and 1.0 for the ring.
        strike.setDecay (0.08f * d);
        sustain.setDecay (d);
    }
    void stop() override
    {
        strike.stop();
        sustain.stop();
        filter.reset();
    }
    float renderSample() override;

private:
    LinearDecayEnvelope strike, sustain;
    juce::dsp::IIR::Filter<float> filter;
    float phases[6] {}, frequencies[6] {};
};

class CowbellVoice : public FilteredVoice
{
public:
    CowbellVoice() noexcept : FilteredVoice (0.5f) {}
    void prepare (double rate) override;
    void trigger (float v) override
    {
        FilteredVoice::trigger (v);
        // Restarts both squares in step, so the beating between them is the same on every hit.
        phase1 = phase2 = 0.0f;
    }
    void setPitch (float p) override;
    float renderSample() override;

private:
    float phase1 = 0.0f, phase2 = 0.0f;
};
} // namespace AnalogDrums
