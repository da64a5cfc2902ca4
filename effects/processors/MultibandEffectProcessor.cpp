/*
 * Turns a JSON state into band settings and runs audio through the multiband DSP with them. Values
 * travel from the pending atomics to the active arrays, then through buildDspConfig into a fresh
 * configuration that is handed to the DSP before it processes. When a modulation ramp has several
 * points, processBlock cuts the block into parts and configures the DSP anew for each. The
 * sidechain and dry buffers must be set before the block they belong to, as they are dropped once
 * taken.
 */
#include "effects/processors/MultibandEffectProcessor.h"

#include <algorithm>

// The defaults go into both the pending and the active arrays, so the processor has valid values
// even if setState is never called.
MultibandEffectProcessor::MultibandEffectProcessor()
{
    for (int p = 0; p < MultibandParams::count; ++p)
    {
        const float d = MultibandParams::info (p).defaultValue;
        for (int b = 0; b < maxBands; ++b)
        {
            pending.values[(size_t)p][(size_t)b].store (d);
            activeValues[(size_t)p][(size_t)b] = d;
        }
    }
    for (int b = 0; b < maxBands; ++b)
    {
        pending.bandEnabled[(size_t)b].store (true);
        activeBandEnabled[(size_t)b] = true;
        for (int p = 0; p < MultibandParams::count; ++p)
        {
            const auto& inf = MultibandParams::info (p);
            // The registered pointer aims into activeValues, so that array must stay in place for
            // the processor's lifetime. Band numbers in the names start at 1: the first table row
            // of band index 0 becomes "band1Low".
            ramps[(size_t)p][(size_t)b] =
                addModulatableParameter ("band" + juce::String (b + 1) + inf.modulationName,
                                         &activeValues[(size_t)p][(size_t)b], inf.minimum, inf.maximum,
                                         inf.logScale ? ModulatableParameter::logarithmic : ModulatableParameter::linear);
        }
    }
}

// All maxBands bands are written, not just those in use; the ones past numBands carry defaults, so
// nothing from an earlier state lingers. The dirty flag must come last: its release store pairs
// with the acquire in applyPendingState, which makes every field written above visible to the
// copy.
void MultibandEffectProcessor::setState (const juce::var& state)
{
    const auto s = MultibandState::fromVar (state);
    pending.enabled.store (s.enabled);
    pending.numBands.store (std::clamp (s.numBands, 0, maxBands));
    pending.mode.store (s.mode);
    pending.vizExtraWidth.store (s.vizExtraWidth);
    for (int b = 0; b < maxBands; ++b)
    {
        const auto& band = s.bands[(size_t)b];
        pending.bandEnabled[(size_t)b].store (band.enabled);
        pending.ext[(size_t)b].store (band.ext);
        for (int p = 0; p < MultibandParams::count; ++p)
            pending.values[(size_t)p][(size_t)b].store (MultibandParams::get (band, p));
    }
    {
        const juce::ScopedLock lock (presetLock);
        presetName = s.presetName;
    }
    pendingStateDirty.store (true, std::memory_order_release);
}

// Reads the pending side, so a state just set comes back even if no block has run since. The
// active values and the ramps play no part in what is saved.
juce::var MultibandEffectProcessor::getState() const
{
    MultibandState s;
    s.enabled = pending.enabled.load();
    s.numBands = std::clamp (pending.numBands.load(), 0, maxBands);
    s.mode = pending.mode.load();
    s.vizExtraWidth = std::clamp (pending.vizExtraWidth.load(), 0, 600);
    for (int b = 0; b < maxBands; ++b)
    {
        auto& band = s.bands[(size_t)b];
        band.enabled = pending.bandEnabled[(size_t)b].load();
        band.ext = pending.ext[(size_t)b].load();
        for (int p = 0; p < MultibandParams::count; ++p)
            MultibandParams::set (band, p, pending.values[(size_t)p][(size_t)b].load());
    }
    {
        const juce::ScopedLock lock (presetLock);
        s.presetName = presetName;
    }
    return s.toVar();
}

void MultibandEffectProcessor::copyPendingToActive() noexcept
{
    activeEnabled = pending.enabled.load();
    activeBands = std::clamp (pending.numBands.load(), 0, maxBands);
    activeMode = pending.mode.load();
    for (int b = 0; b < maxBands; ++b)
    {
        activeBandEnabled[(size_t)b] = pending.bandEnabled[(size_t)b].load();
        activeExt[(size_t)b] = pending.ext[(size_t)b].load();
        for (int p = 0; p < MultibandParams::count; ++p)
        {
            const auto& inf = MultibandParams::info (p);
            activeValues[(size_t)p][(size_t)b] =
                std::clamp (pending.values[(size_t)p][(size_t)b].load(), inf.minimum, inf.maximum);
        }
    }
}

// Clearing the flag before copying matters: a setState that finishes during the copy raises it
// again, and the next call then copies once more.
void MultibandEffectProcessor::applyPendingState()
{
    if (pendingStateDirty.exchange (false, std::memory_order_acquire))
        copyPendingToActive();
}

