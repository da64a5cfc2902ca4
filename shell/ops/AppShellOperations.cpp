// The shell operations' parts made once the store exists: the take recorder,
// the undo upkeep, the first project storage folder and the folder takes
// stream into; and the storage commands.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/WindowOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/state/ClipFilesState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellStateListener.h"
#include "shell/state/MidiState.h"
#include "shell/ops/AutomationRecording.h"
#include "shell/ops/ClipArchive.h"
#include "shell/ops/ProjectSampleFiles.h"

#include "Common/AppLog.h"
#include "Common/RenderPathGuard.h"
#include "engine/recording/TakeDiskStream.h"
#include "plugins/PluginGestureUndo.h"
#include "shell/ops/StorageSessions.h"
#include "shell/state/BrowserState.h"
#include "widgets/ThemedDialog.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ops/RecorderTakeService.h"
#include "browser/BrowserDropController.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/LiveTakeOverlays.h"
#include "shell/ops/MidiRecorderService.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/ops/UndoMaintenance.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"
#include "shell/state/ViewOps.h"

Virodad::ShellTransportState::ShellTransportState() : liveTakeOverlays (std::make_unique<LiveTakeOverlays>()) {}

Virodad::ShellTransportState::~ShellTransportState() = default;

Virodad::TakeRecorder& AppShell::getTakeRecorder() noexcept { return *transportState->takeRecorder; }

Virodad::LiveAudioTakePreview& AppShell::getLiveAudioTakePreview() noexcept { return *transportState->liveAudioTakePreview; }

std::vector<Virodad::RecordingTakeClip>& AppShell::getRecordingNoteClips() { return transportState->recordingNoteClips; }

std::vector<Virodad::RecordingTakeClip>& AppShell::getRecordingAudioClips() { return transportState->recordingAudioClips; }

void ShellTransportOps::markSongLengthDirty (AppShell& shell) noexcept
{ shell.transportState->songLengthDirty = true; }

