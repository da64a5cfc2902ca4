/*
 * Runs one of three compressor engines and crossfades over 50 ms when the choice changes. setState
 * only stores values and raises a flag; applyPendingState takes them over at the start of a block
 * or in prepareToPlay. During a fade both engines process the same input, the old one in the
 * caller's buffer and the new one in scratch. runKernel splits the block into parts while a
 * relevant parameter is modulated, and the VCA engine is followed by a colour stage. The meters
 * are stored at the end of each block.
 */
#include "effects/processors/CompressorEffectProcessor.h"

#include "effects/framework/ModulationSubBlocks.h"
#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace
{
float meanOr (const ParameterRamp* r, int part, float otherwise) noexcept
{
    return modulated (r) ? segmentMean (r, part) : otherwise;
}
} // namespace

CompressorEffectProcessor::CompressorEffectProcessor()
{
    peakRamp = addModulatableParameter ("peakReduction", &peakReduction, 0.0f, 1.0f);
    gainRamp = addModulatableParameter ("gainDb", &makeupDb, 0.0f, 40.0f);
    colourRamp = addModulatableParameter ("colour", &colour, 0.0f, 1.0f);
    vcaColourRamp = addModulatableParameter ("vcaColour", &vcaColour, 0.0f, 1.0f);
    legacy.setLimitMode (false);
    optoEngine.setMode (OptoCompressorEngine::compress);
}

void CompressorEffectProcessor::setState (const juce::var& state)
{
    const auto s = CompressorState::fromVar (state);
    pending.enabled.store (s.enabled);
    pending.mode.store (s.mode);
    pending.optoVersion.store (s.optoVersion);
    pending.peakReduction.store (s.peakReduction);
    pending.gainDb.store (s.gainDb);
    pending.colour.store (s.colour);
    pending.vcaColour.store (s.vcaColour);
    // Raised last and with release order, so whoever sees the flag through the acquire in
    // applyPendingState also sees the values stored before it.
    pendingStateDirty.store (true, std::memory_order_release);
}

CompressorState CompressorEffectProcessor::pendingState() const
{
    // The fields are read one by one, so a setState running at the same time can leave a mix of
    // two states here. Its flag makes the next block read them again.
    CompressorState s;
    s.enabled = pending.enabled.load();
    s.mode = pending.mode.load();
    s.optoVersion = pending.optoVersion.load();
    s.peakReduction = pending.peakReduction.load();
    s.gainDb = pending.gainDb.load();
    s.colour = pending.colour.load();
    s.vcaColour = pending.vcaColour.load();
    s.limit();
    return s;
}

juce::var CompressorEffectProcessor::getState() const
{
    // Reports the pending values rather than those in use, so a state just set can be read back
    // before any audio has run.
    return pendingState().toVar();
}

void CompressorEffectProcessor::applyPendingState()
{
    // The flag is cleared before the values are read. Clearing it afterwards could lose a state
    // that arrived in between.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    const auto s = pendingState();
    const auto e = s.engine();
    peakReduction = s.peakReduction;
    makeupDb = s.gainDb;
    colour = s.colour;
    vcaColour = s.vcaColour;
    if (e == engine)
        return;

    // Nothing has sounded yet, so the engine is switched without a fade.
    if (firstBlock)
    {
        fadePosition = 1.0f;
        fadeFrom = e;
    }
    else if (fadePosition < 1.0f && e == fadeFrom)
    {
        // Back to the engine being faded from: the fade turns round from the same mix.
        fadeFrom = engine;
        // Example: with the new engine at 0.3 of the mix, the old one still has 0.7. After the
        // swap the old one is the target, so the position must be 0.7 for the level to continue
        // without a jump.
        fadePosition = 1.0f - fadePosition;
    }
    else
    {
        // The incoming engine may still hold detector and gain memory from an earlier use.
        resetEngine (e);
        fadeFrom = engine;
        fadePosition = 0.0f;
        clearMeters();
    }
    engine = e;
}

void CompressorEffectProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    legacy.prepare (newSampleRate);
    vcaKernel.prepare (newSampleRate);
    optoEngine.prepare (newSampleRate);
    vcaColourFilter.prepare (newSampleRate);
    vcaColourSmoother.prepare (newSampleRate);

    const int block = std::max (maximumBlockSize, 1);
    // A block longer than this vector makes runKernel do without per-sample reduction, and the
    // colour stage then uses the metered figure.
    reductionPerSample.assign ((size_t)block, 0.0f);
    history.prepare (newSampleRate, 1.0);
    if (scratch.getNumChannels() != maxChannels || scratch.getNumSamples() != block)
        scratch.setSize (maxChannels, block);

    // Must be set before applyPendingState, so that an engine chosen before playback is taken over
    // without a fade.
    firstBlock = true;
    // The fade advance per sample: 1/2400 at 48 kHz. The minimum of one sample avoids a division
    // by zero.
    fadeIncrement = 1.0f / (float)std::max (1L, std::lround (sampleRate * 0.05));
    applyPendingState();
    // applyPendingState returns early when no state is waiting, so a fade left unfinished is ended
    // here.
    fadePosition = 1.0f;
    clearMeters();
}

void CompressorEffectProcessor::reset()
{
    legacy.reset();
    optoEngine.reset();
    vcaKernel.reset();
    vcaColourFilter.clear();
    vcaColourSmoother.initialised = false;
    fadePosition = 1.0f;
    firstBlock = true;
    clearMeters();
}

void CompressorEffectProcessor::clearMeters() noexcept
{
    meterDetectorDb.store (-60.0f);
    meterOutputDb.store (-60.0f);
    meterReductionDb.store (0.0f);
    meterSelfKeyed.store (false);
}

void CompressorEffectProcessor::resetEngine (CompressorState::Engine which) noexcept
{
    switch (which)
    {
        case CompressorState::legacyOpto:
            legacy.reset();
            break;
        case CompressorState::opto:
            optoEngine.reset();
            break;
        case CompressorState::vca:
            vcaKernel.reset();
            vcaColourFilter.clear();
            vcaColourSmoother.initialised = false;
            break;
    }
}

const GainReduction::Meters& CompressorEffectProcessor::metersOf (CompressorState::Engine which) const noexcept
{
    switch (which)
    {
        case CompressorState::legacyOpto:
            return legacy.meters();
        case CompressorState::vca:
            return vcaKernel.meters();
        case CompressorState::opto:
            break;
    }
    return optoEngine.meters();
}

CompressorEffectProcessor::Plan CompressorEffectProcessor::makePlan (int) const noexcept
{
    // A colour ramp matters only while its engine is heard, which includes the one fading out;
    // otherwise it would split the block for nothing.
    const bool optoInvolved = engine == CompressorState::opto || (fading() && fadeFrom == CompressorState::opto);
    const bool vcaInvolved = engine == CompressorState::vca || (fading() && fadeFrom == CompressorState::vca);
    Plan plan;
    for (const auto* r : {peakRamp, gainRamp, optoInvolved ? colourRamp : nullptr, vcaInvolved ? vcaColourRamp : nullptr})
        if (modulated (r))
        {
            plan.modulated = true;
            // The first modulated ramp in the list decides the split. Its points are the borders
            // of the parts, so 9 points make 8 parts.
            plan.parts = std::max (pointsOf (r) - 1, 1);
            break;
        }
    return plan;
}

