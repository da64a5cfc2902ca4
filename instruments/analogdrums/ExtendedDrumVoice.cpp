/*
 * Renders drum models numbered 0 to 14 from shared parts: a bank of twelve partials, filtered
 * noise, a noise level and a pitch envelope. prepare installs the filter coefficient sets, which
 * the pitch update then rewrites in place, and ends in silence. trigger clears the sounding state
 * and loads the starting levels; renderSample steps the envelopes and combines the parts by model
 * number. Start phases, grains and clap timing are drawn from stream A, so the same seed and calls
 * repeat them.
 */
#include "instruments/analogdrums/ExtendedDrumVoice.h"

namespace AnalogDrums
{
namespace
{
// Partial frequencies as multiples of the base frequency; pitchUpdate turns one of the three
// tables into Hz.
constexpr float membrane[12] = {1.0f, 1.59f, 2.14f, 2.3f, 2.65f, 2.92f, 3.5f, 3.6f, 4.06f, 4.23f, 4.6f, 4.9f};
constexpr float plate[12] = {1.0f, 1.39f, 1.91f, 2.57f, 3.14f, 4.07f, 4.81f, 5.93f, 7.12f, 8.37f, 9.71f, 11.3f};
constexpr float bell[12] = {1.0f, 2.01f, 2.76f, 4.07f, 5.43f, 6.79f, 8.21f, 9.43f, 10.8f, 12.1f, 13.7f, 15.3f};

} // namespace

const float* ExtendedDrumVoice::ratios() const noexcept
{
    switch (model)
    {
        case 3: case 4: case 5: case 10: return membrane;
        case 8: return bell;
        default: return plate;
    }
}

float ExtendedDrumVoice::baseFrequency() const noexcept
{
    switch (model)
    {
        case 3: return 130.0f + 170.0f * pitch;
        case 4: return 100.0f + 220.0f * pitch;
        case 5: return 220.0f + 400.0f * pitch;
        case 6: return 180.0f + 300.0f * pitch;
        case 7: return 1200.0f + 1800.0f * pitch;
        case 8: return 300.0f + 900.0f * pitch;
        case 9: return 350.0f + 650.0f * pitch;
        case 10: return 35.0f + 45.0f * pitch;
        case 14: return 65.0f + 160.0f * pitch;
        // The remaining models set their frequencies in renderSample or don't use the partials, so
        // they need no base.
        default: return 0.0f;
    }
}

void ExtendedDrumVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    inverseRate = (float)(1.0 / rate);
    decayValid = pitchValid = false;
    makeHighPass (noiseFilter, rate, std::min (0.2f * (float)rate, 1800.0f));
    if (model == 11)
        for (auto& f : clapFilter)
            makeBandPass (f, rate, std::min (0.2f * (float)rate, 1500.0f), 0.8f);
    // Time constant of the noise level: 0.7 ms for model 13, whose grains keep refreshing it, and
    // 4 ms otherwise.
    noiseLevelCoefficient = std::exp (-1.0f / ((float)rate * (model == 13 ? 0.0007f : 0.004f)));
    setDecay (decay);
    pitchUpdate();
    stop();
}

void ExtendedDrumVoice::setDecay (float x)
{
    const float d = juce::jlimit (0.01f, 4.0f, x);
    if (decayValid && d == decay)
        return;
    decay = d;
    decayValid = true;
    env.setDecay (d);
    const float sr = (float)sampleRate;
    for (int i = 0; i < 12; ++i)
    {
        // Higher partials die faster. k is the number of time constants within the decay: with k =
        // 3 partial 0 falls to about 5 %, with k = 10.15 partial 11 to almost nothing. Model 14
        // uses 0.7 to 3.45 and rings longer.
        const float k = model == 14 ? 0.7f + 0.25f * (float)i : 3.0f + 0.65f * (float)i;
        partialDecay[i] = std::exp (-k / (sr * d));
    }
    const float t = model == 0 ? 0.009f : model == 12 ? 0.065f : model == 14 ? std::min (0.15f * d, 0.08f) : 0.018f;
    pitchEnvelopeCoefficient = std::exp (-1.0f / (sr * t));
}

void ExtendedDrumVoice::setPitch (float x)
{
    const float p = juce::jlimit (0.0f, 1.0f, x);
    if (pitchValid && p == pitch)
        return;
    pitch = p;
    // Before prepare there are no second-order sets to rewrite; prepare runs the update.
    if (!hasSecondOrderSet (noiseFilter))
        return;
    pitchUpdate();
}

void ExtendedDrumVoice::setPitchRatio (float r)
{
    // Without this the setPitch call inside the base class would see an unchanged pitch and skip
    // the retuning.
    if (r != pitchRatio)
        pitchValid = false;
    DrumVoiceBase::setPitchRatio (r);
}

