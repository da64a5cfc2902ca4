// The shell's application state: the store, the state listener with its
// hooks, the UI apply stage, and the project lifecycle with its commands.

#include "app/settings/SettingsFile.h"
#include "editors/ContentEditorBase.h"
#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "shell/AppShell.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/BottomBarButtonSet.h"
#include "shell/BottomBarButtons.h"
#include "shell/ContentEditorContainer.h"
#include "shell/PluginEditorGuards.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/RecentProjectsList.h"
#include "shell/ShellStateListener.h"
#include "shell/StateUiApplier.h"
#include "shell/ops/ClipArchive.h"
#include "shell/ops/ContentTabPresence.h"
#include "shell/ops/DrumsTrackBeatsBinding.h"
#include "shell/ops/PendingInstrumentPrograms.h"
#include "shell/ops/PlaySource.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/ops/TrackFreeze.h"
#include "shell/ops/WrittenSampleClip.h"
#include "shell/state/BrowserState.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/ClipFilesState.h"
#include "shell/state/CloudState.h"
#include "shell/state/ContentPreviewOps.h"
#include "shell/state/EffectWindowOps.h"
#include "shell/state/EqTabState.h"
#include "shell/state/GridSnapState.h"
#include "shell/state/MidiState.h"
#include "shell/state/RackState.h"
#include "shell/state/RenderState.h"
#include "shell/state/StatusLineState.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/TransportOps.h"
#include "shell/state/TransportState.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"
#include "sync/LoadIssue.h"
#include "theme/AppearanceChoices.h"

#include "shell/ModulatorRebindWatcher.h"
#include <cmath>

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
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserDropController.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/stems/StemSeparationController.h"
#include "plugins/PluginGestureUndo.h"
#include "remote/ControlReplies.h"
#include "shell/AutoMuteFailedPlugins.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "shell/BottomBarButtons.h"
#include "shell/ClipInfoPanel.h"
#include "shell/ClipMoveController.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ContentStateApplier.h"
#include "shell/EffectSelectionHost.h"
#include "shell/PianoRollStoreBinding.h"
#include "shell/RecordingPianoRoll.h"
#include "shell/SampleEditorStoreBinding.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ShellMixer.h"
#include "shell/StateSyncCallbacks.h"
#include "shell/state/DialogOps.h"
#include "shell/state/ViewOps.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "sync/TransportCoordinator.h"
#include "widgets/EffectDetailView.h"
#include "widgets/SongwritingPartnerPanel.h"
#include "widgets/ThemedDialog.h"

// The application state's own steps, which only this file calls.
namespace
{
struct StateTag;
}
template <> struct AppShell::Steps<StateTag>
{
    static Virodad::BottomBarButtonPlaces bottomBarButtonPlaces (const AppShell& shell);
    static Virodad::ShellStateListenerHooks makeListenerHooks (AppShell& shell);
    static Virodad::StateUiApplierHooks makeUiApplierHooks (AppShell& shell);
    static Virodad::ProjectLifecycleCallbacks makeProjectCallbacks (AppShell& shell);
    static void buildContentEditors (AppShell& shell);
};

using Virodad::AppLog::write;

void AppShell::initializeStateStore()
{
    // The UI apply's hooks point at the content step: it exists first.
    Steps<StateTag>::buildContentEditors (*this);
    stateUiApplier = std::make_unique<Virodad::StateUiApplier> (Steps<StateTag>::makeUiApplierHooks (*this));
    stateListener = std::make_unique<Virodad::ShellStateListener> (engine, store, stateSync,
                                                                   Steps<StateTag>::makeListenerHooks (*this));
    stateListener->initializeStateStore (replayPath);
    savedBaseline = store.getState();

    // The loader creates hosted plug-ins through the sync's format manager,
    // which lives as long as the listener; the controller goes first.
    auto& sync = stateListener->getSyncHolder();
    projectLifecycle = std::make_unique<Virodad::ProjectLifecycleController> (
        *this, engine, sync->formatManager(), store, sync, recentProjects,
        Steps<StateTag>::makeProjectCallbacks (*this));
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
    clipCallbacks.activeClipChanged = [this] (TrackContent* clip)
    { ShellViewOps::showClipInContentEditors (*this, clip); };
    clipCallbacks.contentLayoutChanged = [this] (int, juce::int64)
    {
        if (arrangementPanel != nullptr)
            arrangementPanel->updateContentLayout();
    };
    clipMoveController = std::make_unique<ClipMoveController> (engine, store, stateSync, currentTrackIndex,
                                                               activeContent, std::move (clipCallbacks));

    bottomBarButtons.addTo (*this);
}

