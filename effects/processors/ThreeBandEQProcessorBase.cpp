/*
 * Filters a buffer in place through three bands, designed from nine parameters kept in one fixed
 * order. A new state waits in atomics until prepareToPlay or processBlock copies it into the live
 * array, which the ramps also point at. processBlock then runs the whole block at once or splits
 * it into pieces, each with its own parameter values. Bands are designed again when a value has
 * moved or a call forces it, and the analysis hook sees the filtered result.
 */
#include "effects/processors/ThreeBandEQProcessorBase.h"

#include "effects/framework/ModulationSubBlocks.h"
#include "effects/framework/StateValues.h"

#include <cmath>

namespace eq3_detail
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

struct Range
{
    const char* id;
    float minimum, maximum;
    int32_t flags;
};
// Registration order; the live parameters and the pending values follow it.
constexpr std::array<Range, ThreeBandEQProcessorBase::numParameters> ranges{{
    {"lowFreq", 20.0f, 500.0f, ModulatableParameter::logarithmic},
    {"lowGain", -12.0f, 12.0f, ModulatableParameter::linear},
    {"lowQ", 0.1f, 10.0f, ModulatableParameter::linear},
    {"midFreq", 200.0f, 5000.0f, ModulatableParameter::logarithmic},
    {"midGain", -12.0f, 12.0f, ModulatableParameter::linear},
    {"midQ", 0.1f, 10.0f, ModulatableParameter::linear},
    {"highFreq", 2000.0f, 16000.0f, ModulatableParameter::logarithmic},
    {"highGain", -12.0f, 12.0f, ModulatableParameter::linear},
    {"highQ", 0.1f, 10.0f, ModulatableParameter::linear},
}};
// Band b takes its frequency, gain and Q from parameters 3b, 3b + 1 and 3b + 2, so this order must
// match the one in ranges.
constexpr std::array<int, 3> bandKinds{MatchedBandFilter::lowShelf, MatchedBandFilter::bell,
                                       MatchedBandFilter::highShelf};

// Turns decibels into a factor: 6 dB gives about 2. Band gains arrive limited to -12 to 12 dB, so
// factors run from about 0.25 to 3.98.
float linearGain (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

// Indices 1, 4 and 7 are the gains. With all three below 0.05 dB the bands are practically flat
// and the caller skips the filtering.
bool audible (const ThreeBandEQProcessorBase::Parameters& p) noexcept
{
    return std::abs (p[1]) >= 0.05f || std::abs (p[4]) >= 0.05f || std::abs (p[7]) >= 0.05f;
}

// The order here must equal that of ranges and of the field list in pendingState, since values are
// matched by index alone.
ThreeBandEQProcessorBase::Parameters toParameters (const ThreeBandEQState& s) noexcept
{
    return {s.lowFreq, s.lowGain, s.lowQ, s.midFreq, s.midGain, s.midQ, s.highFreq, s.highGain, s.highQ};
}
} // namespace

ThreeBandEQProcessorBase::ThreeBandEQProcessorBase()
{
    const auto defaults = toParameters (ThreeBandEQState{});
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& r = ranges[(size_t)i];
        // The pending values have no initialiser of their own, so they are filled here for a
        // getState that comes before the first setState.
        pending.values[(size_t)i].store (defaults[(size_t)i], relaxed);
        // The ramp gets the address of a live element. Later states are therefore assigned into
        // the same array, which must not move.
        ramps[(size_t)i] = addModulatableParameter (r.id, &live[(size_t)i], r.minimum, r.maximum, r.flags);
    }
}

void ThreeBandEQProcessorBase::prepareAnalysis (double) {}
void ThreeBandEQProcessorBase::analyseBlock (const juce::AudioBuffer<float>&) {}
void ThreeBandEQProcessorBase::resetAnalysis() {}

void ThreeBandEQProcessorBase::setState (const juce::var& v)
{
    const auto s = ThreeBandEQState::fromVar (v);
    const auto values = toParameters (s);
    pending.enabled.store (s.enabled, relaxed);
    for (size_t i = 0; i < values.size(); ++i)
        pending.values[i].store (values[i], relaxed);
    pending.vizExtraWidth.store (s.vizExtraWidth, relaxed);
    // Raised last with release order, so a thread that sees the flag through the acquire exchange
    // also sees the values stored above.
    pendingStateDirty.store (true, std::memory_order_release);
}

