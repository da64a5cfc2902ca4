/*
 * Finds the name that input settings are kept under and sends the engine one trim for each active
 * input of the open device.
 */
#include "shell/ops/AudioInputTrims.h"

#include "engine/HostAudioProcessor.h"
#include "engine/inputs/DeviceInputs.h"

namespace Virodad
{
juce::String currentAudioDeviceName (juce::AudioDeviceManager& devices)
{
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    devices.getAudioDeviceSetup (setup);
    // The setup's name comes first, because the open device's own name may differ from it.
    if (setup.inputDeviceName.isNotEmpty())
        return setup.inputDeviceName;
    if (auto* device = devices.getCurrentAudioDevice())
        return device->getName();
    return {};
}

void publishAudioInputTrims (HostAudioProcessor& engine, juce::AudioDeviceManager& devices,
                             const std::function<float (const juce::String& channel)>& trimOf)
{
    // Without an open device there are no channels to list, so nothing is published, not even 0
    // dB.
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return;
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    devices.getAudioDeviceSetup (setup);
    // Without a name trimOf is not called, and each input gets 0 dB.
    const bool named = currentAudioDeviceName (devices).isNotEmpty();
    // The same table the inputs panel shows, so each trim lands on its strip's input.
    for (const auto& entry : buildInputChannelTable (device->getInputChannelNames(), setup.inputChannels))
        engine.publishInputTrimDb (entry.ordinal, named && trimOf ? trimOf (entry.displayName) : 0.0f);
}

} // namespace Virodad
