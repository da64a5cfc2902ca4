// The shell's fifteen periodic tasks on its one frame clock, in the order
// they run within a tick. The engine is read once per tick into the cached
// status, by whichever task asks first; tasks whose views or services are
// not in this build keep their place in the order and do nothing.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/WindowOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/StatusLineState.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/ClockState.h"
#include "shell/state/RackState.h"
#include "rack/RackTabComponent.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/PluginEditorGuards.h"
#include "shell/state/MidiState.h"
#include "shell/state/CloudState.h"
#include "shell/state/RenderState.h"
#include "shell/ops/TrackHeaderMeterFeed.h"
#include "shell/MainToolbar.h"
#include "shell/ToolbarIndicators.h"
#include "widgets/OutputVisualizer.h"
#include "rack/FloatingPluginWindow.h"
#include "shell/FloatingPluginWindow.h"
#include "remote/ControlStateTopics.h"
#include "shell/ops/CloudProjectWorkflow.h"

#include "Common/AppLog.h"
#include "platform/ProcessMemory.h"
#include "plugins/PluginGestureUndo.h"
#include "remote/ControlSnapshots.h"
#include "shell/ops/EngineNoticeScan.h"
#include "shell/ops/SidechainLevelFeed.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "sync/TransportCoordinator.h"

#include <utility>
#include "widgets/ThemedDialog.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/ToolbarText.h"
#include "shell/ops/RecorderTakeService.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ops/OfflineRenderTransport.h"
#include "shell/ops/TakeRecorder.h"

#include <vector>
#include "shell/ops/UndoMaintenance.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/ViewOps.h"
#include "shell/state/MidiOps.h"

// The clock tasks' own steps, which only this file calls.
namespace
{
struct ClockTaskTag;
}
template <>
struct AppShell::Steps<ClockTaskTag>
{
    static void quitWhenPlaybackFinished (AppShell& shell);
};

using Virodad::AppLog::write;

void AppShell::registerUiClockTasks()
{
    clockState->clockTasks.clear();
    // The tick's first act: the cached engine status goes stale.
    clockState->frameClock.setFrameStartHook ([this] { clockState->engineUiSnapshot.markDirty(); });
    clockState->engineUiSnapshot.setCpuLoadSource ([this]
                                       { return devices.getCurrentAudioDevice() != nullptr ? devices.getCpuUsage() : 0.0; });

    struct Task
    {
        const char* name;
        int periodMs;
        void (AppShell::*body)();
    };
    static constexpr Task tasks[] = {
        {"engineDrains", 50, &AppShell::uiTickEngineDrains},
        {"collab", 50, &AppShell::uiTickCollab},
        {"fpsHud", 50, &AppShell::uiTickFpsHud},
        {"undoMaintenance", 50, &AppShell::uiTickUndoMaintenance},
        {"transportFollowups", 50, &AppShell::uiTickTransportFollowups},
        {"inputDevices", 50, &AppShell::uiTickInputDevices},
        {"autosaveSchedule", 1000, &AppShell::uiTickAutosaveSchedule},
        {"recordingAndStartup", 50, &AppShell::uiTickRecordingAndStartup},
        {"statusAndTitle", 50, &AppShell::uiTickStatusTitle},
        {"wsPublish", 50, &AppShell::uiTickWsPublish},
        {"floatingWindows", 50, &AppShell::uiTickFloatingWindows},
        {"metersAndRings", 50, &AppShell::uiTickMeters},
        {"playheads", 50, &AppShell::uiTickPlayheads},
        {"instrumentCrashScan", 50, &AppShell::uiTickInstrumentCrashScan},
        {"nonFiniteAudioScan", 250, &AppShell::uiTickNonFiniteAudioScan},
    };
    for (const auto& task : tasks)
        clockState->clockTasks.push_back (
            clockState->frameClock.addEntry (task.periodMs, nullptr, false, [this, body = task.body]
            {
                if (!ShellTransportOps::engineStateBeingLoaded (*this))
                    (this->*body)();
            }, task.name));
}

