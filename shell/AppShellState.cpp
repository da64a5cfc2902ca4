// The shell's application state: the store, the state listener with its
// hooks, the UI apply stage, and the project lifecycle with its commands.

#include "shell/AppShell.h"
#include "shell/state/EqTabState.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/StatusLineState.h"
#include "shell/state/RackState.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "shell/RecentProjectsList.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/ContentEditorContainer.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/ClipFilesState.h"
#include "store/StateStore.h"
#include "theme/AppearanceChoices.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "shell/state/GridSnapState.h"
#include "shell/state/BrowserState.h"
#include "shell/StateUiApplier.h"
#include "shell/ShellStateListener.h"
#include "shell/ops/PlaySource.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/state/MidiState.h"
#include "shell/state/CloudState.h"
#include "shell/state/RenderState.h"
#include "shell/ProjectLifecycleController.h"
#include "sync/LoadIssue.h"
#include "shell/BottomBarButtonSet.h"
#include "shell/BottomBarButtons.h"
#include "shell/ops/ClipArchive.h"
#include "shell/ops/PendingInstrumentPrograms.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/TrackFreeze.h"
#include "editors/ContentEditorBase.h"
#include "editors/PianoRollContainer.h"
#include "shell/ops/DrumsTrackBeatsBinding.h"
#include "shell/ops/WrittenSampleClip.h"

#include <cmath>
#include "shell/ModulatorRebindWatcher.h"

#include "shell/PianoRollAutomationLaneHooks.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/ops/ShellLobby.h"

#include "Common/AudioFormats.h"
#include "shell/ops/InstrumentPanelOutputTargets.h"
#include "shell/ops/OfflineRenderTransport.h"
#include "shell/ops/PitchMidiNotes.h"
#include "shell/ops/PitchRenderSettle.h"

#include "effects/NonstandardCondition.h"

#include "Common/AppLog.h"
#include "remote/ControlReplies.h"
#include "plugins/PluginGestureUndo.h"
#include "shell/AutoMuteFailedPlugins.h"
#include "shell/RecordingPianoRoll.h"
#include "widgets/ThemedDialog.h"
#include "shell/ShellControlHost.h"
#include "shell/StateSyncCallbacks.h"
#include "sync/TransportCoordinator.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/stems/StemSeparationController.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ShellMixer.h"
#include "widgets/EffectDetailView.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "shell/ClipMoveController.h"
#include "shell/ContentStateApplier.h"
#include "shell/EffectSelectionHost.h"
#include "shell/PianoRollStoreBinding.h"
#include "shell/SampleEditorStoreBinding.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/BottomBarButtons.h"
#include "shell/ClipInfoPanel.h"
#include "widgets/SongwritingPartnerPanel.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/TrackActions.h"
#include "shell/ShellControlServer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserDropController.h"

// The application state's own steps, which only this file calls.
namespace
{
struct StateTag;
}
template <>
struct AppShell::Steps<StateTag>
{
    static Virodad::BottomBarButtonPlaces bottomBarButtonPlaces (const AppShell& shell);
};

using Virodad::AppLog::write;

void AppShell::initializeStateStore()
{
    // The UI apply's hooks point at the content step: it exists first.
    buildContentEditors();
    stateUiApplier = std::make_unique<Virodad::StateUiApplier> (makeUiApplierHooks());
    stateListener = std::make_unique<Virodad::ShellStateListener> (engine, store, stateSync, makeListenerHooks());
    stateListener->initializeStateStore (replayPath);
    savedBaseline = store.getState();

    // The loader creates hosted plug-ins through the sync's format manager,
    // which lives as long as the listener; the controller goes first.
    auto& sync = stateListener->getSyncHolder();
    projectLifecycle = std::make_unique<Virodad::ProjectLifecycleController> (
        *this, engine, sync->formatManager(), store, sync, recentProjects, makeProjectCallbacks());
    projectLifecycle->setTrackPalette (&Virodad::currentTrackColoursArgb());
    controlHost = std::make_unique<Virodad::ShellControlHost> (*this);

    ClipMoveController::Callbacks clipCallbacks;
    clipCallbacks.refreshViews = [this]
    {
        refreshArrangementAndMixerViews();
        if (onClipViewsChanged)
            onClipViewsChanged();
    };
    clipCallbacks.refreshClipAutomationView = [this] { updateClipAutomationUi(); };
    clipCallbacks.clipRemoved = [this] (const TrackContent* clip) { forgetRemovedContent (clip); };
    clipCallbacks.activeClipChanged = [this] (TrackContent* clip) { showClipInContentEditors (clip); };
    clipCallbacks.contentLayoutChanged = [this] (int, juce::int64)
    {
        if (arrangementPanel != nullptr)
            arrangementPanel->updateContentLayout();
    };
    clipMoveController = std::make_unique<ClipMoveController> (engine, store, stateSync, currentTrackIndex,
                                                               activeContent, std::move (clipCallbacks));

    bottomBarButtons.addTo (*this);
}

void AppShell::shutDownStateStore()
{
    shuttingDown = true;
    if (gridSnap->gridSnapActionToken != 0)
        store.unsubscribeFromActions (std::exchange (gridSnap->gridSnapActionToken, 0));
    controlHost.reset();
    // The session leaves the store's middleware before the store's listeners go.
    cloud->cloudWorkflow.reset();
    cloud->lobby.reset();
    if (stateListener != nullptr)
        stateListener->beginShutdown();
    // The loader thread uses the engine and the sync's format manager to its
    // end: it is stopped (and, past its wait, joined) before either goes.
    if (projectLifecycle != nullptr)
        projectLifecycle->stopLoaderForShutdown();
    fileChooser.reset();
    TransportCoordinator (engine, store).stopEngineOnly();
    editorWindows = {};
    projectLifecycle.reset();
    // The sync goes with the listener, and its content hooks with it; the UI
    // applier's hooks call the content step, so the applier goes before it.
    clipMoveController.reset();
    stateListener.reset();
    stateSync.reset();
    stateUiApplier.reset();
    clipEditors->pianoRollBinding.reset();
    clipEditors->beatsBinding.reset();
    if (clipEditors->beatsEditor != nullptr)
    {
        clipEditors->beatsEditor->onMidiOutputDeviceChosen = nullptr;
        clipEditors->beatsEditor->onPlaySoloToggled = nullptr;
    }
    clipEditors->sampleBinding.reset();
    clipEditors->contentApplier.reset();
    clipEditors->sidePanels.reset();
}

