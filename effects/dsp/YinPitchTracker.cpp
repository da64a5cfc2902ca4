/*
 * Filters the input into a ring and runs an analysis after every hop samples, wherever that falls
 * in a block. Each analysis unrolls the ring, gates on level, asks detectPitch for a frequency and
 * lets a lock-and-hold state decide what becomes the output. The steps talk through members:
 * detectPitch leaves its confidence in aperiodicity, which analyse and smoothPitch read, and it
 * reads back locked and output to favour the pitch being followed. prepare must come first, as it
 * sets the rate and clears this history.
 */
#include "effects/dsp/YinPitchTracker.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Locking needs an aperiodicity below this, while a locked tracker carries on up to 0.2; the gap
// stops it flickering at the border.
constexpr float threshold = 0.12f;
constexpr int holdAnalyses = 8;
} // namespace

void YinPitchTracker::prepare (double rate) noexcept
{
    sampleRate = rate;
    try
    {
        fastDifference.prepare (ringSize, windowSize);
    }
    catch (const std::bad_alloc&)
    {
        // Without the buffers the direct sums serve.
    }
    hop = 128;
    ring.fill (0.0f);
    difference.fill (0.0f);
    frame.fill (0.0f);
    writeIndex = samplesSinceAnalysis = 0;
    previousInput = highPassState = lowPassState = 0.0f;
    output = 0.0f;
    locked = false;
    hold = 0;
    lastRawPitch = 0.0f;
    medianHistory.fill (0.0f);
    medianIndex = 0;
    lastLogPitch = 0.0f;
}

float YinPitchTracker::process (const float* samples, int n) noexcept
{
    // One-pole band limits: 80 Hz high-pass, 3 kHz low-pass.
    const double dt = 1.0 / sampleRate;
    // The constants are 1 / (2π · 80) and 1 / (2π · 3000) seconds. At 48 kHz a is about 0.990 and
    // b about 0.282.
    const float a = (float)(0.0019894368 / (0.0019894368 + dt));
    const float b = (float)(dt / (dt + 5.3051644e-5));
    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        highPassState = a * (x + highPassState - previousInput);
        previousInput = x;
        lowPassState = highPassState * b + (1.0f - b) * lowPassState;
        ring[(size_t)writeIndex] = lowPassState;
        writeIndex = (writeIndex + 1) % ringSize;
        if (++samplesSinceAnalysis >= hop)
            analyse();
    }
    return output;
}

void YinPitchTracker::analyse() noexcept
{
    samplesSinceAnalysis = 0;
    // writeIndex is the next slot to be overwritten, so it holds the oldest sample. At 128, the
    // 3968 samples from there come first and the newest 128 last.
    const auto tail = ring.begin() + writeIndex;
    std::copy (tail, ring.end(), frame.begin());
    std::copy (ring.begin(), tail, frame.begin() + (ring.end() - tail));
    double energy = 0.0;
    for (float v : frame)
        energy += (double)v * v;
    float f = 0.0f;
    if (std::sqrt (energy / ringSize) > levelGate)
        f = detectPitch (frame.data());
    else
        aperiodicity = 1.0f;

    if (locked && aperiodicity <= 0.2f)
    {
        lastRawPitch = f;
        hold = holdAnalyses;
        output = smoothPitch (f);
    }
    else if (locked)
    {
        // A lost pitch is bridged with the last raw value for 8 analyses, 1024 samples; the ninth
        // failure in a row unlocks.
        if (hold > 0)
        {
            --hold;
            output = lastRawPitch;
        }
        else
        {
            locked = false;
            output = 0.0f;
        }
    }
    else if (aperiodicity < threshold && f > 0.0f)
    {
        lastRawPitch = f;
        locked = true;
        hold = holdAnalyses;
        // Starts the smoother at the new pitch, so it does not glide over from the note before.
        lastLogPitch = std::log2 (f);
        output = smoothPitch (f);
    }
    else
        output = 0.0f;
}

void YinPitchTracker::directDifference (const float* x, int tauMax) noexcept
{
    for (int tau = 0; tau <= tauMax; ++tau)
    {
        // Four partial sums so the loop can run in vector lanes.
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        const float* y = x + tau;
        // Steps of four need windowSize to be a multiple of 4. The highest index read, tauMax +
        // windowSize − 1, stays inside the frame.
        for (int j = 0; j < windowSize; j += 4)
        {
            const float d0 = x[j] - y[j], d1 = x[j + 1] - y[j + 1], d2 = x[j + 2] - y[j + 2], d3 = x[j + 3] - y[j + 3];
            s0 += d0 * d0;
            s1 += d1 * d1;
            s2 += d2 * d2;
            s3 += d3 * d3;
        }
        difference[(size_t)tau] = (s0 + s1) + (s2 + s3);
    }
}

