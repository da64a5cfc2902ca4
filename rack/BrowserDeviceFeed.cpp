/*
 * Collects hosted plug-ins and built-in devices as common entries, converts them to the panel's
 * own type and hands them over together with the folders. The project's samples and clips are held
 * here as the lasting copy: a change updates a vector, which keeps the order, and its set, which
 * rejects duplicates, and then the whole list is sent again. Additions made while the panel is
 * null are still recorded, and a later refresh or republish delivers them.
 */
#include "rack/BrowserDeviceFeed.h"

#include "browser/BrowserPanel.h"
#include "engine/beats/DrumkitLibrary.h"
#include "instruments/InternalInstrumentRegistry.h"

namespace Virodad::Rack
{
namespace
{
std::vector<BrowserPanel::DeviceEntry> toEntries (const std::vector<BuiltInDeviceInfo>& devices)
{
    std::vector<BrowserPanel::DeviceEntry> entries;
    for (const auto& d : devices)
    {
        BrowserPanel::DeviceEntry e;
        e.name = d.name;
        e.id = d.id;
        e.keywords = d.categories;
        e.number = d.index;
        for (const auto& [index, name] : d.presets)
            e.presets.push_back ({index, name});
        entries.push_back (std::move (e));
    }
    return entries;
}

// Appends behind whatever the list already holds, so the order of the calls decides which group
// comes first in the browser.
void appendHosted (std::vector<BuiltInDeviceInfo>& out, const std::vector<ScannedPlugin>& plugins)
{
    // The catalogue's plug-in id: a drop stores it with the slot, where it picks
    // one plug-in of a file that holds several.
    for (const auto& plugin : plugins)
        out.push_back (hostedDeviceInfo (plugin, plugin.uid));
}

// Raised for a whole refresh, so the panel rebuilds its tree once at the end.
struct RebuildSuspension
{
    explicit RebuildSuspension (BrowserPanel& p) : panel (p) { panel.beginRebuildSuspension(); }
    // Runs on any way out of the scope, which keeps begin and end paired.
    ~RebuildSuspension() { panel.endRebuildSuspension(); }
    BrowserPanel& panel;
};
} // namespace

// The number comes from the caller rather than from the plug-in. Preset numbers are taken from the
// catalogue and may differ from the positions in the list.
BuiltInDeviceInfo hostedDeviceInfo (const ScannedPlugin& plugin, int index)
{
    BuiltInDeviceInfo info;
    info.name = plugin.name;
    info.id = plugin.path;
    info.categories = plugin.categories;
    info.index = index;
    for (const auto& p : plugin.presets)
        info.presets.emplace_back (p.index, p.name);
    return info;
}

std::vector<BuiltInDeviceInfo> BrowserDeviceFeed::instrumentDevices() const
{
    std::vector<BuiltInDeviceInfo> out;
    // Without a provider the list holds the built-ins alone.
    if (hostedInstruments)
        appendHosted (out, hostedInstruments());
    for (auto& d : listBuiltInInstrumentDevices (InternalInstrumentRegistry::instance().listAvailable()))
        out.push_back (std::move (d));
    return out;
}

std::vector<BuiltInDeviceInfo> BrowserDeviceFeed::audioEffectDevices()
{
    std::vector<BuiltInDeviceInfo> out;
    appendHosted (out, PluginCatalog::findEntries ("Effect"));
    for (auto& d : listBuiltInAudioEffectDevices())
        out.push_back (std::move (d));
    return out;
}

std::vector<BuiltInDeviceInfo> BrowserDeviceFeed::midiEffectDevices()
{
    auto out = listBuiltInMidiEffectDevices();
    appendHosted (out, PluginCatalog::findEntries ("MidiEffect"));
    return out;
}

// Going up four parents turns /work/app/build/out/bin into /work, so /work/Notes is tried first,
// then Notes in the working folder.
juce::File BrowserDeviceFeed::findNotesFolder (const juce::File& programFolder, const juce::File& workingFolder)
{
    // An empty Notes folder does not count, so it cannot hide a filled one that is tried after it.
    const auto holdsFolders = [] (const juce::File& f)
    { return f.isDirectory() && f.getNumberOfChildFiles (juce::File::findDirectories) > 0; };
    for (const auto& candidate : {programFolder.getParentDirectory().getParentDirectory().getParentDirectory()
                                      .getParentDirectory().getChildFile ("Notes"),
                                  workingFolder.getChildFile ("Notes")})
        if (holdsFolders (candidate))
            return candidate;
    // Returned unchecked: the folder may not exist, and the caller decides whether to make it.
    return programFolder.getChildFile ("Notes");
}

void BrowserDeviceFeed::refreshDeviceLists()
{
    // Must come before the guard below, which dereferences the panel.
    if (panel == nullptr)
        return;
    // Needs a name: an unnamed temporary would end the suspension on this very line.
    RebuildSuspension once (*panel);
    panel->setInstruments (toEntries (instrumentDevices()));
    panel->setEffects (toEntries (audioEffectDevices()));
    panel->setMidiEffects (toEntries (midiEffectDevices()));

    // Folders that cannot be made are handed over all the same.
    const auto samples = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                             .getChildFile ("Virodad")
                             .getChildFile ("Samples");
    if (!samples.isDirectory())
        samples.createDirectory();
    panel->setUserSamplesFolder (samples);
    // The kits that come with the program, so their one-shots are at hand as samples.
    if (const auto kits = DrumkitLibrary::installedKitsFolder(); kits.isDirectory())
        panel->setDrumKitsFolder (kits);
    const auto notes = findNotesFolder (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory(),
        juce::File::getCurrentWorkingDirectory());
    // createDirectory makes missing parents as well, so the parent is tested first and at most the
    // Notes folder itself is made.
    if (!notes.exists() && notes.getParentDirectory().isDirectory())
        notes.createDirectory();
    panel->setNotesFolder (notes);
    // Still within the suspension, so the project lists join the same tree rebuild.
    republishProjectLists();
}

void BrowserDeviceFeed::addProjectSample (const juce::String& filePath)
{
    // The path is tested for being absolute before a juce::File is made of it, because that
    // constructor asserts on relative paths.
    if (filePath.isEmpty() || !juce::File::isAbsolutePath (filePath) || !juce::File (filePath).existsAsFile())
        return;
    // A path that is already known keeps its first position; the list is sent again even so.
    if (projectSampleSet.insert (filePath).second)
        projectSamples.push_back (filePath);
    sendProjectSamples();
}

void BrowserDeviceFeed::addProjectClip (const juce::String& archiveId, const juce::String& clipName,
                                        const juce::String& kind, const juce::String& archiveFile)
{
    if (archiveFile.isEmpty() || !juce::File::isAbsolutePath (archiveFile) || !juce::File (archiveFile).existsAsFile())
        return;
    // The archive file alone is the key: adding the same file under another name or kind leaves
    // the first entry as it is and sends nothing.
    if (!projectClipSet.insert (archiveFile).second)
        return;
    projectClips.push_back ({archiveId, clipName, kind, archiveFile});
    sendProjectClips();
}

void BrowserDeviceFeed::clearProjectSamples()
{
    // Vector and set have to be emptied together; a path left in the set would keep that sample
    // from being added again.
    projectSamples.clear();
    projectSampleSet.clear();
    sendProjectSamples();
}

void BrowserDeviceFeed::clearProjectClips()
{
    // As with the samples, a key left behind in the set would block its clip later on.
    projectClips.clear();
    projectClipSet.clear();
    sendProjectClips();
}

void BrowserDeviceFeed::republishProjectLists()
{
    sendProjectSamples();
    sendProjectClips();
}

void BrowserDeviceFeed::sendProjectSamples()
{
    if (panel == nullptr)
        return;
    // Existence was tested when a path was added, not here, so a file deleted since then is still
    // sent.
    std::vector<juce::File> files;
    for (const auto& path : projectSamples)
        files.emplace_back (path);
    panel->setProjectSamples (std::move (files));
}

void BrowserDeviceFeed::sendProjectClips()
{
    if (panel == nullptr)
        return;
    std::vector<Virodad::Browser::ProjectClipsModel::Clip> clips;
    for (const auto& c : projectClips)
        clips.push_back ({c.archiveId, c.clipName, c.kind, c.archiveFile});
    panel->setProjectClips (std::move (clips));
}
} // namespace Virodad::Rack
