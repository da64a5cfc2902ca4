#pragma once

#include "interchange/project/ImportedProjectJson.h"

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

// The devices of a DAWproject track channel matched against the plug-in
// database or the built-in instruments, with their saved states; the
// import's working state. Runs on the import's thread on its own copies.
namespace Virodad
{
class DawProjectArchive;

struct DawProjectDeviceRef
{
    juce::int32 role = 3; // 0 instrument, 1 audio effect, 2 note effect, 3 other
    juce::String format;  // "vst3", "vst2", "clap", "au", "builtin" or empty
    juce::String name;
    juce::String statePath;
    bool enabled = true;
};

struct PluginCandidate
{
    juce::String name, path, type;
    juce::int32 uid = 0;
};

struct DawProjectDeviceMatch
{
    juce::int32 kind = 0; // 0 none, 1 hosted plug-in, 2 built-in instrument
    juce::String builtinInstrumentId;
    juce::String path;
    juce::String name;
    juce::int32 uid = 0;
    juce::String format;
    juce::String state;
};

class DawProjectResolver
{
public:
    virtual ~DawProjectResolver() = default;
    virtual DawProjectDeviceMatch resolveDevice (const DawProjectDeviceRef& ref) = 0;
};

class ArchiveBackedResolver : public DawProjectResolver
{
public:
    ArchiveBackedResolver (const DawProjectArchive& archive, std::vector<PluginCandidate> candidates);
    DawProjectDeviceMatch resolveDevice (const DawProjectDeviceRef& ref) override;

    const DawProjectArchive& archive;
    const std::vector<PluginCandidate> candidates;
};

struct DawProjectAutomationTarget
{
    juce::int32 kind = 0; // 0 track volume, 1 track pan, 2 tempo
    juce::int32 trackIndex = -1;
};

struct DawProjectImportContext : ImportedProjectJson
{
    DawProjectResolver* resolver = nullptr;
    std::map<juce::String, juce::int32> trackIndexById;
    std::map<juce::String, DawProjectAutomationTarget> automationTargets;
    std::set<juce::String> reportedTargets;
    double masterVolume = 1.0;
    double masterPan = 0.0;
    juce::Array<juce::var> tempoPoints;
};

DawProjectDeviceRef readDawProjectDeviceRef (const juce::XmlElement& element);
juce::String normalisePluginName (const juce::String& text);
int findPluginCandidate (const juce::String& deviceName, const juce::String& typeFilter,
                         const std::vector<PluginCandidate>& candidates);
juce::String guessBuiltinInstrument (const juce::String& deviceName);
DawProjectDeviceMatch makeDeviceMatch (const ArchiveBackedResolver& resolver, const PluginCandidate& candidate,
                                       const DawProjectDeviceRef& ref);
ImportedPluginInfo makeImportedPluginInfo (const DawProjectDeviceMatch& match, const DawProjectDeviceRef& ref);
void importChannelDevices (const juce::XmlElement* channel, juce::int32 trackIndex, const juce::String& trackName,
                           DawProjectImportContext& context);
} // namespace Virodad