void ShellWindowOps::buildShellOperations (AppShell& shell)
{
    auto& gestures = Virodad::PluginGestureUndo::instance();
    shell.undoUpkeep = std::make_unique<Virodad::UndoMaintenance> (
        shell.store, Virodad::UndoMaintenance::GestureHistory{[&gestures] { return gestures.undoCount(); },
                                                        [&gestures] { return gestures.redoCount(); },
                                                        [&gestures] { return gestures.oldestUndoSerial(); },
                                                        [&gestures] (int n) { return gestures.trimOldest (n); }});
    // Plug-in gestures keep a history of their own: the buttons and the history
    // view follow it, and the user's moves reach the automation recorder.
    gestures.onHistoryChanged = [safe = juce::WeakReference<AppShell> (&shell)]
    {
        if (safe != nullptr)
        {
            safe->updateUndoRedoButtons();
            safe->refreshUndoHistoryView();
        }
    };
    gestures.onParameterChanged = [safe = juce::WeakReference<AppShell> (&shell)] (int track, juce::String id, float value)
    {
        // What a plug-in reports from inside its render is its own doing, and a
        // post from there would allocate on the audio thread.
        if (Virodad::isOnRenderPath())
            return;
        juce::MessageManager::callAsync ([safe, track, id = std::move (id), value]
                                         {
                                             if (safe != nullptr)
                                                 safe->recordParameterAutomation (track, id, value);
                                         });
    };

    Virodad::TakeRecorder::Services services{shell.store, shell.engine};
    services.findEngineClip = [&shell] (juce::int64 id) -> TrackContent*
    {
        auto* sync = shell.stateListener != nullptr ? shell.stateListener->getSyncHolder().get() : nullptr;
        return sync != nullptr ? sync->findEngineContent (id) : nullptr;
    };
    services.selectedTrack = [&shell] { return shell.currentTrackIndex; };
    services.showStatus = [&shell] (const juce::String& text) { shell.showStatusMessage (text); };
    services.showToast = [&shell] (const juce::String& text) { shell.showToast (text); };
    services.inputLatencySamples = [&shell] { return shell.engine.deviceInputLatencySamples.load(); };
    services.outputLatencySamples = [&shell] { return shell.engine.deviceOutputLatencySamples.load(); };
    services.samples = &shell.clipFiles->projectSamples;
    services.liveMidi = &shell.midiState->liveMidiRecording;
    services.automationPending = [&shell] { return !shell.automationBuffer.isEmpty(); };
    services.clearAutomation = [&shell] { shell.clearParameterAutomationBuffer(); };
    services.commitAutomation = [&shell] { shell.commitParameterAutomationBuffer(); };
    services.holdHistoryTrims = [&shell] (bool held) { shell.undoUpkeep->setTrimsHeld (held); };
    // At the start the views show the take clips; at the end the piano roll reloads what was kept.
    services.refreshViews = [&shell]
    {
        shell.refreshArrangementAndMixerViews();
        if (shell.transportState->takeRecorder != nullptr && !shell.transportState->takeRecorder->isActive())
        {
            shell.loadSelectedClipIntoPianoRoll();
            if (shell.transportState->liveAudioTakePreview != nullptr)
                shell.transportState->liveAudioTakePreview->reset();
            shell.updateLiveMidiTakePreviews(); // the lanes drop the take's overlays with it
        }
    };
    // The take is selected as it is made; the user keeps the view they record from.
    services.takeClipCreating = [&shell] (juce::int64 id)
    {
        if (shell.contentPresenter != nullptr)
            shell.contentPresenter->setPendingContent (id);
    };
    services.bitDepth = [&shell] { return shell.values.recordingBitDepth; };
    services.restoreSongLoop = [&shell] { ShellTransportOps::restoreSongLoopRange (shell); };
    services.deviceTimingText = [&shell]
    {
        auto* device = shell.devices.getCurrentAudioDevice();
        return device == nullptr ? juce::String()
                                 : "device=" + device->getName() + " type=" + device->getTypeName()
                                       + " bufferSamples=" + juce::String (device->getCurrentBufferSizeSamples());
    };
    shell.transportState->takeRecorder = std::make_unique<Virodad::TakeRecorder> (std::move (services));
    shell.transportState->liveAudioTakePreview = std::make_unique<Virodad::LiveAudioTakePreview> (Virodad::LiveAudioTakePreview::Services{
        shell.engine, [&shell] (juce::int64 id) { return shell.findEngineClip (id); }, {},
        [&shell] (juce::int64 id) { shell.clipEditors->sampleEditor->refreshGrowingClip (id); }, [&shell] { ShellViewOps::refreshArrangement (shell); }});

    Virodad::RecorderTakeHost recorderHost;
    recorderHost.samplesFolder = [&shell] { return shell.ensureProjectStorage() ? shell.getSamplesFolder() : juce::File(); };
    recorderHost.bitDepth = [&shell] { return shell.values.recordingBitDepth; };
    recorderHost.pushState = [&shell] (int track, int slot, const juce::var& state)
    {
        using namespace VirodadStore;
        if (track < 0)
            shell.store.dispatch (SetMasterInternalEffectStateAction{slot, state, makeActionUndoInfo ("Update master internal effect", true, true)});
        else
            shell.store.dispatch (SetInternalEffectStateAction{track, slot, state, makeActionUndoInfo ("Update internal effect", true, true)});
    };
    recorderHost.tellUser = [&shell] (const juce::String& text) { shell.showToast (text); };
    recorderHost.announceSampleFile = [&shell] (const juce::File& file) { shell.clipFiles->projectSamples.registerProjectSampleFile (file); };
    recorderHost.dropFile = [&shell] (const juce::File& file, int track, double beat)
    {
        if (shell.browserDropController == nullptr || !file.existsAsFile())
            return;
        const auto& tracks = shell.store.getState().tracks;
        if (track >= 0 && track < (int) tracks.size() && tracks[(size_t) track].type == VirodadStore::TrackState::Type::Audio)
            shell.browserDropController->handleSampleDrop (track, file, beat);
        else
            shell.browserDropController->handleSampleDropToNewTrackAtBeat (file.getFullPathName(), beat);
        shell.refreshArrangementAndMixerViews(); // a new track needs its mixer strip too
    };
    // The engine's own position: the store's playhead does not follow playback.
    recorderHost.transportBeat = [&shell]
    {
        const double rate = shell.engine.getEngineSampleRate();
        return rate > 0.0 ? shell.engine.getTempoMap().secondsToBeat ((double) shell.engine.positionSamples.load() / rate) : 0.0;
    };
    shell.transportState->recorderTakes = std::make_unique<Virodad::RecorderTakeService> (std::move (recorderHost));
    ShellWindowOps::makeMidiRecorderService (shell);

    shell.automationWriteEngine.onCommit = [&shell] (const Virodad::AutomationWriteEngine::Commit& pass)
    { Virodad::commitLiveAutomationPass (shell.store, pass); };
    shell.automationWriteEngine.onWriteMaskChanged = [&shell] (std::vector<Virodad::AutomationWriteMask::Entry> entries)
    { shell.engine.publishAutomationWriteMask (std::move (entries)); };
    shell.automationWriteEngine.resolveTrackIndex = [&shell] (juce::int64 trackId) { return shell.store.getState().findTrackIndex (trackId); };
    shell.automationWriteEngine.setMode (shell.store.getState().project.automationMode);

    shell.resetProjectStorage();
    // Takes stream straight into the project's samples, under names no file there has.
    Virodad::setTakeStreamTargetProvider (
        [safe = juce::WeakReference<AppShell> (&shell)] (const juce::String& base)
        {
            // Called on the message thread when a lane is armed.
            if (safe == nullptr || safe->transportState->recorderTakes == nullptr)
                return Virodad::TakeStreamTarget{};
            return safe->transportState->recorderTakes->makeTakeStreamTarget (base);
        });
}

