#pragma once

// Stands in for the Windows audio device types: the Windows type names are
// registered over JUCE's ALSA and JACK types; the kinds Linux has no
// counterpart for are not available (null).

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace Virodad::platform
{
enum class DeviceTypeKind
{
    wasapiShared,
    wasapiExclusive,
    wasapiLowLatency,
    directSound,
    asio
};

// "WASAPI(shared)", "WASAPI(exclusive)", "WASAPI(lowLatency)", "DirectSound", "ASIO".
juce::String deviceTypeLabel (DeviceTypeKind kind);

// Shared WASAPI over ALSA ("Windows Audio"), ASIO over JACK ("ASIO"); null for the others.
std::unique_ptr<juce::AudioIODeviceType> createDeviceType (DeviceTypeKind kind);

// The shared libraries mapped into this process, from /proc/self/maps.
juce::StringArray loadedModulePaths();
} // namespace Virodad::platform
