/*
 * Splits up to two channels into frequency segments, compresses them band by band, sums them again
 * and keeps a dry copy in phase with that sum. configure stores the settings and, when the edges
 * changed, either retunes the running filter bank or starts a fade into the second one; process
 * then goes sample by sample through splitting, level detection, gain and summing. The two banks
 * trade places through active and incoming, and the sidechain split borrows the layout of the
 * newer one. prepare has to run first, since filters and time constants depend on the sample rate.
 */
#include "effects/dsp/MultibandDsp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float floorHz = 20.0f;
} // namespace

// Compares the band map and not splitHz, so a layout whose edges merely moved counts as equal and
// can be retuned without a fade. There is one segment more than there are splits, hence the
// inclusive bound.
bool CrossoverLayout::sameTopology (const CrossoverLayout& other) const noexcept
{
    if (splitCount != other.splitCount)
        return false;
    for (int s = 0; s <= splitCount; ++s)
        if (segmentBand[(size_t)s] != other.segmentBand[(size_t)s])
            return false;
    return true;
}

// Turns the band edges into sorted splits, gives each segment to the band around its centre and
// drops splits that separate nothing. Bands of 100-1000 and 500-2000 Hz give splits at 100, 500,
// 1000 and 2000; the segments on both sides of 500 belong to the first band, so 500 goes and the
// map becomes -1, 0, 1, -1.
CrossoverLayout buildCrossoverLayout (const MultibandDspConfig& config, double sampleRate) noexcept
{
    CrossoverLayout layout;
    const float nyquistLimit = (float)(sampleRate * 0.49);
    const float top = std::min (nyquistLimit, 20000.0f);
    const float edgeLimit = std::max (nyquistLimit, 20.0f);
    const int count = std::clamp (config.numBands, 0, MultibandDspConfig::maxBands);
    auto clampEdge = [&] (float hz) { return hz < floorHz ? floorHz : std::min (hz, edgeLimit); };

    std::array<float, CrossoverLayout::maxSplits> candidates{};
    int candidateCount = 0;
    std::array<float, MultibandDspConfig::maxBands> lows{}, highs{};
    for (int b = 0; b < count; ++b)
    {
        const float lo = clampEdge (config.bands[(size_t)b].low);
        const float hi = clampEdge (config.bands[(size_t)b].high);
        lows[(size_t)b] = lo;
        highs[(size_t)b] = hi;
        // An edge at the floor or at the top has no spectrum beyond it and needs no split. Six
        // bands with two edges each give at most 12 candidates, which just fills the array.
        if (lo > 20.002f && candidateCount < CrossoverLayout::maxSplits)
            candidates[(size_t)candidateCount++] = lo;
        if (top * 0.9999f > hi && candidateCount < CrossoverLayout::maxSplits)
            candidates[(size_t)candidateCount++] = hi;
    }
    std::sort (candidates.begin(), candidates.begin() + candidateCount);
    for (int i = 0; i < candidateCount; ++i)
    {
        const float c = candidates[(size_t)i];
        if (layout.splitCount == 0)
            layout.splitHz[(size_t)layout.splitCount++] = c;
        else
        {
            const float last = layout.splitHz[(size_t)layout.splitCount - 1];
            // Edges within 0.01 % become one split, so touching bands share it: 1000 and 1000.05
            // Hz merge. Otherwise a nearly empty segment would sit between them.
            if (std::abs (c - last) > last * 0.0001f)
                layout.splitHz[(size_t)layout.splitCount++] = c;
        }
    }

    // A merge shifts the later segments, so the whole map is computed afresh after each one. The
    // loop ends because every merge lowers splitCount, and without splits there is nothing to
    // merge.
    for (;;)
    {
        for (int s = 0; s <= layout.splitCount; ++s)
        {
            const float lower = s == 0 ? floorHz : layout.splitHz[(size_t)s - 1];
            const float upper = s == layout.splitCount ? top : layout.splitHz[(size_t)s];
            // The geometric mean is the middle on a logarithmic axis: 100 to 1000 Hz gives about
            // 316 Hz. Where bands overlap, the search stops at the lowest index.
            const float centre = std::sqrt (lower * upper);
            int band = -1;
            for (int b = 0; b < count && band < 0; ++b)
                if (centre >= lows[(size_t)b] && centre <= highs[(size_t)b])
                    band = b;
            layout.segmentBand[(size_t)s] = band;
        }
        int merge = -1;
        for (int s = 0; s < layout.splitCount && merge < 0; ++s)
            if (layout.segmentBand[(size_t)s] == layout.segmentBand[(size_t)s + 1])
                merge = s;
        if (merge < 0)
            break;
        for (int s = merge; s + 1 < layout.splitCount; ++s)
            layout.splitHz[(size_t)s] = layout.splitHz[(size_t)s + 1];
        --layout.splitCount;
    }
    // Earlier passes may have filled more segments than remain, so the tail goes back to none.
    for (int s = layout.splitCount + 1; s < CrossoverLayout::maxSegments; ++s)
        layout.segmentBand[(size_t)s] = -1;
    return layout;
}

