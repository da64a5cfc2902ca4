// The shell's side of the arrangement: the presenter made with the shell's
// services, attached to the panel, refreshed after every applied state, and
// the playhead handed to the panel on the frame clock.

#include "app/settings/SettingsFile.h"
#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/BottomBarButtons.h"
#include "shell/ContentEditorContainer.h"
#include "shell/ShellStateListener.h"
#include "shell/ops/TrackFreeze.h"
#include "shell/state/ClipCreationOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/ClipboardOps.h"
#include "shell/state/RackState.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"

#include "arrangement/presenter/ArrangementPresenter.h"
#include "arrangement/view/LaneRowReveal.h"
#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserDropController.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"
#include "shell/ArrangementEditController.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "shell/ClipMoveController.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ContentStateApplier.h"
#include "shell/ShellMeterModes.h"
#include "shell/ShellMixer.h"
#include "shell/ToolbarSnapshot.h"
#include "shell/ops/ContentTabPresence.h"
#include "shell/ops/OfflineRenderTransport.h"
#include "shell/ops/PlaySource.h"
#include "shell/state/DialogOps.h"
#include "shell/state/ViewOps.h"
#include "sync/TransportCoordinator.h"

#include <algorithm>

// This file's own steps over the shell's state.
namespace
{
struct ArrangementTag;
}
template <> struct AppShell::Steps<ArrangementTag>
{
    static void buildContentEditorPresenter (AppShell& shell);
};

