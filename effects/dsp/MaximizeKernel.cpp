/*
 * Thickens the lows and highs of a stereo signal by adding to the input the difference that
 * processing makes to each band. The setters move targets; process lets smoothed amounts chase
 * them sample by sample, and these drive the shelf gains, the saturation, the blend and the low
 * band's delay. prepare sizes the rings and designs the filters; until it has run, process returns
 * the sanitised input. Once everything has settled at zero, processBlock takes a four-lane path
 * that still hands on the filter, ring and counter state process expects.
 */
#include "effects/dsp/MaximizeKernel.h"

#include "effects/dsp/Interpolation.h"
#include "effects/dsp/PadeTanh.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double splitHz = 150.0, highHz = 2500.0, q = 0.70710677;

// Infinities become 0 like NaN, not the limit. One non-finite sample would otherwise stay in the
// recursive filters' state and spoil all later output.
float sanitise (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -1.0e6f, 1.0e6f) : 0.0f;
}

// Dividing by k undoes the drive for quiet input, so a larger k lowers the level where the curve
// bends instead of adding gain. At k = 3 the argument stops growing once v reaches 2, and the
// output stays near 1/3.
float saturate (float v, float k) noexcept
{
    return tanhPade (std::clamp (k * v, -6.0f, 6.0f)) / k;
}
} // namespace

MaximizeKernel::MaximizeKernel() = default;

void MaximizeKernel::prepare (double sr, int, int)
{
    sampleRate = std::isfinite (sr) && sr >= 8000.0 && sr <= 1536000.0 ? sr : 44100.0;
    // Room for the longest delay, 2 ms, plus the interpolator's neighbours: at 48 kHz this gives
    // 144 + 8 = 152 samples for a delay of up to 96. At the highest rate the cap of 4096 still
    // exceeds the 3072 needed.
    ringSize = std::clamp ((int)std::ceil (0.003 * sampleRate) + 8, 64, 4096);
    for (auto& ring : rings)
        ring.assign ((size_t)ringSize, 0.0f);
    writeIndex = 0;
    smoothing = (float)std::exp (-1.0 / (sampleRate * 0.03));
    reset();
    designBandSplit();
    shelfLow = shelfHigh = -1.0f;
    designShelves();
}

void MaximizeKernel::setLowAmount (float amount) noexcept
{
    // A non-finite amount leaves the last target in place; std::clamp alone would let a NaN
    // through.
    if (std::isfinite (amount))
        lowTarget = std::clamp (amount, 0.0f, 1.0f);
}

void MaximizeKernel::setHighAmount (float amount) noexcept
{
    if (std::isfinite (amount))
        highTarget = std::clamp (amount, 0.0f, 1.0f);
}

void MaximizeKernel::designBandSplit() noexcept
{
    CookbookDesign::designLowPass (lowPassA, sampleRate, splitHz, q);
    CookbookDesign::designLowPass (lowPassB, sampleRate, splitHz, q);
    CookbookDesign::designHighPass (highPassA, sampleRate, splitHz, q);
    CookbookDesign::designHighPass (highPassB, sampleRate, splitHz, q);
    CookbookDesign::designHighPass (highPassC, sampleRate, highHz, q);
    CookbookDesign::designHighPass (highPassD, sampleRate, highHz, q);
}

void MaximizeKernel::designShelves() noexcept
{
    shelfLow = lowSmoothed;
    shelfHigh = highSmoothed;
    CookbookDesign::designLowShelf (lowShelf, sampleRate, 120.0, std::clamp (lowSmoothed, 0.0f, 1.0f) * 9.0, 0.7071);
    CookbookDesign::designHighShelf (highShelf, sampleRate, 3200.0, std::clamp (highSmoothed, 0.0f, 1.0f) * 10.0, 0.7071);
}

void MaximizeKernel::updateDelay() noexcept
{
    // With ringSize still 0 the clamp below would get an upper bound of -4, under its lower bound,
    // which std::clamp does not allow.
    if (ringSize < 8)
    {
        delayInteger = 0;
        delayFrac = 0.0f;
        return;
    }
    // The high amount, not the low one, sets the low band's delay: 0.5 at 44.1 kHz gives 44.1
    // samples, split into 44 and 0.1. Stopping at ringSize - 4 keeps the read two samples further
    // back inside the ring.
    const double d =
        std::clamp ((double)std::clamp (highSmoothed, 0.0f, 1.0f) * 0.002 * sampleRate, 0.0, (double)ringSize - 4.0);
    delayInteger = (int)d;
    delayFrac = (float)(d - delayInteger);
}

