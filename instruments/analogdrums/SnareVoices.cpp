/*
 * Renders the snares, the rim shot and the clap. The first three step a tone and a noise envelope
 * per sample, sum a sine body with noise and saturate the mix; they fall silent when both
 * envelopes have ended. The clap instead runs a small countdown that restarts a fast-decaying
 * noise level, laid over a longer tail.
 */
#include "instruments/analogdrums/SnareVoices.h"

namespace AnalogDrums
{
void SnareVoice::prepare (double rate)
{
    prepareEnvelopes (rate);
    makeHighPass (filter, rate, 1000.0f);
}

float SnareVoice::renderSample()
{
    if (!tone.active && !noiseEnv.active)
        return 0.0f;
    const float a = tone.next(), b = noiseEnv.next();
    const float s = std::sin (phase1);
    // The squared tone envelope bends the body downwards: pitch 0.5 gives 250 at the hit and
    // settles at 190.
    advance (phase1, 140.0f + 100.0f * pitch + 60.0f * a * a);
    const float nh = filter.processSample (noise());
    return fastTanh ((0.6f * nh * b + 0.4f * s * a) * 1.5f) * velocity * level;
}

void Snare808Voice::prepare (double rate)
{
    prepareEnvelopes (rate);
    makeBandPass (filter, rate, 3000.0f, 1.5f);
}

float Snare808Voice::renderSample()
{
    if (!tone.active && !noiseEnv.active)
        return 0.0f;
    const float a = tone.next(), b = noiseEnv.next();
    const float base = 170.0f + 80.0f * pitch;
    advance (phase1, 40.0f * a * a + base);
    advance (phase2, 30.0f * a * a + 1.47f * base);
    const float nb = filter.processSample (noise());
    return fastTanh ((0.55f * nb * b + (0.6f * std::sin (phase1) + 0.4f * std::sin (phase2)) * a * 0.45f) * 1.4f) * velocity
           * level;
}

float RimShotVoice::renderSample()
{
    if (!tone.active && !noiseEnv.active)
        return 0.0f;
    const float a = tone.next(), b = noiseEnv.next();
    advance (phase1, 800.0f + 1200.0f * pitch);
    const float n = noise();
    return fastTanh ((0.2f * n * b + 0.8f * std::sin (phase1) * a) * 2.5f) * velocity * level;
}

void ClapVoice::prepare (double rate)
{
    sampleRate = tail.sampleRate = rate;
    makeBandPass (filter, rate, 1500.0f, 1.2f);
}

void ClapVoice::setPitch (float p)
{
    pitch = p;
    setBandPassInPlace (filter, sampleRate, clampFrequency (1000.0f + 3000.0f * p), 1.2f);
}

void ClapVoice::trigger (float v)
{
    velocity = v;
    tail.trigger();
    burstCount = 3;
    burstLevel = 1.0f;
    // The countdown is held in samples, so prepare must have set the rate: 0.012 at 44.1 kHz gives
    // 529.
    burstTimer = (int)(0.012 * sampleRate);
}

void ClapVoice::stop()
{
    tail.stop();
    burstCount = burstTimer = 0;
    burstLevel = 0.0f;
    filter.reset();
}

float ClapVoice::renderSample()
{
    float a = 0.0f;
    // A short tail can end before the bursts do, so the voice goes silent only when the burst
    // count is used up as well.
    if (tail.active)
        a = tail.next();
    else if (burstCount <= 0)
        return 0.0f;
    // Count 3 stands for the burst begun by trigger. The timer restarts the level after 12 ms and
    // again after 10 ms more, so bursts start at 0, 12 and 22 ms; the third expiry only brings the
    // count to zero.
    if (burstCount > 0 && --burstTimer <= 0)
    {
        --burstCount;
        if (burstCount > 0)
        {
            burstLevel = 1.0f;
            burstTimer = (int)(0.01 * sampleRate);
        }
    }
    // Applied per sample, this halves the level in about 86 samples; after the 441 samples between
    // bursts at 44.1 kHz some 3 percent is left.
    burstLevel *= 0.992f;
    const float nb = filter.processSample (noise());
    return fastTanh (nb * (0.6f * burstLevel + a) * 1.8f) * velocity * level;
}
} // namespace AnalogDrums