// The arrangement's presenter and its refresh (arrangement/ArrangementCallbacks.cpp):
// made once the store and the transport exist, refreshed after every
// applied state; the playhead follows on the frame clock.
void ShellWindowOps::buildArrangement (AppShell& shell)
{
    Virodad::ArrangementPresenter::Dependencies d{shell.engine, shell.store};
    d.transport = shell.transportCoordinator.get();
    d.shell = &shell;
    d.browserDrop = shell.browserDropController.get();
    d.trackColour = [] (int index, const juce::String& custom)
    {
        if (custom.isNotEmpty())
            return juce::Colour::fromString (custom).withAlpha (1.0f);
        const auto& cycle = TrackLaneComponent::trackColourCycle();
        return cycle[(size_t)(((index % 12) + 12) % 12)];
    };
    // One selection for the store, the engine and every view (it set only the
    // shell's index, and the next state change selected the old track again).
    d.selectTrack = [&shell] (int index) { shell.selectTrack (index); };
    // Selecting an instrument track or the master shows its rack (an unset
    // service here ended the program on the first header click).
    d.showRackTab = [&shell]
    {
        shell.rackState->rackShowsMaster = false;
        if (const int tab = shell.tabSets->bottomTabs.indexOfTab ("Rack"); tab >= 0)
            shell.tabSets->bottomTabs.setCurrentTabIndex (tab);
        shell.refreshRackView();
    };
    d.refreshRackTab = [&shell] { shell.refreshRackView(); };
    d.showMasterRack = [&shell] { shell.showMasterRack(); };
    // The master row: its selection reaches the rack, the mixer and remote
    // clients; its mute is the mixer's master mute.
    d.setMasterSelected = [&shell] (bool master) { shell.setRackShowsMaster (master); };
    d.selectMasterInMixer = [&shell]
    {
        if (shell.mixer == nullptr)
            return;
        auto& strips = shell.mixer->getPanel();
        strips.masterSelected = true;
        strips.refreshChannels();
        if (strips.onIntent)
            strips.onIntent (Virodad::Mixer::MasterSelectedIntent{});
    };
    d.publishControlState = [&shell] (const VirodadStore::AppState& state) { shell.publishControlStateEvents (state); };
    d.toggleMasterMute = [&shell]
    {
        if (shell.mixer != nullptr)
            shell.mixer->getPanel().toggleMasterMute();
    };
    d.isMasterMuted = [&shell] { return shell.mixer != nullptr && shell.mixer->getPanel().masterMuteLook; };
    d.setMasterMuteButton = [&shell] (bool muted) { shell.arrangementPanel->setMasterMuteLook (muted); };
    d.showStatusMessage = [&shell] (const juce::String& text, int holdMs) { shell.showStatusMessage (text, holdMs); };
    d.refreshViews = [&shell] { ShellViewOps::refreshArrangement (shell); };
    // A header's meter menu: the setting, which every view then shows.
    d.setStripMeterMode = [&shell] (Virodad::StripMeterMode mode)
    { shell.setStripMeterMode (Virodad::meterModeName ((int)mode, Virodad::stripMeterModeNames), true); };
    d.setAutomationLaneSize = [&shell] (Virodad::AutomationLaneSize size)
    { shell.setAutomationLaneSize (Virodad::automationLaneSizeName ((int)size), true); };
    // The arrangement's "Lanes" menu: the setting, the panel and the menus follow.
    d.setLaneVisible = [&shell] (Virodad::Arrangement::LaneRow row, bool visible)
    { shell.setLaneVisible ((int)row, visible); };
    d.showAddTrackDialog = [&shell] { shell.showAddTrackDialog(); };
    // The mixer's track-preset form, from the header's "Save as preset...".
    d.showTrackPresetSavePopup = [&shell] (int track, juce::Rectangle<int> screenAnchor)
    {
        if (shell.mixer != nullptr && track >= 0)
            shell.mixer->getPanel().showTrackPresetSavePopup (track, screenAnchor);
    };
    // The track header's surround panner is the mixer's.
    d.showSurroundPanPopup = [&shell] (int track, juce::Rectangle<int> screenArea)
    {
        if (shell.mixer != nullptr && track >= 0)
            shell.mixer->getPanel().showSurroundPanPopup (track, screenArea);
    };
    d.loadTrackPreset = [&shell] (int index, const juce::File& file) { shell.loadTrackPreset (index, file); };
    d.addTrackFromPreset = [&shell] (const juce::File& file) { shell.addTrackFromPresetFile (file); };
    d.showInstrumentSelectionPopup = [&shell] { shell.showInstrumentPickerForNewTrack(); };
    d.showInstrumentChooser = [&shell] (juce::Rectangle<int> area, int track) { shell.loadInstrument (area, track); };
    d.showAudioInputMenu = [&shell] (int track, juce::Rectangle<int> area) { shell.showAudioInputMenu (track, area); };
    d.showModulatorSourceMenu = [&shell] (int track, juce::Rectangle<int> area)
    { shell.showModulatorSourceMenu (track, area); };
    d.openBeatsEditor = [&shell] (int track) { shell.openBeatsEditorForTrack (track); };
    // Both moves and the move by id go through the one clip controller.
    d.moveClip = [&shell] (int track, TrackContent* clip, int target, double beat)
    {
        if (shell.clipMoveController != nullptr)
            shell.clipMoveController->moveClip (track, clip, target, beat);
    };
    d.moveClipToTrack = d.moveClip;
    d.moveClipById = [&shell] (int track, int64_t id, int target, double beat)
    {
        if (shell.clipMoveController != nullptr)
            shell.clipMoveController->moveClipById (track, id, target, beat);
    };
    // Payloads of other panels: a clip by id, generated notes, a track by id.
    d.moveClipToTrackById = [&shell] (int64_t id, int target, double beat)
    {
        if (shell.clipMoveController != nullptr)
            shell.clipMoveController->moveClipToTrackById (id, target, beat);
    };
    d.importMidiNotes = [&shell] (int track, double beat, const juce::String& name, const juce::var& notes,
                                  double length) { shell.createAiClipAtBeat (track, beat, name, notes, length); };
    d.addOrSelectTrack = [&shell] (int64_t id, const juce::String& name, const juce::String& kind)
    {
        if (shell.browserDropController != nullptr)
            shell.browserDropController->addOrSelectTrack (id, name, kind);
    };
    d.cloneClip = [&shell] (int track, TrackContent* clip, int target, double beat, bool alias)
    {
        if (clip != nullptr && shell.clipMoveController != nullptr)
            shell.clipMoveController->cloneClipToTrack (track, clip->uniqueId, target, beat, alias);
    };
    d.cloneClipById = [&shell] (int track, int64_t id, int target, double beat, bool alias)
    {
        if (shell.clipMoveController != nullptr)
            shell.clipMoveController->cloneClipToTrack (track, id, target, beat, alias);
    };
    d.deleteClip = [&shell] (int track, TrackContent* clip)
    {
        if (shell.clipMoveController != nullptr)
            shell.clipMoveController->deleteClip (track, clip);
    };
    // A new clip: beats on a drums track, notes on the other non-audio tracks.
    d.addClipAtBeat = [&shell] (int track, double beat)
    {
        const auto* t = track >= 0 && track < HostAudioProcessor::maxTracks ? shell.engine.getTrack (track) : nullptr;
        if (t == nullptr || t->kind == 1)
            return;
        if (t->kind == 2)
            shell.handleAddBeatsContentAtBeat (track, beat, 0.0);
        else
            shell.handleAddNotesContentAtBeat (track, beat, 0.0);
    };
    d.addClipAtLoopOrPlayhead = [&shell] (int track) { ShellClipCreationOps::addClipOnTrack (shell, track); };
    d.mergeSelectedClips = [&shell] (int target) { shell.mergeSelectedClips (target); };
    d.splitSelectedClips = [&shell] { shell.splitSelectedClips(); };
    d.deleteSelectedClips = [&shell] { shell.deleteSelectedClips(); };
    d.setSampleGain = [&shell] (int64_t id, float gain) { shell.setClipSampleGain (id, gain); };
    d.importClipFileOnTrack = [&shell] (int track, const juce::File& file, double beat)
    { shell.importClipFileAtBeat (track, file.getFullPathName(), beat); };
    // A project clip dragged from the browser is a clip file like any other.
    d.importClipPathOnTrack = [&shell] (int track, const juce::String& path, const juce::String&, double beat)
    { shell.importClipFileAtBeat (track, path, beat); };
    d.loadClipFromFile = [&shell] (int track, double beat) { shell.loadClipFromFile (track, beat); };
    d.ensureTrackCapacity = [&shell] { return shell.ensureTrackCapacity (1); };
    // The notice follows the mixer's filter, the one the bottom bar's button sets.
    d.notifyTrackHiddenByFilter = [&shell] (VirodadStore::TrackState::Type type)
    { shell.notifyIfNewTrackHiddenByFilter ((int)type); };
    // The freeze marks are cached by track index: a moved track must not show its old row's.
    d.beforeTrackMoved = [&shell] { shell.freezeStatusCache = {}; };
    d.reloadSampleEditor = [&shell] (int64_t id)
    {
        if (shell.clipEditors->sampleEditor != nullptr && id != 0 &&
            shell.clipEditors->sampleEditor->getContent() == id)
            shell.clipEditors->sampleEditor->reloadContent();
    };
    // A new document's lanes are rebuilt even where its automation matches the old one's.
    d.documentGeneration = [&shell] { return (uint64_t)shell.getStateGeneration(); };
    d.createTrackFromClipFile = [&shell] (const juce::File& file, double beat)
    { shell.createTrackFromClipFile (file.getFullPathName(), beat); };
    d.addSampleFilesAsTracks = [&shell] (const juce::Array<juce::File>& files, double beat)
    { shell.handleSampleFilesToNewTracks (files, beat); };
    d.saveClipAs = [&shell] (int track, TrackContent* clip) { shell.saveClipAs (track, clip); };
    d.showClipInfo = [&shell] (int track, TrackContent* clip) { shell.showClipInfo (track, clip); };
    d.exportClipsAsMidi = [&shell] (int64_t id) { shell.exportSelectedClipsAsMidi (id); };
    d.convertClipToNotes = [&shell] (int track, TrackContent* clip) { shell.convertClipToNotesClip (track, clip); };
    d.detectChords = [&shell] (int track, TrackContent* clip) { shell.detectChordsForClip (track, clip); };
    d.beforeTrackRemoved = [&shell] (int track) { shell.releaseTrackClipsFromEditors (track); };
    d.showTrackColourPicker = [&shell] (int track, juce::Rectangle<int> area)
    { shell.showTrackColorPicker (track, area); };
    d.showMultiTrackColourPicker = [&shell] (std::vector<int> tracks, juce::Rectangle<int> area)
    { shell.showMultiTrackColorPicker (std::move (tracks), area); };
    d.showMasterColourPicker = [&shell] (juce::Rectangle<int> area) { shell.showMasterBusColorPicker (area); };
    d.showMidiInputMenu = [&shell] (int track, juce::Rectangle<int> area) { shell.showMidiInputMenu (track, area); };
    d.attachClipToSongwritingPartner = [&shell] (int track, TrackContent* clip)
    { shell.attachClipToSongwritingPartner (track, clip); };
    d.placeRecorderTake = [&shell] (int64_t id, int track, double beat, double selStart, double selEnd)
    { shell.placeRecorderTake (id, track, beat, selStart, selEnd); };
    d.extractStems = [&shell] (int track, TrackContent* clip) { shell.showDemucsStemExtractionDialog (track, clip); };
    d.flashSampleDropRejected = [&shell] (const juce::String& path, juce::Point<int> at)
    {
        shell.animateBrowserSampleDropRejected (
            path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false), at);
    };
    d.flashInstrumentDropRejected = [&shell] (const juce::String& name, juce::Point<int> at)
    { shell.animateInstrumentDropRejected (name, at); };
    d.openExportDialog = [&shell] (int track) { shell.openExportDialog (track); };
    d.freezeTracks = [&shell] (const std::vector<int>& tracks) { shell.freezeTracks (tracks); };
    d.unfreezeTracks = [&shell] (const std::vector<int>& tracks) { shell.unfreezeTracks (tracks); };
    // The headers' freeze mark: current, or changed since the render.
    d.freezeState = [&shell] (const VirodadStore::TrackState& t) { return shell.getFreezeStatus (t); };
    d.bounceTrack = [&shell] (int track, bool inPlace) { shell.bounceTrack (track, !inPlace); };
    d.sendContentEditorIntent = [&shell] (const Virodad::ContentEditor::ContentEditorIntent& intent)
    {
        if (shell.contentPresenter != nullptr)
            shell.contentPresenter->handleIntent (intent);
    };
    // Automation lanes: their names and fill baselines, the lanes shown from a
    // header's menu, the status line after an edit and the knob moves recorded.
    d.automationParameterName = [&shell] (int track, const juce::String& id)
    { return shell.getAutomationParamName (track, id); };
    d.automationDefaultValue = [&shell] (int track, const juce::String& id)
    { return shell.getAutomationBaselineValue (track, id); };
    d.showAutomationLane = [&shell] (int track, const juce::String& id) { shell.showAutomationLane (track, id); };
    d.showClipAutomationLane = [&shell] (int track, const juce::String& id)
    { shell.addClipAutomationLane (track, id); };
    d.toggleClipAutomationLane = [&shell] (int track, const juce::String& id)
    {
        const auto* lane = shell.arrangementPanel->getLane (track);
        if (lane != nullptr && lane->hasClipAutomationRow (id))
            shell.arrangementPanel->hideClipAutomationRow (track, id);
        else
            shell.addClipAutomationLane (track, id);
    };
    d.toggleAutomationLanes = [&shell] (int track, bool shown) { shell.setAutomationShown (track, shown); };
    d.showAutomationPointStatus = [&shell] (int track, const juce::String& id, const juce::String& action, double beat,
                                            std::optional<float> value)
    { shell.showAutomationEditStatus (track, id, action, beat, value); };
    d.recordParameterAutomation = [&shell] (int track, const juce::String& id, float value)
    { shell.recordParameterAutomation (track, id, value); };
    d.refreshClipAutomationParameters = [&shell] { shell.refreshPianoRollClipAutomationParameters(); };
    // A clip lane removed in the piano roll may belong to a track scrolled out of the lanes' view.
    d.revealAutomationLane = [&shell] (int track, const juce::String& id)
    {
        if (shell.arrangementPanel != nullptr)
            Virodad::Arrangement::revealLaneRow (*shell.arrangementPanel, track, id);
    };
    AppShell::Steps<ArrangementTag>::buildContentEditorPresenter (shell);
    shell.arrangementPresenter = std::make_unique<Virodad::ArrangementPresenter> (std::move (d));
    shell.arrangementPresenter->attach (*shell.arrangementPanel);
    // The toolbar's and the lanes' copy and cut are the Edit menu's, so the
    // application clipboard knows clips were copied last and offers their paste.
    shell.arrangementPanel->onIntent =
        [&shell, toPresenter = shell.arrangementPanel->onIntent] (const Virodad::Arrangement::ArrangementIntent& intent)
    {
        const bool copy = std::holds_alternative<Virodad::Arrangement::CopyClipsIntent> (intent);
        if ((copy || std::holds_alternative<Virodad::Arrangement::CutClipsIntent> (intent)) &&
            shell.arrangementEditController != nullptr)
            copySelectedTrackContent (*shell.arrangementEditController, !copy);
        else if (toPresenter)
            toPresenter (intent);
    };
    shell.arrangementPanel->getAutomatableParameters = [&shell] (int track)
    { return shell.getAutomatableParamsForTrack (track); };
    // What the lanes' menus offer: paste with clips on the clipboard, a modulator
    // source for an instrument with a modulator input, paste of a copied automation lane,
    // a conversion of an audio clip.
    shell.arrangementPanel->hasClipInClipboard = [&shell]
    { return ShellClipboardOps::hasPasteableTrackContent (shell); };
    // Audio clips offer a conversion only where a back end can run one.
    shell.arrangementPanel->canTranscribeAudio = [&shell]
    { return shell.transcriptionBackend.notes != nullptr || shell.transcriptionBackend.drums != nullptr; };
    shell.arrangementPanel->isTrackFrozen = [&shell] (int track)
    {
        const auto& tracks = shell.store.getState().tracks;
        return track >= 0 && track < (int)tracks.size() && tracks[(size_t)track].frozen;
    };
    shell.arrangementPanel->hasModulatorSources = [&shell] (int track)
    {
        auto* t = shell.engine.getTrack (track);
        return track >= 0 && t != nullptr && t->builtInInstrument != nullptr &&
               t->builtInInstrument->usesModulatorInput();
    };
    shell.arrangementPanel->hasAutomationClipboard = [&shell]
    { return shell.arrangementPresenter != nullptr && shell.arrangementPresenter->hasAutomationClipboard(); };
    // Automation points read and typed in the units of the track's targets.
    shell.arrangementPanel->formatAutomationValue = [&shell] (int track, const juce::String& id, float value)
    { return shell.formatAutomationValue (track, id, value); };
    shell.arrangementPanel->parseAutomationValue =
        [&shell] (int track, const juce::String& id, const juce::String& text)
    { return shell.parseAutomationValueText (track, id, text); };
    // A shared session's locks and edit scopes; without one every edit is allowed.
    shell.arrangementPanel->getResourceLockState = [&shell] (const juce::String& scope)
    { return shell.getResourceLockState (scope); };
    shell.arrangementPanel->requestResourceLock = [&shell] (const juce::String& scope, bool take)
    { shell.requestResourceLock (scope, take); };
    shell.arrangementPanel->canEditResource = [&shell] (const juce::String& scope)
    { return shell.checkCollabEditScope (scope); };
    // Sample drops on a sampler or slicer track light the row as a replace.
    shell.arrangementPanel->getTrackInstrumentId = [&shell] (int track) { return shell.getTrackInstrumentId (track); };
    // Delete and Backspace go to the sample editor while it is the bottom editor.
    shell.arrangementPanel->isSampleEditorActive = [&shell]
    { return shell.clipEditors->contentEditors.getActiveEditor() == shell.clipEditors->sampleEditor.get(); };
    for (int row = 0; row < 5; ++row) // ruler, markers, time signature, tempo, harmony
        shell.arrangementPanel->setRulerLaneVisible (row, shell.isLaneVisible (row));
    shell.arrangementPanel->setTempoLaneHeight (shell.values.tempoLaneHeight);
    shell.arrangementPanel->setInfoColumnWidth (shell.values.trackInfoWidth);
    shell.arrangementPanel->onInfoColumnWidthChanged = [&shell] (int width) { shell.values.trackInfoWidth = width; };
}

