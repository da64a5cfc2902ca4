#pragma once

// What the user gave each input channel of an audio device: a label, a trim
// and a colour, kept per device name in the settings' "inputChannels" list
// (sorted by device, then channel). An entry with nothing set is dropped.
// Message thread.

#include "app/settings/SettingsValues.h"

#include <vector>

namespace Virodad
{
struct AudioInputChannelSettings
{
    juce::String label; // empty: the device's own name for the channel
    float trimDb = 0.0f;
    juce::uint32 colour = 0; // ARGB, 0 none
};

using InputChannelSettingsList = std::vector<InputChannelSettingsEntry>;

// Defaults when the device or the channel has no entry (or either name is empty).
AudioInputChannelSettings findAudioInputChannelSettings (const InputChannelSettingsList& list, const juce::String& device,
                                                         const juce::String& channel);
// The user's label, else the channel's own name.
juce::String audioInputChannelLabel (const InputChannelSettingsList& list, const juce::String& device,
                                     const juce::String& channel);

// Each sets one field and drops the entry when nothing is left in it; false
// (nothing changed) when the device or channel name is empty. A label equal
// to the channel's own name is not kept.
bool setAudioInputChannelLabel (InputChannelSettingsList& list, const juce::String& device, const juce::String& channel,
                                const juce::String& label);
bool setAudioInputChannelColour (InputChannelSettingsList& list, const juce::String& device,
                                 const juce::String& channel, juce::uint32 colour);
bool setAudioInputChannelTrim (InputChannelSettingsList& list, const juce::String& device, const juce::String& channel,
                               float trimDb);
// Forgets every entry of the device; false when it had none or the name is empty.
bool resetAudioInputChannels (InputChannelSettingsList& list, const juce::String& device);
} // namespace Virodad
