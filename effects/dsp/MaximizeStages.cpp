/*
 * Holds two separate ways of thickening lows and highs, which share no state. The contour stage
 * takes a buffer: a block moves the smoothed amounts once, refits the shelves and the delay to
 * them, then rebuilds each sample from its processed bands. The all-pass stage takes one stereo
 * pair at a time and moves its amount on each, so its phase shift follows at once while its
 * shelves lag a little. In both, prepare comes before audio, as it sets the smoothing and, for the
 * contour stage, the delay buffers.
 */
#include "effects/dsp/MaximizeStages.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double q = 0.70710677;

// The maximizer's Pade tanh, unclamped.
float tanhApprox (float x) noexcept
{
    const float x2 = x * x;
    // Without a clamp the curve does not level off at 1: at x = 6 it gives about 1.0004, and far
    // out it grows like x / 28.
    return x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2))) / (135135.0f + x2 * (62370.0f + x2 * (3150.0f + 28.0f * x2)));
}

float sanitise (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -1.0e6f, 1.0e6f) : 0.0f;
}
} // namespace

void MaximizeContourStage::prepare (double newSampleRate, int, int)
{
    sampleRate = newSampleRate;
    size = std::clamp ((int)std::ceil (0.003 * sampleRate) + 8, 64, 4096);
    for (auto& b : lowBand)
        b.assign ((size_t)size, 0.0f);
    writeIndex = 0;
    base = (float)std::exp (-1.0 / (0.03 * sampleRate));
    reset();
    CookbookDesign::designLowPass (lp150a, sampleRate, 150.0, q);
    CookbookDesign::designLowPass (lp150b, sampleRate, 150.0, q);
    CookbookDesign::designHighPass (hp150a, sampleRate, 150.0, q);
    CookbookDesign::designHighPass (hp150b, sampleRate, 150.0, q);
    CookbookDesign::designLowPass (lp2500a, sampleRate, 2500.0, q);
    CookbookDesign::designLowPass (lp2500b, sampleRate, 2500.0, q);
    CookbookDesign::designHighPass (hp2500a, sampleRate, 2500.0, q);
    CookbookDesign::designHighPass (hp2500b, sampleRate, 2500.0, q);
    updateShelves();
}

void MaximizeContourStage::reset() noexcept
{
    for (auto* f : {&lp150a, &lp150b, &hp150a, &hp150b, &lp2500a, &lp2500b, &hp2500a, &hp2500b, &lowShelf, &highShelf})
        f->clear();
    for (auto& b : lowBand)
        std::fill (b.begin(), b.end(), 0.0f);
    writeIndex = 0;
    smoothedLow = lowTarget;
    smoothedHigh = highTarget;
    // No smoothed amount can equal -1, so the next updateShelves is sure to redesign. prepare
    // relies on this when the sample rate changes but the amounts do not.
    shelfLow = shelfHigh = -1.0f;
    updateLowBandDelay();
}

void MaximizeContourStage::setLowAmount (float amount) noexcept
{
    if (std::isfinite (amount))
        lowTarget = std::clamp (amount, 0.0f, 1.0f);
}

void MaximizeContourStage::setHighAmount (float amount) noexcept
{
    if (std::isfinite (amount))
        highTarget = std::clamp (amount, 0.0f, 1.0f);
}

void MaximizeContourStage::updateShelves() noexcept
{
    if (smoothedLow == shelfLow && smoothedHigh == shelfHigh)
        return;
    shelfLow = smoothedLow;
    shelfHigh = smoothedHigh;
    CookbookDesign::designLowShelf (lowShelf, sampleRate, 120.0, 9.0 * smoothedLow, 0.7071);
    CookbookDesign::designHighShelf (highShelf, sampleRate, 3200.0, 10.0 * smoothedHigh, 0.7071);
}

void MaximizeContourStage::updateLowBandDelay() noexcept
{
    if (size > 7)
    {
        // Stopping at size - 4 leaves room for the interpolator's read at delayWhole + 2. A high
        // amount of 0.25 at 44.1 kHz gives 22.05 samples: 22 whole and 0.05 over.
        const float d = std::clamp (smoothedHigh * 0.002f * (float)sampleRate, 0.0f, (float)size - 4.0f);
        delayWhole = (int)std::floor (d);
        delayFraction = d - (float)delayWhole;
    }
    else
        delayWhole = 0, delayFraction = 0.0f;
}

