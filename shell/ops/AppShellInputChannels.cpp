// The open audio device's input channels as the user named and coloured them
// in the inputs panel; the settings keep them per device. Message thread.

#include "app/settings/SettingsFile.h"
#include "shell/AppShell.h"
#include "shell/ops/InputSourceMenus.h"

#include "engine/inputs/DeviceInputs.h"
#include "shell/ops/AudioInputChannelSettings.h"
#include "shell/ops/AudioInputTrims.h"

// The open device's input channels as the user named and coloured them
// (shell/ops/AppShellInputChannels.cpp); defaults without a device.
juce::String AppShell::getCurrentAudioDeviceName() const
{
    return Virodad::currentAudioDeviceName (devices);
}

std::vector<Virodad::InputChannelEntry> AppShell::getAudioInputChannelTable()
{
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return {};
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    devices.getAudioDeviceSetup (setup);
    return Virodad::buildInputChannelTable (device->getInputChannelNames(), setup.inputChannels);
}

juce::uint32 AppShell::getAudioInputChannelColour (const juce::String& channelName)
{
    return Virodad::findAudioInputChannelSettings (values.inputChannels, getCurrentAudioDeviceName(), channelName)
        .colour;
}

juce::String AppShell::getAudioInputChannelUserLabel (const juce::String& channelName)
{
    return Virodad::findAudioInputChannelSettings (values.inputChannels, getCurrentAudioDeviceName(), channelName)
        .label;
}

juce::String AppShell::getAudioInputChannelLabel (const juce::String& channelName) const
{
    return Virodad::audioInputChannelLabel (values.inputChannels, getCurrentAudioDeviceName(), channelName);
}