// Follows the ladder of splitCrossoverSample. Magnitudes are squared because each split runs its
// low-pass and high-pass twice in series; the compensating all-passes have unit gain and do not
// appear. out needs room for splitCount + 1 values.
void computeSegmentResponses (const CrossoverLayout& layout,
                              const std::array<CrossoverFilterKernel, CrossoverLayout::maxSplits>& filters,
                              float frequencyHz, float* out) noexcept
{
    float highProduct = 1.0f;
    for (int k = 0; k < layout.splitCount; ++k)
    {
        const auto& f = filters[(size_t)k];
        const float lp = biquadMagnitudeAt (f.lowPass, frequencyHz, f.sampleRate);
        const float hp = biquadMagnitudeAt (f.highPass, frequencyHz, f.sampleRate);
        out[k] = lp * lp * highProduct;
        highProduct *= hp * hp;
    }
    out[layout.splitCount] = highProduct;
}

// Clamps the settings and recomputes an exponential just when its time has changed. prepare sets
// lastAttack and lastRelease to -1, which no clamped time can equal, so a new sample rate
// refreshes both.
void MultibandDsp::BandDynamics::setBandDynamicsParameters (const MultibandBandState& band) noexcept
{
    enabled = band.enabled;
    threshold = std::clamp (band.threshold, -60.0f, 0.0f);
    ratio = std::clamp (band.ratio, 1.0f, 20.0f);
    knee = std::clamp (band.knee, 0.0f, 24.0f);
    // range is zero or negative and depth its positive size: -24 becomes a cap of 24 dB on the
    // reduction.
    depth = -std::clamp (band.range, -60.0f, 0.0f);
    makeup = std::clamp (band.makeup, -24.0f, 24.0f);
    link = std::clamp (band.link, 0.0f, 1.0f);
    const float attack = std::clamp (band.attack, 0.1f, 250.0f);
    const float release = std::clamp (band.release, 5.0f, 2000.0f);
    if (attack != lastAttack)
    {
        attackCoefficient = sampleRate > 0.0 ? 1.0f - std::exp (-1.0f / (float)(attack * sampleRate / 1000.0)) : 0.0f;
        lastAttack = attack;
    }
    if (release != lastRelease)
    {
        releaseCoefficient =
            sampleRate > 0.0 ? 1.0f - std::exp (-1.0f / (float)(release * sampleRate / 1000.0)) : 0.0f;
        lastRelease = release;
    }
}

// Makeup jumps to its target here, so a cleared band does not glide in from an old gain.
void MultibandDsp::BandDynamics::clearSignal() noexcept
{
    envelope = {};
    smoothedMakeup = enabled ? makeup : 0.0f;
    blockReduction = 0.0f;
    blockLevel = -120.0f;
}

