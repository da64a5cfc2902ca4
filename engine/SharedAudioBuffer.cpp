/*
 * Hands out a function-local static, which C++ initialises once even when threads race.
 */
#include "engine/SharedAudioBuffer.h"

const std::shared_ptr<const juce::AudioBuffer<float>>& emptySharedAudioBuffer()
{
    static const std::shared_ptr<const juce::AudioBuffer<float>> empty =
        std::make_shared<const juce::AudioBuffer<float>>();
    return empty;
}
