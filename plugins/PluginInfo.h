#pragma once

#include <juce_core/juce_core.h>

namespace Virodad
{
// The favourites key of a plug-in; empty unless type is "Instrument", "Effect" or "MidiEffect".
juce::String pluginStarKey (const juce::String& type, const juce::String& name, const juce::String& path);
} // namespace Virodad

// One row of the plug-in database: one per plug-in type in a plug-in file,
// or one per file that could not be used. Field order follows the file.
struct PluginInfo
{
    juce::String name, path, type, typeOverride, error, format, fileOrIdentifier, manufacturer, version, category;
    int uid = 0, numInputs = 0, numOutputs = 0;
    juce::String scannerOutput;
    juce::int64 fileSize = 0;
    juce::String fileDate, fileSignature, lastScanDate, screenshotPath;
    bool isNew = false, isFavourite = false, isBlacklisted = false;

    bool operator== (const PluginInfo&) const = default;

    juce::String effectiveType() const { return typeOverride.isNotEmpty() ? typeOverride : type; }
    juce::String starKey() const;
    bool canBeStarred() const { return starKey().isNotEmpty(); }
};
