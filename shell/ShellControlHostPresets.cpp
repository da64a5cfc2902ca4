// Track presets and instrument presets for control clients. A built-in
// instrument's entries are its device presets, listed by the same store its
// panel's preset bar reads; a hosted plug-in's are its programs.

#include "browser/TrackPresetManager.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFileReading.h"
#include "remote/ControlStateTopics.h"
#include "remote/commands/PresetCommands.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/BuiltInPresetLoad.h"
#include "shell/ShellControlHost.h"
#include "shell/ops/PluginProgramStep.h"
#include "sync/TrackSnapshot.h"
#include "shell/ShellControlServer.h"
#include "widgets/PresetBar.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "instruments/InstrumentPresetId.h"

namespace Virodad
{
namespace
{
template <typename Tracks> juce::String builtInInstrumentOf (const Tracks& tracks, int trackIndex)
{
    return trackIndex >= 0 && trackIndex < static_cast<int> (tracks.size())
               ? tracks[static_cast<size_t> (trackIndex)].internalInstrumentId
               : juce::String();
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

juce::var ShellControlHost::captureTrackPresetState (int trackIndex)
{
    const auto& tracks = shell.store.getState().tracks;
    auto* engineTrack = shell.engine.getTrack (trackIndex);
    if (engineTrack == nullptr || trackIndex < 0 || trackIndex >= static_cast<int> (tracks.size()))
        return {};
    return trackSnapshotWithPlugins (*engineTrack);
}

juce::Result ShellControlHost::writeTrackPreset (const juce::String& name, const juce::String& category,
                                                 const juce::String& description, const juce::String& trackType,
                                                 const juce::var& track)
{
    return TrackPresetManager::savePreset (name, category, {}, description, trackType, track);
}

void ShellControlHost::loadTrackPreset (int trackIndex, const juce::File& file) { shell.loadTrackPreset (trackIndex, file); }

juce::var ShellControlHost::buildInstrumentPresetInfoJson (int trackIndex) { return shell.buildInstrumentPresetInfoJson (trackIndex); }

bool ShellControlHost::hasEngineTrack (int trackIndex) { return shell.engine.getTrack (trackIndex) != nullptr; }

int ShellControlHost::getEngineCurrentTrack() { return shell.engine.currentTrackIndex; }

InstrumentPresetListing ShellControlHost::listInstrumentPresets (int trackIndex)
{
    InstrumentPresetListing listing;
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr)
        return listing;
    // A track may hold both kinds: its built-in instrument's presets come first.
    const auto instrumentId = builtInInstrumentOf (shell.store.getState().tracks, trackIndex);
    listing.builtIn = instrumentId.isNotEmpty() && track->builtInInstrument != nullptr;
    if (!listing.builtIn)
    {
        if (auto* plugin = track->hostedInstrument)
        {
            const auto count = plugin->getNumPrograms();
            for (int i = 0; i < count; ++i)
                listing.names.add (plugin->getProgramName (i));
            listing.current = count > 0 ? juce::jlimit (0, count - 1, plugin->getCurrentProgram()) : -1;
        }
        return listing;
    }
    // The current track's entries are what its preset bar in the rack shows
    // (none while no bar shows); the current one is the last of the bar's name.
    if (trackIndex == shell.engine.currentTrackIndex)
    {
        if (auto* bar = shell.getActiveInstrumentPresetBar())
        {
            listing.currentName = bar->getSelectedPresetName();
            for (const auto& entry : bar->getEntries())
            {
                if (listing.currentName.isNotEmpty() && entry.name == listing.currentName)
                    listing.current = listing.names.size();
                listing.names.add (entry.name);
                listing.categories.add (entry.category);
            }
        }
        return listing;
    }
    const auto& state = shell.store.getState().tracks[static_cast<size_t> (trackIndex)].internalInstrumentState;
    const auto currentName = state.getProperty ("presetName", {}).toString();
    listing.currentName = currentName;
    for (const auto& entry : listInternalEffectPresetFiles (InternalEffectPresetManager{resolveInstrumentPresetId (instrumentId)}))
    {
        // The last entry of that name: a user preset may repeat a factory one's.
        if (currentName.isNotEmpty() && entry.name == currentName)
            listing.current = listing.names.size();
        listing.names.add (entry.name);
        listing.categories.add (entry.category);
    }
    return listing;
}

void ShellControlHost::stepInstrumentPreset (int step)
{
    const int trackIndex = shell.engine.currentTrackIndex;
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr)
        return;
    if (track->builtInInstrument != nullptr || track->hostedInstrument == nullptr)
    {
        // A built-in instrument (also beside a hosted one) moves the rack's
        // preset bar, wrapping; the bar loads the preset it lands on.
        if (auto* bar = shell.getActiveInstrumentPresetBar())
            bar->stepPreset (step);
        shell.refreshRackView();
        return;
    }
    auto& plugin = *track->hostedInstrument;
    const auto count = plugin.getNumPrograms();
    if (count >= 1)
    {
        const auto current = juce::jmax (0, plugin.getCurrentProgram());
        const auto next = stepProgramIndex (current, count, step);
        if (next != current)
            selectPluginProgram (plugin, next);
    }
    shell.refreshRackView();
}

bool ShellControlHost::chooseInstrumentPreset (int trackIndex, int presetIndex)
{
    auto* track = shell.engine.getTrack (trackIndex);
    if (track == nullptr)
        return false;
    const bool current = trackIndex == shell.engine.currentTrackIndex;
    // The current track's built-in instrument (also beside a hosted one) is
    // what its rack preset bar shows, as listing and stepping have it.
    if (current && track->builtInInstrument != nullptr)
    {
        // The rack's preset bar loads it later; the rack and the topic follow once it has.
        if (auto* bar = shell.getActiveInstrumentPresetBar())
            bar->selectPresetIndex (presetIndex);
        juce::MessageManager::callAsync ([safe = juce::WeakReference<AppShell> (&shell), trackIndex]
        {
            if (auto* s = safe.get())
            {
                s->requestRackRefresh();
                s->publishPluginPresetTopic (trackIndex);
            }
        });
        return true;
    }
    if (auto* plugin = track->hostedInstrument)
    {
        if (presetIndex < plugin->getNumPrograms())
            selectPluginProgram (*plugin, presetIndex);
        if (current)
            shell.refreshRackView();
        return false;
    }
    // Another track has no preset bar showing: its device preset, as one undo step through the store.
    Virodad::loadBuiltInInstrumentPreset (shell.store, trackIndex, presetIndex);
    return false;
}

void ShellControlHost::publishProjectState() { Virodad::publishProjectState (*this); }

void ShellControlHost::publishControlTopic (const juce::String& topic, const std::function<juce::var()>& makeValue)
{
    if (shell.controlServer == nullptr)
        return;
    auto& server = shell.controlServer->getServer();
    if (server.hasSubscribers (topic))
        server.setNamedValue (topic, makeValue());
}
} // namespace Virodad