// Returns the reduction as a positive number of dB. With threshold -20, ratio 2 and knee 6, a
// level of -20 gives 0.5 * 3 * 3 / 12 = 0.375 dB; at 3 dB over, the parabola and the straight line
// both give 1.5 dB, so the curve has no step.
float MultibandDsp::BandDynamics::reductionFor (float levelDb) const noexcept
{
    if (!enabled)
        return 0.0f;
    const float over = levelDb - threshold;
    const float half = knee * 0.5f;
    const float slope = 1.0f - 1.0f / ratio;
    float reduction;
    if (over <= -half)
        reduction = 0.0f;
    else if (over >= half || knee <= 0.0f)
        reduction = slope * over;
    else
        reduction = slope * (over + half) * (over + half) / (2.0f * knee);
    return std::min (reduction, depth);
}

float MultibandDsp::section (const BiquadCoefficients& c, SectionState& s, float x) noexcept
{
    // y needs the old s[0], and s[0] the old s[1], so the order of these lines matters.
    const float y = c.b0 * x + s[0];
    s[0] = c.b1 * x - c.a1 * y + s[1];
    s[1] = c.b2 * x - c.a2 * y;
    return y;
}

// Peels off the lowest segment at each split and hands the high-passed rest to the next one, which
// relies on ascending splitHz. segments receives splitCount + 1 values; without splits x passes
// unchanged.
template <typename Filters, typename States, typename Compensation>
void MultibandDsp::splitCrossoverSample (const CrossoverLayout& layout, const Filters& filters, States& states,
                          Compensation& compensation, int channel, float x, float* segments) noexcept
{
    const int splits = layout.splitCount;
    float remainder = x;
    for (int k = 0; k < splits; ++k)
    {
        const auto& f = filters[(size_t)k];
        auto& st = states[(size_t)k][(size_t)channel];
        segments[k] = section (f.lowPass, st[1], section (f.lowPass, st[0], remainder));
        remainder = section (f.highPass, st[3], section (f.highPass, st[2], remainder));
    }
    segments[splits] = remainder;
    // Higher segments have gone through the later splits and lower ones have not, so the lower
    // ones get those splits' all-passes to sum in phase. With three splits, segment 0 takes the
    // all-passes of splits 1 and 2, segment 1 that of split 2, and the last two need none.
    for (int k = 0; k + 2 <= splits; ++k)
        for (int j = k + 1; j < splits; ++j)
            segments[k] =
                section (filters[(size_t)j].allPass, compensation[(size_t)k][(size_t)j][(size_t)channel], segments[k]);
}

// One all-pass per split in series has the phase of the recombined segments, so mixing dry and wet
// causes no comb filtering.
float MultibandDsp::dryThrough (CrossoverBank& bank, int channel, float x) noexcept
{
    for (int k = 0; k < bank.layout.splitCount; ++k)
        x = section (bank.filters[(size_t)k].allPass, bank.dryChain[(size_t)k][(size_t)channel], x);
    return x;
}

// The sidechain split keeps no layout; process takes the segment map from a bank, so these
// frequencies must follow whenever that bank's layout changes.
void MultibandDsp::setSidechainFrequencies (const CrossoverLayout& layout) noexcept
{
    for (int k = 0; k < layout.splitCount; ++k)
        sidechainSplit.filters[(size_t)k].setFrequency (layout.splitHz[(size_t)k]);
}

// Builds the layout of the stored configuration straight into the active bank, without a fade. The
// filters learn the sample rate before they are given a frequency.
void MultibandDsp::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    for (auto& bank : banks)
    {
        for (auto& f : bank.filters)
            f.prepare (sampleRate);
        bank.layout = {};
        bank.clearStates();
    }
    for (auto& f : sidechainSplit.filters)
        f.prepare (sampleRate);
    sidechainSplit.clearStates();
    for (auto& d : dynamics)
    {
        d.sampleRate = sampleRate;
        d.lastAttack = d.lastRelease = -1.0f;
        d.makeupCoefficient = 1.0f - std::exp (-1.0f / (float)(sampleRate * 5.0 / 1000.0));
        d.clearSignal();
    }
    active = 0;
    incoming = 1;
    fadeRemaining = fadeLength = 0;
    historyWrite = historyFill = 0;

    const auto layout = buildCrossoverLayout (stored, sampleRate);
    auto& bank = banks[(size_t)active];
    bank.layout = layout;
    for (int k = 0; k < layout.splitCount; ++k)
        bank.filters[(size_t)k].setFrequency (layout.splitHz[(size_t)k]);
    bank.clearStates();
    banks[(size_t)incoming].layout = {};
    setSidechainFrequencies (layout);
    sidechainSplit.clearStates();
    for (int b = 0; b < maxBands; ++b)
        dynamics[(size_t)b].setBandDynamicsParameters (stored.bands[(size_t)b]);
}

