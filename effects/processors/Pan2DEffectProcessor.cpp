/*
 * Moves a stereo signal along a cyclic path, either by panning both channels or by changing their
 * levels. The effect processor hands settings from setState to the audio side through atomics and
 * a dirty flag, and works out a rate for each block. The kernel smooths those settings per sample,
 * advances its phase and asks pan2DPathShape for a position. The phase and smoothed values persist
 * between blocks, so prepare must run before process and reset starts the path over.
 */
#include "effects/processors/Pan2DEffectProcessor.h"

#include "Common/SharedConstants.h"
#include "effects/dsp/ModulationShapes.h"

#include <cmath>

namespace
{
constexpr float twoPi = 6.28318530717958647692f;
constexpr float pattern[8] = {0.27745479f, 0.65458155f, 0.47956055f, 0.23474479f,
                              0.60067141f, 0.11670100f, 0.91032273f, 0.26349279f};

float smoothstep (float x) noexcept
{
    return x * x * (3.0f - 2.0f * x);
}

float limited01 (float v) noexcept
{
    // The finite test is needed because NaN fails every comparison and would pass through jlimit.
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}
} // namespace

// Maps a phase to a position in 0..1, repeating every whole cycle. Roundness blends through four
// curves, one pair per third: triangle to cosine, cosine to a flattened cosine, and that to a
// smooth curve through the pattern table. Roundness 0.5 lies midway in the second third, so it
// mixes the two middle curves equally.
float pan2DPathShape (float phase, float roundness) noexcept
{
    float c = phase - std::floor (phase);
    if (!std::isfinite (c))
        c = 0.0f;
    const float theta = twoPi * c;
    const float d = limited01 (roundness);
    const float t = std::abs (std::fmod (2.0f * c, 2.0f) - 1.0f);
    const float cosine = (std::cos (theta) + 1.0f) * 0.5f;
    const float square = (std::tanh (2.5f * std::cos (theta)) * TanhCurveNorm + 1.0f) * 0.5f;
    if (d < 1.0f / 3.0f)
        return t + (cosine - t) * smoothstep (std::min (3.0f * d, 1.0f));
    if (d < 2.0f / 3.0f)
        return cosine + (square - cosine) * smoothstep (juce::jlimit (0.0f, 1.0f, (d - 1.0f / 3.0f) * 3.0f));

    // The limit matters when c rounds up to 1: a phase of -1e-9 gives c = 1, and index 8 would lie
    // outside the table. With i = 7 and w = 1 the curve lands on the first entry, as the cycle
    // requires.
    const int i = std::min (7, (int)std::floor (8.0f * c));
    const float w = 8.0f * c - (float)i;
    const float p0 = pattern[(i + 7) % 8], p1 = pattern[i], p2 = pattern[(i + 1) % 8], p3 = pattern[(i + 2) % 8];
    // Catmull-Rom interpolation, which passes through p1 at w = 0 and p2 at w = 1. It can
    // overshoot between them, hence the limit.
    const float a = juce::jlimit (0.0f, 1.0f,
                                  0.5f * (2.0f * p1 + (p2 - p0) * w + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * w * w +
                                          (3.0f * p1 - p0 - 3.0f * p2 + p3) * w * w * w));
    return square + (a - square) * smoothstep (juce::jlimit (0.0f, 1.0f, (d - 2.0f / 3.0f) * 3.0f));
}

void Pan2DKernel::prepare (double sr)
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    // Smoothing with a 5 ms time constant; about 0.9958 at 48000 Hz.
    pole = (float)std::exp (-1.0 / (0.005 * sampleRate));
    reset();
}

void Pan2DKernel::reset() noexcept
{
    phase = 0.0;
    // Makes the next stereo block take its settings at once instead of gliding from old ones.
    firstBlock = true;
    last.phase = 0.0f;
    reported.store (last);
}

