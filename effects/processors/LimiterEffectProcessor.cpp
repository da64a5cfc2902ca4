/*
 * Sends each block through one of three limiting chains, then publishes meter readings and stage
 * gains for other threads. A block starts by taking over any newly set state and limiting the live
 * values that modulation may have moved; the input is then recorded and the kernels of a newly
 * chosen chain are cleared. The opto and brickwall chains share one look-ahead kernel. State,
 * latency and current gain are answered from the pending settings, so they follow a setState
 * before the next block has applied it.
 */
#include "effects/processors/LimiterEffectProcessor.h"

#include "effects/framework/ModulationSubBlocks.h"
#include "effects/framework/StateValues.h"

#include <algorithm>
#include <cmath>

namespace
{
// Zero, negative and non-finite gains all give the -60 floor. A gain of 0.5 gives about -6.02;
// 0.0001 would be -80 and comes out as -60.
float dbOf (float linear) noexcept
{
    return linear > 0.0f && std::isfinite (linear) ? std::max (20.0f * std::log10 (linear), -60.0f) : -60.0f;
}

// The point a gain sub-block heads for.
float segmentEnd (const ParameterRamp* r, int j) noexcept
{
    // Sub-block j runs from point j to point j + 1. The clamp makes it hold the last point when
    // none follows: with 4 points, j = 3 reads points[3].
    return r->points[(size_t)std::min (pointsOf (r) - 1, j + 1)];
}
} // namespace

float limiterPeakLevel (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.hasBeenCleared())
        return 0.0f;
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return std::isfinite (peak) ? std::min (peak, 8.0f) : 0.0f;
}

float limiterRmsDb (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels == 0 || n == 0)
        return -60.0f;
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        const float r = buffer.getRMSLevel (c, 0, n);
        // Channels are averaged as power, not as level: an RMS of 1.0 on one channel and silence
        // on the other gives a mean of 0.5, about -3 dB.
        sum += (double)r * r;
    }
    return dbOf ((float)std::sqrt (sum / channels));
}

LimiterEffectProcessor::LimiterEffectProcessor()
{
    legacy.setLimitMode (true);
    optoEngine.setMode (OptoCompressorEngine::limit);
    // These ramp pointers are kept because the opto and legacy chains split their blocks along
    // them. The ceiling's is not kept: its live value is read once per block.
    thresholdRamp = addModulatableParameter ("threshold", &liveThreshold, 0.0f, 1.0f);
    gainRamp = addModulatableParameter ("gain", &liveGain, 0.0f, 40.0f);
    addModulatableParameter ("ceiling", &liveCeiling, -24.0f, 0.0f);
    colourRamp = addModulatableParameter ("colour", &liveColour, 0.0f, 1.0f);
}

void LimiterEffectProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    legacy.prepare (newSampleRate);
    legacy.setLimitMode (true);
    clipper.prepare (newSampleRate, maximumBlockSize);
    lookahead.prepare (newSampleRate, maximumBlockSize);
    optoEngine.prepare (newSampleRate);
    history.prepare (newSampleRate, 1.0);
    sampleRate = newSampleRate;
    // A state set before playback is taken here, so the look-ahead kernel has its times before the
    // first block.
    applyPendingState();
    // The stages start again at unity; the gain reading must not keep the old block's.
    publishStageGains();
}

void LimiterEffectProcessor::reset()
{
    legacy.reset();
    clipper.reset();
    lookahead.reset();
    optoEngine.reset();
    // The followers are the brickwall meters' memory between blocks. Left standing, they would
    // show the old signal's level decaying after a reset.
    inputFollower = outputFollower = 0.0f;
    meterInputDb = -60.0f;
    meterOutputDb = -60.0f;
    meterReductionDb = 0.0f;
    meterValid = false;
    publishStageGains();
}