template <typename Kernel>
void CompressorEffectProcessor::runKernel (Kernel& kernel, CompressorState::Engine which, juce::AudioBuffer<float>& b,
                                           const juce::AudioBuffer<float>* sc, const Plan& plan) noexcept
{
    const int n = b.getNumSamples();
    const bool isVca = which == CompressorState::vca;
    const bool perSample = (int)reductionPerSample.size() >= n;
    // beginBlock and endBlock enclose all parts, so a split block still counts as one block for
    // the kernel.
    kernel.beginBlock();
    if (!plan.modulated)
    {
        kernel.setPeakReduction (peakReduction);
        kernel.setMakeupGainDb (makeupDb);
        // The compile-time test means that the other kernels need not have this method.
        if constexpr (std::is_same_v<Kernel, OptoCompressorEngine>)
            kernel.setColour (colour);
        if constexpr (std::is_same_v<Kernel, VcaCompressorKernel>)
            kernel.reductionOutput = perSample ? reductionPerSample.data() : nullptr;
        kernel.process (b, sc);
    }
    else
    {
        const bool gainModulated = modulated (gainRamp);
        // Makeup gain follows the ramp's points, not segment means: it starts at the first point,
        // and each part then heads for its end point over its own length. Means would move the
        // gain in steps.
        if (gainModulated)
            kernel.primeMakeupGain (gainRamp->points[0]);
        for (int i = 0; i < plan.parts; ++i)
        {
            // The 64-bit product cannot overflow, and each part starts where the last one ended:
            // 100 samples in 8 parts gives borders at 0, 12, 25, 37, 50 and so on up to 100.
            const int start = (int)((juce::int64)i * n / plan.parts);
            const int end = (int)((juce::int64)(i + 1) * n / plan.parts);
            // With more parts than samples some are empty: 4 samples in 8 parts makes the first
            // one 0..0.
            if (end <= start)
                continue;
            kernel.setPeakReduction (meanOr (peakRamp, i, peakReduction));
            if constexpr (std::is_same_v<Kernel, OptoCompressorEngine>)
                kernel.setColour (meanOr (colourRamp, i, colour));
            if (gainModulated)
            {
                kernel.setMakeupGainDb (gainRamp->points[(size_t)std::min (i + 1, pointsOf (gainRamp) - 1)]);
                kernel.setGainRampLength (end - start);
            }
            else
                kernel.setMakeupGainDb (makeupDb);
            // Offset by start, so the parts fill one continuous row of reductions for the colour
            // stage.
            if constexpr (std::is_same_v<Kernel, VcaCompressorKernel>)
                kernel.reductionOutput = perSample ? reductionPerSample.data() + start : nullptr;

            const juce::AudioBuffer<float>* subSidechain = nullptr;
            juce::AudioBuffer<float> sideView;
            if (sc != nullptr && sc->getNumChannels() > 0 && sc->getNumSamples() >= end)
            {
                // The view copies no samples. The cast only satisfies the constructor, as the
                // kernel receives the view as const.
                sideView = juce::AudioBuffer<float> (const_cast<float* const*> (sc->getArrayOfReadPointers()),
                                                     sc->getNumChannels(), start, end - start);
                subSidechain = &sideView;
            }
            juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), b.getNumChannels(), start, end - start);
            kernel.process (view, subSidechain);
        }
    }
    kernel.endBlock();
    if (isVca)
    {
        // The pointer is lent for this block only; prepareToPlay may reallocate the vector behind
        // it.
        if constexpr (std::is_same_v<Kernel, VcaCompressorKernel>)
            kernel.reductionOutput = nullptr;
        // Runs after the kernel is done, because the colour depends on the reduction measured in
        // this block.
        runVcaColour (b, plan, perSample);
    }
}

void CompressorEffectProcessor::runEngine (CompressorState::Engine which, juce::AudioBuffer<float>& b,
                                           const juce::AudioBuffer<float>* sc, const Plan& plan) noexcept
{
    switch (which)
    {
        case CompressorState::legacyOpto:
            runKernel (legacy, which, b, sc, plan);
            break;
        case CompressorState::opto:
            runKernel (optoEngine, which, b, sc, plan);
            break;
        case CompressorState::vca:
            runKernel (vcaKernel, which, b, sc, plan);
            break;
    }
}

