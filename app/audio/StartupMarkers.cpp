/*
 * Carries a crash record from one launch to the next: a device open writes the marker and deletes
 * it afterwards, so one is left over when the process died in between.
 */
#include "app/audio/StartupMarkers.h"

#include "app/settings/SettingsFile.h"

namespace Virodad
{
std::atomic<bool> audioSafeModeActive{false};

juce::File audioSafeModeMarkerFile() { return settingsFile().getSiblingFile ("audio_open.marker"); }

void markAudioDeviceOpenInProgress()
{
    const auto marker = audioSafeModeMarkerFile();
    // The settings folder may not exist yet on a first run, and the marker cannot be written
    // without it.
    marker.getParentDirectory().createDirectory();
    marker.replaceWithText ("audio device open in progress", false, false, nullptr);
}

void clearAudioDeviceOpenMarker() { audioSafeModeMarkerFile().deleteFile(); }

juce::File gpuStartupFlagFile() { return settingsFile().getSiblingFile ("gpu_startup.flag"); }

bool isEnvironmentSwitchOn (const char* name)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (name, {}).trim().toLowerCase();
    return value == "1" || value == "true" || value == "yes" || value == "on";
}
} // namespace Virodad