// Builds one configuration from the active values. With useModulation, a usable ramp replaces its
// parameter's value by the mean over segment subBlock; without it, subBlock has no effect.
MultibandDspConfig MultibandEffectProcessor::buildDspConfig (int subBlock, bool useModulation) const noexcept
{
    MultibandDspConfig c;
    c.enabled = activeEnabled;
    c.numBands = activeBands;
    c.mode = activeMode;
    for (int b = 0; b < maxBands; ++b)
    {
        auto& band = c.bands[(size_t)b];
        band.enabled = activeBandEnabled[(size_t)b];
        band.ext = activeExt[(size_t)b];
        for (int p = 0; p < MultibandParams::count; ++p)
        {
            float v = activeValues[(size_t)p][(size_t)b];
            const auto* r = ramps[(size_t)p][(size_t)b];
            if (useModulation && r != nullptr && r->usable())
            {
                const int points = std::min (r->pointCount, ParameterRamp::maxPoints);
                // A segment needs points i and i + 1, so the last valid i is points - 2. With 5
                // points, sub-block 3 averages points 3 and 4, and a higher sub-block stays on
                // that same segment.
                const int i = subBlock < 0 ? 0 : std::min (subBlock, points - 2);
                v = (r->points[(size_t)i] + r->points[(size_t)i + 1]) * 0.5f;
            }
            MultibandParams::set (band, p, v);
        }
        // Low and high are modulated independently and may cross or come too close, so the edges
        // are put in order after all parameters are set. Only the configuration changes, not
        // activeValues.
        MultibandParams::normaliseBandEdges (band);
    }
    return c;
}

void MultibandEffectProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    analyser.prepare (sampleRate);
    dsp.prepare (sampleRate);
    // Copies whatever the dirty flag says, so the DSP gets the current state before the first
    // block. It comes after dsp.prepare, which sets the sample rate.
    copyPendingToActive();
    dsp.configure (buildDspConfig (-1, false));
}

void MultibandEffectProcessor::reset()
{
    dsp.reset();
    analyser.reset();
}

void MultibandEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    applyPendingState();
    const auto* sidechain = pendingSidechain;
    auto* dry = const_cast<juce::AudioBuffer<float>*> (pendingDry); // the slot's own copy, ours for this block
    // Cleared before the early return too, so a pointer given for one block is never used in a
    // later one.
    pendingSidechain = nullptr;
    pendingDry = nullptr;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() == 0 || n == 0)
        return;

    // The first active ramp with at least 3 points sets the split: 5 points, if maxPoints allows
    // them, make 4 parts. Bands beyond activeBands are not searched. With no such ramp, parts
    // stays 0 and the block runs whole on the unmodulated values.
    int parts = 0;
    for (int b = 0; b < activeBands && parts == 0; ++b)
        for (int p = 0; p < MultibandParams::count && parts == 0; ++p)
        {
            const auto* r = ramps[(size_t)p][(size_t)b];
            if (r != nullptr && r->active && r->pointCount >= 3)
                parts = std::min (r->pointCount, ParameterRamp::maxPoints) - 1;
        }

    if (parts == 0)
    {
        dsp.configure (buildDspConfig (-1, false));
        dsp.process (buffer, sidechain, dry);
    }
    else
    {
        for (int j = 0; j < parts; ++j)
        {
            dsp.configure (buildDspConfig (j, true));
            // Consecutive parts share their boundary, so they cover the block without gap or
            // overlap: 100 samples in 3 parts give 0-33, 33-66 and 66-100. The product is taken in
            // 64 bits to avoid overflow. With fewer samples than parts, some come out empty and
            // are skipped.
            const int start = (int)((juce::int64)j * n / parts);
            const int end = (int)((juce::int64)(j + 1) * n / parts);
            if (end <= start)
                continue;
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                           end - start);
            juce::AudioBuffer<float> sideView, dryView;
            const juce::AudioBuffer<float>* side = nullptr;
            juce::AudioBuffer<float>* dryPart = nullptr;
            // The part is a view on the same samples, not a copy. A sidechain too short to reach
            // the end of this part is passed as null instead of being read past its end.
            if (sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= end)
            {
                sideView = juce::AudioBuffer<float> (const_cast<float* const*> (sidechain->getArrayOfReadPointers()),
                                                     sidechain->getNumChannels(), start, end - start);
                side = &sideView;
            }
            if (dry != nullptr && dry->getNumChannels() > 0 && dry->getNumSamples() >= end)
            {
                dryView = juce::AudioBuffer<float> (dry->getArrayOfWritePointers(), dry->getNumChannels(), start,
                                                    end - start);
                dryPart = &dryView;
            }
            dsp.process (view, side, dryPart);
        }
    }
    analyser.pushBlock (buffer);
}

bool MultibandEffectProcessor::copySpectrum (float* bins96)
{
    return analyser.copyBins (bins96);
}

// Both arrays need room for maxBands floats, since inactive bands are written as well.
void MultibandEffectProcessor::getBandMeters (float* reductionDb6, float* levelDb6) const noexcept
{
    for (int b = 0; b < maxBands; ++b)
    {
        reductionDb6[b] = dsp.getMeterReductionDb (b);
        levelDb6[b] = dsp.getMeterLevelDb (b);
    }
}