// Copies the gains out of the kernels into atomics, so that readers on other threads need not
// touch the kernels. It has to run after whatever moves those gains: a block, a prepare or a
// reset.
void LimiterEffectProcessor::publishStageGains() noexcept
{
    lookaheadGain = lookahead.currentGain();
    clipperGain = clipper.reportedGain();
    legacyGain = legacy.meters().gain;
    optoGain = optoEngine.publishedGain();
}

// Relaxed loads are enough because each field stands alone. When applyPendingState calls this, its
// acquire on the dirty flag has already made the stores before that flag visible; the other
// callers may see a mix of two states.
LimiterEffectState LimiterEffectProcessor::pendingSnapshot() const noexcept
{
    LimiterEffectState s;
    s.enabled = pending.enabled.load (std::memory_order_relaxed);
    s.threshold = pending.threshold.load (std::memory_order_relaxed);
    s.gain = pending.gain.load (std::memory_order_relaxed);
    s.ceiling = pending.ceiling.load (std::memory_order_relaxed);
    s.brickwall = pending.brickwall.load (std::memory_order_relaxed);
    s.lookaheadMs = pending.lookaheadMs.load (std::memory_order_relaxed);
    s.releaseMs = pending.releaseMs.load (std::memory_order_relaxed);
    s.truePeak = pending.truePeak.load (std::memory_order_relaxed);
    s.optoVersion = pending.optoVersion.load (std::memory_order_relaxed);
    s.colour = pending.colour.load (std::memory_order_relaxed);
    return s;
}

void LimiterEffectProcessor::setState (const juce::var& state)
{
    const auto s = LimiterEffectState::fromVar (state);
    pending.enabled.store (s.enabled, std::memory_order_relaxed);
    pending.threshold.store (s.threshold, std::memory_order_relaxed);
    pending.gain.store (s.gain, std::memory_order_relaxed);
    pending.ceiling.store (s.ceiling, std::memory_order_relaxed);
    pending.brickwall.store (s.brickwall, std::memory_order_relaxed);
    pending.lookaheadMs.store (s.lookaheadMs, std::memory_order_relaxed);
    pending.releaseMs.store (s.releaseMs, std::memory_order_relaxed);
    pending.truePeak.store (s.truePeak, std::memory_order_relaxed);
    pending.optoVersion.store (s.optoVersion, std::memory_order_relaxed);
    pending.colour.store (s.colour, std::memory_order_relaxed);
    // The release pairs with the acquire in applyPendingState: a thread that sees the flag raised
    // also sees the stores above. Raised earlier, the flag could be taken with the old fields and
    // the new ones would stay unapplied.
    pendingStateDirty.store (true, std::memory_order_release);
}

juce::var LimiterEffectProcessor::getState() const
{
    return pendingSnapshot().limited().toVar();
}

void LimiterEffectProcessor::applyPendingState()
{
    // The flag is lowered before the fields are read, so a setState landing during the copy raises
    // it again and the next call takes the complete set. Lowering it afterwards could wipe out
    // that second signal.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;

    const auto s = pendingSnapshot();
    liveThreshold = limitFinite (s.threshold, 0.0f, 1.0f, 0.5f);
    liveGain = limitFinite (s.gain, 0.0f, 40.0f, 0.0f);
    liveCeiling = limitFinite (s.ceiling, -24.0f, 0.0f, 0.0f);
    liveColour = limitFinite (s.colour, 0.0f, 1.0f, 0.5f);
    liveBrickwall = s.brickwall;
    // Brickwall takes precedence: the opto version counts only when it is off. The opto chain runs
    // the look-ahead kernel at fixed times and ignores the stored lookaheadMs and releaseMs.
    if (!s.brickwall && s.optoVersion != 1)
    {
        optoSelected = true;
        lookahead.setLookaheadMs (1.5f);
        lookahead.setReleaseMs (80.0f);
    }
    else
    {
        optoSelected = false;
        lookahead.setLookaheadMs (limitFinite (s.lookaheadMs, 0.5f, 5.0f, 1.5f));
        lookahead.setReleaseMs (limitFinite (s.releaseMs, 10.0f, 1000.0f, 100.0f));
    }
    lookahead.setTruePeak (s.truePeak);
}