void ShellWindowOps::shutDownStateStore (AppShell& shell)
{
    shell.shuttingDown = true;
    if (shell.gridSnap->gridSnapActionToken != 0)
        shell.store.unsubscribeFromActions (std::exchange (shell.gridSnap->gridSnapActionToken, 0));
    shell.controlHost.reset();
    // The session leaves the store's middleware before the store's listeners go.
    shell.cloud->cloudWorkflow.reset();
    shell.cloud->lobby.reset();
    if (shell.stateListener != nullptr)
        shell.stateListener->beginShutdown();
    // The loader thread uses the engine and the sync's format manager to its
    // end: it is stopped (and, past its wait, joined) before either goes.
    if (shell.projectLifecycle != nullptr)
        shell.projectLifecycle->stopLoaderForShutdown();
    shell.fileChooser.reset();
    TransportCoordinator (shell.engine, shell.store).stopEngineOnly();
    shell.editorWindows = {};
    shell.projectLifecycle.reset();
    // The sync goes with the listener, and its content hooks with it; the UI
    // applier's hooks call the content step, so the applier goes before it.
    shell.clipMoveController.reset();
    shell.stateListener.reset();
    shell.stateSync.reset();
    shell.stateUiApplier.reset();
    shell.clipEditors->pianoRollBinding.reset();
    shell.clipEditors->beatsBinding.reset();
    if (shell.clipEditors->beatsEditor != nullptr)
    {
        shell.clipEditors->beatsEditor->onMidiOutputDeviceChosen = nullptr;
        shell.clipEditors->beatsEditor->onPlaySoloToggled = nullptr;
    }
    shell.clipEditors->sampleBinding.reset();
    shell.clipEditors->contentApplier.reset();
    shell.clipEditors->sidePanels.reset();
}

Virodad::ShellClipEditorsState::ShellClipEditorsState (PianoRollEngineAccess pianoRollAccess)
    : pianoRoll (std::make_unique<PianoRollContainer> (std::move (pianoRollAccess))),
      sampleEditor (std::make_unique<SampleEditorContainer>())
{
}

Virodad::ShellClipEditorsState::~ShellClipEditorsState() = default;

Virodad::ClipInfoPanel* AppShell::getClipInfoPanel() const noexcept
{
    return clipEditors->clipInfoPanel.get();
}

Virodad::ContentStateApplier* AppShell::getContentStateApplier() noexcept
{
    return clipEditors->contentApplier.get();
}

Virodad::ContentEditorContainer* AppShell::getContentEditorContainer()
{
    return &clipEditors->contentEditors;
}

SongwritingPartnerWindow* AppShell::getSongwritingPartnerWindow() const noexcept
{
    return clipEditors->partnerWindow.get();
}

Virodad::SampleEditorContainer& AppShell::getSampleEditor() noexcept
{
    return *clipEditors->sampleEditor;
}

