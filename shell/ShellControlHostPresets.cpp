// Track presets and instrument presets for control clients. A built-in
// instrument offers no preset entries yet; a hosted plug-in's are its programs.

#include "browser/TrackPresetManager.h"
#include "remote/commands/PresetCommands.h"
#include "shell/AppShell.h"
#include "shell/ShellControlHost.h"

namespace Virodad
{
namespace
{
// Makes program the plug-in's current one and tells its listeners, as a host
// does after its own program change.
void selectProgram (juce::AudioPluginInstance& plugin, int program)
{
    plugin.setCurrentProgram (program);
    plugin.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails()
                                  .withLatencyChanged (true)
                                  .withParameterInfoChanged (true)
                                  .withProgramChanged (true));
}
} // namespace

std::vector<TrackPresetListing> ShellControlHost::listTrackPresets()
{
    std::vector<TrackPresetListing> rows;
    for (const auto& entry : TrackPresetManager::listPresets())
        rows.push_back ({entry.name, entry.category, entry.description, entry.trackType, entry.file});
    return rows;
}

juce::File ShellControlHost::getUserTrackPresetsFolder() { return TrackPresetManager::getUserPresetsFolder(); }

juce::File ShellControlHost::getFactoryTrackPresetsFolder() { return TrackPresetManager::getFactoryPresetsFolder(); }

juce::Result ShellControlHost::writeTrackPreset (const juce::String& name, const juce::String& category,
                                                 const juce::String& description, const juce::String& trackType,
                                                 const juce::var& track)
{
    return TrackPresetManager::savePreset (name, category, {}, description, trackType, track);
}

void ShellControlHost::loadTrackPreset (int trackIndex, const juce::File& file) { shell.loadTrackPreset (trackIndex, file); }

bool ShellControlHost::hasEngineTrack (int trackIndex) { return shell.engine.getTrack (trackIndex) != nullptr; }

int ShellControlHost::getEngineCurrentTrack() { return shell.engine.currentTrackIndex; }

InstrumentPresetListing ShellControlHost::listInstrumentPresets (int trackIndex)
{
    InstrumentPresetListing listing;
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr)
        return listing;
    if (auto* plugin = track->hostedInstrument)
    {
        const auto count = plugin->getNumPrograms();
        for (int i = 0; i < count; ++i)
            listing.names.add (plugin->getProgramName (i));
        listing.current = count > 0 ? juce::jlimit (0, count - 1, plugin->getCurrentProgram()) : -1;
        return listing;
    }
    const auto& tracks = shell.store.getState().tracks;
    listing.builtIn = trackIndex < static_cast<int> (tracks.size())
                      && tracks[static_cast<size_t> (trackIndex)].internalInstrumentId.isNotEmpty();
    return listing;
}

void ShellControlHost::stepInstrumentPreset (int step)
{
    auto* track = shell.engine.getTrack (shell.engine.currentTrackIndex);
    if (track == nullptr || track->hostedInstrument == nullptr)
        return;
    auto& plugin = *track->hostedInstrument;
    const auto count = plugin.getNumPrograms();
    if (count < 1)
        return;
    const auto current = juce::jmax (0, plugin.getCurrentProgram());
    const auto next = stepProgramIndex (current, count, step);
    if (next != current)
        selectProgram (plugin, next);
    shell.refreshRack();
}

void ShellControlHost::chooseInstrumentPreset (int trackIndex, int presetIndex)
{
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr || track->hostedInstrument == nullptr)
        return;
    if (presetIndex < track->hostedInstrument->getNumPrograms())
        selectProgram (*track->hostedInstrument, presetIndex);
    if (trackIndex == shell.engine.currentTrackIndex)
        shell.refreshRack();
}

void ShellControlHost::publishControlTopic (const juce::String& topic, const std::function<juce::var()>& makeValue)
{
    if (shell.controlServer == nullptr)
        return;
    auto& server = shell.controlServer->getServer();
    if (server.hasSubscribers (topic))
        server.setNamedValue (topic, makeValue());
}
} // namespace Virodad