int LimiterEffectProcessor::getLatencySamples() const
{
    const auto s = pendingSnapshot();
    if (s.brickwall)
        return LookaheadLimiterKernel::lookaheadSamples (limitFinite (s.lookaheadMs, 0.5f, 5.0f, 1.5f), sampleRate);
    if (s.optoVersion == 1)
        return (int)std::lround (clipper.latencySamples());
    return LookaheadLimiterKernel::lookaheadSamples (1.5f, sampleRate);
}

DynamicsMeterReading LimiterEffectProcessor::getDynamicsMeter() const
{
    return {meterInputDb.load(), meterOutputDb.load(), meterReductionDb.load(), meterValid.load()};
}

// Stages in series multiply, so 0.5 from the opto engine and 0.8 from the limiter read as 0.4. The
// chain is chosen by the pending state, while the gains are those last published. Brickwall's
// input gain is not part of the figure.
float LimiterEffectProcessor::getCurrentGain() const
{
    const auto s = pendingSnapshot();
    if (s.brickwall)
        return lookaheadGain.load();
    if (s.optoVersion == 1)
        return clipperGain.load() * legacyGain.load();
    return lookaheadGain.load() * optoGain.load();
}

// Rises at once and falls exponentially with a time constant of 0.3 s. At 48000 Hz, 14400 quieter
// samples take a follower of 1.0 down to about 0.37. Using n in the exponent makes the fall depend
// on time and not on block size. Before a rate is set, 44100 stands in and avoids a division by
// zero.
float LimiterEffectProcessor::followPeak (float follower, float peak, int n) const noexcept
{
    if (peak > follower)
        return peak;
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    return follower * (float)std::exp (-n / (sr * 0.3));
}

void LimiterEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    applyPendingState();
    // Modulators write the live values; what reaches the kernels stays in range.
    liveThreshold = limitFinite (liveThreshold, 0.0f, 1.0f, 0.5f);
    liveGain = limitFinite (liveGain, 0.0f, 40.0f, 0.0f);
    liveCeiling = limitFinite (liveCeiling, -24.0f, 0.0f, 0.0f);
    liveColour = limitFinite (liveColour, 0.0f, 1.0f, 0.5f);
    // Recorded before the chains run, since they change the buffer in place; the history therefore
    // holds the unprocessed input.
    history.write (buffer);

    const int mode = liveBrickwall ? 2 : optoSelected ? 1 : 0;
    if (mode != activeMode)
    {
        // The incoming chain's kernels may hold audio and gain from an earlier run. The look-ahead
        // kernel is cleared even between opto and brickwall, as it would otherwise carry one
        // chain's signal into the other.
        if (mode == 1)
        {
            optoEngine.reset();
            lookahead.reset();
        }
        else if (mode == 2)
            lookahead.reset();
        activeMode = mode;
    }

    if (mode == 1)
        processOpto (buffer);
    else if (mode == 2)
        processBrickwall (buffer);
    else
        processLegacy (buffer);

    meterValid = true;
    publishStageGains();
}