void AppShell::Steps<StateTag>::buildContentEditors (AppShell& shell)
{
    const auto resolve = [&shell] (juce::int64 contentId) -> TrackContent*
    {
        const auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
        return sync != nullptr && contentId != 0 ? sync->findEngineContent (contentId) : nullptr;
    };
    shell.pianoRoll.findTrackContent = resolve;
    shell.clipEditors->sampleEditor->contentProvider = resolve;
    shell.clipEditors->contentEditors.registerEditor (&shell.pianoRoll);
    shell.clipEditors->contentEditors.registerEditor (shell.clipEditors->sampleEditor.get());
    // A loop drawn in an editor previews its clip; a typed name renames it.
    shell.clipEditors->contentEditors.wireEditorCallbacks (&shell.pianoRoll);
    shell.clipEditors->contentEditors.wireEditorCallbacks (shell.clipEditors->sampleEditor.get());
    shell.clipEditors->contentEditors.setSampleEditorSidePanel (&shell.clipEditors->sampleEditor->getSidebarHost(),
                                                                Virodad::SampleEditorContainer::sidePanelWidth);
    shell.clipEditors->sampleBinding = std::make_unique<Virodad::SampleEditorStoreBinding> (
        *shell.clipEditors->sampleEditor, shell.store, &shell.engine);
    shell.clipEditors->sampleBinding->knownSampleCopy = [&shell] (const juce::String& path)
    { return shell.clipFiles->projectSamples.knownCopyOf (path); };
    shell.clipEditors->sampleBinding->acceptsGainEdits = [&shell] { return shell.constructed; };
    shell.clipEditors->sampleBinding->onSidePanelWanted = [&shell]
    {
        if (shell.clipEditors->sidePanels == nullptr)
            return;
        shell.clipEditors->sidePanels->samplePreference = true;
        shell.clipEditors->sidePanels->updateContentSidePanelToggle (shell.store.getState());
    };
    shell.clipEditors->sampleEditor->onReplaceSampleSource = [&shell] (const Virodad::SampleReplaceRequest& r)
    {
        // An opened file takes the way of a dropped one.
        if (r.fromFile)
        {
            if (shell.clipEditors->sampleEditor->onAudioFileDropped)
                shell.clipEditors->sampleEditor->onAudioFileDropped (r.contentId, r.sourceFile);
            return;
        }
        // The pasted audio becomes a file of the project, then the clip's source.
        if (r.audio == nullptr || !(r.sampleRate > 0.0))
            return;
        const auto file =
            shell.clipFiles->projectSamples.writeClipSampleFile (r.contentId, r.name, *r.audio, r.sampleRate, 32);
        Virodad::replaceSampleSourceWithFile (shell.store, r.contentId, file, r.sampleRate,
                                              r.audio->getNumSamples() / r.sampleRate, {}, {}, false);
    };
    shell.clipEditors->sampleEditor->onAudioFileDropped = [&shell] (juce::int64 contentId, const juce::File& file)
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
        request.clipName = file.getFileNameWithoutExtension();
        request.sampleRate = reader->sampleRate;
        request.lengthSeconds = (double)reader->lengthInSamples / reader->sampleRate;
        shell.replaceSampleSource (request);
    };
    shell.clipEditors->sampleEditor->onCreateMidiTrack =
        [&shell] (juce::int64 contentId, const std::vector<Virodad::SampleEditorContainer::PitchMidiNoteSpec>& notes)
    {
        // A new instrument track "<clip> notes" with one clip replaying the sung notes where they were sung.
        const auto* audio = shell.store.getState().findContent (contentId);
        const int before = (int)shell.store.getState().tracks.size();
        if (audio == nullptr || notes.empty() || before >= HostAudioProcessor::maxTracks)
            return;
        const auto placed =
            Virodad::voiceNotesClip (notes, shell.engine.getTempoMap(), audio->startBeat, audio->contentStartOffset);
        if (placed.notes.size() == 0)
            return;
        const auto name = (audio->name.isNotEmpty() ? audio->name : juce::String ("Voice")) + " notes";
        const auto trackId = shell.store.nextEntityId();
        const auto clipId = shell.store.nextEntityId();
        const auto undo = [] (const char* label, bool merge = false)
        { return VirodadStore::makeActionUndoInfo (label, true, merge); };
        {
            const VirodadStore::StateStore::ScopedTransaction step (shell.store, "Copy voice notes to MIDI track");
            shell.store.dispatch (VirodadStore::AddTrackAction{
                (int)VirodadStore::TrackState::Type::Instrument, -1, trackId, {}, {}, -1, undo ("Add track")});
            if ((int)shell.store.getState().tracks.size() != before + 1)
                return;
            shell.store.dispatch (VirodadStore::SetTrackNameAction{before, name, undo ("Rename track")});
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
            shell.store.dispatch (create);
            shell.store.dispatch (VirodadStore::SetContentNotesAction{clipId, placed.notes, undo ("Edit notes", true)});
        }
        shell.refreshArrangementAndMixerViews();
    };
    // A selection made a clip of its own: a file of the project on the source
    // clip's track, at the first bar line after that clip.
    shell.clipEditors->sampleEditor->onCreateSampleClip =
        [&shell] (juce::int64 contentId, const juce::AudioBuffer<float>& audio, double rate, const juce::String& name)
    {
        if (audio.getNumChannels() < 1 || audio.getNumSamples() < 1 || !(rate > 0.0))
            return;
        auto* source = shell.findEngineClip (contentId);
        const int track = source != nullptr ? shell.findTrackIndexForContent (source) : -1;
        if (track < 0)
            return;
        const double bar = (double)juce::jmax (shell.store.getState().project.beatsPerBar, 1);
        const double start = std::ceil ((source->startBeat + source->lengthBeats) / bar) * bar;
        const double seconds = audio.getNumSamples() / rate;
        const double tempo = shell.engine.tempo.load();
        const double beats = juce::jmax (seconds * (tempo > 0.0 ? tempo / 60.0 : 2.0), 0.25);
        const auto file = shell.clipFiles->projectSamples.writeClipSampleFile (contentId, name, audio, rate, 16);
        if (!file.existsAsFile())
            return;
        const auto undo = [] (const char* label) { return VirodadStore::makeActionUndoInfo (label, true, false); };
        {
            const VirodadStore::StateStore::ScopedTransaction step (shell.store, "Create clip from selection");
            shell.store.dispatch (Virodad::writtenSampleClip (track, start, beats, name, file, rate, seconds,
                                                              shell.store.nextEntityId()));
            shell.store.dispatch (VirodadStore::SetLoopEnabledAction{false, undo ("Toggle loop")});
            shell.store.dispatch (VirodadStore::SetLoopRangeAction{0.0, -1.0, 0, undo ("Set loop range")});
        }
        shell.refreshArrangementAndMixerViews();
    };
    // An edit re-rendered the shown clip: a running preview of it plays the new audio.
    shell.clipEditors->sampleEditor->onShownAudioChanged = [&shell] (juce::int64 contentId)
    {
        auto& loop = shell.engine.loopState;
        if (shell.activeContent != nullptr && shell.activeContent->uniqueId == contentId && loop.isPreviewMode() &&
            loop.kind.load() == LoopStateManager::samplePreview && loop.source.load() == contentId)
            shell.configureContentPreview (loop.rangeStart.load(), loop.rangeEnd.load());
    };
    // The lanes draw the clip from the engine's audio: show its re-render there too.
    shell.clipEditors->sampleEditor->onPreviewAudioChanged = [&shell] { shell.arrangementPanel->repaint(); };
    // The play button previews the shown clip, or stops that preview.
    shell.clipEditors->sampleEditor->onPlaySample = [&shell]
    {
        const auto id = shell.clipEditors->sampleEditor->getContent();
        const auto& transport = shell.store.getState().transport;
        if (shell.engine.playing.load() && transport.previewMode == (int)Virodad::PlaySource::sampleClip &&
            transport.previewContentId == id)
            shell.stopPlayback();
        else if (id != 0)
            shell.startPlayback (Virodad::PlaySource::sampleClip, id);
    };
    // A gain-handle drag is heard in this clip's running sample preview at once.
    shell.clipEditors->sampleEditor->onLivePreviewGain = [&shell] (juce::int64 id, float gain)
    {
        auto& loop = shell.engine.loopState;
        if (id != 0 && loop.kind.load() == LoopStateManager::samplePreview && loop.source.load() == id)
            loop.setSampleGain (gain);
    };
    // The editor's notes hold the status line for two seconds; an empty one lets it go.
    shell.clipEditors->sampleEditor->onStatusMessage = [&shell] (const juce::String& text)
    {
        if (text.isNotEmpty())
            shell.showStatusMessage (text, 2000);
        else
            shell.statusLine->statusHoldUntil = 0;
    };
    // The piano roll's play button does the same for a notes clip.
    shell.pianoRoll.onPlayClip = [&shell]
    {
        const auto id = shell.pianoRoll.getContent();
        const auto* stored = id != 0 ? shell.store.getState().findContent (id) : nullptr;
        if (stored == nullptr || stored->type != VirodadStore::ContentState::Type::Notes)
            return;
        const auto& transport = shell.store.getState().transport;
        if (shell.engine.playing.load() && transport.previewMode == (int)Virodad::PlaySource::notesClip &&
            transport.previewContentId == id)
            shell.stopPlayback();
        else
            shell.startPlayback (Virodad::PlaySource::notesClip, id);
    };
    shell.clipEditors->sampleEditor->onUndo = [&shell] { return shell.performUndo(); };
    shell.clipEditors->sampleEditor->onRedo = [&shell] { return shell.performRedo(); };
    // Rendered by a job behind a progress window, as for a freeze.
    shell.clipEditors->sampleEditor->onSettlePitchRenders = [&shell] (std::function<void()> then)
    {
        auto pending = std::make_shared<std::function<void()>> (std::move (then));
        if (Virodad::pitchRendersSettled (Virodad::pitchRepositoryOf (shell), &shell, [pending] { (*pending)(); }))
            (*pending)();
    };
    shell.clipEditors->contentEditors.onEditorLoopRangeChanged =
        [&shell] (Virodad::IContentEditor* editor, double start, double end)
    { shell.handleEditorLoopRangeChanged (editor, start, end); };
    // A name typed into an editor's clip name renames the open clip.
    shell.clipEditors->contentEditors.onEditorRenamed = [&shell] (Virodad::IContentEditor*, const juce::String& name)
    {
        if (shell.activeContent == nullptr ||
            shell.store.getState().findContent (shell.activeContent->uniqueId) == nullptr)
            return;
        shell.store.dispatch (VirodadStore::RenameContentAction{
            shell.activeContent->uniqueId, name, VirodadStore::makeActionUndoInfo ("Rename clip", true, false)});
        shell.refreshArrangementAndMixerViews();
    };
    // The freeze pill names its track by id: the index is looked up when it is pressed.
    shell.clipEditors->contentEditors.onRefreezeTrack = [&shell] (juce::int64 trackId)
    {
        const auto& state = shell.store.getState();
        if (const int index = state.findTrackIndex (trackId); index >= 0 && state.tracks[(size_t)index].frozen)
            shell.freezeTracks ({index});
    };
    shell.clipEditors->contentEditors.onUnfreezeTrack = [&shell] (juce::int64 trackId)
    {
        if (const int index = shell.store.getState().findTrackIndex (trackId); index >= 0)
            shell.unfreezeTracks ({index});
    };
    shell.clipEditors->beatsEditor = std::make_unique<BeatsEditorContainer>();
    shell.clipEditors->beatsEditor->setContentLookup (resolve);
    shell.clipEditors->beatsEditor->setDeviceManager (
        &shell.devices); // the rows' note pickers hear the program's MIDI inputs
    shell.clipEditors->beatsBinding =
        std::make_unique<Virodad::BeatsEditorStoreBinding> (*shell.clipEditors->beatsEditor, shell.store, shell.engine);
    ShellWindowOps::wireBeatsEditorShellCallbacks (shell);
    shell.clipEditors->contentEditors.registerEditor (shell.clipEditors->beatsEditor.get());
    shell.clipEditors->contentEditors.wireEditorCallbacks (shell.clipEditors->beatsEditor.get());

    Virodad::ContentSidePanels::Parts panels;
    panels.container = &shell.clipEditors->contentEditors;
    panels.pianoRoll = &shell.pianoRoll;
    panels.sampleEditor = shell.clipEditors->sampleEditor.get();
    panels.shownClip = [&shell] { return shell.activeContent; };
    panels.placeToggle = [&shell] { shell.placeBottomBarButtons(); };
    panels.currentState = [&shell]() -> const VirodadStore::AppState& { return shell.store.getState(); };
    shell.clipEditors->sidePanels = std::make_unique<Virodad::ContentSidePanels> (std::move (panels));

    Virodad::ContentStateApplier::Parts parts;
    parts.engine = &shell.engine;
    parts.store = &shell.store;
    parts.sync = [&shell]() -> VirodadStore::StateStoreSync*
    { return shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr; };
    parts.pianoRoll = &shell.pianoRoll;
    parts.sampleEditor = shell.clipEditors->sampleEditor.get();
    parts.beatsEditor = shell.clipEditors->beatsEditor.get();
    parts.contentEditors = &shell.clipEditors->contentEditors;
    parts.shownClip = [&shell] { return shell.activeContent; };
    parts.findClip = [&shell] (juce::int64 id) { return shell.findEngineClip (id); };
    parts.showRecordingTake = [&shell]
    { Virodad::showRecordingTake (shell.pianoRoll, shell.midiState->liveMidiRecording); };
    parts.currentTrackIndex = &shell.currentTrackIndex;
    parts.refreshClipAutomationParameters = [&shell] { shell.refreshPianoRollClipAutomationParameters(); };
    parts.syncEditorTrackColour = [&shell] { shell.syncEditorTrackColour(); };
    parts.updateContentSidePanelToggle = [&shell] (const VirodadStore::AppState& state)
    {
        if (shell.clipEditors->sidePanels != nullptr)
            shell.clipEditors->sidePanels->updateContentSidePanelToggle (state);
    };
    shell.clipEditors->contentApplier = std::make_unique<Virodad::ContentStateApplier> (std::move (parts));
    shell.clipEditors->pianoRollBinding = std::make_unique<Virodad::PianoRollStoreBinding> (
        shell.pianoRoll, shell.store, [&shell] { return shell.clipEditors->contentApplier.get(); });
    ShellWindowOps::wirePianoRollStoreBinding (shell);
    // Clip-automation values read and typed as the track's targets read them.
    const auto clipTrack = [&shell]
    {
        const int owner = shell.activeContent != nullptr ? shell.findTrackIndexForContent (shell.activeContent) : -1;
        return owner >= 0 ? owner : shell.currentTrackIndex;
    };
    shell.pianoRoll.getLane().formatAutomationValue = [&shell, clipTrack] (const juce::String& id, float value)
    { return shell.formatAutomationValue (clipTrack(), id, value); };
    shell.pianoRoll.getLane().parseAutomationValue =
        [&shell, clipTrack] (const juce::String& id, const juce::String& text)
    { return shell.parseAutomationValueText (clipTrack(), id, text); };
    Virodad::PianoRollAutomationLaneHooks laneHooks;
    laneHooks.shownClip = [&shell]
    {
        return shell.activeContent != nullptr && shell.activeContent->type == TrackContent::notesKind
                   ? shell.activeContent
                   : nullptr;
    };
    laneHooks.ownerTrack = clipTrack;
    laneHooks.presenter = [&shell] { return shell.arrangementPresenter.get(); };
    laneHooks.showStatus = [&shell] (const juce::String& text) { shell.showStatusMessage (text, 2000); };
    Virodad::wirePianoRollAutomationLane (shell.pianoRoll.getLane(), shell.pianoRoll.getRoll(), std::move (laneHooks));
}

