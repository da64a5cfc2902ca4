/*
 * Filters a block in place, then scales it with a slowly moving guard gain derived from the peaks
 * before and after the filter. Settings arrive through atomics; the live cutoff, resonance and
 * drive are registered by address as modulation targets, so they are limited again each time they
 * are pushed to the kernel. The guard gain carries over from block to block, which keeps the level
 * continuous.
 */
#include "effects/processors/FilterEffectProcessor.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

float peakOf (const juce::AudioBuffer<float>& b, int channels) noexcept
{
    if (b.hasBeenCleared())
        return 0.0f;
    float p = 0.0f;
    for (int c = 0; c < channels; ++c)
        p = std::max (p, b.getMagnitude (c, 0, b.getNumSamples()));
    return p;
}
} // namespace

FilterEffectProcessor::FilterEffectProcessor()
{
    addModulatableParameter ("cutoff", &liveCutoff, 20.0f, 20000.0f, ModulatableParameter::logarithmic);
    addModulatableParameter ("resonance", &liveResonance, 0.0f, 1.0f, 0);
    addModulatableParameter ("drive", &liveDrive, 0.0f, 1.0f, 0);
}

void FilterEffectProcessor::setState (const juce::var& v)
{
    const auto s = FilterState::fromVar (v);
    pending.enabled.store (s.enabled, relaxed);
    pending.cutoff.store (s.cutoff, relaxed);
    pending.resonance.store (s.resonance, relaxed);
    pending.drive.store (s.drive, relaxed);
    pending.filterType.store (s.filterType, relaxed);
    pending.slope.store (s.slope, relaxed);
    pending.character.store (s.character, relaxed);
    // The release store comes last, so whoever sees the flag through the acquiring exchange also
    // sees the relaxed stores above.
    pendingStateDirty.store (true, std::memory_order_release);
}

void FilterEffectProcessor::applyPendingState()
{
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    liveCutoff = juce::jlimit (20.0f, 20000.0f, pending.cutoff.load (relaxed));
    liveResonance = juce::jlimit (0.0f, 1.0f, pending.resonance.load (relaxed));
    liveDrive = juce::jlimit (0.0f, 1.0f, pending.drive.load (relaxed));
}

juce::var FilterEffectProcessor::getState() const
{
    FilterState s;
    s.enabled = pending.enabled.load (relaxed);
    s.cutoff = pending.cutoff.load (relaxed);
    s.resonance = pending.resonance.load (relaxed);
    s.drive = pending.drive.load (relaxed);
    s.filterType = pending.filterType.load (relaxed);
    s.slope = pending.slope.load (relaxed);
    s.character = pending.character.load (relaxed);
    // The atomics hold whatever setState stored, so the copy goes through limit() before it is
    // written out.
    s.limit();
    return s.toVar();
}

void FilterEffectProcessor::pushParametersToKernel() noexcept
{
    kernel.cutoff = juce::jlimit (20.0f, 20000.0f, liveCutoff);
    kernel.resonance = juce::jlimit (0.0f, 1.0f, liveResonance);
    kernel.drive = juce::jlimit (0.0f, 1.0f, liveDrive);
    kernel.filterType = juce::jlimit (0, 3, pending.filterType.load (relaxed));
    kernel.slope = juce::jlimit (0, 1, pending.slope.load (relaxed));
    kernel.character = juce::jlimit (0, 3, pending.character.load (relaxed));
}

void FilterEffectProcessor::prepareToPlay (double rate, int block)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    blockSize = block >= 2 ? block : 1;
    applyPendingState();
    // Must precede prepare, which starts the smoothed cutoff at kernel.cutoff; otherwise the first
    // block would sweep from an older value.
    pushParametersToKernel();
    kernel.prepare (sampleRate);
    const double seconds = blockSize / sampleRate;
    // The guard moves once per block, so its step depends on block length. At 512 samples and 44.1
    // kHz (11.6 ms) it covers about 0.90 of the distance when falling and 0.32 when rising.
    guardFalling = (float)(1.0 - std::exp (-seconds / 0.005));
    guardRising = (float)(1.0 - std::exp (-seconds / 0.03));
    guardGain = 1.0f;
}

void FilterEffectProcessor::reset()
{
    guardGain = 1.0f;
    kernel.clear();
}

void FilterEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (n == 0 || channels == 0)
        return;
    const int k = std::min (channels, 2);
    // Has to be measured before the kernel overwrites the buffer.
    const float inputPeak = peakOf (buffer, k);
    pushParametersToKernel();
    kernel.process (buffer);
    const float outputPeak = peakOf (buffer, k);

    // For near-silent input the ceiling is 0.98 rather than the input peak, so a ringing filter
    // tail isn't pulled down to nothing.
    const float ceiling = inputPeak > 1.0e-6f ? std::min (inputPeak, 0.98f) : 0.98f;
    // Input peak 0.5 and output peak 0.8 give 0.5 / 0.8 = 0.625. The target never exceeds 1, so
    // the guard doesn't boost.
    const float target = outputPeak > ceiling && outputPeak > 1.0e-6f ? ceiling / outputPeak : 1.0f;
    const float g0 = guardGain;
    const float g1 = g0 + (target - g0) * (g0 > target ? guardFalling : guardRising);
    if (std::abs (g0 - 1.0f) > 1.0e-5f || std::abs (g1 - 1.0f) > 1.0e-5f)
    {
        for (int c = 0; c < k; ++c)
        {
            float* x = buffer.getWritePointer (c);
            // The gain runs linearly from g0 to g1 on the last sample, and the next block starts
            // from g1, which avoids a step. A single sample would divide by zero, so it takes g0.
            for (int i = 0; i < n; ++i)
                x[i] *= n == 1 ? g0 : g0 + (g1 - g0) * (float)i / (float)(n - 1);
        }
    }
    guardGain = g1;
}