Virodad::ShellClipEditorsState::ShellClipEditorsState (PianoRollEngineAccess pianoRollAccess)
    : pianoRoll (std::make_unique<PianoRollContainer> (std::move (pianoRollAccess))),
      sampleEditor (std::make_unique<SampleEditorContainer>())
{
}

Virodad::ShellClipEditorsState::~ShellClipEditorsState() = default;

Virodad::ClipInfoPanel* AppShell::getClipInfoPanel() const noexcept { return clipEditors->clipInfoPanel.get(); }

Virodad::ContentStateApplier* AppShell::getContentStateApplier() noexcept { return clipEditors->contentApplier.get(); }

Virodad::ContentEditorContainer* AppShell::getContentEditorContainer() { return &clipEditors->contentEditors; }

SongwritingPartnerWindow* AppShell::getSongwritingPartnerWindow() const noexcept { return clipEditors->partnerWindow.get(); }

Virodad::SampleEditorContainer& AppShell::getSampleEditor() noexcept { return *clipEditors->sampleEditor; }

void AppShell::buildContentEditors()
{
    const auto resolve = [this] (juce::int64 contentId) -> TrackContent*
    {
        const auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
        return sync != nullptr && contentId != 0 ? sync->findEngineContent (contentId) : nullptr;
    };
    pianoRoll.findTrackContent = resolve;
    clipEditors->sampleEditor->contentProvider = resolve;
    clipEditors->contentEditors.registerEditor (&pianoRoll);
    clipEditors->contentEditors.registerEditor (clipEditors->sampleEditor.get());
    // A loop drawn in an editor previews its clip; a typed name renames it.
    clipEditors->contentEditors.wireEditorCallbacks (&pianoRoll);
    clipEditors->contentEditors.wireEditorCallbacks (clipEditors->sampleEditor.get());
    clipEditors->contentEditors.setSampleEditorSidePanel (&clipEditors->sampleEditor->getSidebarHost(), Virodad::SampleEditorContainer::sidePanelWidth);
    clipEditors->sampleBinding = std::make_unique<Virodad::SampleEditorStoreBinding> (*clipEditors->sampleEditor, store, &engine);
    clipEditors->sampleBinding->knownSampleCopy = [this] (const juce::String& path) { return clipFiles->projectSamples.knownCopyOf (path); };
    clipEditors->sampleBinding->acceptsGainEdits = [this] { return constructed; };
    clipEditors->sampleBinding->onSidePanelWanted = [this]
    {
        if (clipEditors->sidePanels == nullptr)
            return;
        clipEditors->sidePanels->samplePreference = true;
        clipEditors->sidePanels->updateContentSidePanelToggle (store.getState());
    };
    clipEditors->sampleEditor->onSampleReplace = [this] (const Virodad::SampleReplaceRequest& r)
    {
        // An opened file takes the way of a dropped one.
        if (r.fromFile)
        {
            if (clipEditors->sampleEditor->onAudioFileDropped)
                clipEditors->sampleEditor->onAudioFileDropped (r.contentId, r.sourceFile);
            return;
        }
        // The pasted audio becomes a file of the project, then the clip's source.
        if (r.audio == nullptr || !(r.sampleRate > 0.0))
            return;
        const auto file = clipFiles->projectSamples.writeClipSampleFile (r.contentId, r.name, *r.audio, r.sampleRate, 32);
        Virodad::replaceSampleSourceWithFile (store, r.contentId, file, r.sampleRate,
                                              r.audio->getNumSamples() / r.sampleRate, {}, {}, false);
    };
    clipEditors->sampleEditor->onAudioFileDropped = [this] (juce::int64 contentId, const juce::File& file)
    {
        // The file joins the project's samples and becomes the clip's source.
        juce::AudioFormatManager formats;
        Virodad::registerAudioFormats (formats);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr || !(reader->sampleRate > 0.0) || reader->lengthInSamples <= 0)
            return;
        Virodad::SampleSourceReplacement request;
        request.contentId = contentId;
        request.sourceFile = file.getFullPathName();
        request.sampleRate = reader->sampleRate;
        request.lengthSeconds = (double)reader->lengthInSamples / reader->sampleRate;
        replaceSampleSource (request);
    };
    clipEditors->sampleEditor->onCreateMidiTrack =
        [this] (juce::int64 contentId, const std::vector<Virodad::SampleEditorContainer::PitchMidiNoteSpec>& notes)
    {
        // A new instrument track "<clip> notes" with one clip replaying the sung notes where they were sung.
        const auto* audio = store.getState().findContent (contentId);
        const int before = (int)store.getState().tracks.size();
        if (audio == nullptr || notes.empty() || before >= HostAudioProcessor::maxTracks)
            return;
        const auto placed = Virodad::voiceNotesClip (notes, engine.getTempoMap(), audio->startBeat, audio->contentStartOffset);
        if (placed.notes.size() == 0)
            return;
        const auto name = (audio->name.isNotEmpty() ? audio->name : juce::String ("Voice")) + " notes";
        const auto trackId = store.nextEntityId();
        const auto clipId = store.nextEntityId();
        const auto undo = [] (const char* label, bool merge = false)
        { return VirodadStore::makeActionUndoInfo (label, true, merge); };
        {
            const VirodadStore::StateStore::ScopedTransaction step (store, "Copy voice notes to MIDI track");
            store.dispatch (VirodadStore::AddTrackAction{(int)VirodadStore::TrackState::Type::Instrument, -1, trackId, {},
                                                         {}, -1, undo ("Add track")});
            if ((int)store.getState().tracks.size() != before + 1)
                return;
            store.dispatch (VirodadStore::SetTrackNameAction{before, name, undo ("Rename track")});
            VirodadStore::CreateContentAction create;
            create.trackIndex = before;
            create.type = 0;
            create.startBeat = placed.startBeat;
            create.lengthBeats = placed.lengthBeats;
            create.name = name;
            create.sampleRate = 44100.0;
            create.contentId = clipId;
            create.targetTrackId = trackId;
            create.undo = undo ("Create clip");
            store.dispatch (create);
            store.dispatch (VirodadStore::SetContentNotesAction{clipId, placed.notes, undo ("Edit notes", true)});
        }
        refreshArrangementAndMixerViews();
    };
    // A selection made a clip of its own: a file of the project on the source
    // clip's track, at the first bar line after that clip.
    clipEditors->sampleEditor->onCreateSampleClip = [this] (juce::int64 contentId, const juce::AudioBuffer<float>& audio, double rate,
                                               const juce::String& name)
    {
        if (audio.getNumChannels() < 1 || audio.getNumSamples() < 1 || !(rate > 0.0))
            return;
        auto* source = findEngineClip (contentId);
        const int track = source != nullptr ? findTrackIndexForContent (source) : -1;
        if (track < 0)
            return;
        const double bar = (double)juce::jmax (store.getState().project.beatsPerBar, 1);
        const double start = std::ceil ((source->startBeat + source->lengthBeats) / bar) * bar;
        const double seconds = audio.getNumSamples() / rate;
        const double tempo = engine.tempo.load();
        const double beats = juce::jmax (seconds * (tempo > 0.0 ? tempo / 60.0 : 2.0), 0.25);
        const auto file = clipFiles->projectSamples.writeClipSampleFile (contentId, name, audio, rate, 16);
        if (!file.existsAsFile())
            return;
        const auto undo = [] (const char* label) { return VirodadStore::makeActionUndoInfo (label, true, false); };
        {
            const VirodadStore::StateStore::ScopedTransaction step (store, "Create clip from selection");
            store.dispatch (Virodad::writtenSampleClip (track, start, beats, name, file, rate, seconds, store.nextEntityId()));
            store.dispatch (VirodadStore::SetLoopEnabledAction{false, undo ("Toggle loop")});
            store.dispatch (VirodadStore::SetLoopRangeAction{0.0, -1.0, 0, undo ("Set loop range")});
        }
        refreshArrangementAndMixerViews();
    };
    // An edit re-rendered the shown clip: a running preview of it plays the new audio.
    clipEditors->sampleEditor->onShownAudioChanged = [this] (juce::int64 contentId)
    {
        auto& loop = engine.loopState;
        if (activeContent != nullptr && activeContent->uniqueId == contentId && loop.isPreviewMode()
            && loop.kind.load() == LoopStateManager::samplePreview && loop.source.load() == contentId)
            configureContentPreview (loop.rangeStart.load(), loop.rangeEnd.load());
    };
    // The lanes draw the clip from the engine's audio: show its re-render there too.
    clipEditors->sampleEditor->onPreviewAudioChanged = [this] { arrangementPanel->repaint(); };
    // The play button previews the shown clip, or stops that preview.
    clipEditors->sampleEditor->onPlaySample = [this]
    {
        const auto id = clipEditors->sampleEditor->getContent();
        const auto& transport = store.getState().transport;
        if (engine.playing.load() && transport.previewMode == (int)Virodad::PlaySource::sampleClip
            && transport.previewContentId == id)
            stopPlayback();
        else if (id != 0)
            startPlayback (Virodad::PlaySource::sampleClip, id);
    };
    // A gain-handle drag is heard in this clip's running sample preview at once.
    clipEditors->sampleEditor->onLivePreviewGain = [this] (juce::int64 id, float gain)
    {
        auto& loop = engine.loopState;
        if (id != 0 && loop.kind.load() == LoopStateManager::samplePreview && loop.source.load() == id)
            loop.setSampleGain (gain);
    };
    // The editor's notes hold the status line for two seconds; an empty one lets it go.
    clipEditors->sampleEditor->onStatusMessage = [this] (const juce::String& text)
    {
        if (text.isNotEmpty())
            showStatusMessage (text, 2000);
        else
            statusLine->statusHoldUntil = 0;
    };
    // The piano roll's play button does the same for a notes clip.
    pianoRoll.onPlayClip = [this]
    {
        const auto id = pianoRoll.getContent();
        const auto* stored = id != 0 ? store.getState().findContent (id) : nullptr;
        if (stored == nullptr || stored->type != VirodadStore::ContentState::Type::Notes)
            return;
        const auto& transport = store.getState().transport;
        if (engine.playing.load() && transport.previewMode == (int)Virodad::PlaySource::notesClip
            && transport.previewContentId == id)
            stopPlayback();
        else
            startPlayback (Virodad::PlaySource::notesClip, id);
    };
    clipEditors->sampleEditor->onUndo = [this] { return performUndo(); };
    clipEditors->sampleEditor->onRedo = [this] { return performRedo(); };
    // Rendered by a job behind a progress window, as for a freeze.
    clipEditors->sampleEditor->onSettlePitchRenders = [this] (std::function<void()> then)
    {
        auto pending = std::make_shared<std::function<void()>> (std::move (then));
        if (Virodad::pitchRendersSettled (Virodad::pitchRepositoryOf (*this), this, [pending] { (*pending)(); }))
            (*pending)();
    };
    clipEditors->contentEditors.onEditorLoopRangeChanged = [this] (Virodad::IContentEditor* editor, double start, double end)
    { handleEditorLoopRangeChanged (editor, start, end); };
    // A name typed into an editor's clip name renames the open clip.
    clipEditors->contentEditors.onEditorRenamed = [this] (Virodad::IContentEditor*, const juce::String& name)
    {
        if (activeContent == nullptr || store.getState().findContent (activeContent->uniqueId) == nullptr)
            return;
        store.dispatch (VirodadStore::RenameContentAction{activeContent->uniqueId, name,
                                                          VirodadStore::makeActionUndoInfo ("Rename clip", true, false)});
        refreshArrangementAndMixerViews();
    };
    // The freeze pill names its track by id: the index is looked up when it is pressed.
    clipEditors->contentEditors.onRefreezeTrack = [this] (juce::int64 trackId)
    {
        const auto& state = store.getState();
        if (const int index = state.findTrackIndex (trackId); index >= 0 && state.tracks[(size_t) index].frozen)
            freezeTracks ({index});
    };
    clipEditors->contentEditors.onUnfreezeTrack = [this] (juce::int64 trackId)
    {
        if (const int index = store.getState().findTrackIndex (trackId); index >= 0)
            unfreezeTracks ({index});
    };
    clipEditors->beatsEditor = std::make_unique<BeatsEditorContainer>();
    clipEditors->beatsEditor->setContentLookup (resolve);
    clipEditors->beatsEditor->setDeviceManager (&devices); // the rows' note pickers hear the program's MIDI inputs
    clipEditors->beatsBinding = std::make_unique<Virodad::BeatsEditorStoreBinding> (*clipEditors->beatsEditor, store, engine);
    wireBeatsEditorShellCallbacks();
    clipEditors->contentEditors.registerEditor (clipEditors->beatsEditor.get());
    clipEditors->contentEditors.wireEditorCallbacks (clipEditors->beatsEditor.get());

    Virodad::ContentSidePanels::Parts panels;
    panels.container = &clipEditors->contentEditors;
    panels.pianoRoll = &pianoRoll;
    panels.sampleEditor = clipEditors->sampleEditor.get();
    panels.shownClip = [this] { return activeContent; };
    panels.placeToggle = [this] { placeBottomBarButtons(); };
    panels.currentState = [this]() -> const VirodadStore::AppState& { return store.getState(); };
    clipEditors->sidePanels = std::make_unique<Virodad::ContentSidePanels> (std::move (panels));

    Virodad::ContentStateApplier::Parts parts;
    parts.engine = &engine;
    parts.store = &store;
    parts.sync = [this]() -> VirodadStore::StateStoreSync*
    { return stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr; };
    parts.pianoRoll = &pianoRoll;
    parts.sampleEditor = clipEditors->sampleEditor.get();
    parts.beatsEditor = clipEditors->beatsEditor.get();
    parts.contentEditors = &clipEditors->contentEditors;
    parts.shownClip = [this] { return activeContent; };
    parts.findClip = [this] (juce::int64 id) { return findEngineClip (id); };
    parts.showRecordingTake = [this] { Virodad::showRecordingTake (pianoRoll, midiState->liveMidiRecording); };
    parts.currentTrackIndex = &currentTrackIndex;
    parts.refreshClipAutomationParameters = [this] { refreshPianoRollClipAutomationParameters(); };
    parts.syncEditorTrackColour = [this] { syncEditorTrackColour(); };
    parts.updateContentSidePanelToggle = [this] (const VirodadStore::AppState& state)
    {
        if (clipEditors->sidePanels != nullptr)
            clipEditors->sidePanels->updateContentSidePanelToggle (state);
    };
    clipEditors->contentApplier = std::make_unique<Virodad::ContentStateApplier> (std::move (parts));
    clipEditors->pianoRollBinding = std::make_unique<Virodad::PianoRollStoreBinding> (pianoRoll, store,
                                                                         [this] { return clipEditors->contentApplier.get(); });
    wirePianoRollStoreBinding();
    // Clip-automation values read and typed as the track's targets read them.
    const auto clipTrack = [this]
    {
        const int owner = activeContent != nullptr ? findTrackIndexForContent (activeContent) : -1;
        return owner >= 0 ? owner : currentTrackIndex;
    };
    pianoRoll.getLane().formatAutomationValue = [this, clipTrack] (const juce::String& id, float value)
    { return formatAutomationValue (clipTrack(), id, value); };
    pianoRoll.getLane().parseAutomationValue = [this, clipTrack] (const juce::String& id, const juce::String& text)
    { return parseAutomationValueText (clipTrack(), id, text); };
    Virodad::PianoRollAutomationLaneHooks laneHooks;
    laneHooks.shownClip = [this]
    { return activeContent != nullptr && activeContent->type == TrackContent::notesKind ? activeContent : nullptr; };
    laneHooks.ownerTrack = clipTrack;
    laneHooks.presenter = [this] { return arrangementPresenter.get(); };
    laneHooks.showStatus = [this] (const juce::String& text) { showStatusMessage (text, 2000); };
    Virodad::wirePianoRollAutomationLane (pianoRoll.getLane(), pianoRoll.getRoll(), std::move (laneHooks));
}

