/*
 * Measures a stereo stream as loudness, peak and RMS levels. process runs each channel through two
 * weighting filters, sums the squared output, and passes each finished 100 ms block to closeBlock,
 * which updates the short rings and the gating history and publishes the loudness values. Peak and
 * RMS are taken beside that from the unweighted samples. Coefficients, block length and
 * oversampler depend on the rate, so process calls prepare itself when the rate changes or a block
 * outgrows the buffers. Filter states, sums, rings and history are plain members of the processing
 * thread; results leave through the atomics.
 */
#include "engine/metering/LoudnessAnalyzer.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace
{
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();

// Silence has no logarithm, so zero power maps to minus infinity. A mean square of 1.0 gives
// -0.691, and 0.01 gives -20.691.
float loudnessOf (double meanSquare) noexcept
{
    return meanSquare > 0.0 ? (float)(-0.691 + 10.0 * std::log10 (meanSquare)) : minusInfinity;
}

// Anything at or below -120 dB reads as minus infinity, so a decaying average that only creeps
// towards zero still ends at "nothing". A mean square of 0.5, a full-scale sine, gives -3.01.
float levelDb (double meanSquare) noexcept
{
    return meanSquare > 1.0e-12 ? (float)(10.0 * std::log10 (meanSquare)) : minusInfinity;
}

// Load and store are separate steps, which keeps a correct maximum only while a single thread
// raises it.
void raise (std::atomic<float>& maximum, float value) noexcept
{
    if (value > maximum.load (std::memory_order_relaxed))
        maximum.store (value, std::memory_order_relaxed);
}
} // namespace

LoudnessAnalyzer::LoudnessAnalyzer()
{
    // The meters must read minus infinity before the first sample, which a default-constructed
    // atomic does not hold.
    clearMeasurements();
}

// Compares with a relative tolerance of one epsilon, about 1e-11 Hz at 48000, so only rounding
// noise passes as equal. Before prepare the stored rate is 0 and no usable rate matches it.
bool LoudnessAnalyzer::sameRate (double rate) const noexcept
{
    const double diff = std::abs (rate - sampleRate);
    return diff == 0.0 || diff <= std::numeric_limits<double>::min() ||
           diff <= std::numeric_limits<double>::epsilon() * std::max (std::abs (rate), std::abs (sampleRate));
}