// While a project load's thread writes the engine's message-side state
// (its musical-time maps, tracks and payload slots), the window's clock
// tasks that read it wait for the load to end.
bool ShellTransportOps::engineStateBeingLoaded (const AppShell& shell) noexcept
{
    return shell.engine.projectLoadInProgress.load (std::memory_order_acquire);
}

Virodad::UiFrameClock& AppShell::getFrameClock() noexcept { return clockState->frameClock; }

namespace
{
// The engine's status copied once per frame.
const Virodad::EngineStatus& engineTelemetry (Virodad::ShellClockState& clock, const VirodadStore::StateStore& store)
{
    if (!clock.engineUiSnapshot.isDirty())
        return clock.engineUiSnapshot.current();
    // Rows for every state track, also one whose index lies beyond the list.
    const auto& tracks = store.getState().tracks;
    int rows = (int)tracks.size();
    for (const auto& track : tracks)
        rows = juce::jmax (rows, track.index + 1);
    return clock.engineUiSnapshot.refresh (rows);
}
} // namespace

void AppShell::uiTickEngineDrains()
{
    engine.drainMidiOutRing (512);
    // The render only raises this flag (it may not post from the audio
    // thread); the refresh itself clears it again.
    if (engine.latencyRefreshRequested.load (std::memory_order_relaxed))
        engine.refreshLatencyPlanIfChanged();
}

void AppShell::uiTickCollab()
{
    if (cloud->cloudWorkflow == nullptr || shuttingDown)
        return;
    cloud->cloudWorkflow->publishCollabPresence ([this]
                                          {
                                              auto* presence = new juce::DynamicObject();
                                              double beat = 0.0;
                                              int track = -1;
                                              if (arrangementPanel->getPointerBeatAndTrack (beat, track))
                                              {
                                                  auto* cursor = new juce::DynamicObject();
                                                  cursor->setProperty ("beat", beat);
                                                  cursor->setProperty ("track", track);
                                                  presence->setProperty ("cursor", juce::var (cursor));
                                              }
                                              const auto& transport = store.getState().transport;
                                              if (transport.playing)
                                                  presence->setProperty ("playhead", transport.positionBeats);
                                              if (transport.recording)
                                                  presence->setProperty ("isRecording", true);
                                              return juce::var (presence);
                                          });
    pumpCloudSampleSync();
}

void AppShell::pumpCloudSampleSync()
{
    // The sync itself runs at most every 1500 ms, and only while a cloud session is live.
    if (cloud->cloudWorkflow != nullptr)
        cloud->cloudWorkflow->tick();
}

void AppShell::uiTickFpsHud()
{
    // The load monitor's summary of the main window's own paints, once a second.
    if (titleBar == nullptr)
        return;
    if (titleBar->getFpsClock().tick (juce::Time::currentTimeMillis()) && values.showFps)
        titleBar->setFpsText (rendering->guiLoadMonitor.formatHudText());
}

void AppShell::uiTickUndoMaintenance()
{
    if (undoUpkeep == nullptr)
        return;
    const auto report = undoUpkeep->run (juce::Time::currentTimeMillis());
    if (report.historyChanged)
        refreshUndoHistoryView();
    if (report.logLine.isNotEmpty())
        write (report.logLine);
    if (report.toastText.isNotEmpty())
        showToast (report.toastText);
    if (report.budgetChecked && onUndoHistoryMemoryText)
        onUndoHistoryMemoryText (report.memoryText);
    updateUndoRedoButtons();
}