void MaximizeKernel::reset() noexcept
{
    for (auto* f : {&lowPassA, &lowPassB, &highPassA, &highPassB, &highPassC, &highPassD, &lowShelf, &highShelf})
        f->clear();
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    lowSmoothed = lowTarget;
    highSmoothed = highTarget;
    gainSmoothed = gainTarget;
    shelfLow = shelfHigh = -1.0f;
    shelfCountdown = 0;
    designShelves();
    updateDelay();
}

void MaximizeKernel::process (float& left, float& right) noexcept
{
    left = sanitise (left);
    right = sanitise (right);
    if (ringSize == 0)
        return;

    auto follow = [this] (float& s, float target)
    {
        s = target + (s - target) * smoothing;
        // Snapping onto the target lets atRest compare with == instead of waiting for the approach
        // to round off.
        if (std::abs (s - target) < 0.000001f)
            s = target;
    };
    follow (lowSmoothed, lowTarget);
    follow (highSmoothed, highTarget);
    follow (gainSmoothed, gainTarget);

    if (shelfCountdown == 0)
    {
        if (lowSmoothed != shelfLow || highSmoothed != shelfHigh)
            designShelves();
        shelfCountdown = 64;
    }
    --shelfCountdown;
    updateDelay();

    float* io[2] = {&left, &right};
    for (int c = 0; c < 2; ++c)
    {
        const float x = *io[c];
        const float low = lowPassB.process (c, lowPassA.process (c, x));
        const float high =
            highPassD.process (c, highPassC.process (c, highPassB.process (c, highPassA.process (c, x))));
        const float lowSat = saturate (lowShelf.process (c, low), 2.0f * lowSmoothed + 1.0f);
        const float highSat = saturate (highShelf.process (c, high), 3.0f * highSmoothed + 1.0f);

        const float lowBlend = low + (lowSat - low) * lowSmoothed;
        auto& ring = rings[(size_t)c];
        // Written before the reads, because at a delay of one whole sample the interpolator takes
        // at (0), the current sample, as its newest neighbour.
        ring[(size_t)writeIndex] = lowBlend;
        auto at = [&] (int behind) { return ring[(size_t)((writeIndex - behind + 2 * ringSize) % ringSize)]; };
        float delayed;
        // Below one sample the cubic would need at (-1), a sample still to come, so this blends
        // linearly between the current sample and the previous one.
        if (delayInteger == 0)
            delayed = (at (1) - lowBlend) * delayFrac + lowBlend;
        else
            delayed = catmullRom (at (delayInteger - 1), at (delayInteger), at (delayInteger + 1),
                                  at (delayInteger + 2), delayFrac);

        *io[c] = (x + (delayed - low) + (highSat - high) * highSmoothed) * gainSmoothed;
    }
    writeIndex = (writeIndex + 1) % ringSize;
}

// Both amounts at 0, settled, and the shelves designed for them: the output
// is the sanitised input (+0 for -0), as the blend's terms are all zeros.
bool MaximizeKernel::atRest() const noexcept
{
    // The amounts can reach 0 some samples before the shelves are redesigned for it, so rest waits
    // for shelfLow and shelfHigh too. A non-finite smoothing would turn settled amounts into NaN
    // in process, so it rules rest out.
    return ringSize > 0 && lowTarget == 0.0f && highTarget == 0.0f && lowSmoothed == 0.0f && highSmoothed == 0.0f
           && gainTarget == 1.0f && gainSmoothed == 1.0f && shelfLow == 0.0f && shelfHigh == 0.0f
           && delayInteger == 0 && delayFrac == 0.0f && std::isfinite (smoothing);
}

namespace
{
using Lanes = float __attribute__ ((vector_size (4 * sizeof (float))));

// Four of the biquads side by side (left and right of two filters), each lane
// in StereoBiquad::process's arithmetic.
struct BiquadLanes
{
    Lanes b0, b1, b2, a1, a2, s1, s2;

    BiquadLanes (const StereoBiquad& f, const StereoBiquad& g)
        : b0{f.b0, f.b0, g.b0, g.b0}, b1{f.b1, f.b1, g.b1, g.b1}, b2{f.b2, f.b2, g.b2, g.b2},
          a1{f.a1, f.a1, g.a1, g.a1}, a2{f.a2, f.a2, g.a2, g.a2}, s1{f.s1[0], f.s1[1], g.s1[0], g.s1[1]},
          s2{f.s2[0], f.s2[1], g.s2[0], g.s2[1]}
    {
    }

