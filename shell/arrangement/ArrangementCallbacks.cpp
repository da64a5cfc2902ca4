// The shell's side of the arrangement: the presenter made with the shell's
// services, attached to the panel, refreshed after every applied state, and
// the playhead handed to the panel on the frame clock.

#include "shell/AppShell.h"
#include "shell/state/ClipboardOps.h"
#include "shell/state/ClipCreationOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/RackState.h"
#include "app/settings/SettingsFile.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/TabSetsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellStateListener.h"
#include "shell/BottomBarButtons.h"
#include "shell/ops/TrackFreeze.h"
#include "editors/PianoRollContainer.h"

#include "arrangement/presenter/ArrangementPresenter.h"
#include "shell/ShellMeterModes.h"
#include "shell/ToolbarSnapshot.h"
#include "engine/Track.h"
#include "engine/TrackContent.h"
#include "sync/TransportCoordinator.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ops/ContentTabPresence.h"
#include "shell/ops/OfflineRenderTransport.h"
#include "shell/ShellMixer.h"
#include "browser/BrowserDropController.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "rack/RackPresenter.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "shell/ArrangementEditController.h"
#include "shell/ClipMoveController.h"
#include "shell/ContentStateApplier.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/LaneRowReveal.h"

#include <algorithm>

// This file's own steps over the shell's state.
namespace
{
struct ArrangementTag;
}
template <>
struct AppShell::Steps<ArrangementTag>
{
    static void buildContentEditorPresenter (AppShell& shell);
};