// Makes the incoming bank active at once. Without a fade it must not swap, as the other bank then
// holds an outdated layout.
void MultibandDsp::finishCrossfade() noexcept
{
    if (fadeRemaining <= 0 && fadeLength <= 0)
        return;
    std::swap (active, incoming);
    fadeRemaining = fadeLength = 0;
}

void MultibandDsp::applyCrossoverLayout (const CrossoverLayout& layout) noexcept
{
    // During a fade the incoming bank carries the newest layout, so that is the one to compare
    // with and retune.
    auto& current = banks[(size_t)(fadeRemaining > 0 ? incoming : active)];
    if (layout.sameTopology (current.layout))
    {
        current.layout = layout;
        for (int k = 0; k < layout.splitCount; ++k)
            current.filters[(size_t)k].setFrequency (layout.splitHz[(size_t)k]);
        setSidechainFrequencies (layout);
        return;
    }

    // Another topology change in mid-fade ends the fade early, which frees the older bank for the
    // new layout.
    if (fadeRemaining > 0)
        finishCrossfade();
    auto& next = banks[(size_t)incoming];
    next.layout = layout;
    for (int k = 0; k < layout.splitCount; ++k)
        next.filters[(size_t)k].setFrequency (layout.splitHz[(size_t)k]);
    next.clearStates();
    std::array<float, CrossoverLayout::maxSegments> discard{};
    // Replays the input from oldest to newest so the new filters have settled before they are
    // heard. Adding historyLength keeps the dividend from going negative: with historyWrite at 10,
    // a full buffer starts at index 10, and one holding 10 samples starts at 0.
    for (int i = 0; i < historyFill; ++i)
    {
        const int index = (historyWrite - historyFill + i + historyLength) % historyLength;
        for (int c = 0; c < 2; ++c)
        {
            const float x = history[(size_t)c][(size_t)index];
            splitCrossoverSample (next.layout, next.filters, next.splitStates, next.compensation, c, x, discard.data());
            dryThrough (next, c, x);
        }
    }
    setSidechainFrequencies (layout);
    sidechainSplit.clearStates();
    // 882 samples at 44.1 kHz, and at least 1 because process divides by fadeLength.
    fadeLength = fadeRemaining = std::max (1, (int)std::lround (sampleRate * 0.02));
}

void MultibandDsp::configure (const MultibandDspConfig& config) noexcept
{
    const int count = std::clamp (config.numBands, 0, maxBands);
    // Has to be decided before stored is overwritten. A change to the dynamics alone leaves the
    // crossover untouched.
    bool rebuild = count != stored.numBands || config.mode != stored.mode;
    for (int b = 0; b < count && !rebuild; ++b)
        rebuild = config.bands[(size_t)b].low != stored.bands[(size_t)b].low ||
                  config.bands[(size_t)b].high != stored.bands[(size_t)b].high;
    stored = config;
    stored.numBands = count;
    if (rebuild)
        applyCrossoverLayout (buildCrossoverLayout (stored, sampleRate));

    needsSidechain = false;
    for (int b = 0; b < maxBands; ++b)
    {
        auto& d = dynamics[(size_t)b];
        d.setBandDynamicsParameters (stored.bands[(size_t)b]);
        if (b >= count)
            d.clearSignal();
        else if (stored.bands[(size_t)b].ext)
            needsSidechain = true;
    }
}

