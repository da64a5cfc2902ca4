// Instruments chosen, loaded and removed on tracks. Every change goes to the
// store under its undo label; the sync puts the engine in line, so a removed
// instrument is destroyed in the one place that owns it.

#include "shell/AppShell.h"
#include "shell/InstrumentSelectorComponent.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "Common/OutsideText.h"
#include "Common/AppLog.h"
#include "Common/SafeJson.h"
#include "browser/PresetDeviceState.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "interchange/midi/MidiTrackAnalysis.h"
#include "engine/PluginStateText.h"
#include "plugins/PluginGestureUndo.h"
#include "shell/ops/TrackPresets.h"
#include "browser/TrackPresetManager.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ShellStateListener.h"
#include "sync/StateStoreSync.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "widgets/ThemedDialog.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "instruments/InstrumentPresetId.h"
#include "shell/state/DialogOps.h"

namespace
{
// A newly loaded instrument is armed so it plays at once.
void dispatchArmTrack (VirodadStore::StateStore& store, int trackIndex)
{
    VirodadStore::SetTrackArmedAction arm;
    arm.trackIndex = trackIndex;
    arm.armed = true;
    arm.undo = VirodadStore::makeActionUndoInfo ("Arm track", true, false);
    store.dispatch (arm);
}

// While set, an instrument the sync puts on a track is marked as waiting for
// its editor (the engine does not call it until the editor exists or 5 s
// have passed). Only around a load whose editor the shell opens next.
class ExpectInstrumentEditorScope
{
public:
    ExpectInstrumentEditorScope (HostAudioProcessor& e, bool expect) : engine (e), previous (e.expectInstrumentEditor.load())
    {
        engine.expectInstrumentEditor.store (expect);
    }
    ~ExpectInstrumentEditorScope() { engine.expectInstrumentEditor.store (previous); }

private:
    HostAudioProcessor& engine;
    const bool previous;
};

// Plug-in parameter lanes of the instrument; MIDI controller lanes survive a replacement.
bool targetsInstrument (const AutomationLane& lane)
{
    return lane.parameterId.startsWith ("instrument:") && !lane.parameterId.startsWith ("instrument:midi:");
}

int resolveTrack (int requested, int current)
{
    return requested >= 0 ? requested : current;
}
} // namespace

// Instruments on tracks (shell/ops/AppShellInstruments.cpp). A negative
// track means the selected one; with none selected nothing happens.
void AppShell::loadInstrument (juce::Rectangle<int> screenArea, int trackIndex)
{
    const int track = resolveTrack (trackIndex, currentTrackIndex);
    if (track < 0)
        return;
    if (screenArea.getWidth() <= 0 || screenArea.getHeight() <= 0)
        screenArea = {};
    // The track is the one asked for now, whatever is selected when the choice comes.
    showInstrumentPicker (screenArea,
                          [safe = juce::WeakReference<AppShell> (this), track] (const InstrumentSelectorComponent::Selection& c)
                          {
                              auto* shell = safe.get();
                              if (shell == nullptr)
                                  return;
                              if (c.kind == 1 && c.path.isNotEmpty())
                                  shell->loadPluginFromFile (c.path, true, 0, track, c.index);
                              else if (c.kind == 2)
                                  shell->loadInternalInstrument (track, c.id);
                              else if (c.kind == 3)
                                  shell->browseForInstrument (track);
                          });
}

void AppShell::loadInternalInstrument (int trackIndex, const juce::String& instrumentId)
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks)
        return;
    {
        const VirodadStore::StateStore::ScopedTransaction group (store, "Load internal instrument");
        // A hosted instrument goes first, with its editor, so nothing shows a
        // plug-in the engine no longer holds.
        if (auto* track = engine.getTrack (trackIndex); track != nullptr && track->hostedInstrument != nullptr)
        {
            Virodad::PluginGestureUndo::instance().unwatchProcessor (track->hostedInstrument);
            editorWindows.instrumentWindows.erase (trackIndex);
            engine.setTrackInstrument (trackIndex, nullptr);
        }
        // No state: the rack reads an instrument without one as new and
        // starts it from its "Init" preset (a copy of its defaults would not).
        VirodadStore::LoadInternalInstrumentAction load;
        load.trackIndex = trackIndex;
        load.instrumentId = instrumentId;
        load.undo = VirodadStore::makeActionUndoInfo ("Load internal instrument", true, false);
        store.dispatch (load);
        dispatchArmTrack (store, trackIndex);
    }
    refreshRackForActiveTrack();
}

