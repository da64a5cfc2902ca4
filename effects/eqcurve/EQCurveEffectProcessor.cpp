/*
 * Registers the modulatable parameters and runs each audio block. A state travels from setState
 * through pending to working and then to live, the array whose addresses the parameters hold.
 * Every block pulls live back into working, so modulation reaches the DSP through the same path as
 * a new state. The DSP gets a state only when it differs from lastApplied or that copy is marked
 * invalid. Blocks with a frequency, gain or Q ramp of more than two points are processed in
 * segments, others in one piece.
 */
#include "effects/eqcurve/EQCurveEffectProcessor.h"

namespace
{
// These values index the rows of live and parameterSpecs, so the order must agree in both. The
// first three also index ramps, which has only three rows.
enum Live
{
    freqSlot,
    gainSlot,
    qSlot,
    thresholdSlot,
    rangeSlot,
    ratioSlot,
    attackSlot,
    releaseSlot
};

struct ParameterSpec
{
    const char* suffix;
    float minimum, maximum;
    int32_t flags;
};
// The ranges repeat those in clampContinuous; change both together, or a parameter could move to
// values that pullParameters then cuts off.
constexpr ParameterSpec parameterSpecs[] = {
    {"Freq", 20.0f, 20000.0f, ModulatableParameter::logarithmic},
    {"Gain", -24.0f, 24.0f, ModulatableParameter::linear},
    {"Q", 0.1f, 10.0f, ModulatableParameter::linear},
    {"DynThreshold", -60.0f, 0.0f, ModulatableParameter::linear},
    {"DynRange", -24.0f, 24.0f, ModulatableParameter::linear},
    {"DynRatio", 1.0f, 20.0f, ModulatableParameter::linear},
    {"DynAttack", 0.1f, 250.0f, ModulatableParameter::linear},
    {"DynRelease", 10.0f, 2000.0f, ModulatableParameter::linear},
};
} // namespace

EQCurveEffectProcessor::EQCurveEffectProcessor()
{
    // live is filled before its element addresses are registered, so no parameter starts at the
    // array's zeros. Those addresses also mean that live must not be moved or resized.
    working = pending;
    lastApplied = pending;
    pushParameters();
    for (int b = 0; b < maxBands; ++b)
        for (int p = 0; p < parametersPerBand; ++p)
        {
            const auto& spec = parameterSpecs[p];
            auto* ramp = addModulatableParameter ("band" + juce::String (b + 1) + spec.suffix, &live[(size_t) p][(size_t) b],
                                                  spec.minimum, spec.maximum, spec.flags);
            if (p <= qSlot)
                ramps[(size_t) p][(size_t) b] = ramp;
        }
}

void EQCurveEffectProcessor::clampContinuous (EQBandState& b) noexcept
{
    b.freq = juce::jlimit (20.0f, 20000.0f, b.freq);
    b.gain = juce::jlimit (-24.0f, 24.0f, b.gain);
    b.q = juce::jlimit (0.1f, 10.0f, b.q);
    b.dynThreshold = juce::jlimit (-60.0f, 0.0f, b.dynThreshold);
    b.dynRange = juce::jlimit (-24.0f, 24.0f, b.dynRange);
    b.dynRatio = juce::jlimit (1.0f, 20.0f, b.dynRatio);
    b.dynAttack = juce::jlimit (0.1f, 250.0f, b.dynAttack);
    b.dynRelease = juce::jlimit (10.0f, 2000.0f, b.dynRelease);
}

void EQCurveEffectProcessor::pushParameters() noexcept
{
    for (int b = 0; b < maxBands; ++b)
    {
        const auto& band = working.bands[(size_t) b];
        live[freqSlot][(size_t) b] = band.freq;
        live[gainSlot][(size_t) b] = band.gain;
        live[qSlot][(size_t) b] = band.q;
        live[thresholdSlot][(size_t) b] = band.dynThreshold;
        live[rangeSlot][(size_t) b] = band.dynRange;
        live[ratioSlot][(size_t) b] = band.dynRatio;
        live[attackSlot][(size_t) b] = band.dynAttack;
        live[releaseSlot][(size_t) b] = band.dynRelease;
    }
}

