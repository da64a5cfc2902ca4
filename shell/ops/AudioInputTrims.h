#pragma once

// The stored trims of the open device's inputs reach the engine, by each
// input's place among the active inputs. Message thread.

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

class HostAudioProcessor;

namespace Virodad
{
// The name input settings are kept under: the setup's input device, else the
// open device's name, else empty (nothing is then read or kept).
juce::String currentAudioDeviceName (juce::AudioDeviceManager& devices);

// `trimOf` gives the stored trim in dB of a channel name (0 when none); every
// active input gets one, 0 dB without a device name.
void publishAudioInputTrims (HostAudioProcessor& engine, juce::AudioDeviceManager& devices,
                             const std::function<float (const juce::String& channel)>& trimOf);

} // namespace Virodad