void AppShell::forgetRemovedContent (const TrackContent* identity)
{
    if (clipEditors->contentApplier != nullptr)
        clipEditors->contentApplier->forgetContent (identity);
}

//==============================================================================
Virodad::ShellStateListener::Hooks AppShell::makeListenerHooks()
{
    Virodad::ShellStateListener::Hooks h;
    h.closeEditorsOfDoomedPlugins = [this] (const VirodadStore::AppState& state)
    {
        Virodad::followTracksOfEditorWindows (state, engine, editorWindows);
        Virodad::closeEditorsOfDoomedPlugins (state, engine, editorWindows);
    };
    h.clearStaleBeatsEditorBindings = [this] (const VirodadStore::AppState& state)
    { Virodad::clearStaleBeatsEditorBindings (state, engine, clipEditors->beatsBinding.get()); };
    h.followRecordArmedTracks = [this] (const VirodadStore::AppState& state)
    { midiState->liveMidiRecording.handleArmedTracksChanged (state); };
    h.autoMuteFailedPlugins = [this] (const VirodadStore::AppState& state)
    { Virodad::postAutoMuteRequests (*this, Virodad::collectAutoMuteRequests (state, engine)); };
    h.watchProcessor = [] (juce::AudioPluginInstance* plugin, int track, bool instrument, int slot)
    { Virodad::PluginGestureUndo::instance().watchProcessor (plugin, track, instrument, slot); };
    h.applyStateToUiStage = [this] (const VirodadStore::AppState& state) { applyStateToUiStage (state); };
    // The paste buttons follow the state's clipboard; the collaborators' locks follow the tracks.
    h.refreshArrangementCommandButtons = [this]
    {
        if (arrangementPanel != nullptr)
            arrangementPanel->refreshToolbarState();
    };
    h.collaborationActive = [this]
    {
        const auto* session = cloud->cloudWorkflow != nullptr ? cloud->cloudWorkflow->getSession() : nullptr;
        return session != nullptr && session->isActive();
    };
    h.refreshCollaboratorLocks = [this] { refreshLockOverlays(); };
    h.archiveProjectClips = [this] (const VirodadStore::AppState& state) { persistProjectClipSnapshots (state); };
    h.publishControlStateEvents = [this] (const VirodadStore::AppState&) { publishControlStateEvents(); };
    clipFiles->clipArchive.clipsFolder = [this] { return ensureProjectStorage() ? clipFiles->projectStorage.getClipsFolder() : juce::File(); };
    clipFiles->clipArchive.onWritten = [this] (const Virodad::ClipArchive::Written& written)
    {
        browserState->deviceCatalogue.addProjectClip (written.archiveId, written.clipName, written.kindName,
                                          written.file.getFullPathName());
    };
    clipFiles->clipArchive.onWriteFailed = [] (const juce::String& code, const juce::String& summary, const juce::String& details,
                                    const juce::String& source) { reportNonstandardCondition (code, summary, details, source); };
    h.describeUiTimings = [this]
    {
        if (!uiRanDirectly.load())
            return juce::String ("(apply was posted via callAsync; ui figure above is only the post)");
        return stateUiApplier->describeTimings() + " reconcile:" + juce::String (reconcileMs, 1);
    };
    // A device restart that drops modulator routes asks for a pass with the
    // store's state. Held by this hook, the watcher lives as long as the sync.
    auto rebindWatcher = std::make_shared<Virodad::ModulatorRebindWatcher> (
        engine,
        [this]
        {
            if (stateListener != nullptr && !shuttingDown)
                stateListener->onStateChanged (store.getState());
        });
    h.installSyncHooks = [this, rebindWatcher] (VirodadStore::StateStoreSync& sync)
    {
        juce::ignoreUnused (rebindWatcher);
        auto& contents = sync.contentRepository();
        contents.setContentRemovedCallback (Virodad::makeContentRemovedCallback (*this));
        contents.setProjectLoadingQuery ([this] { return stateListener != nullptr && stateListener->isProjectLoading(); });
        Virodad::installSampleEditorContentHooks (contents, clipEditors->sampleEditor.get(), [this] { return shuttingDown; });
    };
    return h;
}