    [[gnu::always_inline]] Lanes process (Lanes x) noexcept
    {
        const Lanes y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void store (StereoBiquad& f, StereoBiquad& g) const noexcept
    {
        f.s1 = {s1[0], s1[1]};
        f.s2 = {s2[0], s2[1]};
        g.s1 = {s1[2], s1[3]};
        g.s2 = {s2[2], s2[3]};
    }
};
} // namespace

// At rest the filters and the ring still follow the signal, so that amounts
// that move later start from the same state; only the saturation, whose
// share is multiplied by 0, is left out where its result cannot show.
void MaximizeKernel::processAtRest (float* left, float* right, int n) noexcept
{
    // The low path is three filters long and the high path five. Four steps are enough because the
    // high shelf runs one sample late and shares a step with highPassD; its output is not used
    // here, just its state.
    BiquadLanes first (lowPassA, highPassA), second (lowPassB, highPassB), third (lowShelf, highPassC),
        fourth (highPassD, highShelf);
    auto& ringL = rings[0];
    auto& ringR = rings[1];
    int w = writeIndex;
    // The high band's last filter (lanes 0 and 1) runs on this sample while
    // its shelf (lanes 2 and 3) runs on the one before.
    Lanes highBefore{};
    bool haveBefore = false;
    for (int i = 0; i < n; ++i)
    {
        const float xL = sanitise (left[i]), xR = sanitise (right[i]);
        const Lanes a = first.process (Lanes{xL, xR, xL, xR});
        const Lanes b = second.process (a);
        const Lanes c = third.process (b);
        const Lanes d = fourth.process (Lanes{c[2], c[3], highBefore[0], highBefore[1]});
        if (!haveBefore)
        {
            // The shelf lanes ran on no sample: put their state back.
            fourth.s1[2] = highShelf.s1[0];
            fourth.s1[3] = highShelf.s1[1];
            fourth.s2[2] = highShelf.s2[0];
            fourth.s2[3] = highShelf.s2[1];
            haveBefore = true;
        }
        highBefore = Lanes{d[0], d[1], 0.0f, 0.0f};
        const float lows[2] = {b[0], b[1]};
        const float shelved[2] = {c[0], c[1]};
        float blend[2];
        // A nonzero low sample plus a zero term is itself. For a zero low sample the sign of that
        // term can decide between +0 and -0, so the saturation is worked out to give the ring the
        // same bits as process.
        for (int ch = 0; ch < 2; ++ch)
            blend[ch] = lows[ch] != 0.0f ? lows[ch]
                                         : lows[ch] + (saturate (shelved[ch], 1.0f) - lows[ch]) * lowSmoothed;
        ringL[(size_t)w] = blend[0];
        ringR[(size_t)w] = blend[1];
        w = w + 1 == ringSize ? 0 : w + 1;
        left[i] = xL + 0.0f;
        right[i] = xR + 0.0f;
    }
    // The shelf of the last sample's high band.
    if (haveBefore)
    {
        Lanes x{0.0f, 0.0f, highBefore[0], highBefore[1]};
        // highPassD's lanes have already seen the last sample, so this extra step must not move
        // them: their state is saved and put back.
        const Lanes keep1 = fourth.s1, keep2 = fourth.s2;
        fourth.process (x);
        fourth.s1[0] = keep1[0];
        fourth.s1[1] = keep1[1];
        fourth.s2[0] = keep2[0];
        fourth.s2[1] = keep2[1];
    }
    first.store (lowPassA, highPassA);
    second.store (lowPassB, highPassB);
    third.store (lowShelf, highPassC);
    fourth.store (highPassD, highShelf);
    writeIndex = w;
    // Lands where n calls of process would leave the counter: from 10, 100 samples give -90,
    // remainder -26, then 38. Adding 64 makes up for C++'s negative remainder.
    shelfCountdown = ((shelfCountdown - n) % 64 + 64) % 64;
}

void MaximizeKernel::processBlock (float* left, float* right, int n) noexcept
{
    if (n > 0 && atRest())
    {
        processAtRest (left, right, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        process (left[i], right[i]);
}

void MaximizeKernel::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    if (channels < 1 || n < 1)
        return;
    const juce::ScopedNoDenormals noDenormals;
    auto* l = buffer.getWritePointer (0);
    auto* r = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        // A mono sample feeds both sides and the right result is dropped. Channels past the second
        // are left as they are.
        float a = l[i], b = r != nullptr ? r[i] : l[i];
        process (a, b);
        l[i] = a;
        if (r != nullptr)
            r[i] = b;
    }
}