// Clears the signal state but keeps configuration and tuning; a running fade jumps to its target
// layout.
void MultibandDsp::reset() noexcept
{
    for (auto& bank : banks)
        bank.clearStates();
    sidechainSplit.clearStates();
    finishCrossfade();
    historyWrite = historyFill = 0;
    for (auto& d : dynamics)
        d.clearSignal();
    publishMeters (0);
}

void MultibandDsp::process (juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>* sidechain,
                            juce::AudioBuffer<float>* dry) noexcept
{
    const int n = audio.getNumSamples();
    const int channels = std::min (audio.getNumChannels(), 2);
    if (n < 1 || channels < 1)
        return;

    // Recorded even when there are no bands, so a layout that arrives later has input to prime
    // with. Mono input fills both history channels.
    for (int i = 0; i < n; ++i)
    {
        history[0][(size_t)historyWrite] = audio.getSample (0, i);
        history[1][(size_t)historyWrite] = audio.getSample (channels > 1 ? 1 : 0, i);
        historyWrite = (historyWrite + 1) % historyLength;
        historyFill = std::min (historyFill + 1, historyLength);
    }
    const int count = stored.numBands;
    if (count < 1)
        return;
    const juce::ScopedNoDenormals noDenormals;

    const bool useSidechain =
        needsSidechain && sidechain != nullptr && sidechain->getNumChannels() > 0 && sidechain->getNumSamples() >= n;
    const bool useDry = dry != nullptr && dry->getNumSamples() >= n;
    const int dryChannels = useDry ? std::min (dry->getNumChannels(), channels) : 0;
    // Loaded once so the whole block uses the same choice; an index outside the bands in use means
    // normal output.
    const int listen = listenBand.load (std::memory_order_relaxed);
    const bool listening = listen >= 0 && listen < count;
    for (int b = 0; b < count; ++b)
        dynamics[(size_t)b].blockReduction = 0.0f, dynamics[(size_t)b].blockLevel = -120.0f;

    float* out[2] = {audio.getWritePointer (0), channels > 1 ? audio.getWritePointer (1) : nullptr};
    float* dryOut[2] = {dryChannels > 0 ? dry->getWritePointer (0) : nullptr,
                        dryChannels > 1 ? dry->getWritePointer (1) : nullptr};
    const float* key[2] = {useSidechain ? sidechain->getReadPointer (0) : nullptr,
                           useSidechain ? sidechain->getReadPointer (sidechain->getNumChannels() > 1 ? 1 : 0)
                                        : nullptr};

    std::array<float, CrossoverLayout::maxSegments> segments{};
    for (int i = 0; i < n; ++i)
    {
        // Checked per sample because a fade can end in the middle of a block.
        const bool fading = fadeRemaining > 0;
        const int bankCount = fading ? 2 : 1;
        const int bankIndex[2] = {active, incoming};
        // [bank][band][channel]
        float bandSignal[2][maxBands][2] = {};
        float passThrough[2][2] = {};
        float keySignal[maxBands][2] = {};

        for (int c = 0; c < channels; ++c)
        {
            const float x = out[c][i];
            for (int k = 0; k < bankCount; ++k)
            {
                auto& bank = banks[(size_t)bankIndex[k]];
                splitCrossoverSample (bank.layout, bank.filters, bank.splitStates, bank.compensation, c, x, segments.data());
                for (int s = 0; s <= bank.layout.splitCount; ++s)
                {
                    // A band can own several segments, hence the adding: one at 100-1000 Hz around
                    // a lower-indexed band at 300-500 Hz gets the parts on both sides.
                    const int band = bank.layout.segmentBand[(size_t)s];
                    if (band >= 0)
                        bandSignal[k][band][c] += segments[(size_t)s];
                    else
                        passThrough[k][c] += segments[(size_t)s];
                }
            }
            if (useSidechain)
            {
                const auto& layout = banks[(size_t)(fading ? incoming : active)].layout;
                splitCrossoverSample (layout, sidechainSplit.filters, sidechainSplit.splitStates, sidechainSplit.compensation, c,
                       key[c][i], segments.data());
                for (int s = 0; s <= layout.splitCount; ++s)
                    if (const int band = layout.segmentBand[(size_t)s]; band >= 0)
                        keySignal[band][c] += segments[(size_t)s];
            }
        }

        float gain[maxBands][2];
        // While fading, levels come from the incoming bank and the resulting gain serves both
        // banks, so each band keeps a single envelope per channel.
        const int detectorBank = fading ? 1 : 0;
        for (int b = 0; b < maxBands; ++b)
        {
            gain[b][0] = gain[b][1] = 1.0f;
            if (b >= count)
                continue;
            auto& d = dynamics[(size_t)b];
            const bool keyed = useSidechain && stored.bands[(size_t)b].ext;
            float detector[2];
            for (int c = 0; c < channels; ++c)
                detector[c] = std::abs (keyed ? keySignal[b][c] : bandSignal[detectorBank][b][c]);
            if (channels == 2)
            {
                // link 1 gives both channels the louder level and 0 leaves them independent; 0.5
                // and 0.1 with link 0.5 become 0.5 and 0.3.
                const float m = std::max (detector[0], detector[1]);
                detector[0] += (m - detector[0]) * d.link;
                detector[1] += (m - detector[1]) * d.link;
            }
            for (int c = 0; c < channels; ++c)
            {
                const float level = detector[c] > 0.000001f ? 20.0f * std::log10 (detector[c]) : -120.0f;
                const float reduction = d.reductionFor (level);
                float& env = d.envelope[(size_t)c];
                // The envelope smooths the reduction in dB, not the level, so attack applies while
                // reduction grows.
                env += (reduction - env) * (reduction > env ? d.attackCoefficient : d.releaseCoefficient);
                if (env < 0.0001f)
                    env = 0.0f;
                // The factor is ln(10) / 20, which turns dB into a linear gain: 6 dB of reduction
                // gives about 0.5.
                gain[b][c] = std::exp ((d.smoothedMakeup - env) * 0.115129247f);
                d.blockReduction = std::max (d.blockReduction, env);
                d.blockLevel = std::max (d.blockLevel, level);
            }
            // Advanced after both channels so they share one makeup value. A disabled band glides
            // to 0 dB instead of stepping.
            d.smoothedMakeup += ((d.enabled ? d.makeup : 0.0f) - d.smoothedMakeup) * d.makeupCoefficient;
        }

        // Rises from 0 to just below 1, at 44.1 kHz 881/882; after that sample the banks swap and
        // the new one plays alone.
        const float w = fading ? (float)(fadeLength - fadeRemaining) / (float)fadeLength : 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            float y[2];
            for (int k = 0; k < bankCount; ++k)
            {
                // Listening drops the unassigned segments and the other bands, while the chosen
                // band keeps its compression and makeup.
                float sum = listening ? 0.0f : passThrough[k][c];
                for (int b = 0; b < count; ++b)
                    if (!listening || b == listen)
                        sum += bandSignal[k][b][c] * gain[b][c];
                y[k] = sum;
            }
            out[c][i] = fading ? y[0] + (y[1] - y[0]) * w : y[0];
            if (c < dryChannels)
            {
                const float x = dryOut[c][i];
                const float a = dryThrough (banks[(size_t)active], c, x);
                dryOut[c][i] = fading ? a + (dryThrough (banks[(size_t)incoming], c, x) - a) * w : a;
            }
        }
        if (fading && --fadeRemaining == 0)
        {
            std::swap (active, incoming);
            fadeLength = 0;
        }
    }

    publishMeters (count);
}

void MultibandDsp::publishMeters (int count) noexcept
{
    for (int b = 0; b < maxBands; ++b)
    {
        meterReductionDb[(size_t)b].store (b < count ? dynamics[(size_t)b].blockReduction : 0.0f, std::memory_order_relaxed);
        meterLevelDb[(size_t)b].store (b < count ? dynamics[(size_t)b].blockLevel : -120.0f, std::memory_order_relaxed);
    }
}