Virodad::StateUiApplier::Hooks AppShell::makeUiApplierHooks()
{
    Virodad::StateUiApplier::Hooks h;
    h.engine = &engine;
    h.shuttingDown = &shuttingDown;
    h.stalePlay = &stalePlay;
    // Posted: the applier is in the middle of applying a state. One such step
    // is queued at a time (the flag); it lowers the flag again when it runs.
    h.stalePlayHook = [this]
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (this)]
            {
                if (safe == nullptr || safe->shuttingDown)
                    return;
                safe->stalePlay = false;
                // A take the transport left behind ends as a stop ends it, never silently.
                if (safe->transportState->takeRecorder != nullptr && (safe->transportState->takeRecorder->isActive() || safe->transportState->takeRecorder->isCountingIn()))
                {
                    safe->followEngineFinishedPlaying();
                    return;
                }
                // Only the store's flag is stale: it stops at its own return position.
                VirodadStore::StopAction stop;
                stop.positionBeats = -1.0;
                stop.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
                safe->store.dispatch (stop);
            });
    };
    h.lastRecording = &lastRecording;
    h.currentTrackIndex = &currentTrackIndex;
    h.selectedTracks = &selectedTracks;
    // A drums track picked anywhere (a header, the mixer) brings its kit to the beats editor.
    h.refreshB = [this]
    {
        const auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
        const auto& tracks = store.getState().tracks;
        if (sync != nullptr && currentTrackIndex >= 0 && currentTrackIndex < (int) tracks.size())
            Virodad::bindDrumsTrackPattern (engine.getTrack (currentTrackIndex), tracks[(size_t) currentTrackIndex], *sync,
                                            clipEditors->beatsBinding.get(),
                                            activeContent != nullptr ? activeContent->uniqueId : 0);
    };
    h.pendingInstrumentEditors = &rackState->pendingInstrumentEditors;
    h.pendingEffectEditors = &rackState->pendingEffectEditors;
    h.pendingPresets = [this] { applyPendingInstrumentPrograms(); };
    h.resolveClip = [this] (juce::int64 contentId) -> TrackContent*
    {
        const auto& sync = stateListener->getSyncHolder();
        return sync != nullptr ? sync->findEngineContent (contentId) : nullptr;
    };
    Virodad::fillContentHooks (h, *clipEditors->contentApplier);
    h.selectClip = [this] (TrackContent* clip) { showClipInContentEditors (clip); };
    h.openInstrumentEditor = [this]
    {
        if (editorWindows.instrumentWindows.count (engine.currentTrackIndex) == 0)
            toggleInstrumentEditor (engine.currentTrackIndex);
    };
    h.openEffectEditor = [this] (int slot) { ensureEffectEditorOnCurrentTrack (slot); };
    h.effectTab = [this] (const VirodadStore::AppState& state) { refreshRackViews (state); };
    h.afterPlay = [this] { onTransportStarted(); };
    // A stop that came with the state (not the shell's own stop, e.g. a
    // collaborator's) ends the lit keys and the live automation passes too.
    h.afterStop = [this] { (void) onTransportStopped(); };
    return h;
}

