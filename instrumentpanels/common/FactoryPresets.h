#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace Virodad
{
// Which of the user's folders, once it exists, means the device's presets
// are set up already and nothing is written.
enum class FactorySeedGuard
{
    deviceFolder,  // the device's preset folder itself (own presets, or factory ones deleted)
    factoryFolder, // its "Factory" sub-folder
};

struct FactorySeeding
{
    FactorySeedGuard leftAloneWhenExists = FactorySeedGuard::deviceFolder;
    // The installation's presets folder: when it holds the device's
    // "internal-" folder the presets ship with it and none are written.
    juce::File installedPresetsRoot;
};

// Writes a built-in instrument's factory presets into its "Factory" preset
// folder on first use, unless the guard folder exists or the installation
// brings them. A preset that cannot be written is logged and skipped;
// returns how many were written. Message thread.
int seedFactoryPresets (const juce::String& deviceId, const juce::Array<std::pair<juce::String, juce::var>>& presets,
                        const FactorySeeding& seeding = {});

// A fresh engine's state as the "Init" preset: the engine's defaults without
// its preset name (the bar names a loaded preset itself).
juce::var initPresetFromState (const juce::var& defaultState);
} // namespace Virodad
