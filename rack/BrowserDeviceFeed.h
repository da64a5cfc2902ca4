#pragma once

// Assembles what the browser lists of devices and of the project: the three
// device lists (hosted plug-ins and built-ins), the samples, drum-kit and
// notes folders, the project's samples and clip archives. Owned by the shell;
// message thread only. Every hand-over to the panel is skipped while it is null.

#include "plugins/PluginCatalog.h"
#include "rack/BuiltInDeviceCatalogue.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <vector>

class BrowserPanel;

namespace Virodad::Rack
{
class BrowserDeviceFeed
{
public:
    struct ProjectClip
    {
        juce::String archiveId, clipName, kind, archiveFile;
    };

    BrowserPanel* panel = nullptr;
    std::function<std::vector<ScannedPlugin>()> hostedInstruments;

    std::vector<juce::String> projectSamples;
    std::set<juce::String> projectSampleSet;
    std::vector<ProjectClip> projectClips;
    std::set<juce::String> projectClipSet;

    // Rebuilds the device lists and folders (the panel rebuilds its tree at
    // most once) and sends both project lists again.
    void refreshDeviceLists();
    void addProjectSample (const juce::String& filePath);
    void addProjectClip (const juce::String& archiveId, const juce::String& clipName, const juce::String& kind,
                         const juce::String& archiveFile);
    void clearProjectSamples();
    void clearProjectClips();
    void republishProjectLists();

    // The browser's entries, in the panel's order: hosted instruments before
    // built-ins; built-in MIDI effects before hosted ones.
    std::vector<BuiltInDeviceInfo> instrumentDevices() const;
    static std::vector<BuiltInDeviceInfo> audioEffectDevices();
    static std::vector<BuiltInDeviceInfo> midiEffectDevices();

    // "Notes" four levels above the program's folder, else in the working
    // folder, when it holds a sub-folder; else beside the program.
    static juce::File findNotesFolder (const juce::File& programFolder, const juce::File& workingFolder);

private:
    void sendProjectSamples();
    void sendProjectClips();
};

// A plug-in catalogue entry as a browser device (its path is the drop id).
BuiltInDeviceInfo hostedDeviceInfo (const ScannedPlugin& plugin, int index);
} // namespace Virodad::Rack
