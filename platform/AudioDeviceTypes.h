#pragma once

// Stands in for the Windows audio device types: shared WASAPI becomes JUCE's
// ALSA type and ASIO its JACK type, under their own names, which are what a
// Linux user knows; the kinds Linux has no counterpart for are not available
// (null). Settings stored with a Windows type name still find their type.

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

// Shared WASAPI as ALSA ("ALSA"), ASIO as JACK ("JACK"); null for the others.
std::unique_ptr<juce::AudioIODeviceType> createDeviceType (DeviceTypeKind kind);

// The type registered here for a stored type name: the Windows names
// ("Windows Audio" and its modes, "DirectSound", the WASAPI labels, "ASIO")
// give "ALSA" or "JACK"; any other name is returned as it is.
juce::String registeredDeviceTypeName (const juce::String& storedName);

// The shared libraries mapped into this process, from /proc/self/maps.
juce::StringArray loadedModulePaths();
} // namespace Virodad::platform