void AppShell::forgetRemovedContent (const TrackContent* identity)
{
    if (clipEditors->contentApplier != nullptr)
        clipEditors->contentApplier->forgetContent (identity);
}

//==============================================================================
Virodad::ShellStateListener::Hooks AppShell::Steps<StateTag>::makeListenerHooks (AppShell& shell)
{
    Virodad::ShellStateListener::Hooks h;
    h.closeEditorsOfDoomedPlugins = [&shell] (const VirodadStore::AppState& state)
    {
        Virodad::followTracksOfEditorWindows (state, shell.engine, shell.editorWindows);
        Virodad::closeEditorsOfDoomedPlugins (state, shell.engine, shell.editorWindows);
    };
    h.clearStaleBeatsEditorBindings = [&shell] (const VirodadStore::AppState& state)
    { Virodad::clearStaleBeatsEditorBindings (state, shell.engine, shell.clipEditors->beatsBinding.get()); };
    h.followRecordArmedTracks = [&shell] (const VirodadStore::AppState& state)
    { shell.midiState->liveMidiRecording.handleArmedTracksChanged (state); };
    h.autoMuteFailedPlugins = [&shell] (const VirodadStore::AppState& state)
    { Virodad::postAutoMuteRequests (shell, Virodad::collectAutoMuteRequests (state, shell.engine)); };
    h.watchProcessor = [] (juce::AudioPluginInstance* plugin, int track, bool instrument, int slot)
    { Virodad::PluginGestureUndo::instance().watchProcessor (plugin, track, instrument, slot); };
    h.applyStateToUiStage = [&shell] (const VirodadStore::AppState& state) { shell.applyStateToUiStage (state); };
    // The paste buttons follow the state's clipboard; the collaborators' locks follow the tracks.
    h.refreshArrangementCommandButtons = [&shell]
    {
        if (shell.arrangementPanel != nullptr)
            shell.arrangementPanel->refreshToolbarState();
    };
    h.collaborationActive = [&shell]
    {
        const auto* session =
            shell.cloud->cloudWorkflow != nullptr ? shell.cloud->cloudWorkflow->getSession() : nullptr;
        return session != nullptr && session->isActive();
    };
    h.refreshCollaboratorLocks = [&shell] { shell.refreshLockOverlays(); };
    h.archiveProjectClips = [&shell] (const VirodadStore::AppState& state)
    { shell.persistProjectClipSnapshots (state); };
    h.publishControlStateEvents = [&shell] (const VirodadStore::AppState& state)
    { shell.publishControlStateEvents (state); };
    shell.clipFiles->clipArchive.clipsFolder = [&shell]
    { return shell.ensureProjectStorage() ? shell.clipFiles->projectStorage.getClipsFolder() : juce::File(); };
    shell.clipFiles->clipArchive.onWritten = [&shell] (const Virodad::ClipArchive::Written& written)
    {
        shell.browserState->deviceCatalogue.addProjectClip (written.archiveId, written.clipName, written.kindName,
                                                            written.file.getFullPathName());
    };
    shell.clipFiles->clipArchive.onWriteFailed = [] (const juce::String& code, const juce::String& summary,
                                                     const juce::String& details, const juce::String& source)
    { reportNonstandardCondition (code, summary, details, source); };
    h.describeUiTimings = [&shell]
    {
        if (!shell.uiRanDirectly.load())
            return juce::String ("(apply was posted via callAsync; ui figure above is only the post)");
        return shell.stateUiApplier->describeTimings() + " reconcile:" + juce::String (shell.reconcileMs, 1);
    };
    // A device restart that drops modulator routes asks for a pass with the
    // store's state. Held by this hook, the watcher lives as long as the sync.
    auto rebindWatcher = std::make_shared<Virodad::ModulatorRebindWatcher> (
        shell.engine,
        [&shell]
        {
            if (shell.stateListener != nullptr && !shell.shuttingDown)
                shell.stateListener->onStateChanged (shell.store.getState());
        });
    h.installSyncHooks = [&shell, rebindWatcher] (VirodadStore::StateStoreSync& sync)
    {
        juce::ignoreUnused (rebindWatcher);
        auto& contents = sync.contentRepository();
        contents.setContentRemovedCallback (Virodad::makeContentRemovedCallback (shell));
        contents.setProjectLoadingQuery (
            [&shell] { return shell.stateListener != nullptr && shell.stateListener->isProjectLoading(); });
        Virodad::installSampleEditorContentHooks (contents, shell.clipEditors->sampleEditor.get(),
                                                  [&shell] { return shell.shuttingDown; });
    };
    return h;
}

