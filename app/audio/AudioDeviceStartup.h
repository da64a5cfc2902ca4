#pragma once

#include "app/StartupWatchdog.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace Virodad
{
struct AudioDeviceStartupResult
{
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    std::unique_ptr<StartupWatchdog> watchdog; // armed only when asked for
    juce::String deviceError;                  // empty when the open succeeded or was not tried
};

// Creates the device manager, decides on audio safe mode, registers the device
// types (or the test device) and opens the default output; every driver call
// is logged and leaves a breadcrumb first, so a hang names its step.
AudioDeviceStartupResult startAudioDevice (bool useTestAudioDeviceOption, juce::AudioIODeviceCallback& player);

// Registers one device type (the manager takes it) with its log lines; null is logged as not available.
void addAudioDeviceTypeInstrumented (juce::AudioDeviceManager& manager, const juce::String& label,
                                     juce::AudioIODeviceType* type);

// The saved device set-up of the settings file, opened with the marker around
// it; skipped in audio safe mode and with the test device. Returns the error text.
juce::String restoreSavedDeviceSetup (juce::AudioDeviceManager& manager, const juce::XmlElement* deviceSetup);
} // namespace Virodad
