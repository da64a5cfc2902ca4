#pragma once

#include <juce_core/juce_core.h>

#include <utility>

// Every built-in device's factory presets are written by installFactoryPresets:
// into the user's device folder, sub-folder "Factory", and never over a file
// the user has there.
namespace Virodad
{
using FactoryPresetList = juce::Array<std::pair<juce::String, juce::var>>;

// Which of the user's folders, once it exists, means the first-use presets
// are set up already.
enum class FactorySeedGuard
{
    factoryFolder, // the device folder's "Factory" sub-folder
    deviceFolder,  // the device folder itself (own presets, or factory ones deleted)
};

struct FactoryPresetSet
{
    FactoryPresetList firstUse;    // written once, while the guard folder is missing
    FactoryPresetList addedLater;  // each written whenever its Factory file is missing
    FactorySeedGuard guard = FactorySeedGuard::factoryFolder;
};

// Nothing when the installation's presets root holds the device's "internal-"
// folder (the presets ship with the program and a copy would shadow them).
// Otherwise writes the first-use presets while the guard folder is missing,
// then each added preset whose file is missing, so a preset the user deleted
// from the first-use set stays deleted and an edited file is kept. A preset
// that cannot be written is logged and skipped; returns how many were written.
// Message thread.
int installFactoryPresets (const juce::String& deviceId, const FactoryPresetSet& presets);
} // namespace Virodad
