#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace Virodad
{
// Discrete monitoring plays each master channel on a device output of its
// own: an open device with fewer active outputs than the layout has channels
// is reopened with outputs 0 to count - 1. True when it was asked to.
// Message thread.
bool widenOutputsForDiscreteMonitoring (juce::AudioDeviceManager& devices, int layoutChannels);
} // namespace Virodad