Virodad::ProjectLifecycleController::Callbacks AppShell::makeProjectCallbacks()
{
    Virodad::ProjectLifecycleController::Callbacks c;
    c.onResetEditors = [this] (bool keepCollaborationSession)
    {
        // A new project or a local load ends the collaboration.
        if (!keepCollaborationSession)
            stopCollabSession();
        clearActiveContentEditors();
    };
    c.onStopTransport = [this] { stopPlayback(); };
    c.onSetViewsSuspended = [this] (bool suspended)
    {
        // Every track is replaced meanwhile: the lanes take no pointer input and
        // the arrangement and mixer are rebuilt once at the end.
        if (arrangementPanel != nullptr)
            arrangementPanel->setInteractionSuspended (suspended);
        // A load keeps the message thread busy on purpose: that is no sign of a
        // renderer falling behind, and the stretch it made does not count after.
        rendering->starvationWatch.suspended = suspended;
        if (!suspended)
        {
            rendering->starvationWatch.accumulatedMs = 0.0;
            refreshArrangementAndMixerViews();
        }
    };
    c.onClearProjectCaches = [this]
    {
        // The tracks are reset next: no editor window may outlive its plug-in, and
        // what waits or is remembered by track index or track id is the old project's.
        closeAllEditorWindows();
        rackState->pendingInstrumentEditors.clear();
        rackState->pendingEffectEditors.clear();
        pendingInstrumentPrograms.clear();
        eqTab->slotByTrackId.clear();
    };
    c.onRewatchPluginGestures = [this] { watchAllHostedPlugins(); };
    c.onRefreshInstrumentDisplay = [this]
    {
        // A message still held from before the load was about the old project.
        statusLine->statusHoldUntil = 0;
        statusLine->shownInstrumentStatus.clear();
        uiTickStatusTitle();
        refreshInstrumentPanel();
    };
    c.onRestoreBeatsEditorSettings = [this] (int scheme, int cellWidth, int voices)
    {
        if (clipEditors->beatsEditor != nullptr)
            clipEditors->beatsEditor->applyEditorSettings (scheme, cellWidth, voices);
    };
    c.onShowLoadIssues = [safe = juce::WeakReference<AppShell> (this)] (const ProjectPersistence::LoadIssueList& issues)
    {
        if (auto* shell = safe.get())
            shell->showProjectLoadIssuesDialog (issues);
    };
    c.onLog = [] (const juce::String& line) { write (line); };
    c.onSavedBaselineChanged = [this] (const VirodadStore::AppState& state) { savedBaseline = state; };
    c.onBeforeStateRebuild = [this]
    {
        // The grid choices are the user's, not the project's: read them off the
        // combos now so the new state is brought back to them.
        readGridCombos();
        stateListener->advanceUiGeneration();
    };
    c.onEngineBuiltFromLoadedState = [this] (const VirodadStore::AppState& loaded)
    { stateListener->engineNotesBuiltFrom (loaded); };
    c.onPopulateNewProject = [this] { createFirstRunProject(); };
    c.onFileChooserActive = [this] (bool active) { setFileChooserOpen (active); };
    c.onProjectLoadingChanged = [this] (bool loading) { stateListener->setProjectLoading (loading); };
    c.getUseProjectAbsoluteColors = [this] { return values.useProjectAbsoluteColors; };
    c.getProjectsFolder = [this] { return resolveProjectsFolder(); };
    c.getLoopEnabledDefault = [this] { return values.loopEnabled; };
    c.onNewProjectCreated = [this]
    {
        // The old storage is released as the project it served; the new one serves an untitled one.
        resetProjectStorage();
        clipFiles->projectStorage.setProjectPath ({});
        // Remote clients learn of the new project as of any other.
        if (controlHost != nullptr)
            controlHost->publishProjectState();
    };
    c.onProjectFileAdopted = [this] (const juce::File& file) { takeUpStorageOf (file); };
    c.onProjectOpened = [this] (const juce::String&)
    {
        adoptProjectSampleFiles();
        menuItemsChanged();
        // Published once the project is in: a remote open reports only that the load started.
        if (controlHost != nullptr)
            controlHost->publishProjectState();
    };
    c.onProjectSaved = [this] (const juce::String& path)
    {
        clipFiles->projectStorage.setProjectPath (path);
        menuItemsChanged();
    };
    return c;
}