ThreeBandEQState ThreeBandEQProcessorBase::pendingState() const noexcept
{
    ThreeBandEQState s;
    s.enabled = pending.enabled.load (relaxed);
    float* fields[numParameters] = {&s.lowFreq, &s.lowGain,  &s.lowQ,     &s.midFreq, &s.midGain,
                                    &s.midQ,    &s.highFreq, &s.highGain, &s.highQ};
    for (size_t i = 0; i < (size_t)numParameters; ++i)
        *fields[i] = pending.values[i].load (relaxed);
    s.vizExtraWidth = pending.vizExtraWidth.load (relaxed);
    s.limit();
    return s;
}

juce::var ThreeBandEQProcessorBase::getState() const
{
    return pendingState().toVar();
}

void ThreeBandEQProcessorBase::applyPendingState()
{
    // The flag is cleared before the values are read. A setState that lands during the copy raises
    // it again, and the next call picks up the rest.
    if (!pendingStateDirty.exchange (false, std::memory_order_acquire))
        return;
    live = toParameters (pendingState());
}

void ThreeBandEQProcessorBase::setBandParameters (const Parameters& values, bool force) noexcept
{
    if (!force && lastAppliedValid)
    {
        // Comparing with the last applied set, not the previous call's, lets a slow drift add up
        // until it passes the threshold.
        bool moved = false;
        for (size_t i = 0; i < values.size() && !moved; ++i)
            moved = std::abs (values[i] - lastApplied[i]) > 1.0e-6f;
        if (!moved)
            return;
    }
    for (size_t b = 0; b < bands.size(); ++b)
    {
        // Modulation and automation write the live values directly: keep them designable.
        const auto value = [&] (size_t i)
        {
            const auto& r = ranges[i];
            return limitFinite (values[i], r.minimum, r.maximum, r.minimum);
        };
        bands[b].kind = bandKinds[b];
        bands[b].setParameters (value (b * 3), value (b * 3 + 2), linearGain (value (b * 3 + 1)));
    }
    // The values are kept as given, before limiting, because the next call compares its own
    // unlimited values with them.
    lastApplied = values;
    lastAppliedValid = true;
}

// Filters at most two channels. Further channels pass unchanged, and mono hands the cascades a
// null second pointer.
void ThreeBandEQProcessorBase::runBank (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    const int channels = buffer.getNumChannels();
    if (channels == 0 || n <= 0)
        return;
    // getWritePointer marks the buffer as not clear.
    float* pointers[2] = {buffer.getWritePointer (0, start),
                          channels > 1 ? buffer.getWritePointer (1, start) : nullptr};
    for (auto& b : bands)
    {
        if (b.kind == MatchedBandFilter::off)
            continue;
        b.cascades[0].process (pointers, pointers, n);
        // The second cascade works on what the first one left in the same memory, so the two are
        // in series.
        if (b.mode == 1)
            b.cascades[1].process (pointers, pointers, n);
    }
}

void ThreeBandEQProcessorBase::prepareToPlay (double rate, int)
{
    sampleRate = rate;
    for (auto& b : bands)
    {
        b.sampleRate = rate;
        if (b.channels != 2)
            b.setChannels (2);
        b.clear();
    }
    prepareAnalysis (rate);
    applyPendingState();
    // Forced, because a new sample rate needs new designs even when no parameter has moved.
    setBandParameters (live, true);
}

void ThreeBandEQProcessorBase::reset()
{
    for (auto& b : bands)
        b.clear();
    resetAnalysis();
    lastAppliedValid = false;
}

void ThreeBandEQProcessorBase::processBlock (juce::AudioBuffer<float>& buffer)
{
    const juce::ScopedNoDenormals noDenormals;
    applyPendingState();
    const auto plan =
        planSubBlocks ({ramps[0], ramps[1], ramps[2], ramps[3], ramps[4], ramps[5], ramps[6], ramps[7], ramps[8]});
    const juce::int64 n = std::max (0, buffer.getNumSamples());
    if (plan.count <= 1)
    {
        setBandParameters (live, false);
        if (audible (live))
            runBank (buffer, 0, (int)n);
    }
    else
    {
        // Empty pieces still move the bands, so the last piece's values stay applied.
        const int pieces = plan.count;
        for (int j = 0; j < pieces; ++j)
        {
            Parameters values = live;
            for (size_t i = 0; i < values.size(); ++i)
            {
                // A parameter without modulation keeps its live value for every piece.
                if (modulated (ramps[i]))
                    values[i] = segmentMean (ramps[i], j);
            }
            setBandParameters (values, false);
            // The 64-bit n keeps the product from overflowing, and each piece starts where the
            // last ended: 100 samples in 3 pieces give 0-33, 33-66 and 66-100.
            const int start = (int)(n * j / pieces), end = (int)(n * (j + 1) / pieces);
            if (audible (values) && end > start)
                runBank (buffer, start, end - start);
        }
    }
    analyseBlock (buffer);
}
} // namespace eq3_detail