void AppShell::uiTickTransportFollowups()
{
    const auto& status = engineTelemetry (*clockState, store);
    // Playback ended by itself: the store follows.
    if (!status.playing)
        ShellTransportOps::followEngineFinishedPlaying (*this);
    if (transportState->takeRecorder != nullptr && transportState->takeRecorder->isCountingIn())
    {
        auto& takes = *transportState->takeRecorder;
        // A count-in whose take could not start (its tracks went) leaves the record button idle again.
        takes.serviceCountIn (juce::Time::getMillisecondCounterHiRes());
        if (!takes.isCountingIn())
            toolbar.showRecording (store.getState().transport.recording);
    }
    // The beats editor's play button follows a solo preview that ends by itself.
    if (clipEditors->beatsEditor != nullptr)
        clipEditors->beatsEditor->setPlayingSolo (isBeatsClipPlayingSolo (clipEditors->beatsEditor->getContent()));
}

void ShellTransportOps::followEngineFinishedPlaying (AppShell& shell)
{
    if (shell.shuttingDown || !shell.store.getState().transport.playing || shell.engine.playing.load())
        return;
    // A take the transport left behind ends as a stop ends it (committed
    // or discarded, with its status line), never silently.
    if (shell.transportState->takeRecorder != nullptr && (shell.transportState->takeRecorder->isActive() || shell.transportState->takeRecorder->isCountingIn()))
    {
        shell.stopPlayback();
        return;
    }
    // Live passes end where the song ended, before the stop moves the playhead back.
    Virodad::endLiveAutomationAtPlayhead (shell.automationWriteEngine, shell.engine);
    const TransportCoordinator transport (shell.engine, shell.store);
    VirodadStore::StopAction stop;
    stop.positionBeats = transport.stopReturnBeat().value_or (-1.0);
    stop.undo = VirodadStore::makeActionUndoInfo ("Stop", false, false);
    shell.store.dispatch (stop);
    shell.transportState->playbackEndedByItself = true;
    TransportCoordinator (shell.engine, shell.store).stopEngineOnly();
}

void AppShell::uiTickInputDevices()
{
    ShellMidiOps::rebuildClaimedControllers (*this);
    if (midiState->midiReconcilePending && juce::Time::getMillisecondCounter() >= midiState->midiReconcileDueMs)
    {
        midiState->midiReconcilePending = false;
        performMidiDeviceReconcile();
    }
    if (values.keyboardPianoEnabled)
        pollTypingPiano();
}

void AppShell::uiTickAutosaveSchedule()
{
    checkAutosaveDue();
}

void AppShell::uiTickRecordingAndStartup()
{
    drainTrackMidiInputRecording();
    updateLiveAudioTakePreviews();
    updateLiveMidiTakePreviews();
    refreshHeldNotesInPianoRoll();
    if (transportState->recorderTakes != nullptr)
        transportState->recorderTakes->service ([this] (const Virodad::RecorderVisitor& visit) { Virodad::forEachRecorderEffect (engine, visit); });
    serviceMidiRecorderEffects();
    // Once, on the first run with the shell inside its window.
    if (!windowSizeRestored && findParentComponentOfClass<juce::DocumentWindow>() != nullptr)
    {
        windowSizeRestored = true;
        applySavedWindowSize();
    }
    Steps<ClockTaskTag>::quitWhenPlaybackFinished (*this);
}