void AppShell::watchAllHostedPlugins()
{
    Virodad::ShellStateListener::forEachHostedPlugin (
        engine, [] (juce::AudioPluginInstance* plugin, int track, bool instrument, int slot)
        { Virodad::PluginGestureUndo::instance().watchProcessor (plugin, track, instrument, slot); });
}

//==============================================================================
void AppShell::applyStateToUiStage (const VirodadStore::AppState& state)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        uiRanDirectly = true;
        Virodad::applyStateToUiSteps (*this, state);
        return;
    }
    uiRanDirectly = false;
    Virodad::postDeferredUiApply (*this, state);
}

void AppShell::applyStateWithUiApplier (const VirodadStore::AppState& state)
{
    if (stateUiApplier == nullptr)
        return;
    stateUiApplier->apply (state);
    updateToolbarFromState (state);
    giveBeatsEditorChoices(); // bus and instrument tracks come and go with the state
    refreshInstrumentOutputTargets();
    followTempoInContentPreview (state.project.bpm);
    refreshSamplePreviewParams(); // a played sample clip's gain and fade edits are heard at once
    refreshArrangement();
    if (gridSnap->gridSnapActionToken != 0) // once the settings' choices are read
        applyGridSnapChoice();
}

juce::int64 AppShell::getStateGeneration() const
{
    return stateListener != nullptr ? (juce::int64)stateListener->getUiGeneration() : 0;
}

