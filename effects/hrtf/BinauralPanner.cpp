/*
 * Renders a stereo signal through two BinauralSource objects that share one data set, widens the
 * side of the result and blends it with the dry input. process cuts the block into pieces that fit
 * scratch, and processPiece does the work. While the data set is not loaded or the mix is zero,
 * the input is passed through and the sources stand still.
 */
#include "effects/hrtf/BinauralPanner.h"

#include <algorithm>

namespace
{
constexpr float sideWidening = 1.28f;
}

void BinauralPanner::prepare (double sampleRate, int maximumBlockSize)
{
    dataSet.setSampleRate (sampleRate);
    leftSource.prepare (sampleRate, maximumBlockSize, &dataSet);
    rightSource.prepare (sampleRate, maximumBlockSize, &dataSet);
    const int block = std::max (1, maximumBlockSize);
    if (scratch.getNumChannels() != 5 || scratch.getNumSamples() != block)
        scratch.setSize (5, block);
}

void BinauralPanner::process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    if (n <= 0)
        return;
    if (!dataSet.isLoaded() || mix <= 0.0f || scratch.getNumChannels() < 5 || scratch.getNumSamples() < 1)
    {
        if (outL != inL)
            std::copy (inL, inL + n, outL);
        if (outR != inR)
            std::copy (inR, inR + n, outR);
        return;
    }
    const int block = scratch.getNumSamples();
    for (int start = 0; start < n; start += block)
        processPiece (inL + start, inR + start, outL + start, outR + start, std::min (block, n - start));
}

void BinauralPanner::processPiece (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
    const float w = mix, dry = 1.0f - mix;
    float* al = scratch.getWritePointer (0);
    float* ar = scratch.getWritePointer (1);
    float* bl = scratch.getWritePointer (2);
    float* br = scratch.getWritePointer (3);
    float* mono = scratch.getWritePointer (4);
    if (monoInput)
    {
        for (int i = 0; i < n; ++i)
            mono[i] = (inL[i] + inR[i]) * 0.5f;
        // Mono needs one convolution, placed at the right source's position; the left source
        // neither moves nor takes in input meanwhile.
        rightSource.process (mono, bl, br, n);
        for (int i = 0; i < n; ++i)
        {
            const float m = (bl[i] + br[i]) * 0.5f;
            const float s = (bl[i] - br[i]) * 0.5f * sideWidening;
            outL[i] = (m + s) * w + mono[i] * dry;
            outR[i] = (m - s) * w + mono[i] * dry;
        }
        return;
    }
    leftSource.process (inL, al, ar, n);
    rightSource.process (inR, bl, br, n);
    for (int i = 0; i < n; ++i)
    {
        const float lb = al[i] + bl[i], rb = ar[i] + br[i];
        const float m = (lb + rb) * 0.5f;
        // With lb = 1 and rb = 0, m is 0.5 and s is 0.64, so the wet pair becomes 1.14 and -0.14.
        const float s = (lb - rb) * 0.5f * sideWidening;
        // Both dry samples are read before either output is written, since the outputs may be the
        // inputs.
        const float dl = inL[i], dr = inR[i];
        outL[i] = (m + s) * w + dl * dry;
        outR[i] = (m - s) * w + dr * dry;
    }
}