float MaximizeContourStage::readLowBandDelay (int channel, float value) noexcept
{
    auto& buf = lowBand[(size_t)channel];
    // Stored before the reads, which may ask for the current sample. writeIndex must stay put
    // until both channels have been through here.
    buf[(size_t)writeIndex] = value;
    auto at = [&] (int behind) { return buf[(size_t)(((writeIndex - behind) % size + size) % size)]; };
    const float f = delayFraction;
    if (delayWhole == 0)
        return value + (at (1) - value) * f;
    const int d = delayWhole;
    const float ym1 = at (d - 1), y0 = at (d), y1 = at (d + 1), y2 = at (d + 2);
    // Catmull-Rom cubic in nested form: f = 0 gives y0, and f near 1 approaches y1, the older
    // sample, so the delay moves on smoothly into the next whole step.
    return y0 + f * (0.5f * (y1 - ym1) + f * ((ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2) +
                                              f * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1))));
}

void MaximizeContourStage::processBlock (juce::AudioBuffer<float>& view) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = view.getNumChannels(), n = view.getNumSamples();
    if (channels < 1)
        return;
    // One step of base to the power n equals n single-sample steps, so the glide takes the same
    // time at any block size. A block of 480 at 48 kHz leaves exp (-1/3), about 0.72, of the
    // distance. An empty block counts as one sample.
    const float e = std::pow (base, (float)std::max (n, 1));
    smoothedLow = (smoothedLow - lowTarget) * e + lowTarget;
    smoothedHigh = (smoothedHigh - highTarget) * e + highTarget;
    updateShelves();
    updateLowBandDelay();

    float* l = view.getWritePointer (0);
    float* r = channels > 1 ? view.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        float left = l[i], right = r != nullptr ? r[i] : l[i];
        processSample (left, right);
        l[i] = left;
        if (r != nullptr)
            r[i] = right;
    }
}

MaximizeContourStage::Bands MaximizeContourStage::splitThreeBands (int c, float x) noexcept
{
    // Mid and high both start from what the 150 Hz high-pass leaves. The calls step the filter
    // states, so this must run once per sample and channel.
    const float rest = hp150b.process (c, hp150a.process (c, x));
    return {lp150b.process (c, lp150a.process (c, x)), lp2500b.process (c, lp2500a.process (c, rest)),
            hp2500b.process (c, hp2500a.process (c, rest))};
}

void MaximizeContourStage::processSample (float& left, float& right) noexcept
{
    const float lo = smoothedLow, hi = smoothedHigh;
    float* const io[2] = {&left, &right};
    float out[2];
    for (int c = 0; c < 2; ++c)
    {
        const auto bands = splitThreeBands (c, *io[c]);
        const float yl = lowShelf.process (c, bands.low);
        // The drive is not divided back out, so the amount also raises quiet lows: at lo = 1 the
        // band becomes the tanh of three times its shelved signal, while at lo = 0 bands.low
        // passes unchanged.
        const float lowLifted = bands.low + (tanhApprox ((1.0f + 2.0f * lo) * yl) - bands.low) * lo;
        const float yh = highShelf.process (c, bands.high);
        const float highLifted = bands.high + (tanhApprox ((1.0f + 3.0f * hi) * yh) - bands.high) * hi;
        out[c] = readLowBandDelay (c, lowLifted) + bands.mid + highLifted;
    }
    if (++writeIndex == size)
        writeIndex = 0;
    left = out[0];
    right = out[1];
}

double MaximizeAllpassStage::Shelf::process (int c, double x) noexcept
{
    const double y = b0 * x + s1[(size_t)c];
    // Takes the old s2, so it must come before the line that overwrites it.
    s1[(size_t)c] = b1 * x - a1 * y + s2[(size_t)c];
    s2[(size_t)c] = b2 * x - a2 * y;
    return y;
}

void MaximizeAllpassStage::prepare (double newSampleRate) noexcept
{
    sampleRate = std::isfinite (newSampleRate) && newSampleRate >= 8000.0 && newSampleRate <= 384000.0 ? newSampleRate
                                                                                                          : 48000.0;
    coef = std::exp (-1.0 / (0.03 * sampleRate));
    reset();
}

void MaximizeAllpassStage::reset() noexcept
{
    smoothed = target;
    // Lies outside the 0 to 1 range of smoothed, which forces updateShelves below to design for
    // the current rate.
    lastUsed = -1.0;
    x1 = {};
    y1 = {};
    low.s1 = low.s2 = high.s1 = high.s2 = {};
    countdown = 0;
    updateShelves();
}

