#include "shell/ops/AudioOutputChoicesCache.h"

#include "shell/ops/AuxOutputRouting.h"

namespace Virodad
{
const AudioOutputChoicesCache::Choices& AudioOutputChoicesCache::get (juce::AudioDeviceManager& devices)
{
    if (built)
        return choices;
    built = true;
    choices.clear();
    if (auto* device = devices.getCurrentAudioDevice())
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        devices.getAudioDeviceSetup (setup);
        // The channels the device runs (the default ones too are named in the set).
        choices = audioInterfaceOutputChoices (device->getOutputChannelNames(), setup.outputChannels);
    }
    return choices;
}
} // namespace Virodad
