#pragma once

#include "store/AppState.h"

#include <juce_core/juce_core.h>

#include <vector>

// The project written as a ".dawproject" archive: tempo, meter, master mix,
// tracks with their channels and colours, hosted plug-ins as VST3 devices
// with ".vstpreset" states, note and audio clips; what is left out becomes a
// warning. Works on copies prepared on the message thread; runs on a
// background task thread and never touches the store or the engine.
namespace Virodad
{
struct DawProjectMediaEntry
{
    juce::String sourceFile;
    juce::String archivePath;
    juce::MemoryBlock data;
};

struct DawProjectXmlBuild
{
    juce::String projectXml;
    juce::String metadataXml;
    std::vector<DawProjectMediaEntry> media;
    juce::StringArray warnings;
};

struct DawProjectExportResult
{
    bool ok = false;
    juce::StringArray warnings;
    juce::String error;
};

DawProjectExportResult exportDawProject (const VirodadStore::AppState& state, const std::vector<juce::uint32>& palette,
                                         const juce::File& target, const juce::var& pluginStates);
DawProjectXmlBuild buildDawProjectXml (const VirodadStore::AppState& state, const std::vector<juce::uint32>& palette,
                                       const juce::var& pluginStates);
// Written beside the target and moved over it only when complete: a failed
// export leaves an older file as it was.
juce::String writeDawProjectArchive (const juce::File& target, const juce::String& projectXml,
                                     const juce::String& metadataXml, const std::vector<DawProjectMediaEntry>& media);
} // namespace Virodad