void MaximizeAllpassStage::setAmount (float amount) noexcept
{
    if (std::isfinite (amount))
        target = std::clamp ((double)amount, 0.0, 1.0);
}

ShelfCoefficients designAllpassStageShelf (double sampleRate, double hz, double gainDb, bool isLow) noexcept
{
    ShelfCoefficients s;
    if (gainDb == 0.0)
        return s;
    // Keeps the corner below Nyquist. At 8 kHz the cap is 3600 Hz, so this stage's own 120 and
    // 3200 Hz corners are not moved by it.
    const double f = std::min (hz, 0.45 * sampleRate);
    const double w = 2.0 * juce::MathConstants<double>::pi * f / sampleRate;
    // A is the square root of the shelf's linear gain, which is why the exponent divides by 40
    // rather than 20: 10 dB gives 1.778, and the shelf reaches A * A = 3.162.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double cw = std::cos (w);
    // 2 sqrt(A) alpha with alpha = sin w / (2 Q), Q = 1 / sqrt 2.
    const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * std::sin (w) / std::sqrt (2.0);
    double b0, b1, b2, a0, a1, a2;
    if (isLow)
    {
        b0 = A * ((A + 1) - (A - 1) * cw + twoSqrtAAlpha);
        b1 = 2 * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - twoSqrtAAlpha);
        a0 = (A + 1) + (A - 1) * cw + twoSqrtAAlpha;
        a1 = -2 * ((A - 1) + (A + 1) * cw);
        a2 = (A + 1) + (A - 1) * cw - twoSqrtAAlpha;
    }
    else
    {
        b0 = A * ((A + 1) + (A - 1) * cw + twoSqrtAAlpha);
        b1 = -2 * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - twoSqrtAAlpha);
        a0 = (A + 1) - (A - 1) * cw + twoSqrtAAlpha;
        a1 = 2 * ((A - 1) - (A + 1) * cw);
        a2 = (A + 1) - (A - 1) * cw - twoSqrtAAlpha;
    }
    s.b0 = b0 / a0, s.b1 = b1 / a0, s.b2 = b2 / a0, s.a1 = a1 / a0, s.a2 = a2 / a0;
    return s;
}

void MaximizeAllpassStage::updateShelves() noexcept
{
    if (smoothed == lastUsed)
        return;
    lastUsed = smoothed;
    auto design = [this] (Shelf& s, double hz, double gainDb, bool isLow)
    {
        const auto c = designAllpassStageShelf (sampleRate, hz, gainDb, isLow);
        s.b0 = c.b0, s.b1 = c.b1, s.b2 = c.b2, s.a1 = c.a1, s.a2 = c.a2;
    };
    // At full amount the low shelf gets 6.3 dB and the high one 10 dB. Just the coefficients
    // change; the filter states carry on, so a redesign does not cut the sound.
    design (low, 120.0, (double)((float)smoothed * 0.7f * 9.0f), true);
    design (high, 3200.0, smoothed * 10.0, false);
}

double MaximizeAllpassStage::processChannelSample (int c, float x, double k) noexcept
{
    const double in = sanitise (x);
    // Uses the previous input and output, so both are stored after it. The gain is 1 at all
    // frequencies for a steady k; only the phase moves.
    const double y = k * in + x1[(size_t)c] - k * y1[(size_t)c];
    x1[(size_t)c] = in;
    y1[(size_t)c] = y;
    return high.process (c, low.process (c, y));
}

void MaximizeAllpassStage::processSample (float& left, float& right) noexcept
{
    smoothed = (smoothed - target) * coef + target;
    if (std::abs (smoothed - target) < 1e-6)
        smoothed = target;
    if (countdown == 0)
    {
        updateShelves();
        countdown = 64;
    }
    --countdown;
    // d is the all-pass's delay in samples at low frequencies. At amount 0, d = 1 and k = 0, which
    // leaves the plain one-sample delay; at amount 1 and 48 kHz, d = 97 and k = -96 / 98. As d is
    // at least 1, k stays above -1 and the recursion is stable.
    const double d = 1.0 + 0.002 * sampleRate * smoothed;
    const double k = (1.0 - d) / (1.0 + d);
    left = (float)processChannelSample (0, left, k);
    right = (float)processChannelSample (1, right, k);
}