void AppShell::refreshRackViews (const VirodadStore::AppState&)
{
    refreshRackTabIfShown(); // a hidden rack catches up on the clock's slower pass
    refreshBeatsEditorTrackChoices();
    refreshInstrumentOutputTargets();
    if (mixer != nullptr)
        mixer->getPanel().repaint();
    // The tab bar's buttons and the EQ views follow the same state.
    placeBottomBarButtons();
    // A popped-out "EQ" tab shows without ever becoming the strip's current tab.
    if (eqTab->view == nullptr && tabSets->bottomTabs.poppedOutTabNames().contains ("EQ"))
        ensureBottomEqView();
    refreshEqDetailView (eqTab->view.get());
    syncEffectDetailWindows();
}

Virodad::BottomBarButtonPlaces AppShell::Steps<StateTag>::bottomBarButtonPlaces (const AppShell& shell)
{
    Virodad::BottomBarContext context;
    context.bottomPanelVisible = shell.values.bottomPanelVisible && shell.tabSets->bottomTabs.isVisible();
    context.currentTab = shell.tabSets->bottomTabs.getCurrentTabName();
    context.tabCanOpenInWindow = shell.tabSets->bottomTabs.canPopOut (context.currentTab);
    context.contentSidePanelOffered = shell.clipEditors->sidePanels != nullptr && shell.clipEditors->sidePanels->isContentSidePanelAvailable();
    context.rackTabExists = shell.tabSets->bottomTabs.indexOfTab ("Rack") >= 0;
    context.rackShowsMasterChain = shell.rackState->rackShowsMaster;
    const auto bar = shell.tabSets->bottomTabs.getBounds().withHeight (shell.tabSets->bottomTabs.getTabBarDepth());
    return Virodad::placeBottomBarButtons (context, bar);
}

void AppShell::placeBottomBarButtons()
{
    bottomBarButtons.apply (Steps<StateTag>::bottomBarButtonPlaces (*this));
    // The popped-out tabs' header buttons follow their twins beside the tab bar.
    tabSets->bottomTabSet.refreshHeaderControls();
}

// The bottom bar's "Bypass all effects on this track" button: 24 x 20 at
// the tab bar's right end while the Rack tab shows a track's rack, else hidden.
void AppShell::layoutRackBypassAllButton() { bottomBarButtons.placeRackBypassAll (Steps<StateTag>::bottomBarButtonPlaces (*this).rackBypassAll); }

//==============================================================================
// The shell's stop: a count-in and a running take end, the engine stops
// when it plays, recorded or stopped at the song end, and the store follows.
void AppShell::stopPlayback()
{
    cancelPendingCountIn();
    const bool wasRecording = transportState->takeRecorder != nullptr && transportState->takeRecorder->isActive();
    if (wasRecording)
        stopRecordingAndCommitTakes();
    TransportCoordinator transport (engine, store);
    VirodadStore::StopAction action;
    action.positionBeats = -1.0;
    action.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
    if (const auto beat = transport.stopReturnBeat())
        action.positionBeats = *beat;
    Virodad::endLiveAutomationAtPlayhead (automationWriteEngine, engine);
    if (engine.playing.load() || wasRecording || engine.stoppedAtEnd.load())
        transport.stopEngineOnly();
    clearPianoRollActiveKeys(); // the keyboard's lit keys go dark with the transport
    store.dispatch (action);
}

// A count-in, a take and the engine stopped, the store following (the
// browser previews' stop).
void AppShell::stopTransport()
{
    // A stop ends a count-in and a running take before the engine stops.
    cancelPendingCountIn();
    stopRecordingAndCommitTakes();
    clearPianoRollActiveKeys(); // the keyboard's lit keys go dark with the transport
    Virodad::endLiveAutomationAtPlayhead (automationWriteEngine, engine);
    TransportCoordinator (engine, store).stopEngineAndSyncStore();
}

void AppShell::newProject()
{
    if (nativeDialogOpen || shuttingDown)
        return;
    confirmDiscardUnsavedChanges (juce::translate ("Create New Project"),
                                  juce::translate ("Create new project, are you sure? Any unsaved changes will be lost."),
                                  [this] { projectLifecycle->newProject(); });
}

void AppShell::openProject()
{
    if (nativeDialogOpen || shuttingDown)
        return;
    confirmDiscardUnsavedChanges (juce::translate ("Open Project"),
                                  juce::translate ("Open project, are you sure? Any unsaved changes will be lost."),
                                  [this] { projectLifecycle->loadProject (testMode, fileChooser); });
}

void AppShell::saveProject()
{
    // A cloud project saves to the cloud.
    if (cloud->cloudWorkflow != nullptr && cloud->cloudWorkflow->cloudProjectId.isNotEmpty())
    {
        saveCloudProject();
        return;
    }
    if (!nativeDialogOpen && !shuttingDown && projectLifecycle != nullptr)
        projectLifecycle->saveProject (testMode, fileChooser);
}