void LimiterEffectProcessor::processOpto (juce::AudioBuffer<float>& buffer)
{
    // With no driving ramp the block is processed in a single pass, using the live values.
    const auto plan = planSubBlocks ({thresholdRamp, gainRamp, colourRamp});
    const bool gainModulated = modulated (gainRamp);
    // Priming puts the makeup gain on the ramp's first point. Each sub-block then heads for its
    // own end point over exactly its own length, so the gain joins up from one sub-block to the
    // next. Threshold and colour take one value per sub-block instead.
    if (gainModulated)
        optoEngine.primeMakeupGain (gainRamp->points[0]);

    optoEngine.beginBlock();
    forEachSubBlock (buffer, plan.driver != nullptr ? plan.count : 1,
                     [&] (juce::AudioBuffer<float>& view, int j)
                     {
                         optoEngine.setPeakReduction (modulated (thresholdRamp) ? segmentMean (thresholdRamp, j)
                                                                            : liveThreshold);
                         optoEngine.setColour (modulated (colourRamp) ? segmentMean (colourRamp, j) : liveColour);
                         optoEngine.setMakeupGainDb (gainModulated ? segmentEnd (gainRamp, j) : liveGain);
                         if (gainModulated)
                             optoEngine.setGainRampLength (view.getNumSamples());
                         optoEngine.process (view, nullptr);
                     });
    optoEngine.endBlock();

    // The limiter follows the makeup gain, so it also catches peaks which that gain pushes above
    // the ceiling.
    lookahead.setCeilingDb (liveCeiling);
    lookahead.process (buffer);

    meterInputDb = optoEngine.publishedInputDb();
    meterOutputDb = limiterRmsDb (buffer);
    // Read after both stages have run. The reduction is shown as a positive number: a product of
    // 0.5 gives about 6.02, and zero or less gives the full 60.
    const float product = optoEngine.publishedGain() * lookahead.currentGain();
    meterReductionDb = -(product > 0.0f ? std::max (20.0f * std::log10 (product), -60.0f) : -60.0f);
}

void LimiterEffectProcessor::processBrickwall (juce::AudioBuffer<float>& buffer)
{
    // Measured before the input gain, so the input meter shows the level that arrived and not the
    // boosted one.
    const float in = limiterPeakLevel (buffer);
    // Decibels to a linear factor: 20 dB gives 10. At 0 dB the factor is exactly 1 and the
    // multiplication is skipped.
    const float inputGain = std::pow (10.0f, liveGain / 20.0f);
    if (inputGain != 1.0f)
        buffer.applyGain (inputGain);
    lookahead.setCeilingDb (liveCeiling);
    lookahead.process (buffer);
    const float out = limiterPeakLevel (buffer);

    const int n = buffer.getNumSamples();
    inputFollower = followPeak (inputFollower, in, n);
    outputFollower = followPeak (outputFollower, out, n);
    meterInputDb = dbOf (inputFollower);
    meterOutputDb = dbOf (outputFollower);
    // Covers the limiter's gain alone; the input gain above does not offset it.
    meterReductionDb = -dbOf (lookahead.currentGain());
}

void LimiterEffectProcessor::processLegacy (juce::AudioBuffer<float>& buffer)
{
    // Colour is left out of the plan because this chain has no use for it, so its ramp causes no
    // splitting here.
    const auto plan = planSubBlocks ({thresholdRamp, gainRamp});
    const bool gainModulated = modulated (gainRamp);
    if (gainModulated)
        legacy.primeGain (gainRamp->points[0]);

    legacy.beginBlock();
    forEachSubBlock (buffer, plan.driver != nullptr ? plan.count : 1,
                     [&] (juce::AudioBuffer<float>& view, int j)
                     {
                         legacy.setThreshold (modulated (thresholdRamp) ? segmentMean (thresholdRamp, j)
                                                                    : liveThreshold);
                         legacy.setMakeupGainDb (gainModulated ? segmentEnd (gainRamp, j) : liveGain);
                         if (gainModulated)
                             legacy.setGainRampLength (view.getNumSamples());
                         legacy.process (view, nullptr);
                     });
    legacy.endBlock();

    // The clipper takes a linear ceiling: -6 dB becomes about 0.5.
    clipper.setCeiling (std::pow (10.0f, liveCeiling / 20.0f));
    clipper.process (buffer);

    const auto& m = legacy.meters();
    const float clipDb = dbOf (clipper.reportedGain());
    meterInputDb = m.inputDb;
    // The kernel's output level dates from before the clipper, so the clipper's gain is added in
    // dB: -3 dB with a clipper gain of 0.5 reads about -9 dB.
    meterOutputDb = m.outputDb + clipDb;
    const float product = m.gain * clipper.reportedGain();
    meterReductionDb = -(product > 0.0f ? std::max (20.0f * std::log10 (product), -60.0f) : -60.0f);
}