void AppShell::Steps<ArrangementTag>::buildContentEditorPresenter (AppShell& shell)
{
    Virodad::ContentEditorPresenter::Dependencies c;
    c.engine = &shell.engine;
    c.store = &shell.store;
    c.container = &shell.clipEditors->contentEditors;
    c.transport = shell.transportCoordinator.get();
    c.endLiveAutomation = [&shell]
    { Virodad::endLiveAutomationAtPlayhead (shell.automationWriteEngine, shell.engine); };
    c.findContent = [&shell] (juce::int64 id) -> TrackContent*
    {
        const auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
        return sync != nullptr ? sync->findEngineContent (id) : nullptr;
    };
    c.selectTrackByIndex = [&shell] (int index) { shell.selectTrack (index); };
    c.setSelectedContent = [&shell] (TrackContent* clip)
    {
        if (clip == nullptr)
            shell.activeContent = nullptr; // a chosen clip becomes active when its state is applied
    };
    c.clearNoteSelection = [&shell] { shell.pianoRoll.getRoll().deselectAll(); };
    c.ensureContentTab = [&shell] { shell.ensureContentTabSelected(); };
    c.showContentTab = [&shell] { shell.showContentTab(); };
    c.pianoRoll = &shell.pianoRoll;
    c.sampleEditor = shell.clipEditors->sampleEditor.get();
    c.beatsEditor = shell.clipEditors->beatsEditor.get();
    c.trackColourForContent = [&shell] (TrackContent* clip) { return shell.getTrackColourForContent (clip); };
    c.reloadSampleContent = [&shell] { shell.clipEditors->sampleEditor->reloadContent(); };
    c.bindBeatsContent = [&shell] (TrackContent* clip, BeatsEngine* kit)
    {
        if (shell.clipEditors->beatsBinding == nullptr)
            return;
        // A selected drums track keeps its pattern in the editor while no other clip is chosen.
        const auto isPatternOfSelectedTrack = [&shell] (juce::int64 id)
        {
            const auto& tracks = shell.store.getState().tracks;
            if (shell.currentTrackIndex < 0 || shell.currentTrackIndex >= (int)tracks.size())
                return false;
            const auto& track = tracks[(size_t)shell.currentTrackIndex];
            return track.type == VirodadStore::TrackState::Type::Drums &&
                   std::find (track.contentIds.begin(), track.contentIds.end(), id) != track.contentIds.end();
        };
        if (clip != nullptr)
        {
            shell.clipEditors->beatsBinding->setEngine (kit);
            shell.clipEditors->beatsBinding->bindContent (clip);
        }
        else if (const auto shown = shell.clipEditors->beatsBinding->getShownContentId();
                 shown != 0 && !isPatternOfSelectedTrack (shown))
        {
            shell.clipEditors->beatsBinding->bindContent (nullptr);
            shell.clipEditors->beatsBinding->setEngine (nullptr);
        }
    };
    c.trackIndexForContent = [&shell] (TrackContent* clip) { return shell.findTrackIndexForContent (clip); };
    c.showNotesContent = [&shell] (TrackContent* clip) { shell.focusPianoRollOnContent (clip); };
    c.syncSampleLoopRange = [&shell] (const VirodadStore::AppState& state, TrackContent* clip)
    {
        if (shell.clipEditors->contentApplier != nullptr)
            shell.clipEditors->contentApplier->applySampleEditorLoopRange (state, clip);
    };
    c.updateSidePanels = [&shell] (const VirodadStore::AppState& state)
    {
        if (shell.clipEditors->sidePanels != nullptr)
            shell.clipEditors->sidePanels->updateContentSidePanelToggle (state);
    };
    c.setNotesInteractionLocked = [&shell] (bool locked) { shell.pianoRoll.getRoll().setInteractionLocked (locked); };
    c.refreshClipAutomationParameters = [&shell] { shell.refreshPianoRollClipAutomationParameters(); };
    c.refreshGhostNotesIfClipChanged = [&shell]
    {
        if (shell.clipEditors->contentApplier != nullptr)
            shell.clipEditors->contentApplier->refreshGhostNotesIfContentChanged();
    };
    c.refreshBeatsTrackChoices = [&shell] { shell.refreshBeatsEditorTrackChoices(); };
    // A tab put back is shown; one already there only when the clip changed.
    c.revealContentTab = [&shell] (bool changed)
    {
        const bool added = Virodad::ensureContentTab (shell.tabSets->bottomTabs);
        if ((changed || added) && !shell.tabSets->bottomTabs.poppedOutTabNames().contains ("Content"))
            if (const int tab = shell.tabSets->bottomTabs.indexOfTab ("Content"); tab >= 0)
                shell.tabSets->bottomTabs.setCurrentTabIndex (tab, false);
    };
    c.hideContentTab = [&shell]
    { Virodad::hideContentTab (shell.tabSets->bottomTabs, shell.getDefaultBottomTabName()); };
    shell.contentPresenter = std::make_unique<Virodad::ContentEditorPresenter> (std::move (c));
}