juce::File AppShell::getSamplesFolder() const { return clipFiles->projectStorage.getSamplesFolder(); }

juce::File AppShell::getBackupsFolder() const { return clipFiles->projectStorage.getBackupsFolder(); }

Virodad::ProjectStorage& AppShell::getProjectStorage() noexcept { return clipFiles->projectStorage; }

Virodad::ProjectSampleFiles& AppShell::getProjectSampleFiles() noexcept { return clipFiles->projectSamples; }

bool AppShell::ensureProjectSampleFolders() { return clipFiles->projectStorage.ensure(); }

bool AppShell::ensureProjectStorage()
{
    return clipFiles->projectStorage.ensure();
}

void AppShell::resetProjectStorage()
{
    // The copies and the browser's project samples and clips go with the storage.
    clearProjectSampleMaps();
    // The archive's queued writes land first: the storage decides from what it holds whether it stays.
    clipFiles->clipArchive.reset();
    if (clipFiles->projectStorage.reset())
        browserState->deviceCatalogue.republishProjectLists();
}

// A project file about to open: a storage this program left for it takes
// over from a still unused one, its clip archive kept as it is.
void AppShell::takeUpStorageOf (const juce::File& projectFile)
{
    const auto path = projectFile.getFullPathName();
    clipFiles->clipArchive.waitForWrites(); // a clip file on its way counts as written
    // The storage of the project open before keeps what was written to it: the
    // opened project never copies its samples there.
    if (!clipFiles->projectStorage.isUnused())
        resetProjectStorage();
    // Only a storage nothing was written to yet gives way: files in it belong to this run.
    if (clipFiles->projectStorage.isUnused() && clipFiles->projectStorage.getProjectFolder() != juce::File())
    {
        auto earlier = Virodad::StorageSessions::finishedStorageFor (resolveProjectsFolder(), path);
        if (earlier == juce::File())
            earlier = Virodad::StorageSessions::finishedStorageFor (Virodad::ProjectStorage::defaultProjectsFolder(), path);
        if (earlier != juce::File() && earlier != clipFiles->projectStorage.getProjectFolder())
        {
            clearProjectSampleMaps();
            clipFiles->projectStorage.setProjectPath (path);
            if (clipFiles->projectStorage.adopt (earlier))
            {
                Virodad::StorageSessions::sweepBackupTemporaries (clipFiles->projectStorage.getBackupsFolder());
                const int kept = clipFiles->clipArchive.adoptFiles (clipFiles->projectStorage.getClipsFolder());
                Virodad::AppLog::write ("[Storage] " + path + " takes up its earlier storage "
                                        + earlier.getFullPathName() + " (" + juce::String (kept) + " archived clips kept)");
            }
            return;
        }
    }
    clipFiles->projectStorage.setProjectPath (path);
}