// The arrangement's presenter and its refresh (arrangement/ArrangementCallbacks.cpp):
// made once the store and the transport exist, refreshed after every
// applied state; the playhead follows on the frame clock.
void AppShell::buildArrangement()
{
    Virodad::ArrangementPresenter::Dependencies d{engine, store};
    d.transport = transportCoordinator.get();
    d.shell = this;
    d.browserDrop = browserDropController.get();
    d.trackColour = [] (int index, const juce::String& custom)
    {
        if (custom.isNotEmpty())
            return juce::Colour::fromString (custom).withAlpha (1.0f);
        const auto& cycle = TrackLaneComponent::trackColourCycle();
        return cycle[(size_t) (((index % 12) + 12) % 12)];
    };
    // One selection for the store, the engine and every view (it set only the
    // shell's index, and the next state change selected the old track again).
    d.selectTrack = [this] (int index) { selectTrack (index); };
    // Selecting an instrument track or the master shows its rack (an unset
    // service here ended the program on the first header click).
    d.showRackTab = [this]
    {
        rackState->rackShowsMaster = false;
        if (const int tab = tabSets->bottomTabs.indexOfTab ("Rack"); tab >= 0)
            tabSets->bottomTabs.setCurrentTabIndex (tab);
        refreshRackView();
    };
    d.refreshRackTab = [this] { refreshRackView(); };
    d.showMasterRack = [this] { showMasterRack(); };
    // The master row: its selection reaches the rack, the mixer and remote
    // clients; its mute is the mixer's master mute.
    d.setMasterSelected = [this] (bool master) { setRackShowsMaster (master); };
    d.selectMasterInMixer = [this]
    {
        if (mixer == nullptr)
            return;
        auto& strips = mixer->getPanel();
        strips.masterSelected = true;
        strips.refreshChannels();
        if (strips.onIntent)
            strips.onIntent (Virodad::Mixer::MasterSelectedIntent{});
    };
    d.publishControlState = [this] (const VirodadStore::AppState&) { publishControlStateEvents(); };
    d.toggleMasterMute = [this]
    {
        if (mixer != nullptr)
            mixer->getPanel().toggleMasterMute();
    };
    d.isMasterMuted = [this] { return mixer != nullptr && mixer->getPanel().masterMuteLook; };
    d.setMasterMuteButton = [this] (bool muted) { arrangementPanel->setMasterMuteLook (muted); };
    d.showStatusMessage = [this] (const juce::String& text, int holdMs) { showStatusMessage (text, holdMs); };
    d.refreshViews = [this] { refreshArrangement(); };
    // A header's meter menu: the setting, which every view then shows.
    d.setStripMeterMode = [this] (Virodad::StripMeterMode mode)
    { setStripMeterMode (Virodad::meterModeName ((int) mode, Virodad::stripMeterModeNames), true); };
    d.setAutomationLaneSize = [this] (Virodad::AutomationLaneSize size)
    { setAutomationLaneSize (Virodad::automationLaneSizeName ((int) size), true); };
    // The arrangement's "Lanes" menu: the setting, the panel and the menus follow.
    d.setLaneVisible = [this] (Virodad::Arrangement::LaneRow row, bool visible) { setLaneVisible ((int) row, visible); };
    d.showAddTrackDialog = [this] { showAddTrackDialog(); };
    // The mixer's track-preset form, from the header's "Save as preset...".
    d.showTrackPresetSavePopup = [this] (int track, juce::Rectangle<int> screenAnchor)
    {
        if (mixer != nullptr && track >= 0)
            mixer->getPanel().showTrackPresetSavePopup (track, screenAnchor);
    };
    // The track header's surround panner is the mixer's.
    d.showSurroundPanPopup = [this] (int track, juce::Rectangle<int> screenArea)
    {
        if (mixer != nullptr && track >= 0)
            mixer->getPanel().showSurroundPanPopup (track, screenArea);
    };
    d.loadTrackPreset = [this] (int index, const juce::File& file) { loadTrackPreset (index, file); };
    d.addTrackFromPreset = [this] (const juce::File& file) { addTrackFromPresetFile (file); };
    d.showInstrumentSelectionPopup = [this] { showInstrumentPickerForNewTrack(); };
    d.showInstrumentChooser = [this] (juce::Rectangle<int> area, int track) { loadInstrument (area, track); };
    d.showAudioInputMenu = [this] (int track, juce::Rectangle<int> area) { showAudioInputMenu (track, area); };
    d.showModulatorSourceMenu = [this] (int track, juce::Rectangle<int> area) { showModulatorSourceMenu (track, area); };
    d.openBeatsEditor = [this] (int track) { openBeatsEditorForTrack (track); };
    // Both moves and the move by id go through the one clip controller.
    d.moveClip = [this] (int track, TrackContent* clip, int target, double beat)
    {
        if (clipMoveController != nullptr)
            clipMoveController->moveClip (track, clip, target, beat);
    };
    d.moveClipToTrack = d.moveClip;
    d.moveClipById = [this] (int track, int64_t id, int target, double beat)
    {
        if (clipMoveController != nullptr)
            clipMoveController->moveClipById (track, id, target, beat);
    };
    // Payloads of other panels: a clip by id, generated notes, a track by id.
    d.moveClipToTrackById = [this] (int64_t id, int target, double beat)
    {
        if (clipMoveController != nullptr)
            clipMoveController->moveClipToTrackById (id, target, beat);
    };
    d.importMidiNotes = [this] (int track, double beat, const juce::String& name, const juce::var& notes, double length)
    { createAiClipAtBeat (track, beat, name, notes, length); };
    d.addOrSelectTrack = [this] (int64_t id, const juce::String& name, const juce::String& kind)
    {
        if (browserDropController != nullptr)
            browserDropController->addOrSelectTrack (id, name, kind);
    };
    d.cloneClip = [this] (int track, TrackContent* clip, int target, double beat, bool alias)
    {
        if (clip != nullptr && clipMoveController != nullptr)
            clipMoveController->cloneClipToTrack (track, clip->uniqueId, target, beat, alias);
    };
    d.cloneClipById = [this] (int track, int64_t id, int target, double beat, bool alias)
    {
        if (clipMoveController != nullptr)
            clipMoveController->cloneClipToTrack (track, id, target, beat, alias);
    };
    d.deleteClip = [this] (int track, TrackContent* clip)
    {
        if (clipMoveController != nullptr)
            clipMoveController->deleteClip (track, clip);
    };
    // A new clip: beats on a drums track, notes on the other non-audio tracks.
    d.addClipAtBeat = [this] (int track, double beat)
    {
        const auto* t = track >= 0 && track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
        if (t == nullptr || t->kind == 1)
            return;
        if (t->kind == 2)
            handleAddBeatsContentAtBeat (track, beat, 0.0);
        else
            handleAddNotesContentAtBeat (track, beat, 0.0);
    };
    d.addClipAtLoopOrPlayhead = [this] (int track) { ShellClipCreationOps::addClipOnTrack (*this, track); };
    d.mergeSelectedClips = [this] (int target) { mergeSelectedClips (target); };
    d.splitSelectedClips = [this] { splitSelectedClips(); };
    d.deleteSelectedClips = [this] { deleteSelectedClips(); };
    d.setSampleGain = [this] (int64_t id, float gain) { setClipSampleGain (id, gain); };
    d.importClipFileOnTrack = [this] (int track, const juce::File& file, double beat)
    { importClipFileAtBeat (track, file.getFullPathName(), beat); };
    // A project clip dragged from the browser is a clip file like any other.
    d.importClipPathOnTrack = [this] (int track, const juce::String& path, const juce::String&, double beat)
    { importClipFileAtBeat (track, path, beat); };
    // The chooser offers what the track can hold; the file's extension, as
    // written, decides whether it lands as a clip file, MIDI notes or a sample.
    d.loadClipFromFile = [this] (int track, double beat)
    {
        const auto* t = track >= 0 && track < HostAudioProcessor::maxTracks ? engine.getTrack (track) : nullptr;
        if (t == nullptr)
            return;
        const juce::String pattern = t->kind == 1   ? "*.wav;*.flac;*.aif;*.aiff;*.mp3;*.ogg;*.kelvclip"
                                     : t->kind == 2 ? "*.kelvclip"
                                                    : "*.mid;*.midi;*.kelvclip";
        launchShellFileChooser (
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
    };
    d.ensureTrackCapacity = [this] { return ensureTrackCapacity (1); };
    // The notice follows the mixer's filter, the one the bottom bar's button sets.
    d.notifyTrackHiddenByFilter = [this] (VirodadStore::TrackState::Type type)
    { notifyIfNewTrackHiddenByFilter ((int) type); };
    // The freeze marks are cached by track index: a moved track must not show its old row's.
    d.beforeTrackMoved = [this] { freezeStatusCache = {}; };
    d.reloadSampleEditor = [this] (int64_t id)
    {
        if (clipEditors->sampleEditor != nullptr && id != 0 && clipEditors->sampleEditor->getContent() == id)
            clipEditors->sampleEditor->reloadContent();
    };
    // A new document's lanes are rebuilt even where its automation matches the old one's.
    d.documentGeneration = [this] { return (uint64_t) getStateGeneration(); };
    d.createTrackFromClipFile = [this] (const juce::File& file, double beat)
    { createTrackFromClipFile (file.getFullPathName(), beat); };
    d.addSampleFilesAsTracks = [this] (const juce::Array<juce::File>& files, double beat)
    { handleSampleFilesToNewTracks (files, beat); };
    d.saveClipAs = [this] (int track, TrackContent* clip) { saveClipAs (track, clip); };
    d.showClipInfo = [this] (int track, TrackContent* clip) { showClipInfo (track, clip); };
    d.exportClipsAsMidi = [this] (int64_t id) { exportSelectedClipsAsMidi (id); };
    d.convertClipToNotes = [this] (int track, TrackContent* clip) { convertClipToNotesClip (track, clip); };
    d.detectChords = [this] (int track, TrackContent* clip) { detectChordsForClip (track, clip); };
    d.beforeTrackRemoved = [this] (int track) { releaseTrackClipsFromEditors (track); };
    d.showTrackColourPicker = [this] (int track, juce::Rectangle<int> area) { showTrackColorPicker (track, area); };
    d.showMultiTrackColourPicker = [this] (std::vector<int> tracks, juce::Rectangle<int> area)
    { showMultiTrackColorPicker (std::move (tracks), area); };
    d.showMasterColourPicker = [this] (juce::Rectangle<int> area) { showMasterBusColorPicker (area); };
    d.showMidiInputMenu = [this] (int track, juce::Rectangle<int> area) { showMidiInputMenu (track, area); };
    d.attachClipToSongwritingPartner = [this] (int track, TrackContent* clip) { attachClipToSongwritingPartner (track, clip); };
    d.placeRecorderTake = [this] (int64_t id, int track, double beat, double selStart, double selEnd)
    { placeRecorderTake (id, track, beat, selStart, selEnd); };
    d.extractStems = [this] (int track, TrackContent* clip) { showDemucsStemExtractionDialog (track, clip); };
    d.flashSampleDropRejected = [this] (const juce::String& path, juce::Point<int> at)
    { animateBrowserSampleDropRejected (path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false), at); };
    d.flashInstrumentDropRejected = [this] (const juce::String& name, juce::Point<int> at)
    { animateInstrumentDropRejected (name, at); };
    d.openExportDialog = [this] (int track) { openExportDialog (track); };
    d.freezeTracks = [this] (const std::vector<int>& tracks) { freezeTracks (tracks); };
    d.unfreezeTracks = [this] (const std::vector<int>& tracks) { unfreezeTracks (tracks); };
    // The headers' freeze mark: current, or changed since the render.
    d.freezeState = [this] (const VirodadStore::TrackState& t) { return getFreezeStatus (t); };
    d.bounceTrack = [this] (int track, bool inPlace) { bounceTrack (track, ! inPlace); };
    d.sendContentEditorIntent = [this] (const Virodad::ContentEditor::ContentEditorIntent& intent)
    {
        if (contentPresenter != nullptr)
            contentPresenter->handleIntent (intent);
    };
    // Automation lanes: their names and fill baselines, the lanes shown from a
    // header's menu, the status line after an edit and the knob moves recorded.
    d.automationParameterName = [this] (int track, const juce::String& id) { return getAutomationParamName (track, id); };
    d.automationDefaultValue = [this] (int track, const juce::String& id) { return getAutomationBaselineValue (track, id); };
    d.showAutomationLane = [this] (int track, const juce::String& id) { showAutomationLane (track, id); };
    d.showClipAutomationLane = [this] (int track, const juce::String& id) { addClipAutomationLane (track, id); };
    d.toggleClipAutomationLane = [this] (int track, const juce::String& id)
    {
        const auto* lane = arrangementPanel->getLane (track);
        if (lane != nullptr && lane->hasClipAutomationRow (id))
            arrangementPanel->hideClipAutomationRow (track, id);
        else
            addClipAutomationLane (track, id);
    };
    d.toggleAutomationLanes = [this] (int track, bool shown) { setAutomationShown (track, shown); };
    d.showAutomationPointStatus = [this] (int track, const juce::String& id, const juce::String& action, double beat,
                                          std::optional<float> value)
    { showAutomationEditStatus (track, id, action, beat, value); };
    d.recordParameterAutomation = [this] (int track, const juce::String& id, float value)
    { recordParameterAutomation (track, id, value); };
    d.refreshClipAutomationParameters = [this] { refreshPianoRollClipAutomationParameters(); };
    // A clip lane removed in the piano roll may belong to a track scrolled out of the lanes' view.
    d.revealAutomationLane = [this] (int track, const juce::String& id)
    {
        if (arrangementPanel != nullptr)
            Virodad::Arrangement::revealLaneRow (*arrangementPanel, track, id);
    };
    Steps<ArrangementTag>::buildContentEditorPresenter (*this);
    arrangementPresenter = std::make_unique<Virodad::ArrangementPresenter> (std::move (d));
    arrangementPresenter->attach (*arrangementPanel);
    // The toolbar's and the lanes' copy and cut are the Edit menu's, so the
    // application clipboard knows clips were copied last and offers their paste.
    arrangementPanel->onIntent = [this, toPresenter = arrangementPanel->onIntent] (const Virodad::Arrangement::ArrangementIntent& intent)
    {
        const bool copy = std::holds_alternative<Virodad::Arrangement::CopyClipsIntent> (intent);
        if ((copy || std::holds_alternative<Virodad::Arrangement::CutClipsIntent> (intent)) && arrangementEditController != nullptr)
            copySelectedTrackContent (*arrangementEditController, ! copy);
        else if (toPresenter)
            toPresenter (intent);
    };
    arrangementPanel->getAutomatableParameters = [this] (int track) { return getAutomatableParamsForTrack (track); };
    // What the lanes' menus offer: paste with clips on the clipboard, a modulator
    // source for an instrument with a modulator input, paste of a copied automation lane,
    // a conversion of an audio clip.
    arrangementPanel->hasClipInClipboard = [this] { return ShellClipboardOps::hasPasteableTrackContent (*this); };
    // Audio clips offer a conversion only where a back end can run one.
    arrangementPanel->canTranscribeAudio = [this]
    { return transcriptionBackend.notes != nullptr || transcriptionBackend.drums != nullptr; };
    arrangementPanel->hasModulatorSources = [this] (int track)
    {
        auto* t = engine.getTrack (track);
        return track >= 0 && t != nullptr && t->builtInInstrument != nullptr && t->builtInInstrument->usesModulatorInput();
    };
    arrangementPanel->hasAutomationClipboard = [this]
    { return arrangementPresenter != nullptr && arrangementPresenter->hasAutomationClipboard(); };
    // Automation points read and typed in the units of the track's targets.
    arrangementPanel->formatAutomationValue = [this] (int track, const juce::String& id, float value)
    { return formatAutomationValue (track, id, value); };
    arrangementPanel->parseAutomationValue = [this] (int track, const juce::String& id, const juce::String& text)
    { return parseAutomationValueText (track, id, text); };
    // A shared session's locks and edit scopes; without one every edit is allowed.
    arrangementPanel->getResourceLockState = [this] (const juce::String& scope) { return getResourceLockState (scope); };
    arrangementPanel->requestResourceLock = [this] (const juce::String& scope, bool take) { requestResourceLock (scope, take); };
    arrangementPanel->canEditResource = [this] (const juce::String& scope) { return checkCollabEditScope (scope); };
    // Sample drops on a sampler or slicer track light the row as a replace.
    arrangementPanel->getTrackInstrumentId = [this] (int track) { return getTrackInstrumentId (track); };
    // Delete and Backspace go to the sample editor while it is the bottom editor.
    arrangementPanel->isSampleEditorActive = [this] { return clipEditors->contentEditors.getActiveEditor() == clipEditors->sampleEditor.get(); };
    for (int row = 0; row < 5; ++row) // ruler, markers, time signature, tempo, harmony
        arrangementPanel->setRulerLaneVisible (row, isLaneVisible (row));
    arrangementPanel->setTempoLaneHeight (values.tempoLaneHeight);
    arrangementPanel->setInfoColumnWidth (values.trackInfoWidth);
    arrangementPanel->onInfoColumnWidthChanged = [this] (int width) { values.trackInfoWidth = width; };
    // The lane's own "Hide" item: the panel has hidden it already.
    arrangementPanel->onRulerLaneHidden = [this] (int row) { setLaneVisible (row, false); };
}