void LoudnessAnalyzer::prepare (double rate, int maxBlock)
{
    // An unusable rate, NaN included, drops back to the unprepared state. The null oversampler
    // then makes the next valid process call prepare again.
    if (!std::isfinite (rate) || rate <= 1.0)
    {
        sampleRate = 0.0;
        capacity = 0;
        blockSamples = 1;
        oversampler.reset();
        clearFilters();
        clearMeasurements();
        return;
    }
    // Repeating a prepare with the same rate and a block that fits keeps the running measurement;
    // going past this point starts it over.
    if (sampleRate > 0.0 && sameRate (rate) && capacity >= maxBlock)
        return;

    sampleRate = rate;
    capacity = std::max (maxBlock, 512);

    // The K-weighting pre-filter and RLB high-pass, designed for any rate.
    {
        const double vh = std::pow (10.0, 3.999843853973347 / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        // The tangent pre-warps the corner frequency for the bilinear transform, so it stays at
        // the same hertz when the rate changes. The resulting shelf has gain 1 at DC and vh, about
        // 1.585 or 4 dB, at Nyquist.
        const double k = std::tan (juce::MathConstants<double>::pi * 1681.974450955533 / rate);
        const double q = 0.7071752369554196;
        const double a0 = 1.0 + k / q + k * k;
        for (auto& f : pre)
        {
            f.b0 = (vh + vb * k / q + k * k) / a0;
            f.b1 = 2.0 * (k * k - vh) / a0;
            f.b2 = (vh - vb * k / q + k * k) / a0;
            f.a1 = 2.0 * (k * k - 1.0) / a0;
            f.a2 = (1.0 - k / q + k * k) / a0;
        }
    }
    {
        const double k = std::tan (juce::MathConstants<double>::pi * 38.13547087602444 / rate);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        for (auto& f : rlb)
        {
            // The three numerators sum to zero, so DC is removed entirely; dividing by a0 makes
            // the gain at Nyquist exactly 1.
            f.b0 = 1.0 / a0;
            f.b1 = -2.0 / a0;
            f.b2 = 1.0 / a0;
            f.a1 = 2.0 * (k * k - 1.0) / a0;
            f.a2 = (1.0 - k / q + k * k) / a0;
        }
    }
    // The delayed values were produced with the previous coefficients and would ring through the
    // new ones.
    clearFilters();

    // 48000 Hz gives 4800 samples; 11025 Hz is cut from 1102.5 to 1102. The floor of 1 covers
    // rates below 10 Hz, where the product truncates to 0.
    blockSamples = std::max (1, (int)(rate * 0.1));
    // Per-sample decay factors: after 0.3 s (14400 samples at 48 kHz) or 0.065 s an average
    // without input has fallen to 1/e, about 37 %.
    g300 = std::exp (-1.0 / (rate * 0.3));
    g65 = std::exp (-1.0 / (rate * 0.065));

    // The first 2 is the channel count, the second the number of doubling stages, and two stages
    // make 4x.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t)capacity);
    oversampler->reset();
    scratch.setSize (2, capacity);
    scratch.clear();

    // Room for the full history is taken here so that push_back in closeBlock, which is noexcept,
    // does not allocate during processing. Clearing the vector keeps this room.
    history.reserve ((size_t)maxHistoryBlocks);
    clearMeasurements();
}

void LoudnessAnalyzer::clearFilters() noexcept
{
    for (auto* chain : {&pre, &rlb})
        for (auto& f : *chain)
            f.clear();
}

// Leaves the filter states alone, so callers that need a cold start also call clearFilters; reset
// does not, and its filters carry on from the current signal.
void LoudnessAnalyzer::clearMeasurements() noexcept
{
    resetRequested.store (false);
    for (auto* v : {&momentary, &momentaryLeft, &momentaryRight, &maxMomentary, &maxMomentaryLeft, &maxMomentaryRight,
                    &shortTerm, &integrated, &truePeak, &rms300Left, &rms300Right, &rms65Left, &rms65Right,
                    &maxRms300Left, &maxRms300Right, &maxRms65Left, &maxRms65Right})
        v->store (minusInfinity);
    ms300L = ms300R = ms65L = ms65R = 0.0;
    max300L = max300R = max65L = max65R = 0.0;
    heldPeak = 0.0f;
    processedSamples.store (0);
    history.clear();
    historyWrite = 0;
    historyWrapped = false;
    momentaryRing.clear();
    momentaryRingLeft.clear();
    momentaryRingRight.clear();
    shortTermRing.clear();
    blockSumLeft = blockSumRight = 0.0;
    blockCount = 0;
}

void LoudnessAnalyzer::reset()
{
    clearMeasurements();
}

double LoudnessAnalyzer::elapsedSeconds() const noexcept
{
    // Count and rate stay matched because prepare zeroes the count whenever it changes the rate.
    return sampleRate > 0.0 ? (double)processedSamples.load() / sampleRate : 0.0;
}

void LoudnessAnalyzer::process (const float* left, const float* right, int numSamples, double rate)
{
    if (left == nullptr || numSamples <= 0 || !std::isfinite (rate) || rate <= 1.0)
        return;
    // Any of these conditions allocates and restarts the measurement, so prepare with the largest
    // expected block avoids both in mid-stream. The larger of the two sizes is passed so a rate
    // change does not shrink the buffers.
    if (oversampler == nullptr || capacity < numSamples || !sameRate (rate))
        prepare (rate, std::max (capacity, numSamples));
    // Other threads only raise the flag; the clearing happens here because rings and history are
    // not atomic. The exchange consumes a request once.
    if (resetRequested.exchange (false))
    {
        clearFilters();
        clearMeasurements();
    }
    if (right == nullptr)
        right = left;

    // A stopped engine sends silence many times a second. Once the weighting filters have rung
    // out (the oversampler, fed the same zeros, long before them), silence only counts into the
    // blocks and decays the RMS levels: both are advanced without running the filters.
    const auto rungOut = [] (const auto& f) { return std::abs (f.z1) < 1.0e-20 && std::abs (f.z2) < 1.0e-20; };
    const auto silent = [numSamples] (const float* x)
    { return std::all_of (x, x + numSamples, [] (float v) { return v == 0.0f; }); };
    // The four state checks come first, so the samples are scanned only when the filters are
    // quiet, and a shared channel is scanned once.
    if (rungOut (pre[0]) && rungOut (pre[1]) && rungOut (rlb[0]) && rungOut (rlb[1]) && silent (left)
        && (right == left || silent (right)))
    {
        for (auto* f : {&pre[0], &pre[1], &rlb[0], &rlb[1]})
            f->clear();
        for (int remaining = numSamples; remaining > 0;)
        {
            // Stops at each block boundary. With 4800-sample blocks and 4700 already counted, 1000
            // silent samples go in as 100, closing a block, then 900. Sums from earlier sound stay
            // and are averaged over the full block.
            const int step = std::min (remaining, std::max (1, blockSamples - blockCount));
            blockCount += step;
            remaining -= step;
            if (blockCount >= blockSamples)
                closeBlock();
        }
        if (!integratedOnly)
        {
            // With zero input each sample only multiplies by g, so n samples are one
            // multiplication by g to the power n. Levels can only fall here, so the maxima need no
            // update.
            const double d300 = std::pow (g300, numSamples), d65 = std::pow (g65, numSamples);
            ms300L *= d300;
            ms300R *= d300;
            ms65L *= d65;
            ms65R *= d65;
            rms300Left.store (levelDb (ms300L));
            rms300Right.store (levelDb (ms300R));
            rms65Left.store (levelDb (ms65L));
            rms65Right.store (levelDb (ms65R));
        }
        processedSamples.fetch_add (numSamples);
        return;
    }

    if (integratedOnly)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float wl = rlb[0].process (pre[0].process (left[i]));
            const float wr = rlb[1].process (pre[1].process (right[i]));
            blockSumLeft += (double)wl * wl;
            blockSumRight += (double)wr * wr;
            if (++blockCount >= blockSamples)
                closeBlock();
        }
        processedSamples.fetch_add (numSamples);
        return;
    }

    // True peak of the 4x oversampled block.
    {
        // Capacity already covers numSamples at this point; the limit keeps the copy within
        // scratch and the size given to initProcessing.
        const int m = std::min (capacity, numSamples);
        scratch.copyFrom (0, 0, left, m);
        scratch.copyFrom (1, 0, right, m);
        juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, (size_t)m);
        const auto up = oversampler->processSamplesUp (block);
        // Starting from the held value makes this the highest peak since the last clear, not that
        // of the current block. A peak of 0.5 reads -6.02.
        float peak = heldPeak;
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            const auto* p = up.getChannelPointer (ch);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                peak = std::max (peak, std::abs (p[i]));
        }
        heldPeak = peak;
        truePeak.store (peak > 1.0e-10f ? 20.0f * std::log10 (peak) : minusInfinity);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float wl = rlb[0].process (pre[0].process (left[i]));
        const float wr = rlb[1].process (pre[1].process (right[i]));
        blockSumLeft += (double)wl * wl;
        blockSumRight += (double)wr * wr;
        ++blockCount;

        const double l2 = (double)left[i] * left[i];
        const double r2 = (double)right[i] * right[i];
        // One-pole average of the raw square: a steady signal settles at its own mean square. From
        // silence, a constant 1.0 reaches 0.632 after 0.3 s, about -2 dB.
        ms300L = l2 * (1.0 - g300) + g300 * ms300L;
        ms300R = r2 * (1.0 - g300) + g300 * ms300R;
        ms65L = l2 * (1.0 - g65) + g65 * ms65L;
        ms65R = r2 * (1.0 - g65) + g65 * ms65R;
        // Tracked per sample, since a maximum inside the block may have decayed before the levels
        // are published below.
        max300L = std::max (max300L, ms300L);
        max300R = std::max (max300R, ms300R);
        max65L = std::max (max65L, ms65L);
        max65R = std::max (max65R, ms65R);

        // Checked inside the loop so blocks end on the exact sample, whatever block size the
        // caller uses.
        if (blockCount >= blockSamples)
            closeBlock();
    }

    rms300Left.store (levelDb (ms300L));
    rms300Right.store (levelDb (ms300R));
    rms65Left.store (levelDb (ms65L));
    rms65Right.store (levelDb (ms65R));
    maxRms300Left.store (levelDb (max300L));
    maxRms300Right.store (levelDb (max300R));
    maxRms65Left.store (levelDb (max65L));
    maxRms65Right.store (levelDb (max65R));
    processedSamples.fetch_add (numSamples);
}