void ShellViewOps::refreshArrangement (AppShell& shell)
{
    if (shell.arrangementPresenter == nullptr || shell.shuttingDown)
        return;
    const auto& state = shell.store.getState();
    shell.arrangementPanel->setTrackCount ((int)state.tracks.size());
    shell.arrangementPanel->setLoopRange (state.project.loopStartBeat, state.project.loopEndBeat);
    shell.arrangementPanel->setSongEndBeat (state.project.songEndBeat);
    shell.arrangementPanel->setContentEndBeat (state.projectLengthBeats());
    shell.arrangementPanel->setRulerLength (std::max (state.project.songEndBeat + 4.0, 16.0));
    // The key is in force before the first scale change: chords are named against it.
    shell.arrangementPanel->getRulerLanes().harmony.setProjectScale (state.project.scaleRoot, state.project.scaleType);
    shell.arrangementPresenter->refresh (*shell.arrangementPanel);
    // A multi-selection made on the rows (its primary is the row clicked last,
    // not the shell's current track) stays as the store holds it.
    auto chosen = state.editorView.selectedTrackIndices;
    std::sort (chosen.begin(), chosen.end());
    chosen.erase (std::unique (chosen.begin(), chosen.end()), chosen.end());
    const bool rowsShowStoredSelection = chosen.size() > 1 &&
                                         shell.arrangementPanel->selectedTrackIndexes() == chosen &&
                                         std::binary_search (chosen.begin(), chosen.end(), shell.currentTrackIndex);
    if (shell.currentTrackIndex != shell.arrangementPanel->getSelectedTrack() && !rowsShowStoredSelection)
        shell.arrangementPanel->setSelectedTrack (shell.currentTrackIndex);
}