void AppShell::browseForInstrument (int trackIndex)
{
    // A negative track is the current one; a new chooser takes the place of an open one.
    if (trackIndex < 0)
        trackIndex = currentTrackIndex;
    fileChooser.reset();
    fileChooser = std::make_unique<juce::FileChooser> ("Select Instrument Plugin", juce::File(), "*.vst3;*.clap");
    nativeDialogOpen = true;
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectDirectories,
                              [safe = juce::WeakReference<AppShell> (this), trackIndex] (const juce::FileChooser& chooser)
                              {
                                  if (safe == nullptr)
                                      return;
                                  ShellDialogOps::setFileChooserOpen (*safe, false);
                                  const auto file = chooser.getResult();
                                  if (file == juce::File())
                                      return;
                                  safe->loadPluginFromFile (file.getFullPathName(), true, 0, trackIndex, 0);
                              });
}

void AppShell::removeInstrument()
{
    removeInstrumentFromTrack (currentTrackIndex);
}

void AppShell::removeInstrumentFromTrack (int trackIndex)
{
    if (trackIndex < 0)
        return;
    if (auto* track = engine.getTrack (trackIndex); track != nullptr && track->hostedInstrument != nullptr)
        Virodad::PluginGestureUndo::instance().unwatchProcessor (track->hostedInstrument);
    editorWindows.instrumentWindows.erase (trackIndex);
    VirodadStore::RemoveInstrumentAction remove;
    remove.trackIndex = trackIndex;
    remove.undo = VirodadStore::makeActionUndoInfo ("Remove instrument", true, false);
    store.dispatch (remove);
    refreshRackView();
    refreshArrangementAndMixerViews();
}

// The user preset of the built-in instrument whose name best matches the General MIDI program.
void AppShell::applyGmProgramPresetToTrack (int trackIndex, const juce::String& instrumentId, int program)
{
    const auto programName = Virodad::generalMidiProgramName (program);
    if (programName.isEmpty() || instrumentId.isEmpty())
        return;
    // The preset bar's list: the installation's presets, then the user's.
    const auto presets = listInternalEffectPresetFiles (InternalEffectPresetManager{resolveInstrumentPresetId (instrumentId)});
    if (presets.empty())
        return;
    const auto instrumentName = InternalInstrumentRegistry::instance().nameForId (instrumentId);
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add (preset.name);
    const auto chosen = Virodad::matchPresetToProgramName (programName, instrumentName, names);
    const int index = names.indexOf (chosen);
    if (chosen.isEmpty() || index < 0)
        return;
    const juce::File file (presets[(size_t)index].file);
    if (!file.existsAsFile())
        return;
    juce::var json;
    if (Virodad::parseJsonSafely (Virodad::readTextFile (file), json).failed() || json.isVoid())
        return;
    VirodadStore::SetInternalInstrumentStateAction apply;
    apply.trackIndex = trackIndex;
    apply.newState = Virodad::presetStateForDevice (json);
    apply.undo = VirodadStore::makeActionUndoInfo ("Update internal instrument", true, true);
    store.dispatch (apply);
}

// A hosted plug-in in place of the track's instrument, after the user agrees to
// lose the automation that targets the old one: one undo step "Replace instrument".
void AppShell::replaceInstrumentOnTrack (int trackIndex, const juce::String& pluginPath, int pluginUniqueId)
{
    auto* track = engine.getTrack (trackIndex);
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks || track == nullptr || track->kind != 0)
        return;
    selectTrack (trackIndex);

    auto replace = [this, trackIndex, pluginPath, pluginUniqueId] (const auto& lanes)
    {
        auto* t = engine.getTrack (trackIndex);
        if (t == nullptr)
            return;
        {
            // Its editor comes up right after, on the current track: until then
            // (or for 5 s) the engine keeps the new plug-in silent.
            const ExpectInstrumentEditorScope expecting (engine, trackIndex == engine.currentTrackIndex);
            const VirodadStore::StateStore::ScopedTransaction group (store, "Replace instrument");
            VirodadStore::EffectAutomationLaneKeeper (engine, store).clearLanes (trackIndex, lanes, targetsInstrument);
            editorWindows.instrumentWindows.erase (trackIndex);
            if (t->hostedInstrument != nullptr || t->builtInInstrumentId.isNotEmpty())
            {
                if (t->hostedInstrument != nullptr)
                    Virodad::PluginGestureUndo::instance().unwatchProcessor (t->hostedInstrument);
                VirodadStore::RemoveInstrumentAction remove;
                remove.trackIndex = trackIndex;
                remove.undo = VirodadStore::makeActionUndoInfo ("Remove instrument", true, false);
                store.dispatch (remove);
            }
            VirodadStore::LoadInstrumentAction load;
            load.trackIndex = trackIndex;
            load.pluginPath = pluginPath;
            load.pluginUniqueId = pluginUniqueId;
            load.undo = VirodadStore::makeActionUndoInfo ("Load instrument", true, false);
            store.dispatch (load);
            dispatchArmTrack (store, trackIndex);
        }
        // The user picked this instrument to play it: its editor comes up unless one is open.
        if (auto* loaded = engine.getTrack (trackIndex); loaded != nullptr && trackIndex == engine.currentTrackIndex
            && editorWindows.instrumentWindows.count (trackIndex) == 0 && loaded->hostedInstrument != nullptr)
        {
            auto name = loaded->hostedInstrument->getName();
            if (name.isEmpty())
                name = loaded->instrumentName;
            createInstrumentEditorWindow (trackIndex, loaded->hostedInstrument, name.isEmpty() ? "Instrument" : name);
            refreshRackView();
        }
        requestRackRefresh();
        refreshArrangementAndMixerViews();
    };

    VirodadStore::EffectAutomationLaneKeeper keeper (engine, store);
    // Named as the user knows them; the old instrument is still there to name them.
    keeper.describeParameter = [this] (int track, const juce::String& id) { return getAutomationParamName (track, id); };
    auto lanes = keeper.collectLanes (trackIndex, targetsInstrument);
    if (lanes.empty())
    {
        replace (lanes);
        return;
    }
    Virodad::ThemedDialog::showOkCancel (
        "Replace instrument",
        "These automations target the current instrument and will be removed:\n\n"
            + VirodadStore::EffectAutomationLaneKeeper::describeLanes (lanes) + "\nContinue with replacement?",
        [safe = juce::WeakReference<AppShell> (this), replace, lanes] (bool ok)
        {
            if (ok && safe != nullptr)
                replace (lanes);
        },
        this, "Replace");
}