void CompressorEffectProcessor::runVcaColour (juce::AudioBuffer<float>& b, const Plan& plan, bool perSample) noexcept
{
    const int n = b.getNumSamples();
    const int parts = plan.modulated ? plan.parts : 1;
    bool anyColour = false;
    for (int i = 0; i < parts; ++i)
        anyColour = anyColour || (plan.modulated ? meanOr (vcaColourRamp, i, vcaColour) : vcaColour) > 0.0f;
    const bool smootherAtZero = !vcaColourSmoother.initialised || vcaColourSmoother.value == 0.0f;
    // All three conditions are needed: with the target at zero, the smoother may still be gliding
    // down or the filter ringing, and stopping then would cut off the tail.
    if (!anyColour && smootherAtZero && vcaColourFilter.isQuiet())
    {
        // Marks the smoother as already at zero, so a colour turned up later starts from there.
        vcaColourSmoother.initialised = true;
        vcaColourSmoother.value = 0.0f;
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    const int channels = std::min (b.getNumChannels(), ColourFilterState::maxChannels);
    const float published = std::max (vcaKernel.meters().reductionDb, 0.0f);
    // A real drive is never negative, so -1 forces the first sample to compute shaping and h.
    float usedDrive = -1.0f, h = 0.0f;
    bool shaping = false;
    for (int i = 0; i < parts; ++i)
    {
        const int start = (int)((juce::int64)i * n / parts);
        const int end = (int)((juce::int64)(i + 1) * n / parts);
        const float target = plan.modulated ? meanOr (vcaColourRamp, i, vcaColour) : vcaColour;
        for (int j = start; j < end; ++j)
        {
            vcaColourSmoother.step (target);
            const float g = perSample ? std::max (reductionPerSample[(size_t)j], 0.0f) : published;
            // More gain reduction means more drive. At full colour, 0 dB gives 0.08, 6 dB gives
            // 0.29, and 12 dB or more gives 0.5.
            const float u = (std::clamp (g / 12.0f, 0.0f, 1.0f) * 0.42f + 0.08f) *
                            std::clamp (vcaColourSmoother.value, 0.0f, 1.0f);
            // The tanh for h is only worked out again when the drive changes.
            if (u != usedDrive)
            {
                usedDrive = u;
                shaping = u > 1e-4f;
                h = shaping ? std::tanh (0.08f * u) : 0.0f;
            }
            for (int c = 0; c < channels; ++c)
            {
                float* d = b.getWritePointer (c);
                const float x = d[j];
                float w = 0.0f;
                if (shaping)
                {
                    const float t = std::tanh (u * x);
                    // Only the difference from the dry signal is kept. Dividing by u restores the
                    // level of small signals, and the h term makes the curve uneven around zero.
                    // With u = 0.5 and x = 1, t is 0.462 and w about -0.093. The shaping test
                    // keeps u away from zero.
                    w = t / (u * (1.0f + h * t)) - x;
                }
                // The filter also runs when w is 0, so its memory dies away instead of stopping
                // abruptly.
                d[j] = x + vcaColourFilter.filter (c, w);
            }
        }
    }
}

void CompressorEffectProcessor::processBlock (juce::AudioBuffer<float>& io)
{
    applyPendingState();
    const auto* sc = pendingSidechain;
    // The sidechain pointer is good for one block. It is cleared before the early return too, so
    // an empty block cannot carry it into the next one.
    pendingSidechain = nullptr;

    const int channels = io.getNumChannels(), n = io.getNumSamples();
    if (channels == 0 || n == 0)
    {
        meterSelfKeyed.store (false);
        return;
    }

    history.write (io);
    // The scratch cannot take this block, so the fade ends at once and the new engine plays alone;
    // no memory is allocated here.
    if (fading() && (channels > maxChannels || n > scratch.getNumSamples()))
        fadePosition = 1.0f;

    const Plan plan = makePlan (n);
    if (!fading())
        runEngine (engine, io, sc, plan);
    else
    {
        // The copy must be made before runEngine overwrites io, since both engines need the
        // unprocessed input.
        for (int c = 0; c < channels; ++c)
        {
            if (io.hasBeenCleared())
                scratch.clear (c, 0, n);
            else
                scratch.copyFrom (c, 0, io, c, 0, n);
        }
        juce::AudioBuffer<float> incoming (scratch.getArrayOfWritePointers(), channels, 0, n);
        runEngine (fadeFrom, io, sc, plan);
        runEngine (engine, incoming, sc, plan);
        for (int c = 0; c < channels; ++c)
        {
            float* out = io.getWritePointer (c);
            const float* in = incoming.getReadPointer (c);
            for (int j = 0; j < n; ++j)
                out[j] += std::min (1.0f, (float)(j + 1) * fadeIncrement + fadePosition) * (in[j] - out[j]);
        }
        // Continues exactly where the loop ended: at 48 kHz a 480-sample block starting at 0 mixes
        // its last sample at 480/2400 = 0.2, and the position becomes 0.2.
        fadePosition = std::min (1.0f, fadePosition + (float)n * fadeIncrement);
    }
    firstBlock = false;

    // During a fade the meters already show the incoming engine.
    const auto& m = metersOf (engine);
    meterDetectorDb.store (m.inputDb);
    meterOutputDb.store (m.outputDb);
    meterReductionDb.store (m.reductionDb);
    meterSelfKeyed.store (!m.sidechainUsed);
}

DynamicsMeterReading CompressorEffectProcessor::getDynamicsMeter() const
{
    return {meterDetectorDb.load(), meterOutputDb.load(), meterReductionDb.load(), meterSelfKeyed.load()};
}

bool CompressorEffectProcessor::copyRecentInput (juce::AudioBuffer<float>& out, double& historySampleRate) const
{
    historySampleRate = history.getSampleRate();
    if (historySampleRate <= 0.0)
        return false;
    // As many samples as the rate are requested, one second, which matches the length given to
    // history.prepare.
    return history.readLatest (out, (int)std::lround (historySampleRate));
}