void ShellViewOps::updateArrangementPlayhead (AppShell& shell)
{
    // A preview counts its own position from 0: the song's line stays at the
    // store's transport position and does not follow.
    if (Virodad::playingSource (shell.engine.loopState.isPreviewMode(), (int)shell.engine.loopState.playMode.load()) !=
        Virodad::PlaySource::song)
    {
        shell.arrangementPanel->setPlayheadBeat (juce::jmax (0.0, shell.store.getState().transport.positionBeats),
                                                 false);
        return;
    }
    const bool playing = shell.engine.playing.load();
    // The rate the engine renders at, as the time display and the clip editors read it.
    const double seconds =
        (double)shell.engine.positionSamples.load() / juce::jmax (1.0, shell.engine.getEngineSampleRate());
    shell.arrangementPanel->setPlayheadBeat (juce::jmax (0.0, shell.engine.getTempoMap().secondsToBeat (seconds)),
                                             playing);
}

// "Load Clip From File...": the chooser offers what the track can hold; the
// file's extension, as written, decides whether it lands as a clip file, MIDI
// notes or a sample.
void AppShell::loadClipFromFile (int track, double beat)
{
    const auto* t = track >= 0 && track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
    if (t == nullptr)
        return;
    const juce::String pattern = t->kind == 1   ? "*.wav;*.flac;*.aif;*.aiff;*.mp3;*.ogg;*.kelvclip"
                                 : t->kind == 2 ? "*.kelvclip"
                                                : "*.mid;*.midi;*.kelvclip";
    ShellDialogOps::launchShellFileChooser (
        *this,
        std::make_unique<juce::FileChooser> ("Load Clip From File...",
                                             juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                             pattern, true),
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [this, track, beat] (const juce::File& file)
        {
            if (file == juce::File())
                return;
            const auto extension = file.getFileExtension();
            if (extension == ".kelvclip")
                importClipFileAtBeat (track, file.getFullPathName(), beat);
            else if (browserDropController == nullptr)
                return;
            else if (extension == ".mid" || extension == ".midi")
                browserDropController->handleMidiDrop (track, file.getFullPathName(), beat);
            else
                browserDropController->handleSampleDrop (track, file, beat);
        });
}