Virodad::StateUiApplier::Hooks AppShell::Steps<StateTag>::makeUiApplierHooks (AppShell& shell)
{
    Virodad::StateUiApplier::Hooks h;
    h.engine = &shell.engine;
    h.shuttingDown = &shell.shuttingDown;
    h.stalePlay = &shell.stalePlay;
    // Posted: the applier is in the middle of applying a state. One such step
    // is queued at a time (the flag); it lowers the flag again when it runs.
    h.stalePlayHook = [&shell]
    {
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<AppShell> (&shell)]
            {
                if (safe == nullptr || safe->shuttingDown)
                    return;
                safe->stalePlay = false;
                // A take the transport left behind ends as a stop ends it, never silently.
                if (safe->transportState->takeRecorder != nullptr &&
                    (safe->transportState->takeRecorder->isActive() ||
                     safe->transportState->takeRecorder->isCountingIn()))
                {
                    ShellTransportOps::followEngineFinishedPlaying (*safe);
                    return;
                }
                // Only the store's flag is stale: it stops at its own return position.
                VirodadStore::StopAction stop;
                stop.positionBeats = -1.0;
                stop.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
                safe->store.dispatch (stop);
            });
    };
    h.lastRecording = &shell.lastRecording;
    h.currentTrackIndex = &shell.currentTrackIndex;
    h.selectedTracks = &shell.selectedTracks;
    // A drums track picked anywhere (a header, the mixer) brings its kit to the beats editor.
    h.refreshB = [&shell]
    {
        const auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
        const auto& tracks = shell.store.getState().tracks;
        if (sync != nullptr && shell.currentTrackIndex >= 0 && shell.currentTrackIndex < (int)tracks.size())
            Virodad::bindDrumsTrackPattern (shell.engine.getTrack (shell.currentTrackIndex),
                                            tracks[(size_t)shell.currentTrackIndex], *sync,
                                            shell.clipEditors->beatsBinding.get(),
                                            shell.activeContent != nullptr ? shell.activeContent->uniqueId : 0);
    };
    h.pendingInstrumentEditors = &shell.rackState->pendingInstrumentEditors;
    h.pendingEffectEditors = &shell.rackState->pendingEffectEditors;
    h.pendingPresets = [&shell] { shell.applyPendingInstrumentPrograms(); };
    h.resolveClip = [&shell] (juce::int64 contentId) -> TrackContent*
    {
        const auto& sync = shell.stateListener->getSyncHolder();
        return sync != nullptr ? sync->findEngineContent (contentId) : nullptr;
    };
    Virodad::fillContentHooks (h, *shell.clipEditors->contentApplier);
    h.selectClip = [&shell] (TrackContent* clip) { ShellViewOps::showClipInContentEditors (shell, clip); };
    h.openInstrumentEditor = [&shell]
    {
        if (shell.editorWindows.instrumentWindows.count (shell.engine.currentTrackIndex) == 0)
            shell.toggleInstrumentEditor (shell.engine.currentTrackIndex);
    };
    h.openEffectEditor = [&shell] (int slot) { shell.ensureEffectEditorOnCurrentTrack (slot); };
    h.effectTab = [&shell] (const VirodadStore::AppState& state) { shell.refreshRackViews (state); };
    h.afterPlay = [&shell] { shell.onTransportStarted(); };
    // A stop that came with the state (not the shell's own stop, e.g. a
    // collaborator's) ends the lit keys and the live automation passes too.
    h.afterStop = [&shell] { (void)shell.onTransportStopped(); };
    return h;
}

