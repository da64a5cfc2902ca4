#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// The preset files of a built-in device: every "*.json" below a folder,
// keyed by sub-folder and name so a later folder (the user's) replaces an
// earlier one's (the factory's) file of the same place; then ordered with
// "Init" first, by sub-folder, then name.
struct PresetFileEntry
{
    juce::String name, subFolder;
    juce::File file;
};

struct PresetFileList
{
    std::vector<PresetFileEntry> entries;
    std::map<juce::String, size_t> index; // sub-folder + "\n" + name
};

void scanPresetFolder (const juce::File& folder, PresetFileList& list);
void sortPresetFiles (std::vector<PresetFileEntry>& entries);
// The factory folder first (skipped when empty), then the user's presets.
std::vector<PresetFileEntry> listInternalEffectPresetFiles (const juce::String& typeId, const juce::File& factoryRoot,
                                                            const juce::File& userPresetsRoot);
