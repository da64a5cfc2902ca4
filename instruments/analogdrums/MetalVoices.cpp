/*
 * Renders the hi-hats and cymbals sample by sample. In prepare a voice stores the sample rate,
 * passes it to its envelopes and designs its filter, and the two partial banks also fill their
 * frequency tables. While an envelope is active, renderSample mixes noise, sines or squares,
 * filters the mix and applies the envelope, velocity and level. Voices whose filter follows the
 * pitch redesign it in setPitch, which reads the stored rate, so prepare has to come first.
 */
#include "instruments/analogdrums/MetalVoices.h"

namespace AnalogDrums
{
void HiHatVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    // Uses the pitch already stored, so a new sample rate keeps the cutoff that setPitch last
    // chose.
    makeHighPass (filter, rate, 6000.0f + 4000.0f * pitch);
}

void HiHatVoice::setPitch (float p)
{
    pitch = p;
    setHighPassInPlace (filter, sampleRate, clampFrequency (6000.0f + 4000.0f * p));
}

float HiHatVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float a = env.next();
    const float n = noise();
    advance (phase, 8000.0f + 2000.0f * pitch);
    const float x = 0.3f * std::sin (1.414f * phase) * std::sin (phase) + 0.7f * n;
    // The envelope scales the filter's output here, whereas HiHatFMVoice scales the signal before
    // it enters the filter.
    return filter.processSample (x) * a * velocity * level;
}

void HiHatFMVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    makeHighPass (filter, rate, 5000.0f);
}

float HiHatFMVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float a = env.next();
    const float base = 4000.0f + 4000.0f * pitch;
    advance (modulator, 1.4142f * base);
    // The modulation index falls from 5 at a = 1 to 2 at a = 0, so the tone gets duller during the
    // decay but stays frequency-modulated to the end.
    const float m = std::sin (modulator) * (2.0f + 3.0f * a);
    advance (carrier, base);
    const float x = 0.4f * std::sin (0.7f * m + 2.71f * carrier) + 0.6f * std::sin (carrier + m);
    return filter.processSample (x * a) * velocity * level;
}

void NoiseHatVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    makeBandPass (filter, rate, 8000.0f, 1.5f);
}

void NoiseHatVoice::setPitch (float p)
{
    pitch = p;
    setBandPassInPlace (filter, sampleRate, clampFrequency (juce::jlimit (200.0f, 19000.0f, 5000.0f + 8000.0f * p)), 1.5f);
}

float NoiseHatVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float a = env.next();
    return filter.processSample (noise()) * a * 1.5f * velocity * level;
}

void ShakerVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    makeBandPass (filter, rate, 6000.0f, 1.0f);
}

void ShakerVoice::setPitch (float p)
{
    pitch = p;
    setBandPassInPlace (filter, sampleRate, clampFrequency (juce::jlimit (200.0f, 19000.0f, 4000.0f + 6000.0f * p)), 0.8f);
}

float ShakerVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float a = env.next();
    // The rate is 20 + 40 * pitch cycles per second, so pitch 0.5 gives 40 and a period of 1102.5
    // samples at 44.1 kHz. A step is a tiny part of a turn, so one subtraction is enough to wrap.
    tremolo += twoPi * (20.0f + 40.0f * pitch) / (float)sampleRate;
    if (tremolo >= twoPi)
        tremolo -= twoPi;
    // The tremolo gain swings between 0.2 and 1.0, so the noise pulses without dropping out.
    return filter.processSample (noise()) * a * (0.4f * std::sin (tremolo) + 0.6f) * 1.3f * velocity * level;
}

void PartialBankVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    makeHighPass (filter, rate, highPass);
    for (int i = 0; i < count; ++i)
    {
        // Phases are cleared here and not in trigger, so a new hit picks the partials up wherever
        // the last one left them.
        phases[i] = 0.0f;
        // The virtual call belongs here: in the PartialBankVoice constructor the derived override
        // could not be reached yet.
        frequencies[i] = partialFrequency (i);
    }
}

float PartialBankVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float a = env.next();
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        // The table holds unpitched values that are scaled per sample, so a pitch change is heard
        // at once. The first standard cymbal partial, 200, becomes 310 at pitch 0.5.
        const float f = advance (phases[i], (spreadBase + spreadPitch * pitch) * frequencies[i]);
        sum += square (phases[i], f);
    }
    const float n = noise();
    return filter.processSample (noiseMix * n + toneMix * sum) * a * velocity * level;
}

void RideVoice::prepare (double rate)
{
    sampleRate = strike.sampleRate = sustain.sampleRate = rate;
    makeHighPass (filter, rate, 2000.0f);
    for (int i = 0; i < 6; ++i)
    {
        phases[i] = 0.0f;
        frequencies[i] = (1.0f + 0.11f * (float)i) * (180.0f + 130.0f * (float)i);
    }
}

float RideVoice::renderSample()
{
    // The strike ends long before the sustain, so the voice may stop only when both have run out.
    if (!strike.active && !sustain.active)
        return 0.0f;
    const float a = strike.next(), b = sustain.next();
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        advance (phases[i], (0.8f + 1.5f * pitch) * frequencies[i]);
        sum += std::sin (phases[i]);
    }
    const float n = noise();
    // Noise belongs to the strike alone; the sustain carries just the sines, which leaves a pure
    // ring after the hit.
    return filter.processSample ((0.5f * n + 0.08f * sum) * a + 0.12f * sum * b) * velocity * level;
}

void CowbellVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    makeBandPass (filter, rate, 800.0f, 2.0f);
}

void CowbellVoice::setPitch (float p)
{
    pitch = p;
    setBandPassInPlace (filter, sampleRate, clampFrequency (juce::jlimit (200.0f, 19000.0f, 600.0f + 400.0f * p)), 2.0f);
}

float CowbellVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float a = env.next();
    const float base = 540.0f + 200.0f * pitch;
    const float f1 = advance (phase1, base);
    const float f2 = advance (phase2, 1.476f * base);
    // Halving the sum keeps two squares within the peak of one. At pitch 0.5 they run at 640 and
    // about 945.
    const float x = (square (phase1, f1) + square (phase2, f2)) * 0.5f;
    return filter.processSample (x) * a * 1.5f * velocity * level;
}
} // namespace AnalogDrums