void ExtendedDrumVoice::pitchUpdate() noexcept
{
    pitchValid = true;
    const float c = baseFrequency();
    const float* table = ratios();
    // The pitch ratio is left out here and multiplied in at render time; the filters below get it
    // through clampFrequency.
    for (int i = 0; i < 12; ++i)
        partialFrequency[i] = c * table[i];
    const float top = 0.4f * (float)sampleRate;
    if (model == 13)
        setBandPassInPlace (noiseFilter, sampleRate, std::min (top, clampFrequency (2500.0f + 6500.0f * pitch)), 0.7f);
    else
    {
        const float f = model == 6 || model == 7 ? 3500.0f + 4000.0f * pitch : 1200.0f + 2200.0f * pitch;
        setHighPassInPlace (noiseFilter, sampleRate, std::min (top, clampFrequency (f)));
    }
    // The four claps get different bands: at pitch 0.5 and ratio 1 they sit at 2050, 2310, 2570
    // and 2830 Hz.
    if (model == 11)
        for (int k = 0; k < 4; ++k)
            setBandPassInPlace (clapFilter[k], sampleRate, std::min (top, clampFrequency (850.0f + 2400.0f * pitch + 260.0f * (float)k)),
                                0.7f + 0.2f * (float)k);
}

void ExtendedDrumVoice::trigger (float v)
{
    stop();
    velocity = v;
    env.trigger();
    noiseLevel = 1.0f;
    pitchEnvelope = 1.0f;
    for (int i = 0; i < 12; ++i)
    {
        partialAmplitude[i] = 1.0f / (1.0f + 0.65f * (float)i);
        // Random start phases make the hits of these models differ; the others start their
        // partials at 0.
        if (model == 6 || model == 7 || model == 9)
            partialPhase[i] = (streamA() + 1.0f) * 0.5f;
    }
    // A count of 1 makes model 13 draw its first grain on the first sample.
    grainCountdown = model == 13 ? 1 : std::max (1, (int)(0.006 * sampleRate));
    if (model == 11)
    {
        // Spreads four claps over at most 35 ms. With a decay of 0.2 s clap 0 is immediate and
        // clap 3 follows after about 30..35 ms, since j varies from 0.85 to 1.
        const float dc = std::min (0.45f * decay, 0.035f);
        for (int k = 0; k < 4; ++k)
        {
            const float j = 0.85f + 0.075f * (streamA() + 1.0f);
            clapDelay[k] = (int)(j * dc * (float)k / 3.0f * (float)sampleRate);
        }
    }
}

void ExtendedDrumVoice::stop()
{
    env.stop();
    for (int i = 0; i < 12; ++i)
        partialPhase[i] = partialAmplitude[i] = 0.0f;
    noiseLevel = pitchEnvelope = 0.0f;
    grainCountdown = 0;
    noiseFilter.reset();
    for (int k = 0; k < 4; ++k)
    {
        // -1 means that no clap is pending; renderSample also leaves it there once a clap has
        // fired.
        clapDelay[k] = -1;
        clapLevel[k] = 0.0f;
        if (model == 11)
            clapFilter[k].reset();
    }
}

float ExtendedDrumVoice::partialSine (int i, float f) noexcept
{
    // The increment is below 0.45 of a turn, so one subtraction keeps the phase in 0..1.
    const float increment = f * pitchRatio * inverseRate;
    // Too close to half the rate: the partial is silent and its phase stands still.
    if (increment >= 0.45f)
        return 0.0f;
    float& phase = partialPhase[i];
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
    return sinTurns (phase);
}

float ExtendedDrumVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float G = env.next();
    noiseLevel *= noiseLevelCoefficient;
    pitchEnvelope *= pitchEnvelopeCoefficient;
    const float L = noiseLevel, e = pitchEnvelope;
    // Models 6 and 11 don't use this signal. For model 6 it would also disturb the filter's state,
    // since that filter later runs over the summed squares.
    const float H = model == 6 || model == 11 ? 0.0f : noiseFilter.processSample (noise());
    float out = 0.0f;
    switch (model)
    {
        case 0:
        {
            const float s = partialSine (0, 35.0f + 45.0f * pitch + 180.0f * e);
            out = 0.9f * s * G * G + 0.3f * H * L;
            break;
        }
        case 1:
        {
            const float s = partialSine (0, 35.0f + 45.0f * pitch + 260.0f * e);
            // The drive falls from about 8.2 to 1.2, so the attack is heavily distorted and the
            // tail much rounder.
            out = (0.65f * std::tanh ((1.2f + 7.0f * e) * s) + 0.25f * s) * G * G + 0.18f * H * L;
            break;
        }
        case 2:
        {
            const float y = 140.0f + 180.0f * pitch;
            const float x = partialSine (1, 2.73f * y);
            // Called only to advance phase 0; the modulated sine below reads that phase directly.
            partialSine (0, y + 90.0f * e);
            const float w = std::sin (4.0f * e * x + twoPi * partialPhase[0]);
            out = 0.6f * w * G * G * G + 0.5f * H * G * G;
            break;
        }
        case 12:
        {
            // Squaring e makes the sweep fall faster than the pitch envelope: at pitch 0.5 from
            // near 1955 Hz towards 205 Hz.
            const float s = partialSine (0, (900.0f + 1700.0f * pitch) * e * e + 90.0f + 230.0f * pitch);
            out = 0.9f * s * G * G;
            break;
        }
        case 13:
            if (--grainCountdown <= 0)
            {
                const float u1 = streamA(), u2 = streamA();
                // At pitch 0.5 the grains follow every 0.83..2.5 ms; a higher pitch packs them
                // closer.
                grainCountdown = std::max (1, (int)((0.001f + 0.001f * (u1 + 1.0f)) / (pitch + 0.7f) * (float)sampleRate));
                noiseLevel = 0.4f + 0.3f * (u2 + 1.0f);
            }
            // Reads noiseLevel rather than L, which was copied before a new grain could raise it.
            out = 1.1f * H * noiseLevel * G;
            break;
        case 11:
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                if (clapDelay[k] >= 0)
                {
                    // Counts down to 0, fires on that sample and ends at -1, which opens the quiet
                    // tail in t.
                    const int was = clapDelay[k]--;
                    if (was == 0)
                        clapLevel[k] = 0.8f + 0.2f * streamA();
                }
                const float nk = clapFilter[k].processSample (noise());
                const float t = clapDelay[k] < 0 ? 0.12f * G * G : 0.0f;
                sum += (clapLevel[k] + t) * nk;
                clapLevel[k] *= noiseLevelCoefficient;
            }
            out = 0.65f * G * sum;
            break;
        }
        case 6:
        {
            float sum = 0.0f;
            for (int i = 0; i < 12; ++i)
            {
                const float f = partialFrequency[i] * pitchRatio;
                if (f >= 0.45f * (float)sampleRate)
                    continue;
                partialPhase[i] += f / (float)sampleRate;
                partialPhase[i] -= std::floor (partialPhase[i]);
                sum += blepSquareTurns (partialPhase[i], f / (float)sampleRate);
            }
            out = noiseFilter.processSample (0.22f * sum) * G * G;
            break;
        }
        default:
        {
            if (model == 7 && --grainCountdown <= 0)
            {
                grainCountdown = std::max (1, (int)((0.004f + 0.004f * (streamA() + 1.0f)) * (float)sampleRate));
                // Adds energy to partials that are already fading, less for the higher ones and
                // less as G falls.
                for (int i = 0; i < 12; ++i)
                    partialAmplitude[i] += 0.16f * (streamA() + 1.0f) * G / (float)(i + 1);
            }
            const float glide = model == 14 ? 1.0f + 0.025f * e : (model == 3 || model == 4 || model == 5 || model == 10 ? 1.0f + 0.07f * e : 1.0f);
            // The bank as partialSine plays it, one partial per lane: phases, then sines, then the sum.
            float sines[12];
            for (int i = 0; i < 12; ++i)
            {
                const float increment = glide * partialFrequency[i] * pitchRatio * inverseRate;
                // Used for selection instead of a branch, so the loop can vectorise; a partial
                // that is too high keeps its phase and adds 0.
                const bool sounding = increment < 0.45f;
                float phase = partialPhase[i] + increment;
                phase = phase >= 1.0f ? phase - 1.0f : phase;
                const float sine = sinPhaseTurns (phase);
                partialPhase[i] = sounding ? phase : partialPhase[i];
                sines[i] = sounding ? sine : 0.0f;
            }
            float M = 0.0f;
            for (int i = 0; i < 12; ++i)
            {
                M += partialAmplitude[i] * sines[i];
                partialAmplitude[i] *= partialDecay[i];
            }
            const float Mp = 0.45f * G * M;
            switch (model)
            {
                case 3: out = Mp + 0.5f * H * G * G; break;
                case 4: out = Mp + 0.16f * H * L; break;
                case 5: out = 0.35f * H * L + Mp * G; break;
                case 7: out = Mp + 0.12f * H * L; break;
                case 8: out = Mp + 0.05f * H * L; break;
                case 9: out = Mp + 0.2f * H * L; break;
                case 10: out = Mp + 0.12f * H * L; break;
                // e starts near 1 and falls, so the bank swells in instead of striking at once.
                case 14: out = 0.06f * H * L + (1.0f - e) * Mp; break;
                default: break;
            }
            break;
        }
    }
    return out * velocity * level;
}
} // namespace AnalogDrums
