#include "effects/hrtf/HrirRenderer.h"

#include <algorithm>
#include <cmath>

namespace
{
float dot (const float* a, const float* b, int n) noexcept
{
    float s = 0.0f;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}
} // namespace

void HrirRenderer::prepare (double rate, int, const HrtfDataSet* dataSet)
{
    sampleRate = rate;
    data = dataSet;
    crossfadeLength = std::max (1, (int)(rate * 0.02));
    history.fill (0.0f);
    writePosition = 0;
    current.clear();
    target.clear();
    crossfading = false;
    counter = 0;
    currentGain = targetGain = 1.0f;
    lastAzimuth = lastElevation = 0.0f;
    lastDistance = 1.0f;
    hasPair = false;
}

void HrirRenderer::setDirection (float azimuth, float elevation, float distance) noexcept
{
    if (data == nullptr || !data->isLoaded())
        return;
    const float d = juce::jlimit (0.5f, 10.0f, distance);
    if (hasPair && std::abs (azimuth - lastAzimuth) < 1.0f && std::abs (elevation - lastElevation) < 1.0f &&
        std::abs (d - lastDistance) < 0.03f)
        return;
    const float g = juce::jlimit (0.65f, 1.35f, 1.0f / std::sqrt (d));
    HrirPair p;
    data->interpolate (azimuth, elevation, p);
    lastAzimuth = azimuth;
    lastElevation = elevation;
    lastDistance = d;
    if (!hasPair)
    {
        current = target = p;
        currentGain = g;
        crossfading = false;
        hasPair = true;
    }
    else if (crossfading)
    {
        // Freeze the partial mix and fade from it towards the newer target.
        const float h = (float)counter / (float)crossfadeLength;
        const int taps = data->getNumTaps();
        for (int j = 0; j < taps; ++j)
        {
            current.left[j] = current.left[j] * (1 - h) + target.left[j] * h;
            current.right[j] = current.right[j] * (1 - h) + target.right[j] * h;
        }
        currentGain = (1 - h) * currentGain + h * targetGain;
        target = p;
    }
    else
    {
        target = p;
        crossfading = true;
    }
    counter = 0;
    targetGain = g;
}

void HrirRenderer::process (const float* input, float* left, float* right, int numSamples) noexcept
{
    if (data == nullptr || !data->isLoaded())
    {
        if (left != input)
            std::copy (input, input + numSamples, left);
        if (right != input)
            std::copy (input, input + numSamples, right);
        return;
    }
    constexpr int ring = HrirPair::maxTaps;
    const int taps = std::min (data->getNumTaps(), ring);
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = input[i];
        history[(size_t)writePosition] = x;
        history[(size_t)writePosition + ring] = x;
        writePosition = (writePosition + 1) % ring;
        // The newest `taps` samples, oldest first, end just before the write position (+ ring).
        const float* window = history.data() + writePosition + ring - taps;
        if (!crossfading)
        {
            left[i] = dot (window, current.left, taps) * currentGain;
            right[i] = dot (window, current.right, taps) * currentGain;
            continue;
        }
        const float o = (float)counter / (float)crossfadeLength;
        const float g = o * targetGain + (1 - o) * currentGain;
        left[i] = ((1 - o) * dot (window, current.left, taps) + o * dot (window, target.left, taps)) * g;
        right[i] = ((1 - o) * dot (window, current.right, taps) + o * dot (window, target.right, taps)) * g;
        if (++counter >= crossfadeLength)
        {
            crossfading = false;
            current = target;
            currentGain = targetGain;
        }
    }
}

//==============================================================================
void BinauralSource::prepare (double rate, int maximumBlockSize, const HrtfDataSet* dataSet)
{
    sampleRate = rate;
    renderer.prepare (rate, maximumBlockSize, dataSet);
    x = targetX = 0.0f;
    y = targetY = 0.0f;
    z = targetZ = 0.5f;
}

void BinauralSource::setPosition (float newX, float newY, float newZ) noexcept
{
    targetX = juce::jlimit (-1.0f, 1.0f, newX);
    targetY = juce::jlimit (-1.0f, 1.0f, newY);
    targetZ = juce::jlimit (0.0f, 1.0f, newZ);
}

BinauralSource::Direction BinauralSource::directionOf (float px, float py, float pz) noexcept
{
    constexpr float toDegrees = 180.0f / 3.1415927f;
    return {std::atan2 (px, py) * toDegrees, std::atan2 (pz, std::sqrt (px * px + py * py)) * toDegrees,
            juce::jlimit (0.5f, 10.0f, std::sqrt (px * px + py * py + pz * pz))};
}

void BinauralSource::process (const float* input, float* left, float* right, int numSamples) noexcept
{
    const float c = (float)std::exp (-numSamples / (sampleRate * 0.05));
    x = (1 - c) * targetX + c * x;
    y = (1 - c) * targetY + c * y;
    z = (1 - c) * targetZ + c * z;
    const auto d = directionOf (x, y, z);
    renderer.setDirection (d.azimuth, d.elevation, d.distance);
    renderer.process (input, left, right, numSamples);
}