float YinPitchTracker::detectPitch (const float* x) noexcept
{
    // At 48 kHz the lags run from 24 to 960. The cap keeps them inside difference: at 192 kHz it
    // stops at 2047, so the lowest pitch is then about 94 Hz.
    const int tauMax = std::min ((int)(sampleRate / lowestFrequency), windowSize - 1);
    const int tauMin = std::max (2, (int)(sampleRate / highestFrequency));

    if (fastDifference.isReady())
        fastDifference.compute (x, tauMax, difference.data());
    else
        directDifference (x, tauMax);
    difference[0] = 1.0f;
    double running = 0.0;
    for (int tau = 1; tau <= tauMax; ++tau)
    {
        // Adds the raw value before the next lines overwrite it in place. Raw values 4, 2, 0 have
        // running means 4, 3, 2 and become 1, 0.67, 0.
        running += difference[(size_t)tau];
        const double mean = running / tau;
        difference[(size_t)tau] = std::abs (mean) > 1.0e-6 ? (float)(difference[(size_t)tau] / mean) : 1.0f;
    }
    const auto dPrime = [this] (int tau) { return difference[(size_t)tau]; };

    int period = -1;
    // Takes the first dip below the threshold, not the deepest, since multiples of the period dip
    // as well, then walks down to its bottom.
    for (int tau = tauMin; tau <= tauMax; ++tau)
        if (dPrime (tau) < threshold)
        {
            while (tau + 1 <= tauMax && dPrime (tau + 1) < dPrime (tau))
                ++tau;
            period = tau;
            break;
        }
    if (period > 0)
        aperiodicity = dPrime (period);
    else
    {
        if (tauMin > tauMax)
        {
            aperiodicity = 1.0f;
            return 0.0f;
        }
        // With no dip below the threshold the deepest lag serves. A locked tracker can follow it
        // up to 0.2, but analyse will not lock on it.
        period = tauMin;
        for (int tau = tauMin + 1; tau <= tauMax; ++tau)
            if (dPrime (tau) < dPrime (period))
                period = tau;
        aperiodicity = dPrime (period);
        if (aperiodicity > 0.3f)
            return 0.0f;
    }

    // Octave checks: the double and the half lag, biased towards the pitch being tracked.
    const float expected = output > 0.0f ? (float)(sampleRate / output) : 0.0f;
    const bool tracking = locked && expected > 0.0f;
    const auto ratioTo = [expected] (int lag)
    {
        const float r = (float)lag / expected;
        return r < 1.0f ? 1.0f / r : r;
    };
    int choice = period;
    const int doubleLag = 2 * period, halfLag = period / 2;
    if (doubleLag >= tauMin && doubleLag <= tauMax && dPrime (doubleLag) < threshold)
    {
        const float d = dPrime (doubleLag);
        // Untracked, the double lag must be clearly better: a clean tone has
        // dips of the same depth at every multiple of its period.
        const float u = !tracking ? d + 0.02f : (ratioTo (doubleLag) > 1.2f ? d + 0.2f : d - 0.05f);
        if (aperiodicity > u)
        {
            choice = doubleLag;
            aperiodicity = u;
        }
    }
    if (halfLag >= tauMin && halfLag <= tauMax && dPrime (halfLag) < threshold)
    {
        float u = dPrime (halfLag);
        if (tracking)
            u += ratioTo (halfLag) > 1.2f ? 0.2f : -0.05f;
        if (aperiodicity > u)
        {
            choice = halfLag;
            aperiodicity = u;
        }
    }

    // Parabolic refinement within the lags computed for this frame.
    float lag = (float)choice;
    if (choice >= 1 && choice + 1 <= tauMax)
    {
        const float ym = dPrime (choice - 1), y0 = dPrime (choice), yp = dPrime (choice + 1);
        const float curvature = yp - 2.0f * y0 + ym;
        // Values 0.10, 0.04, 0.06 have a curvature of 0.08 and move the lag by 0.04 / 0.16 = 0.25.
        // A nearly flat curve is skipped, as the division would mean nothing.
        if (std::abs (curvature) > 1.0e-5f)
            lag += std::clamp ((ym - yp) / (2.0f * curvature), -0.5f, 0.5f);
    }
    return lag > 1.0f ? (float)(sampleRate / lag) : 0.0f;
}

float YinPitchTracker::smoothPitch (float f) noexcept
{
    if (f <= 0.0f)
        return 0.0f;
    medianHistory[(size_t)medianIndex] = f;
    medianIndex = (medianIndex + 1) % 3;
    const float a = medianHistory[0], b = medianHistory[1], c = medianHistory[2];
    // The middle of the three values, so a single stray pitch is dropped. After prepare the
    // history holds zeros, and the first pitch alone still gives 0.
    const float median = std::max (std::min (a, b), std::min (std::max (a, b), c));
    if (median <= 0.0f)
        return 0.0f;
    float q = std::log2 (median);
    const float previous = lastLogPitch;
    if (previous > 0.01f)
    {
        // A doubtful pitch may pull by at most a semitone. From 200 Hz, a jump to 400 Hz moves the
        // output to about 203.5 Hz, or to about 246 Hz when the aperiodicity is 0.05 or less.
        if (aperiodicity > 0.05f)
            q = std::clamp (q, previous - 1.0f / 12.0f, previous + 1.0f / 12.0f);
        q = (1.0f - smoothing) * previous + smoothing * q;
    }
    lastLogPitch = q;
    return std::exp2 (q);
}
