#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace Virodad
{
// Set at start-up when the previous run died inside an audio device open:
// no device is opened automatically until one opens successfully.
extern std::atomic<bool> audioSafeModeActive;

// "audio_open.marker" beside the settings file: present exactly while a
// device open runs, so a leftover one names a crashed open.
juce::File audioSafeModeMarkerFile();
void markAudioDeviceOpenInProgress();
void clearAudioDeviceOpenMarker();

// "gpu_startup.flag" beside the settings file.
juce::File gpuStartupFlagFile();

// "1", "true", "yes" or "on", trimmed and in any case.
bool isEnvironmentSwitchOn (const char* name);
} // namespace Virodad
