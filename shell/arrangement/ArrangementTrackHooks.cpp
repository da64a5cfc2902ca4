// The shell's side of the arrangement's track hooks: a track from a preset
// file, a new instrument track from the picker, the beats editor on a new
// drums track, the colour button's colour for the current track, and the
// clip-automation view after clip edits.

#include "shell/AppShell.h"
#include "shell/InstrumentSelectorComponent.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"

#include "Common/PluginDisplayName.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "shell/ops/TrackColourPalette.h"
#include "store/actions/TrackActions.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/ViewOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/ContentEditorContainer.h"

namespace
{
VirodadStore::ActionUndoInfo undoStep (const char* label) { return VirodadStore::makeActionUndoInfo (label, true, false); }

// The preset's "type" as a track kind: 1 sample, 2 beats, 3 bus, else 0 instrument.
int trackKindOfPreset (const juce::var& preset)
{
    const auto type = preset.getProperty ("type", "instrument").toString();
    return type == "sample" ? 1 : type == "beats" ? 2 : type == "bus" ? 3 : 0;
}

// A built-in instrument as the chooser lists it: its display name (its name
// when it has none), or the id when nothing is registered under it.
juce::String listedInstrumentName (const juce::String& id)
{
    const auto& registry = InternalInstrumentRegistry::instance();
    const auto found = registry.find (id);
    if (found == registry.end())
        return id;
    return found->second.displayName.isNotEmpty() ? found->second.displayName : found->second.name;
}

void renameTrack (VirodadStore::StateStore& store, int trackIndex, const juce::String& name)
{
    if (name.isNotEmpty())
        store.dispatch (VirodadStore::SetTrackNameAction{trackIndex, name, undoStep ("Rename track")});
}
} // namespace

// The arrangement's own hooks (shell/arrangement/ArrangementTrackHooks.cpp): a
// track preset file dropped below the rows becomes a new track of the
// file's "type"; the instrument picker makes a new instrument track; a new
// drums track opens its first clip in the beats editor; the colour button
// colours the current track (a colour of the track colour theme by its index).
void AppShell::addTrackFromPresetFile (const juce::File& file)
{
    if (!ensureTrackCapacity (1))
        return;
    const auto preset = juce::JSON::parse (file);
    if (preset.isVoid())
        return;
    const int kind = trackKindOfPreset (preset);
    VirodadStore::AddTrackAction add;
    add.trackType = kind;
    add.insertIndex = -1;
    add.trackId = store.nextEntityId();
    add.colorIndex = -1;
    add.undo = undoStep ("Add track");
    store.dispatch (add);
    notifyIfNewTrackHiddenByFilter (kind);
    const int index = (int) store.getState().tracks.size() - 1;
    if (index < 0)
        return;
    loadTrackPreset (index, file);
    renameTrack (store, index, file.getFileNameWithoutExtension());
}

void AppShell::showInstrumentPickerForNewTrack()
{
    showInstrumentPicker ({}, arrangementPanel.get(),
                          [weak = juce::WeakReference<AppShell> (this)] (const InstrumentSelectorComponent::Selection& choice)
                          {
                              auto* shell = weak.get();
                              if (shell == nullptr || choice.kind == 0 || !shell->ensureTrackCapacity (1))
                                  return;
                              const int track = shell->arrangementPanel->getTrackCount();
                              {
                                  const VirodadStore::StateStore::ScopedTransaction step (shell->store,
                                                                                         "Create instrument track");
                                  shell->arrangementPanel->addTrack (0);
                                  if (choice.kind == 2)
                                  {
                                      renameTrack (shell->store, track, listedInstrumentName (choice.id));
                                      shell->loadInternalInstrument (track, choice.id);
                                  }
                                  else if (choice.kind == 1)
                                  {
                                      renameTrack (shell->store, track, displayNameFromPluginPath (choice.path));
                                      shell->replaceInstrumentOnTrack (track, choice.path, choice.index);
                                  }
                                  else
                                  {
                                      shell->browseForInstrument (track);
                                  }
                              }
                              shell->selectTrack (track);
                              shell->setBottomPanelVisible (true);
                          });
}

void AppShell::openBeatsEditorForTrack (int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= HostAudioProcessor::maxTracks)
        return;
    auto* track = engine.getTrack (trackIndex);
    if (track == nullptr || track->contents.isEmpty())
        return;
    ShellViewOps::showClipInContentEditors (*this, track->contents.getFirst());
    clipEditors->contentEditors.showBeatsEditor();
    showContentTab();
}

void AppShell::applyColourToCurrentTrack (juce::Colour colour)
{
    if (currentTrackIndex < 0 || currentTrackIndex > 127)
        return;
    const auto stored = Virodad::storedTrackColour (colour, trackColourTheme.data());
    store.dispatch (VirodadStore::SetTrackColorAction{currentTrackIndex, stored.colorIndex, stored.customColor,
                                                      undoStep ("Set track color")});
}

// The piano roll's clip-automation targets and lanes for the clip it shows,
// after a clip or its automation changed.
void AppShell::updateClipAutomationUi() { refreshPianoRollClipAutomationParameters(); }