void LoudnessAnalyzer::closeBlock() noexcept
{
    const double n = std::max (blockCount, 1);
    // Channel powers are added, not averaged: identical channels read 3.01 above either one alone.
    const double sum = (blockSumLeft + blockSumRight) / n;
    momentaryRing.push (sum);
    momentaryRingLeft.push (blockSumLeft / n);
    momentaryRingRight.push (blockSumRight / n);
    blockSumLeft = blockSumRight = 0.0;
    blockCount = 0;

    // The ring averages only what it holds, so a value appears after the first 100 ms and covers
    // the full 400 ms from the fourth block on.
    const float m = loudnessOf (momentaryRing.mean());
    const float ml = loudnessOf (momentaryRingLeft.mean());
    const float mr = loudnessOf (momentaryRingRight.mean());
    momentary.store (m);
    momentaryLeft.store (ml);
    momentaryRight.store (mr);
    raise (maxMomentary, m);
    raise (maxMomentaryLeft, ml);
    raise (maxMomentaryRight, mr);

    shortTermRing.push (sum);
    shortTerm.store (loudnessOf (shortTermRing.mean()));

    // Gating needs a complete 400 ms window, so the first three blocks after a clear do not enter
    // the history.
    if (momentaryRing.filled < 4)
        return;

    // A 400 ms gating block every 100 ms, above the absolute gate.
    const double power = momentaryRing.mean();
    if (power > 0.0 && loudnessOf (power) > -70.0f)
    {
        if ((int)history.size() < maxHistoryBlocks)
        {
            history.push_back (power);
        }
        else
        {
            // Once full, historyWrite points at the oldest entry. Replacing it leaves the vector
            // out of time order, which is harmless because gatedLoudness only sums.
            history[(size_t)historyWrite] = power;
            historyWrite = (historyWrite + 1) % maxHistoryBlocks;
            historyWrapped = true;
        }
    }
    // A one-off measurement gates once, when it is read.
    if (!integratedOnly)
        integrated.store (gatedLoudness());
}

// Averages the history, then averages again the entries above a gate 10 below that first result.
// Powers 0.01 and 0.0001 average 0.00505, or -23.66; the gate is -33.66, only 0.01 passes, and the
// result is -20.69. Both passes walk the full history, so the cost grows with measuring time.
float LoudnessAnalyzer::gatedLoudness() const noexcept
{
    if (history.empty())
        return minusInfinity;

    double all = 0.0;
    for (double p : history)
        all += p;
    const float gate = loudnessOf (all / (double)history.size()) - 10.0f;

    // Loudness above the gate is power above the gate's power (no log per block).
    const double gatePower = std::pow (10.0, ((double)gate + 0.691) / 10.0);
    double gated = 0.0;
    int kept = 0;
    for (double p : history)
        if (p > gatePower)
        {
            gated += p;
            ++kept;
        }
    return kept > 0 ? loudnessOf (gated / kept) : minusInfinity;
}