// A track preset file onto a track, which keeps its identity, clips, switches and colour.
void AppShell::loadTrackPreset (int trackIndex, const juce::File& presetFile)
{
    const auto presetTrack = Virodad::TrackPresetManager::readTrackFromFile (presetFile);
    if (presetTrack.isVoid())
    {
        Virodad::AppLog::write ("[TrackPreset] Failed to load: " + presetFile.getFullPathName());
        return;
    }
    const auto& tracks = store.getState().tracks;
    if (trackIndex < 0 || trackIndex >= (int)tracks.size())
        return;
    // The track is rebuilt from the preset, never diff-updated: a plug-in of the
    // same path is made afresh. Its windows close first and its clips are
    // forgotten before they go; what the engine hands back is freed only after
    // the sync and the views have let go of it.
    Track::DetachedInstrument detached;
    if (auto* old = engine.getTrack (trackIndex))
    {
        Virodad::remapEditorWindowTracks (editorWindows, [trackIndex] (int i) { return i == trackIndex ? -2 : i; });
        auto& gestures = Virodad::PluginGestureUndo::instance();
        if (old->hostedInstrument != nullptr)
            gestures.unwatchProcessor (old->hostedInstrument);
        for (auto* slot : old->effectSlots)
            if (slot != nullptr && slot->hostedPlugin != nullptr)
                gestures.unwatchProcessor (slot->hostedPlugin);
        if (auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr)
            for (auto* clip : old->contents)
                sync->contentRepository().notifyContentRemoved (clip);
        const juce::ScopedLock lock (engine.getEngineLock());
        // A drum engine that goes ends the notes it still owes other tracks and devices.
        engine.releaseBeatsDeviceNotes (old->beatsEngine);
        detached = old->resetAndDetach();
    }
    VirodadStore::ReplaceTrackStateAction replace;
    replace.trackIndex = trackIndex;
    replace.trackState = Virodad::trackFromPreset (presetTrack, tracks[(size_t)trackIndex], trackIndex);
    replace.undo = VirodadStore::makeActionUndoInfo ("Load track preset", true, false);
    store.dispatch (replace);
    selectTrack (trackIndex);
    // Freed after the view updates the sync posted, which may still name the old objects.
    juce::MessageManager::callAsync ([old = std::make_shared<Track::DetachedInstrument> (std::move (detached))] {});

    // The saved plug-in states win over what the track state carried.
    const auto plugins = presetTrack.getProperty ("plugins", {});
    auto* track = engine.getTrack (trackIndex);
    if (!plugins.isObject() || track == nullptr)
        return;
    if (plugins.hasProperty ("instrument") && track->hostedInstrument != nullptr)
        restorePluginStateFromBase64 (track->hostedInstrument,
                                      plugins.getProperty ("instrument", {}).getProperty ("state", {}).toString());
    if (const auto* effects = plugins.getProperty ("effects", {}).getArray())
        for (int i = 0; i < effects->size() && i < track->effectSlots.size(); ++i)
            if (const auto& entry = effects->getReference (i); entry.isObject())
                if (auto* slot = track->effectSlots[i]; slot->hasProcessor() && slot->hostedPlugin != nullptr)
                    restorePluginStateFromBase64 (slot->hostedPlugin, entry.getProperty ("state", {}).toString());
}
