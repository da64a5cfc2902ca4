/*
 * Renders surround channels binaurally: prepare loads the data set and gives each channel its own
 * HrirRenderer, after which channels are convolved one by one and summed into a shared stereo
 * pair. Until prepare succeeds, setting a direction or rendering does nothing.
 */
#include "effects/hrtf/BinauralChannelRenderer.h"

#include <algorithm>

bool BinauralChannelRenderer::prepare (double rate, int block, int channels)
{
    prepared = false;
    if (!(rate > 0.0) || block < 1 || channels < 1)
        return false;
    if (!dataSet.ensureLoadedFrom (candidates ? *candidates : HrtfDataSet::candidateFiles()))
        return false;
    // Converts the responses to the rate first; the renderers then keep a pointer to dataSet,
    // which must stay in place while they are used.
    dataSet.setSampleRate (rate);
    renderers.assign ((size_t)channels, HrirRenderer());
    for (auto& r : renderers)
        r.prepare (rate, block, &dataSet);
    scratch.setSize (2, block);
    sampleRate = rate;
    blockSize = block;
    prepared = true;
    return true;
}

void BinauralChannelRenderer::setChannelDirection (int channel, float azimuth, float elevation) noexcept
{
    if (prepared && channel >= 0 && channel < (int)renderers.size())
        renderers[(size_t)channel].setDirection (azimuth, elevation, 1.0f);
}

void BinauralChannelRenderer::renderChannel (int channel, const float* input, float* addLeft, float* addRight,
                                             int numSamples) noexcept
{
    if (!prepared || channel < 0 || channel >= (int)renderers.size() || input == nullptr || addLeft == nullptr ||
        addRight == nullptr)
        return;
    const int m = std::min (blockSize, numSamples);
    if (m < 1)
        return;
    float* l = scratch.getWritePointer (0);
    float* r = scratch.getWritePointer (1);
    // Goes through scratch because process overwrites its outputs, which would wipe what other
    // channels have added.
    renderers[(size_t)channel].process (input, l, r, m);
    juce::FloatVectorOperations::add (addLeft, l, m);
    juce::FloatVectorOperations::add (addRight, r, m);
}