// For the eight continuous fields live is the authority: a value written only to working is lost
// at the next pull. Switches, types, slopes and placements have no slot and stay as
// applyPendingState left them.
void EQCurveEffectProcessor::pullParameters() noexcept
{
    for (int b = 0; b < maxBands; ++b)
    {
        auto& band = working.bands[(size_t) b];
        band.freq = live[freqSlot][(size_t) b];
        band.gain = live[gainSlot][(size_t) b];
        band.q = live[qSlot][(size_t) b];
        band.dynThreshold = live[thresholdSlot][(size_t) b];
        band.dynRange = live[rangeSlot][(size_t) b];
        band.dynRatio = live[ratioSlot][(size_t) b];
        band.dynAttack = live[attackSlot][(size_t) b];
        band.dynRelease = live[releaseSlot][(size_t) b];
        clampContinuous (band);
    }
}

void EQCurveEffectProcessor::prepareToPlay (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    dsp.prepare (rate, maximumBlockSize);
    analyser.prepare (rate);
    // The pending state goes first because it rewrites live, which pullParameters then reads.
    applyPendingState();
    pullParameters();
    dsp.stageState (working);
    lastApplied = working;
    lastAppliedValid = true;
}

void EQCurveEffectProcessor::reset()
{
    dsp.reset();
    analyser.reset();
    // Forces the next block to hand its state over again, even if it equals the last one.
    lastAppliedValid = false;
}

void EQCurveEffectProcessor::setState (const juce::var& state)
{
    const auto next = EQCurveState::fromVar (state);
    {
        const juce::ScopedLock lock (presetNameLock);
        presetName = next.presetName;
    }
    // The cast keeps only the band part, so no string enters pending.
    pending = static_cast<const EQCurveDspState&> (next);
    pendingVizExtraWidth = next.vizExtraWidth;
    analyzerMode.store (next.analyzerMode, std::memory_order_relaxed);
    // The release store comes last and pairs with the acquire exchange in applyPendingState, which
    // makes the writes above visible to the thread that sees the flag.
    pendingStateDirty.store (true, std::memory_order_release);
}

EQCurveState EQCurveEffectProcessor::pendingStateSnapshot() const
{
    // fromVar clamped it already; the clamp stays so that the snapshot holds whatever wrote it.
    EQCurveState s;
    static_cast<EQCurveDspState&> (s) = pending;
    s.vizExtraWidth = pendingVizExtraWidth;
    s.numBands = juce::jlimit (1, maxBands, s.numBands);
    s.analyzerMode = juce::jlimit (0, 2, analyzerMode.load (std::memory_order_relaxed));
    for (auto& b : s.bands)
    {
        clampContinuous (b);
        b.slope = juce::jlimit (1, 4, b.slope);
        b.placement = juce::jlimit (0, 4, b.placement);
    }
    return s;
}

void EQCurveEffectProcessor::applyPendingState()
{
    // The flag is cleared before the copy, so a state set during the copy raises it again and is
    // picked up by the next call.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    const auto snapshot = pendingStateSnapshot();
    working = static_cast<const EQCurveDspState&> (snapshot);
    // Without this push, the next pullParameters would overwrite the new bands with the old live
    // values.
    pushParameters();
}

// Built from pending, not from live, so modulated values do not end up in the saved state.
juce::var EQCurveEffectProcessor::getState() const
{
    auto s = pendingStateSnapshot();
    const juce::ScopedLock lock (presetNameLock);
    s.presetName = presetName;
    return s.toVar();
}

void EQCurveEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    applyPendingState();
    pullParameters();

    const auto* sidechain = sidechainBuffer;
    // The pointer counts for one block only; a block for which none was set runs without a
    // sidechain.
    sidechainBuffer = nullptr;
    // Read once, so that a mode change during the block cannot push it to the analyser both before
    // and after the EQ.
    const int mode = juce::jlimit (0, 2, analyzerMode.load (std::memory_order_relaxed));
    if (mode == 1)
        analyser.pushBlock (buffer);

    // The first usable ramp found on an enabled band sets the segment grid for the whole block.
    // With none, points stays 0 and the block is processed whole.
    const int count = juce::jlimit (1, maxBands, working.numBands);
    int points = 0;
    for (int b = 0; b < count && points == 0; ++b)
        if (working.bands[(size_t) b].enabled)
            for (int p = freqSlot; p <= qSlot; ++p)
                if (auto* r = ramps[(size_t) p][(size_t) b]; r != nullptr && r->usable())
                {
                    points = r->pointCount;
                    break;
                }

    const int n = std::max (0, buffer.getNumSamples());
    // Two points make a single segment, which takes the whole-block path with the live values;
    // three points give two segments.
    if (points - 1 > 1)
    {
        const int segments = points - 1;
        for (int j = 0; j < segments; ++j)
        {
            auto segmentState = working;
            for (int b = 0; b < count; ++b)
            {
                auto& band = segmentState.bands[(size_t) b];
                if (!band.enabled)
                    continue;
                const auto value = [&] (int slot)
                {
                    const auto* r = ramps[(size_t) slot][(size_t) b];
                    if (r == nullptr || !r->active || r->pointCount <= 1)
                        return live[(size_t) slot][(size_t) b];
                    // A ramp shorter than the grid holds its last interval: with four segments and
                    // a three-point ramp, j = 3 gives k = 1, the mean of points 1 and 2.
                    const int k = std::min (j, r->pointCount - 2);
                    return 0.5f * (r->points[(size_t) k] + r->points[(size_t) k + 1]);
                };
                band.freq = value (freqSlot);
                band.gain = value (gainSlot);
                band.q = value (qSlot);
                // Ramp points bypass pullParameters, so their means are clamped here.
                clampContinuous (band);
            }
            // The comparison is with the last state handed over, not the previous segment's, so a
            // slow drift is caught once it adds up to more than the tolerance.
            if (!lastAppliedValid || lastApplied != segmentState)
            {
                dsp.setStateNow (segmentState);
                lastApplied = segmentState;
                lastAppliedValid = true;
            }
            // Neighbouring segments share a boundary, so they cover the block without gap or
            // overlap: 100 samples in 3 segments give 0-33, 33-66 and 66-100. With fewer samples
            // than segments some are empty and skipped. The 64-bit product avoids overflow.
            const int start = (int) ((int64_t) j * n / segments);
            const int end = (int) ((int64_t) (j + 1) * n / segments);
            if (end > start)
            {
                // Tested per segment, so a short sidechain still keys the segments it fully
                // covers.
                const bool usable = sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= end;
                dsp.process (buffer, start, end - start, usable ? sidechain : nullptr);
            }
        }
    }
    else
    {
        if (!lastAppliedValid || lastApplied != working)
        {
            dsp.stageState (working);
            lastApplied = working;
            lastAppliedValid = true;
        }
        dsp.process (buffer, 0, n, sidechain);
    }

    if (mode == 0)
        analyser.pushBlock (buffer);
}

bool EQCurveEffectProcessor::copySpectrum (float* bins96)
{
    // In mode 2 processBlock pushes nothing, so there is no current spectrum to copy.
    if (analyzerMode.load (std::memory_order_relaxed) == 2)
        return false;
    return analyser.copyBins (bins96);
}

// gains9 must have room for nine floats: bands beyond numBands are copied too.
void EQCurveEffectProcessor::copyDynamicGains (float* gains9) const noexcept
{
    for (int b = 0; b < maxBands; ++b)
        gains9[b] = dsp.publishedGainChange[(size_t) b].load (std::memory_order_relaxed);
}
