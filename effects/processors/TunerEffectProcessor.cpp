/*
 * Finds the pitch of the incoming audio and publishes it for another thread to read. processBlock
 * mixes to mono, low-passes, keeps one sample in `decimation` and writes it to a ring; once enough
 * input has passed and the ring is full, it calls analyse. analyse turns the ring into a
 * normalised correlation, picks a lag, smooths the frequency and cents, and stores the reading.
 * prepareToPlay has to run first, because it sets the decimated rate and the filters that the lags
 * depend on.
 */
#include "effects/processors/TunerEffectProcessor.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

TunerEffectProcessor::TunerEffectProcessor()
{
    // Lags stop at 512, so this capacity covers any list of maxima and analyse can fill it on the
    // audio thread without allocating.
    keyMaxima.reserve (513);
}

// Leaves frequencyMemory and centsMemory alone; a caller that wants smoothing to start afresh
// clears frequencyMemory itself.
void TunerEffectProcessor::clearReading() noexcept
{
    frequency.store (0.0f, relaxed);
    cents.store (0.0f, relaxed);
    clarity.store (0.0f, relaxed);
    note.store (-1, relaxed);
    valid.store (false, relaxed);
}

TunerReading TunerEffectProcessor::getTunerReading() const
{
    return {frequency.load (relaxed), cents.load (relaxed), clarity.load (relaxed), note.load (relaxed),
            valid.load (relaxed)};
}

void TunerEffectProcessor::prepareToPlay (double rate, int)
{
    sampleRate = std::max (rate, 1.0);
    // Halves the rate while it stays at or above 11025 Hz: 48000 gives a factor of 4 and 12000 Hz,
    // 44100 gives 4 and 11025 Hz. Rates under 22050 keep factor 1, and processBlock then skips the
    // filters.
    decimation = 1;
    if (sampleRate * 0.5 >= 11025.0)
        while (sampleRate / (decimation * 2) >= 11025.0)
            decimation *= 2;
    decimatedRate = sampleRate / decimation;
    // At 12000 Hz this is 2640 Hz, well under the 6000 Hz limit, which leaves the slope room to
    // fall before content folds back.
    const double fc = 0.22 * decimatedRate;
    // A fourth-order Butterworth: two cookbook low-passes in cascade.
    const double qs[2] = {0.5411961, 1.30656296};
    for (int i = 0; i < 2; ++i)
    {
        CookbookDesign::designLowPass (lowPass[(size_t) i], sampleRate, fc, qs[i]);
        lowPass[(size_t) i].clear();
    }
    frame.fill (0.0f);
    nsdf.fill (0.0f);
    work.fill ({});
    keyMaxima.reserve (513);
    reset();
}

void TunerEffectProcessor::reset()
{
    ring.fill (0.0f);
    for (auto& f : lowPass)
        f.clear();
    decimationCounter = writeIndex = filled = samplesSinceAnalysis = 0;
    frequencyMemory = centsMemory = 0.0f;
    clearReading();
}

void TunerEffectProcessor::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels < 1 || n < 1)
    {
        clearReading();
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        float m = 0.0f;
        for (int c = 0; c < channels; ++c)
            m += buffer.getSample (c, i);
        m /= (float)channels;
        // The filters must see every input sample, also those dropped below, or their cutoff would
        // be wrong and aliases would get through.
        if (decimation > 1)
            m = lowPass[1].process (0, lowPass[0].process (0, m));
        if (++decimationCounter >= decimation)
        {
            decimationCounter = 0;
            ring[(size_t)writeIndex] = m;
            writeIndex = (writeIndex + 1) % ringSize;
            filled = std::min (filled + 1, ringSize);
        }
    }
    samplesSinceAnalysis += n;
    const int interval = getAnalysisInterval();
    if (samplesSinceAnalysis < interval)
        return;
    // Keeping the remainder holds the average pace: at 48000 Hz the interval is 2666, so six
    // blocks of 512 make 3072 and carry 406 over. A block longer than the interval still gets one
    // analysis.
    samplesSinceAnalysis %= interval;
    if (filled < ringSize)
    {
        valid.store (false, relaxed);
        return;
    }
    analyse();
}

