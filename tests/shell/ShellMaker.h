#pragma once

#include "shell/AppShell.h"

#include <memory>

namespace VirodadTest
{
// A shell as the main window makes it, with only the switches a test names.
inline std::unique_ptr<AppShell> makeShell (HostAudioProcessor& engine, juce::AudioDeviceManager& devices,
                                            bool testMode,
                                            Virodad::GpuStartupOverride gpu = Virodad::GpuStartupOverride::none,
                                            const juce::String& replay = {}, const juce::String& project = {},
                                            const juce::String& midi = {}, int port = 5555, bool remote = false)
{
    return std::make_unique<AppShell> (engine, devices, juce::String(), juce::String(), midi, false, replay, testMode,
                                       remote, port, gpu, project);
}
} // namespace VirodadTest