void AppShell::saveProjectAs()
{
    if (!nativeDialogOpen && !shuttingDown)
        projectLifecycle->saveProjectAs (fileChooser);
}

// Opens a project file after asking about unsaved changes (the open-document request).
void AppShell::openProjectFile (const juce::File& file)
{
    if (nativeDialogOpen || shuttingDown || file == juce::File() || !file.existsAsFile() || projectLifecycle == nullptr)
        return;
    auto load = [this, file]
    { projectLifecycle->startProjectLoad (Virodad::ProjectLifecycleController::openRequestFor (file)); };
    // Test runs replace the project without a question.
    if (testMode)
    {
        load();
        return;
    }
    confirmDiscardUnsavedChanges (juce::translate ("Open Project"),
                                  juce::translate ("Open project, are you sure? Any unsaved changes will be lost."),
                                  std::move (load));
}

// "Yes" or nothing unsaved: the continuation runs past the cloud-save guard.
void AppShell::confirmDiscardUnsavedChanges (const juce::String& title, const juce::String& text,
                                             std::function<void()> proceed)
{
    if (!store.getState().isDirty)
    {
        guardUnconfirmedCloudSave (std::move (proceed));
        return;
    }
    Virodad::ThemedDialog::showOkCancel (
        title, text,
        [safe = juce::WeakReference<AppShell> (this), proceed] (bool yes)
        {
            // Past the dialog's own answer, so what follows may open its own dialog.
            if (yes && safe != nullptr && !safe->shuttingDown)
                safe->runAfterDialogDismissal ([safe, proceed]
                                               {
                                                   if (safe != nullptr)
                                                       safe->guardUnconfirmedCloudSave (proceed);
                                               });
        },
        this, juce::translate ("Yes"), juce::translate ("No"));
}

//==============================================================================
void AppShell::clearActiveContentEditors()
{
    // A project change: no editor may keep showing, playing or binding a clip of the old
    // project, and the old project's sample copies are not this one's.
    clearProjectSampleMaps();
    activeContent = nullptr;
    arrangementPanel->setActiveContent (0);
    engine.loopState.stopPreview();
    for (auto* editor : clipEditors->contentEditors.getEditors())
    {
        editor->setContent (0);
        editor->setTitle ({});
    }
    clipEditors->contentEditors.clearActiveEditor();
    // The arrangement no longer marks a clip as the one being edited.
    refreshArrangement();
    // An empty "Content" tab is not what the user is left looking at. The tab
    // itself stays: opening a clip and the control API select it by name.
    if (tabSets->bottomTabs.getCurrentTabName() == "Content" && !tabSets->bottomTabs.poppedOutTabNames().contains ("Content"))
        if (const int index = tabSets->bottomTabs.indexOfTab (getDefaultBottomTabName()); index >= 0)
            tabSets->bottomTabs.setCurrentTabIndex (index, false);
    if (clipEditors->beatsBinding != nullptr)
    {
        clipEditors->beatsBinding->bindContent (nullptr);
        clipEditors->beatsBinding->setEngine (nullptr);
    }
    // The piano roll shows no clip: no placement and no clip-automation targets.
    loadSelectedClipIntoPianoRoll();
    syncEditorTrackColour();
}

namespace
{
const juce::Identifier scrollPending ("scrollToNotesPending");
}

void AppShell::cancelPendingScrollToNotes()
{
    pianoRoll.getProperties().set (scrollPending, false);
    pianoRoll.cancelAutoScroll();
}

// The selected clip's editor in the Content tab, or the empty overlay.
void AppShell::showClipInContentEditors (TrackContent* clip)
{
    // Runs after every state change that leaves a clip selected: the editors
    // are bound again only when the clip or its recording flag changed, so an
    // edit elsewhere neither reloads nor scrolls them.
    const bool fresh = clip == nullptr || clip != activeContent || clip->isRecording != activeContentRecording;
    activeContent = clip;
    arrangementPanel->setActiveContent (clip != nullptr ? clip->uniqueId : 0);
    activeContentRecording = clip != nullptr && clip->isRecording;
    syncEditorTrackColour();
    // The roll scrolls to a newly shown clip's notes once they are there (a
    // new clip's notes may come with a later change), and never again for it.
    auto& rollProperties = pianoRoll.getProperties();
    const auto scrollOnceNotesAreThere = [this, &rollProperties]
    {
        if ((bool)rollProperties[scrollPending] && !pianoRoll.getRoll().getNotes().empty())
        {
            rollProperties.set (scrollPending, false);
            pianoRoll.autoScrollToNotes();
        }
    };
    if (!fresh)
    {
        if (auto* editor = clipEditors->contentEditors.getActiveEditor(); editor != nullptr && clip != nullptr)
            editor->setTitle (clip->name); // a rename
        scrollOnceNotesAreThere();
        return;
    }
    if (contentPresenter != nullptr)
        contentPresenter->showContentInEditors (clip);
    rollProperties.set (scrollPending, clip != nullptr && clip->type == TrackContent::notesKind);
    if (clip == nullptr)
        return;
    if (clipEditors->contentApplier != nullptr)
        clipEditors->contentApplier->applyContentStateToEditors (store.getState());
    scrollOnceNotesAreThere();
}

void AppShell::showStateInContentEditorPresenter (const VirodadStore::AppState& state)
{
    if (contentPresenter != nullptr && !shuttingDown)
        contentPresenter->showBeatsContent (state);
}

// Every JSON control command runs here (message thread); the reply is
// built by the command, never thrown.
juce::var AppShell::executeControlCommand (const juce::String& method, const juce::var& params)
{
    if (controlHost == nullptr)
        return Virodad::makeControlError ("SHUTTING_DOWN", "Application is shutting down");
    return controlHost->executeControlCommand (method, params);
}

Virodad::ShellStateListener& AppShell::getStateListener() noexcept { return *stateListener; }