Virodad::ProjectLifecycleController::Callbacks AppShell::Steps<StateTag>::makeProjectCallbacks (AppShell& shell)
{
    Virodad::ProjectLifecycleController::Callbacks c;
    c.onResetEditors = [&shell] (bool keepCollaborationSession)
    {
        // A new project or a local load ends the collaboration.
        if (!keepCollaborationSession)
            shell.stopCollabSession();
        shell.clearActiveContentEditors();
    };
    c.onStopTransport = [&shell] { shell.stopPlayback(); };
    c.onSetViewsSuspended = [&shell] (bool suspended)
    {
        // Every track is replaced meanwhile: the lanes take no pointer input and
        // the arrangement and mixer are rebuilt once at the end.
        if (shell.arrangementPanel != nullptr)
            shell.arrangementPanel->setInteractionSuspended (suspended);
        // A load keeps the message thread busy on purpose: that is no sign of a
        // renderer falling behind, and the stretch it made does not count after.
        shell.rendering->starvationWatch.suspended = suspended;
        if (!suspended)
        {
            shell.rendering->starvationWatch.accumulatedMs = 0.0;
            shell.refreshArrangementAndMixerViews();
        }
    };
    c.onClearProjectCaches = [&shell]
    {
        // The tracks are reset next: no editor window may outlive its plug-in, and
        // what waits or is remembered by track index or track id is the old project's.
        shell.closeAllEditorWindows();
        shell.rackState->pendingInstrumentEditors.clear();
        shell.rackState->pendingEffectEditors.clear();
        shell.pendingInstrumentPrograms.clear();
        shell.eqTab->slotByTrackId.clear();
    };
    c.onRewatchPluginGestures = [&shell] { shell.watchAllHostedPlugins(); };
    c.onRefreshInstrumentDisplay = [&shell]
    {
        // A message still held from before the load was about the old project.
        shell.statusLine->statusHoldUntil = 0;
        shell.statusLine->shownInstrumentStatus.clear();
        shell.uiTickStatusTitle();
        shell.refreshInstrumentPanel();
    };
    c.onRestoreBeatsEditorSettings = [&shell] (int scheme, int cellWidth, int voices)
    {
        if (shell.clipEditors->beatsEditor != nullptr)
            shell.clipEditors->beatsEditor->applyEditorSettings (scheme, cellWidth, voices);
    };
    c.onShowLoadIssues =
        [safe = juce::WeakReference<AppShell> (&shell)] (const ProjectPersistence::LoadIssueList& issues)
    {
        if (auto* shell = safe.get())
            shell->showProjectLoadIssuesDialog (issues);
    };
    c.onLog = [] (const juce::String& line) { write (line); };
    c.onSavedBaselineChanged = [&shell] (const VirodadStore::AppState& state) { shell.savedBaseline = state; };
    c.onBeforeStateRebuild = [&shell]
    {
        // The grid choices are the user's, not the project's: read them off the
        // combos now so the new state is brought back to them.
        ShellViewOps::readGridCombos (shell);
        shell.stateListener->advanceUiGeneration();
    };
    c.onEngineBuiltFromLoadedState = [&shell] (const VirodadStore::AppState& loaded)
    { shell.stateListener->engineNotesBuiltFrom (loaded); };
    c.onPopulateNewProject = [&shell] { shell.createFirstRunProject(); };
    c.onFileChooserActive = [&shell] (bool active) { ShellDialogOps::setFileChooserOpen (shell, active); };
    c.onProjectLoadingChanged = [&shell] (bool loading) { shell.stateListener->setProjectLoading (loading); };
    c.getUseProjectAbsoluteColors = [&shell] { return shell.values.useProjectAbsoluteColors; };
    c.getProjectsFolder = [&shell] { return shell.resolveProjectsFolder(); };
    c.getLoopEnabledDefault = [&shell] { return shell.values.loopEnabled; };
    c.onNewProjectCreated = [&shell]
    {
        // The old storage is released as the project it served; the new one serves an untitled one.
        shell.resetProjectStorage();
        shell.clipFiles->projectStorage.setProjectPath ({});
        // Remote clients learn of the new project as of any other.
        shell.publishProjectState();
    };
    c.onProjectFileAdopted = [&shell] (const juce::File& file) { shell.takeUpStorageOf (file); };
    c.onProjectOpened = [&shell] (const juce::String&)
    {
        shell.adoptProjectSampleFiles();
        shell.menuItemsChanged();
        // Published once the project is in: a remote open reports only that the load started.
        shell.publishProjectState();
    };
    c.onProjectSaved = [&shell] (const juce::String& path)
    {
        shell.clipFiles->projectStorage.setProjectPath (path);
        shell.menuItemsChanged();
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
    ShellViewOps::updateToolbarFromState (*this, state);
    ShellViewOps::giveBeatsEditorChoices (*this); // bus and instrument tracks come and go with the state
    refreshInstrumentOutputTargets();
    ShellContentPreviewOps::followTempoInContentPreview (*this, state.project.bpm);
    refreshSamplePreviewParams(); // a played sample clip's gain and fade edits are heard at once
    ShellViewOps::refreshArrangement (*this);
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
        ShellEffectWindowOps::ensureBottomEqView (*this);
    refreshEqDetailView (eqTab->view.get());
    ShellEffectWindowOps::syncEffectDetailWindows (*this);
}

Virodad::BottomBarButtonPlaces AppShell::Steps<StateTag>::bottomBarButtonPlaces (const AppShell& shell)
{
    Virodad::BottomBarContext context;
    context.bottomPanelVisible = shell.values.bottomPanelVisible && shell.tabSets->bottomTabs.isVisible();
    context.currentTab = shell.tabSets->bottomTabs.getCurrentTabName();
    context.tabCanOpenInWindow = shell.tabSets->bottomTabs.canPopOut (context.currentTab);
    context.contentSidePanelOffered =
        shell.clipEditors->sidePanels != nullptr && shell.clipEditors->sidePanels->isContentSidePanelAvailable();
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
void AppShell::layoutRackBypassAllButton()
{
    bottomBarButtons.placeRackBypassAll (Steps<StateTag>::bottomBarButtonPlaces (*this).rackBypassAll);
}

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
    confirmDiscardUnsavedChanges (
        juce::translate ("Create New Project"),
        juce::translate ("Create new project, are you sure? Any unsaved changes will be lost."),
        [this] { projectLifecycle->newProject(); });
}

void AppShell::loadProject()
{
    if (nativeDialogOpen || shuttingDown || projectLifecycle == nullptr)
        return;
    // Test runs open the test project without a question, as a dropped file does.
    if (testMode)
    {
        projectLifecycle->loadProject (true, fileChooser);
        return;
    }
    confirmDiscardUnsavedChanges (juce::translate ("Open Project"),
                                  juce::translate ("Open project, are you sure? Any unsaved changes will be lost."),
                                  [this] { projectLifecycle->loadProject (testMode, fileChooser); });
}

void AppShell::saveProject()
{
    // A cloud project saves to the cloud.
    if (cloud->cloudWorkflow != nullptr && cloud->cloudWorkflow->cloudProjectId.isNotEmpty())
    {
        saveProjectToCloud();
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
                safe->runAfterDialogDismissal (
                    [safe, proceed]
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
    ShellViewOps::refreshArrangement (*this);
    // No empty "Content" tab is left in the bar (opening a clip puts it back);
    // a popped-out one stays in its window.
    Virodad::hideContentTab (tabSets->bottomTabs, getDefaultBottomTabName());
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

void ShellViewOps::cancelPendingScrollToNotes (AppShell& shell)
{
    shell.pianoRoll.getProperties().set (scrollPending, false);
    shell.pianoRoll.cancelAutoScroll();
}

// The selected clip's editor in the Content tab, or the empty overlay.
void ShellViewOps::showClipInContentEditors (AppShell& shell, TrackContent* clip)
{
    // Runs after every state change that leaves a clip selected: the editors
    // are bound again only when the clip or its recording flag changed, so an
    // edit elsewhere neither reloads nor scrolls them.
    const bool fresh =
        clip == nullptr || clip != shell.activeContent || clip->isRecording != shell.activeContentRecording;
    shell.activeContent = clip;
    shell.arrangementPanel->setActiveContent (clip != nullptr ? clip->uniqueId : 0);
    shell.activeContentRecording = clip != nullptr && clip->isRecording;
    shell.syncEditorTrackColour();
    // The roll scrolls to a newly shown clip's notes once they are there (a
    // new clip's notes may come with a later change), and never again for it.
    auto& rollProperties = shell.pianoRoll.getProperties();
    const auto scrollOnceNotesAreThere = [&shell, &rollProperties]
    {
        if ((bool)rollProperties[scrollPending] && !shell.pianoRoll.getRoll().getNotes().empty())
        {
            rollProperties.set (scrollPending, false);
            shell.pianoRoll.autoScrollToNotes();
        }
    };
    if (!fresh)
    {
        if (auto* editor = shell.clipEditors->contentEditors.getActiveEditor(); editor != nullptr && clip != nullptr)
            editor->setTitle (clip->name); // a rename
        scrollOnceNotesAreThere();
        return;
    }
    if (shell.contentPresenter != nullptr)
        shell.contentPresenter->showContentInEditors (clip);
    rollProperties.set (scrollPending, clip != nullptr && clip->type == TrackContent::notesKind);
    if (clip == nullptr)
        return;
    if (shell.clipEditors->contentApplier != nullptr)
        shell.clipEditors->contentApplier->applyContentStateToEditors (shell.store.getState());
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

Virodad::ShellStateListener& AppShell::getStateListener() noexcept
{
    return *stateListener;
}
