#pragma once

// Our CLAP host as a JUCE plug-in format, so everything that lists, scans or
// creates plug-ins reaches CLAP plug-ins through a format manager.

#include "Common/PluginDisplayName.h"
#include "plugins/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Virodad::Clap
{
class ClapPluginFormat final : public juce::AudioPluginFormat
{
public:
    juce::String getName() const override { return "CLAP"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                              const juce::String& fileOrIdentifier) override;
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override;
    bool pluginNeedsRescanning (const juce::PluginDescription& description) override;
    bool doesPluginStillExist (const juce::PluginDescription& description) override;
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& directoriesToSearch, bool recursive,
                                             bool allowPluginsWhichRequireAsynchronousInstantiation) override;
    juce::FileSearchPath getDefaultLocationsToSearch() override;

private:
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }
    void createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                               int initialBufferSize, PluginCreationCallback callback) override;
};

juce::PluginDescription describeClapPlugin (const juce::File& path, const clap_plugin_descriptor_t& descriptor);

// Adds one CLAP format unless the manager has one already.
void registerFormat (juce::AudioPluginFormatManager& manager);

// Identifiers of other formats, as several parts of the program meet them.
using Virodad::isAudioUnitIdentifier; // starts with "AudioUnit:"
using Virodad::audioUnitDisplayName;
bool isLv2PluginPath (const juce::File& file);
juce::StringArray defaultLv2SearchPaths();           // none are searched on this platform
void setLv2SearchPaths (const juce::StringArray& paths); // kept; message thread only
juce::StringArray getLv2SearchPaths();

struct AudioUnitScanResult
{
    juce::StringArray identifiers;
    int skippedAudioUnitV3 = 0;
    bool scanned = false;
};
// No Audio Units on this platform: always empty and not scanned.
AudioUnitScanResult findAudioUnits();
} // namespace Virodad::Clap
