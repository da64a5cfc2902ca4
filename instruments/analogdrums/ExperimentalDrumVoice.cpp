/*
 * Renders five drum models that share a linear envelope, decaying body and click levels and one
 * noise filter. prepare sizes the buffers and derives the rate-dependent coefficients; the setters
 * then recompute only when a value changes. trigger clears the sound through stop and loads the
 * starting levels, after which renderSample steps the envelopes and takes its signal from the
 * oscillator, the spring loop or the noise grains. The result is scaled by the squared envelope,
 * velocity and level.
 */
#include "instruments/analogdrums/ExperimentalDrumVoice.h"

#include "effects/dsp/FastMath.h"

namespace AnalogDrums
{
void ExperimentalDrumVoice::prepare (double rate)
{
    sampleRate = env.sampleRate = rate;
    // The derived values depend on the rate, so both caches are dropped; otherwise setDecay below
    // could return early on an unchanged decay.
    decayValid = pitchValid = false;
    makeBandPass (noiseFilter, rate, std::min (0.3f * (float)rate, 2000.0f), 0.8f);
    if (model == 4)
    {
        // The longest delay asked for is 0.025 s / 0.25 = 0.1 s at the lowest pitch and ratio,
        // plus 8 % from body: 0.108 s fits in 0.16 s.
        delayLine.assign ((size_t)std::ceil (0.16 * rate) + 8, 0.0f);
        constexpr double times[4] = {0.0011, 0.0017, 0.0023, 0.0031};
        for (int k = 0; k < 4; ++k)
            allpassBuffer[k].assign ((size_t)std::max (1, (int)(rate * times[k])), 0.0f);
    }
    const float sr = (float)rate;
    loopLowpassCoefficient = 1.0f - std::exp (-twoPi * 4500.0f / sr);
    delaySmoothing = 1.0f - std::exp (-1.0f / (0.008f * sr));
    bodyCoefficient = std::exp (-1.0f / (sr * (model == 2 ? 0.045f : 0.03f)));
    clickCoefficient = std::exp (-1.0f / (0.0015f * sr));
    setDecay (decay);
    pitchUpdate();
    stop();
}

void ExperimentalDrumVoice::setDecay (float x)
{
    const float d = juce::jlimit (0.01f, 4.0f, x);
    if (decayValid && d == decay)
        return;
    decay = d;
    decayValid = true;
    env.setDecay (d);
    feedbackDirty = model == 4;
}

void ExperimentalDrumVoice::setPitch (float x)
{
    const float p = juce::jlimit (0.0f, 1.0f, x);
    if (pitchValid && p == pitch)
        return;
    pitch = p;
    pitchUpdate();
}

void ExperimentalDrumVoice::setPitchRatio (float r)
{
    // The base class calls setPitch with the same pitch, which would return early unless the cache
    // is dropped first.
    if (r != pitchRatio)
        pitchValid = false;
    DrumVoiceBase::setPitchRatio (r);
}

void ExperimentalDrumVoice::pitchUpdate() noexcept
{
    pitchValid = true;
    baseFrequency = category == kick ? 32.0f + 55.0f * pitch : category == snare ? 140.0f + 220.0f * pitch : 80.0f + 260.0f * pitch;
    feedbackDirty = model == 4;
    // In samples, shorter for a higher pitch: pitch 0.5 and ratio 1 at 44100 Hz give 0.0155 s,
    // about 684 samples.
    targetDelay = (0.025f - 0.019f * pitch) * (float)sampleRate / pitchRatio;
    if (noiseFilter.coefficients == nullptr)
        return;
    const float f = category == hiHat ? 3500.0f + 6500.0f * pitch : 800.0f + 4000.0f * pitch;
    const double w = 2.0 * juce::MathConstants<double>::pi * std::min (0.4f * (float)sampleRate, clampFrequency (f)) / sampleRate;
    const double alpha = std::sin (w) / 1.6;
    const double n = 1.0 / (1.0 + alpha);
    auto* c = noiseFilter.coefficients->getRawCoefficients();
    c[0] = (float)(alpha * n);
    c[1] = 0.0f;
    c[2] = (float)(-alpha * n);
    c[3] = (float)(-2.0 * std::cos (w) * n);
    c[4] = (float)((1.0 - alpha) * n);
}

void ExperimentalDrumVoice::trigger (float v)
{
    stop();
    velocity = v;
    env.trigger();
    click = 1.0f;
    body = 1.0f;
    // With position and velocity both 0 the resonator would never move; this starting speed is its
    // strike.
    if (model == 0)
        resonatorVelocity = 1.2f;
    grainCountdown = std::max (1, (int)(0.004 * sampleRate));
}

void ExperimentalDrumVoice::stop()
{
    env.stop();
    noiseFilter.reset();
    // Jumps to the target so that a new hit doesn't begin with a glide left over from the last
    // one.
    currentDelay = targetDelay;
    masterPhase = slavePhase = resonatorPosition = resonatorVelocity = 0.0f;
    click = body = loopLowpass = smooth1 = smooth2 = 0.0f;
    grainCountdown = 0;
    writeIndex = 0;
    for (int k = 0; k < 4; ++k)
    {
        allpassIndex[k] = 0;
        std::fill (allpassBuffer[k].begin(), allpassBuffer[k].end(), 0.0f);
    }
    std::fill (delayLine.begin(), delayLine.end(), 0.0f);
}

float ExperimentalDrumVoice::oscillator (float G) noexcept
{
    const float sr4 = 4.0f * (float)sampleRate;
    // Runs four substeps per output sample and returns only the last smoothed one, so the two
    // lowpass stages can damp content that would otherwise alias.
    for (int step = 0; step < 4; ++step)
    {
        float y = 0.0f;
        if (model == 0)
        {
            const float f = clampFrequency (baseFrequency + 70.0f * body);
            const float w = twoPi * f / sr4;
            const float k = 1.0f + 2.5f * body;
            // tanh (k x) / k acts like x for small swings and softens for large ones. The damping
            // rises from 0.035 to 0.335 as G falls from 1 to 0, which shortens the tail.
            const float acc = -FastMath::tanh (k * resonatorPosition) / k - (0.035f + 0.3f * (1.0f - G)) * resonatorVelocity;
            resonatorVelocity += acc * w;
            // Uses the velocity just updated; with the old one the swing would gain energy from
            // the stepping itself.
            resonatorPosition += resonatorVelocity * w;
            y = FastMath::tanh (1.4f * resonatorPosition);
        }
        else if (model == 1)
        {
            const float f = clampFrequency (baseFrequency + 95.0f * body);
            const float e = f / sr4;
            masterPhase += e;
            const float q = (1.0f + 5.5f * body) * e;
            float slave;
            if (masterPhase >= 1.0f)
            {
                masterPhase -= 1.0f;
                // Restarts the slave by the part of the step that lies after the wrap, not at 0:
                // with e = 0.004 and a master of 1.002 that is half of q.
                slave = (masterPhase / e) * q;
            }
            else
                slave = slavePhase + q;
            slavePhase = slave - std::floor (slave);
            y = std::sin (twoPi * slavePhase);
        }
        else
        {
            const float f = clampFrequency (baseFrequency + 95.0f * body);
            masterPhase += f / sr4;
            masterPhase -= std::floor (masterPhase);
            const float h = std::sin (twoPi * masterPhase);
            y = 0.8f * std::sin ((1.0f + 6.0f * body) * h) + 0.2f * h;
        }
        smooth1 += 0.422f * (y - smooth1);
        smooth2 += 0.422f * (smooth1 - smooth2);
    }
    return smooth2;
}

float ExperimentalDrumVoice::spring (float x) noexcept
{
    if (delayLine.empty())
        return 0.0f;
    const size_t N = delayLine.size();
    writeIndex %= N;
    if (feedbackDirty)
    {
        // Aims at a 60 dB fall of the loop over the decay time. 0.0082 s is the sum of the four
        // allpass delays; a 0.0155 s delay and a 0.2 s decay give 0.001^0.1185, about 0.44.
        feedback = juce::jlimit (0.0f, 0.985f, std::pow (0.001f, (targetDelay / (float)sampleRate + 0.0082f) / decay));
        feedbackDirty = false;
    }
    currentDelay += ((1.0f + 0.08f * body) * targetDelay - currentDelay) * delaySmoothing;
    float position = (float)writeIndex - currentDelay;
    if (position < 0.0f)
        position += (float)N;
    // The modulo is needed because adding N to a tiny negative position can round up to N itself.
    const auto i0 = (size_t)position % N;
    const float t = position - std::floor (position);
    float y = delayLine[i0] + (delayLine[(i0 + 1) % N] - delayLine[i0]) * t;
    constexpr float gains[4] = {0.55f, 0.6f, 0.65f, 0.7f};
    for (int k = 0; k < 4; ++k)
    {
        auto& buffer = allpassBuffer[k];
        const float v = buffer[allpassIndex[k]];
        // An allpass stage keeps the level of all frequencies but delays them differently, which
        // smears the echo.
        const float out = v - gains[k] * y;
        buffer[allpassIndex[k]] = y + gains[k] * out;
        allpassIndex[k] = (allpassIndex[k] + 1) % buffer.size();
        y = out;
    }
    loopLowpass += (y - loopLowpass) * loopLowpassCoefficient;
    delayLine[writeIndex] = std::tanh (loopLowpass) * feedback + x;
    writeIndex = (writeIndex + 1) % N;
    return 0.3f * x + 1.3f * loopLowpass;
}

float ExperimentalDrumVoice::renderSample()
{
    if (!env.active)
        return 0.0f;
    const float G = env.next();
    body *= bodyCoefficient;
    click *= clickCoefficient;
    float s = 0.0f;
    if (model == 3)
    {
        if (--grainCountdown <= 0)
        {
            const float u1 = streamA(), u2 = streamA();
            const float quiet = 1.0f - G;
            // Gaps grow as the envelope falls: 1.8..4.2 ms at the start, about 32..74 ms near the
            // end.
            grainCountdown = std::max (1, (int)((0.05f * quiet * quiet + 0.003f) * (float)sampleRate * (0.6f + 0.4f * (u1 + 1.0f))));
            click = 0.45f + 0.275f * (u2 + 1.0f);
        }
        s = 1.5f * click * noiseFilter.processSample (noise());
    }
    else if (model == 4)
        s = spring (click * noiseFilter.processSample (noise()));
    else
    {
        s = 0.85f * oscillator (G);
        if (model == 2 && category == snare)
            s += 0.25f * body * noiseFilter.processSample (noise());
    }
    return G * G * s * velocity * level;
}
} // namespace AnalogDrums