void Pan2DKernel::process (juce::AudioBuffer<float>& buffer, float spread, float rateHz, float roundness, float offset,
                           int mode)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples(), channels = buffer.getNumChannels();
    // The rate is held to 0.001..30 Hz, and a non-finite one becomes 0.001, so the phase always
    // moves forward.
    float m = std::isfinite (rateHz) ? std::min (rateHz, 30.0f) : 0.001f;
    if (m < 0.001f)
        m = 0.001f;

    // Without two channels the audio stays untouched but the path keeps running: 480 samples at
    // 48000 Hz and 2 Hz advance it by 0.02. A long block may span several cycles, so floor removes
    // them all.
    if (channels < 2)
    {
        phase += (double)n / sampleRate * m;
        phase -= std::floor (phase);
        last.phase = (float)phase;
        reported.store (last);
        return;
    }

    const float g = limited01 (spread), f = limited01 (roundness), e = limited01 (offset);
    if (firstBlock)
    {
        spreadSmoothed = g;
        roundnessSmoothed = f;
        offsetSmoothed = e;
        speedSmoothed = m;
        firstBlock = false;
    }
    buffer.setNotClear();
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const float o = pole;
    for (int i = 0; i < n; ++i)
    {
        speedSmoothed = o * speedSmoothed + (1.0f - o) * m;
        spreadSmoothed = o * spreadSmoothed + (1.0f - o) * g;
        roundnessSmoothed = o * roundnessSmoothed + (1.0f - o) * f;
        offsetSmoothed = o * offsetSmoothed + (1.0f - o) * e;
        // The phase is accumulated from the smoothed speed, so a change of rate bends the path
        // without a jump.
        phase += speedSmoothed / sampleRate;
        while (phase > 1.0)
            phase -= 1.0;
        const float a = pan2DPathShape ((float)phase, roundnessSmoothed);
        const float b = offsetSmoothed != 0.0f
                            ? pan2DPathShape (std::fmod (offsetSmoothed + (float)phase, 1.0f), roundnessSmoothed)
                            : a;
        const float s = spreadSmoothed;
        if (mode == 1)
        {
            // Each gain moves between 1 - s and 1: with spread 0.5 and position 0 it is 0.5, and
            // with spread 0 the signal is unchanged.
            left[i] *= (1.0f - s) + s * a;
            right[i] *= (1.0f - s) + s * b;
        }
        else
        {
            // Each input channel gets its own place, 0 for left and 1 for right. Spread 0 gives pL
            // = 0 and pR = 1, which leaves the stereo signal as it was. Dividing by v offsets the
            // build-up when both land close together: with both at 0.5, each output is half of l
            // plus half of r.
            const float pL = s * a, pR = 1.0f - (1.0f - b) * s;
            auto root = [] (float x) { return std::sqrt (std::max (0.0f, x)); };
            const float v = std::sqrt (1.0f + root (pL) * root (pR) + root (1.0f - pL) * root (1.0f - pR));
            const float l = left[i], r = right[i];
            left[i] = (root (1.0f - pL) * l + root (1.0f - pR) * r) / v;
            right[i] = (root (pL) * l + root (pR) * r) / v;
        }
    }
    // Published once per block, after the loop, so a reader sees the values of the last sample.
    last = {(float)phase, spreadSmoothed, roundnessSmoothed, offsetSmoothed, speedSmoothed};
    reported.store (last);
}

Pan2DEffectProcessor::Pan2DEffectProcessor()
{
    addModulatableParameter ("spread", &spread, 0.0f, 1.0f);
    addModulatableParameter ("speed", &speed, 0.1f, 10.0f);
    addModulatableParameter ("roundness", &roundness, 0.0f, 1.0f);
    addModulatableParameter ("phase", &phaseOffset, 0.0f, 1.0f);
}

// Keeps the state twice: the full record under the mutex for getState, and single atomics so that
// applyPendingState needs no lock. The flag is raised last, once all values are in place.
void Pan2DEffectProcessor::setState (const juce::var& json)
{
    const auto s = Pan2DState::fromVar (json);
    {
        const std::lock_guard<std::mutex> lock (pendingMutex);
        pending = s;
    }
    pendingMode.store (s.mode);
    pendingDivision.store (s.syncDivision);
    pendingSync.store (s.tempoSync);
    pendingSpread.store (s.spread);
    pendingSpeed.store (s.speed);
    pendingRoundness.store (s.roundness);
    pendingPhase.store (s.phase);
    pendingStateDirty.store (true, std::memory_order_release);
}

juce::var Pan2DEffectProcessor::getState() const
{
    const std::lock_guard<std::mutex> lock (pendingMutex);
    return pending.limited().toVar();
}

// Copies only when a new state has arrived. The mode is not part of this copy; processBlock reads
// its atomic directly.
void Pan2DEffectProcessor::applyPendingState()
{
    if (!pendingStateDirty.exchange (false, std::memory_order_acq_rel))
        return;
    spread = limited01 (pendingSpread.load());
    roundness = limited01 (pendingRoundness.load());
    phaseOffset = limited01 (pendingPhase.load());
    speed = juce::jlimit (0.1f, 10.0f, pendingSpeed.load());
    liveSync = pendingSync.load();
    liveDivision = pendingDivision.load();
}

void Pan2DEffectProcessor::prepareToPlay (double sampleRate, int)
{
    kernel.prepare (sampleRate);
    applyPendingState();
}

void Pan2DEffectProcessor::reset()
{
    kernel.reset();
}

void Pan2DEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    applyPendingState();
    // The rate is worked out for every block, so a change of tempo or speed takes effect without a
    // new state.
    const auto rate = (float)ModulationShapes::lfoRateHz (speed, liveSync, liveDivision, tempo);
    kernel.process (buffer, spread, rate, roundness, phaseOffset, pendingMode.load());
}