void AppShell::openProjectFolder()
{
    const auto folder = clipFiles->projectStorage.getProjectFolder();
    if (!folder.isDirectory() && !ensureProjectStorage())
    {
        Virodad::ThemedDialog::showMessage ("Project Folder", "No active project storage folder is available.", this);
        return;
    }
    const auto shown = clipFiles->projectStorage.getProjectFolder();
    if (!shown.isDirectory())
    {
        Virodad::ThemedDialog::showMessage ("Project Folder", "The project folder does not exist:\n" + shown.getFullPathName(),
                                            this);
        return;
    }
    // The path is one argument of its own: no shell reads it.
    juce::ChildProcess opener;
    opener.start (juce::StringArray{"xdg-open", shown.getFullPathName()}, 0);
}

// A control's move on an automation target (track -1: the master): into the
// take's buffer while recording, to the live writer while playing, else nothing.
void AppShell::recordParameterAutomation (int trackIndex, const juce::String& targetId, float value)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::WeakReference<AppShell> (this), trackIndex, targetId, value]
                                         {
                                             if (safe != nullptr)
                                                 safe->recordParameterAutomation (trackIndex, targetId, value);
                                         });
        return;
    }
    const auto& state = store.getState();
    const int mode = state.project.automationMode;
    const bool inRange = trackIndex >= -1 && trackIndex < (int)state.tracks.size();
    const bool recording = engine.recording.load();
    Virodad::AppLog::verbose ("[RecAutoDiag] recordParameterAutomation track=" + juce::String (trackIndex) + " param="
                              + targetId + " val=" + juce::String (value) + " gateOk="
                              + juce::String (recording && mode != 0 && inRange ? 1 : 0)
                              + " recEnabled=" + juce::String (recording ? 1 : 0) + " autoMode=" + juce::String (mode));
    if (targetId.isEmpty() || mode == 0 || !inRange)
        return;
    const double rate = engine.getEngineSampleRate();
    const double beat = rate > 0.0 ? engine.getTempoMap().secondsToBeat ((double)engine.positionSamples.load() / rate) : -1.0;
    if (beat < 0.0)
        return;
    if (recording)
    {
        automationBuffer.add (trackIndex, targetId, beat, value);
        return;
    }
    if (!engine.playing.load())
        return;
    automationWriteEngine.setMode (mode);
    const auto trackId = trackIndex >= 0 ? state.tracks[(size_t)trackIndex].trackId : juce::int64 (0);
    const auto liveId = targetId.startsWith ("track:") ? targetId.substring (6) : targetId;
    automationWriteEngine.recordValue (trackIndex, liveId, beat, value, juce::Time::getMillisecondCounter(), trackId);
    // A touch pass ends once its control has rested: checked half a second after each move.
    // The message loop's timers may fire up to a tick early, before the pass has rested
    // 450 ms; that check is made once more, so the last move's pass never stays open.
    struct TouchCheck
    {
        static void after (juce::WeakReference<AppShell> safe, bool again)
        {
            juce::Timer::callAfterDelay (500, [safe, again]
                                         {
                                             if (safe == nullptr)
                                                 return;
                                             auto& writer = safe->automationWriteEngine;
                                             writer.commitIdleTouches (juce::Time::getMillisecondCounter());
                                             if (again && writer.openPassCount() > 0 && writer.getMode() == 1)
                                                 after (safe, false);
                                         });
        }
    };
    if (mode == 1)
        TouchCheck::after (this, true);
}

void AppShell::clearParameterAutomationBuffer()
{
    automationBuffer.clear();
}

void AppShell::commitParameterAutomationBuffer()
{
    Virodad::AppLog::verbose ("[RecAutoDiag] commitParameterAutomationBuffer entries="
                              + juce::String ((int)automationBuffer.getEntries().size()));
    automationBuffer.commit (store);
}
