#include "effects/dsp/MaximizeKernel.h"

#include "effects/dsp/Interpolation.h"
#include "effects/dsp/PadeTanh.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double splitHz = 150.0, highHz = 2500.0, q = 0.70710677;

float sanitise (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -1.0e6f, 1.0e6f) : 0.0f;
}

float saturate (float v, float k) noexcept
{
    return tanhPade (std::clamp (k * v, -6.0f, 6.0f)) / k;
}
} // namespace

MaximizeKernel::MaximizeKernel() = default;

void MaximizeKernel::prepare (double sr, int, int)
{
    sampleRate = std::isfinite (sr) && sr >= 8000.0 && sr <= 1536000.0 ? sr : 44100.0;
    // Below 56 samples the ring takes 64; from 56 on it keeps its length, up to 4096.
    const int wanted = (int)std::ceil (0.003 * sampleRate) + 8;
    ringSize = wanted < 56 ? 64 : std::min (wanted, 4096);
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
    CookbookDesign::lowPass (lowPassA, sampleRate, splitHz, q);
    CookbookDesign::lowPass (lowPassB, sampleRate, splitHz, q);
    CookbookDesign::highPass (highPassA, sampleRate, splitHz, q);
    CookbookDesign::highPass (highPassB, sampleRate, splitHz, q);
    CookbookDesign::highPass (highPassC, sampleRate, highHz, q);
    CookbookDesign::highPass (highPassD, sampleRate, highHz, q);
}

void MaximizeKernel::designShelves() noexcept
{
    shelfLow = lowSmoothed;
    shelfHigh = highSmoothed;
    CookbookDesign::lowShelf (lowShelf, sampleRate, 120.0, std::clamp (lowSmoothed, 0.0f, 1.0f) * 9.0, 0.7071);
    CookbookDesign::highShelf (highShelf, sampleRate, 3200.0, std::clamp (highSmoothed, 0.0f, 1.0f) * 10.0, 0.7071);
}

void MaximizeKernel::updateDelay() noexcept
{
    if (ringSize < 8)
    {
        delayInteger = 0;
        delayFrac = 0.0f;
        return;
    }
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
        ring[(size_t)writeIndex] = lowBlend;
        auto at = [&] (int behind) { return ring[(size_t)((writeIndex - behind + 2 * ringSize) % ringSize)]; };
        float delayed;
        if (delayInteger == 0)
            delayed = (at (1) - lowBlend) * delayFrac + lowBlend;
        else
            delayed = catmullRom (at (delayInteger - 1), at (delayInteger), at (delayInteger + 1),
                                  at (delayInteger + 2), delayFrac);

        *io[c] = (x + (delayed - low) + (highSat - high) * highSmoothed) * gainSmoothed;
    }
    writeIndex = (writeIndex + 1) % ringSize;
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
        float a = l[i], b = r != nullptr ? r[i] : l[i];
        process (a, b);
        l[i] = a;
        if (r != nullptr)
            r[i] = b;
    }
}