void AppShell::Steps<ClockTaskTag>::quitWhenPlaybackFinished (AppShell& shell)
{
    // Finished: the song played to its end once, whether the engine stopped
    // there by itself or the loop took it round again.
    const auto passes = shell.engine.songEndPasses.load (std::memory_order_acquire);
    const bool passed = passes != std::exchange (shell.transportState->songEndPassesSeen, passes);
    const bool ended = std::exchange (shell.transportState->playbackEndedByItself, false);
    if (!(passed || ended) || !shell.engine.exitAfterPlay.exchange (false)) // asked once
        return;
    Virodad::AppLog::write ("Playback finished, exiting...");
    // Nothing more of this pass runs on a window that is going away.
    shell.clockState->frameClock.abortCurrentTick();
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void AppShell::uiTickStatusTitle()
{
    ShellWindowOps::updateTitle (*this);
    // The badge repaints only when its state changes.
    if (titleBar != nullptr)
        titleBar->setCloudBadgeState (cloud->cloudWorkflow != nullptr ? cloud->cloudWorkflow->cloudBadgeState() : 0);
    const auto now = juce::Time::getMillisecondCounter();
    if (statusLine->statusHoldUntil != 0 && now < statusLine->statusHoldUntil)
        return;
    statusLine->statusHoldUntil = 0;
    const auto& status = engineTelemetry (*clockState, store);
    const auto* track = engine.getTrack (currentTrackIndex);
    const auto name = track != nullptr && track->hostedInstrument != nullptr && track->instrumentName.isNotEmpty()
                          ? track->instrumentName
                          : juce::String ("(none)");
    const auto text = "Instrument: " + name + (status.playing ? "  |  Playing..." : "  |  Stopped");
    if (text != statusLine->shownInstrumentStatus)
    {
        statusLine->shownInstrumentStatus = text;
        statusLine->statusLabel.setText (text, juce::dontSendNotification);
    }
}

void AppShell::uiTickWsPublish()
{
    // Control-server topics, each built only while some client subscribed to it.
    if (controlServer == nullptr || controlHost == nullptr)
    {
        midiInputTopicWanted.store (false);
        return;
    }
    auto& server = controlServer->getServer();
    midiInputTopicWanted.store (server.hasSubscribers ("midi.input"));
    const auto& state = store.getState();
    // The peaks come from the snapshot this frame has taken already, not from the engine again.
    const auto& status = engineTelemetry (*clockState, store);
    if (status.playing && server.hasSubscribers ("transport.state"))
        server.setNamedValue ("transport.state", buildTransportStateJson());
    if (server.hasSubscribers ("mixer.peaks"))
    {
        juce::Array<juce::var> tracks;
        for (const auto& track : state.tracks)
        {
            if (track.index < 0 || track.index >= HostAudioProcessor::maxTracks || track.index >= Virodad::EngineStatus::maxRows)
                continue;
            const auto [left, right] = status.trackPeak[(size_t) track.index];
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("trackIndex", track.index);
            entry->setProperty ("peakL", left);
            entry->setProperty ("peakR", right);
            tracks.add (juce::var (entry));
        }
        const auto [masterLeft, masterRight] = status.masterPeak;
        auto* peaks = new juce::DynamicObject();
        peaks->setProperty ("tracks", tracks);
        peaks->setProperty ("masterPeakL", masterLeft);
        peaks->setProperty ("masterPeakR", masterRight);
        server.setNamedValue ("mixer.peaks", juce::var (peaks));
    }
}

juce::var AppShell::buildTransportStateJson()
{
    if (controlHost == nullptr)
        return {};
    return Virodad::transportStateToVar (store.getState(), Virodad::transportFactsOf (*controlHost));
}

void AppShell::uiTickFloatingWindows()
{
    // Floating editor windows keep themselves in view and follow the main
    // window. Hiding one may close it and change the tables, so the windows
    // are gathered first and each is checked to be still there.
    std::vector<juce::Component::SafePointer<::FloatingPluginWindow>> shown;
    auto gather = [&shown] (juce::Component* window)
    {
        if (auto* floating = dynamic_cast<::FloatingPluginWindow*> (window))
            shown.emplace_back (floating);
    };
    for (auto& [track, window] : editorWindows.instrumentWindows)
        gather (window.get());
    for (auto& [key, entry] : editorWindows.effectWindows)
        gather (entry.window.get());
    for (auto& [key, window] : editorWindows.midiEffectWindows)
        gather (window.get());
    // The windows of popped-out tabs: the bottom set's, then the tracks set's.
    tabSets->bottomTabSet.forEachWindow (gather);
    tabSets->tracksTabSet.forEachWindow (gather);
    for (auto& window : shown)
        if (window != nullptr)
            window->syncWithOwner();
}

void AppShell::uiTickMeters()
{
    // The rack's live readings: on every divided frame while its tab shows,
    // on every eighth run while it is hidden.
    if (rackState->rackTab != nullptr && rackState->rackPresenter != nullptr)
    {
        if (Virodad::isShowingCached (*rackState->rackTab))
        {
            rackState->rackHiddenCountdown = 0;
            if (++rackState->rackFrameCount % juce::jmax (1, Virodad::animationDivider.load (std::memory_order_relaxed)) == 0)
                refreshRackView();
        }
        else if (rackState->rackHiddenCountdown > 0)
            --rackState->rackHiddenCountdown;
        else
        {
            refreshRackView();
            rackState->rackHiddenCountdown = 7;
        }
    }
    placeFreezePill();
    // The master view rests in silence; sound on the master or a play wakes it.
    if (auto* view = toolbar.outputVisualizer.get(); view != nullptr && !view->isTicking())
    {
        const auto [left, right] = engine.getMasterMeterLevels();
        if (Virodad::OutputVisualizerFeed::mustWake (engine.playing.load (std::memory_order_relaxed), left, right))
            view->wake();
    }
    // The engine writes the automated master gain per block (-1 while the
    // lane leaves it alone); a relaxed read is enough for a display.
    const float automatedMaster = engine.automatedMasterVolume.load (std::memory_order_relaxed);
    toolbar.masterVolumeKnob.setRingValue (automatedMaster >= 0.0f
                                               ? automatedMaster / (float)Virodad::ToolbarText::maxMasterGain
                                               : -1.0f);
    // The toolbar's meters sample four times a second (reading the working
    // set opens a file) and change only when their shown figures do.
    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    if (nowMs >= clockState->metersSampledAtMs && nowMs - clockState->metersSampledAtMs < clockState->systemMetersPeriodMs)
        return;
    clockState->metersSampledAtMs = nowMs;
    // Without a running device there is no engine figure: the process's share of the machine stands in.
    const auto cpu = devices.getCurrentAudioDevice() != nullptr ? (float)devices.getCpuUsage()
                                                                : toolbar.systemMeters.sampleProcessCpuShare();
    const auto memory = (float)Virodad::processWorkingSetMb();
    const int shownCpu = juce::roundToInt (cpu * 100.0f), shownMemory = juce::roundToInt (memory);
    if (shownCpu == clockState->metersShownCpu && shownMemory == clockState->metersShownMemory)
        return;
    clockState->metersShownCpu = shownCpu;
    clockState->metersShownMemory = shownMemory;
    toolbar.systemMeters.setFigures (cpu, memory, (double)juce::SystemStats::getMemorySizeInMegabytes());
}

void AppShell::uiTickPlayheads()
{
    const auto& status = engineTelemetry (*clockState, store);
    updatePlayPauseButtonImage();
    if (status.recording)
        ShellTransportOps::markSongLengthDirty (*this);
    ShellViewOps::updateToolbarIndicators (*this);
    updateContentEditorPlayheads();
    ShellViewOps::updateArrangementPlayhead (*this);
    clockState->trackHeaderMeters.tick (*arrangementPanel, status, engine, store.getState());
    Virodad::offerSidechainLevels (engine, store.getState());
}

void AppShell::uiTickInstrumentCrashScan()
{
    for (const auto& notice :
         Virodad::scanCrashedInstruments (engine, store.getState(), engine.getEngineSampleRate(), engine.getEngineBlockSize()))
    {
        write (notice.logLine);
        Virodad::ThemedDialog::showMessage (notice.title, notice.text, this);
    }
}

void AppShell::uiTickNonFiniteAudioScan()
{
    const auto& status = engineTelemetry (*clockState, store);
    const auto notices = Virodad::scanNonFiniteAudio (clockState->nonFiniteLimiter, status, engine, store.getState(),
                                                      juce::Time::getMillisecondCounterHiRes() / 1000.0);
    for (const auto& notice : notices)
        write (notice.logLine);
    if (!notices.empty())
        showToast (notices.front().message);
}