void AppShell::Steps<ArrangementTag>::buildContentEditorPresenter (AppShell& shell)
{
    Virodad::ContentEditorPresenter::Dependencies c;
    c.engine = &shell.engine;
    c.store = &shell.store;
    c.container = &shell.clipEditors->contentEditors;
    c.transport = shell.transportCoordinator.get();
    c.endLiveAutomation = [&shell] { Virodad::endLiveAutomationAtPlayhead (shell.automationWriteEngine, shell.engine); };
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
    c.ensureContentTab = [&shell]
    {
        Virodad::ensureContentTab (shell.tabSets->bottomTabs);
        if (!shell.tabSets->bottomTabs.poppedOutTabNames().contains ("Content"))
            if (const int tab = shell.tabSets->bottomTabs.indexOfTab ("Content"); tab >= 0)
                shell.tabSets->bottomTabs.setCurrentTabIndex (tab);
    };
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
            if (shell.currentTrackIndex < 0 || shell.currentTrackIndex >= (int) tracks.size())
                return false;
            const auto& track = tracks[(size_t) shell.currentTrackIndex];
            return track.type == VirodadStore::TrackState::Type::Drums
                   && std::find (track.contentIds.begin(), track.contentIds.end(), id) != track.contentIds.end();
        };
        if (clip != nullptr)
        {
            shell.clipEditors->beatsBinding->setEngine (kit);
            shell.clipEditors->beatsBinding->bindContent (clip);
        }
        else if (const auto shown = shell.clipEditors->beatsBinding->getShownContentId(); shown != 0 && !isPatternOfSelectedTrack (shown))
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
    c.hideContentTab = [&shell] { Virodad::hideContentTab (shell.tabSets->bottomTabs, shell.getDefaultBottomTabName()); };
    shell.contentPresenter = std::make_unique<Virodad::ContentEditorPresenter> (std::move (c));
}