void TunerEffectProcessor::analyse() noexcept
{
    double energy = 0.0;
    for (int j = 0; j < ringSize; ++j)
    {
        // With a full ring writeIndex points at the oldest sample, so the frame comes out in time
        // order.
        frame[(size_t)j] = ring[(size_t)((writeIndex + j) % ringSize)];
        energy += (double)frame[(size_t)j] * frame[(size_t)j];
    }
    const double rms = std::sqrt (energy / ringSize);
    // A NaN or infinity would stay in the recursive filters and the ring, so both are emptied and
    // 1024 new samples must arrive before the next analysis.
    if (!std::isfinite (rms))
    {
        for (auto& f : lowPass)
            f.clear();
        ring.fill (0.0f);
        filled = 0;
        frequencyMemory = 0.0f;
        clearReading();
        return;
    }
    if (rms < 0.01)
    {
        clearReading();
        frequencyMemory = 0.0f;
        return;
    }

    const bool guitar = state.tuningMode != 1;
    const auto& strings = guitarTunings()[(size_t)juce::jlimit (0, 5, state.guitarTuning.load())].frequencies;
    const double fmax = guitar ? 1.15 * strings[5] : 1100.0;
    const double fmin = guitar ? 0.85 * strings[0] : 60.0;
    // The pitch range becomes a lag range. Standard tuning at 12000 Hz searches about 70 to 379
    // Hz, which is lags 31 to 172.
    const int tauMin = std::max (2, (int)std::floor (decimatedRate / fmax));
    const int tauMax = std::min ((int)std::ceil (decimatedRate / fmin), 512);

    // Autocorrelation through the power spectrum of the zero-padded frame.
    for (int j = 0; j < 2048; ++j)
        work[(size_t)j] = {j < ringSize ? frame[(size_t)j] : 0.0f, 0.0f};
    fft.forward (work.data());
    for (auto& bin : work)
        bin = {std::norm (bin), 0.0f};
    fft.forward (work.data()); // the power spectrum is real and even: forward equals inverse x 2048
    const auto r = [this] (int tau) { return work[(size_t)tau].real() / 2048.0f; };

    // Each lag loses one sample at either end of the overlap, so the energy is updated by
    // subtraction. The loop has to start at 1, even though values below tauMin aren't stored.
    double mPrime = 2.0 * energy;
    nsdf.fill (0.0f);
    for (int tau = 1; tau <= tauMax; ++tau)
    {
        mPrime -= (double)frame[(size_t)tau - 1] * frame[(size_t)tau - 1] +
                  (double)frame[(size_t)(ringSize - tau)] * frame[(size_t)(ringSize - tau)];
        if (tau >= tauMin)
            nsdf[(size_t)tau] = mPrime > 1.0e-12 ? (float)(2.0 * r (tau) / mPrime) : 0.0f;
    }

    keyMaxima.clear();
    bool counting = false, inLobe = false;
    int bestLag = 0;
    float bestValue = 0.0f;
    // Skips ahead to the first value at or below zero, which passes the lobe around lag zero, then
    // records the highest point of each positive lobe. A lobe still open at tauMax is closed
    // there.
    for (int tau = tauMin; tau <= tauMax; ++tau)
    {
        const float v = nsdf[(size_t)tau];
        if (!counting)
        {
            if (v <= 0.0f)
                counting = true;
            continue;
        }
        if (v > 0.0f)
        {
            if (!inLobe || v > bestValue)
            {
                bestValue = v;
                bestLag = tau;
            }
            inLobe = true;
        }
        if ((v <= 0.0f || tau == tauMax) && inLobe)
        {
            if (bestValue > 0.0f && keyMaxima.size() < keyMaxima.capacity())
                keyMaxima.emplace_back (bestLag, bestValue);
            inLobe = false;
        }
    }
    if (keyMaxima.empty())
    {
        clearReading();
        return;
    }
    float largest = 0.0f;
    for (const auto& k : keyMaxima)
        largest = std::max (largest, k.second);
    auto chosen = keyMaxima.front();
    // Multiples of the period peak as well, so the shortest strong lag wins. For 220 Hz at 11025
    // Hz, peaks of 0.93 at lag 50 and 0.95 at 100 choose 50; taking the largest would read an
    // octave low.
    for (const auto& k : keyMaxima)
        if (k.second >= 0.7f * largest)
        {
            chosen = k;
            break;
        }
    if (chosen.first == 0 || chosen.second < 0.8f)
    {
        clearReading();
        return;
    }
    double lag = chosen.first;
    // Fits a parabola through the peak and its neighbours: 0.90, 0.95, 0.92 shift the lag by
    // +0.125. Range ends are left out because the neighbour beyond them was never computed.
    if (chosen.first > tauMin && chosen.first < tauMax)
    {
        const double ym = nsdf[(size_t)chosen.first - 1], y0 = nsdf[(size_t)chosen.first],
                     yp = nsdf[(size_t)chosen.first + 1];
        const double s = ym - 2.0 * y0 + yp;
        if (std::abs (2.0 * s) > 1.0e-12)
            lag += juce::jlimit (-0.5, 0.5, (ym - yp) / (2.0 * s));
    }

    float f = (float)(decimatedRate / lag);
    // A jump of over 15 % counts as a new note and is taken at once; from 100 Hz, 120 is adopted
    // but 110 only moves the reading to 103.5.
    if (frequencyMemory <= 0.0f || std::abs (f - frequencyMemory) > 0.15f * frequencyMemory)
        centsMemory = 0.0f;
    else
        f = frequencyMemory + (f - frequencyMemory) * 0.35f;
    frequencyMemory = f;

    int index;
    if (guitar)
    {
        index = 0;
        // Compares distances in octaves, not Hz, so low and high strings are judged by the same
        // musical interval.
        for (int c = 1; c < 6; ++c)
            if (std::abs (std::log2 (f / strings[(size_t)c])) < std::abs (std::log2 (f / strings[(size_t)index])))
                index = c;
        centsMemory += (1200.0f * std::log2 (f / strings[(size_t)index]) - centsMemory) * 0.35f;
    }
    else
    {
        const float a = juce::jlimit (400.0f, 480.0f, state.referencePitchHz.load());
        const int v = (int)std::round (12.0f * std::log2 (f / a));
        centsMemory += (1200.0f * std::log2 (f / (a * std::pow (2.0f, (float)v / 12.0f))) - centsMemory) * 0.35f;
        // Semitones above A, 0 to 11. The remainder of a negative number is negative in C++, hence
        // the added 12: middle C is v = -9 and becomes 3.
        index = ((v % 12) + 12) % 12;
    }
    frequency.store (f, relaxed);
    cents.store (centsMemory, relaxed);
    clarity.store (chosen.second, relaxed);
    note.store (index, relaxed);
    valid.store (true, relaxed);
}