void AppShell::refreshArrangement()
{
    if (arrangementPresenter == nullptr || shuttingDown)
        return;
    const auto& state = store.getState();
    arrangementPanel->setTrackCount ((int) state.tracks.size());
    arrangementPanel->setLoopRange (state.project.loopStartBeat, state.project.loopEndBeat);
    arrangementPanel->setSongEndBeat (state.project.songEndBeat);
    arrangementPanel->setContentEndBeat (state.projectLengthBeats());
    arrangementPanel->setRulerLength (std::max (state.project.songEndBeat + 4.0, 16.0));
    // The key is in force before the first scale change: chords are named against it.
    arrangementPanel->getRulerLanes().harmony.setProjectScale (state.project.scaleRoot, state.project.scaleType);
    arrangementPresenter->refresh (*arrangementPanel);
    // A multi-selection made on the rows (its primary is the row clicked last,
    // not the shell's current track) stays as the store holds it.
    auto chosen = state.editorView.selectedTrackIndices;
    std::sort (chosen.begin(), chosen.end());
    chosen.erase (std::unique (chosen.begin(), chosen.end()), chosen.end());
    const bool rowsShowStoredSelection = chosen.size() > 1 && arrangementPanel->selectedTrackIndexes() == chosen
                                         && std::binary_search (chosen.begin(), chosen.end(), currentTrackIndex);
    if (currentTrackIndex != arrangementPanel->getSelectedTrack() && ! rowsShowStoredSelection)
        arrangementPanel->setSelectedTrack (currentTrackIndex);
}

void AppShell::updateArrangementPlayhead()
{
    const bool playing = engine.playing.load();
    // The rate the engine renders at, as the time display and the clip editors read it.
    const double seconds = (double) engine.positionSamples.load() / juce::jmax (1.0, engine.getEngineSampleRate());
    arrangementPanel->setPlayheadBeat (juce::jmax (0.0, engine.getTempoMap().secondsToBeat (seconds)), playing);
}
