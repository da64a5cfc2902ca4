#include "shell/AppShell.h"
#include "Common/RenderPathGuard.h"
#include "Common/TrackColourThemes.h"
#include "app/StartupOptions.h"
#include "app/settings/SettingsFile.h"
#include "dialogs/SoftwareUpdateChecker.h"
#include "editors/PianoRollContainer.h"
#include "engine/HostAudioProcessor.h"
#include "interchange/midi/SongMidiExport.h"
#include "platform/CredentialStore.h"
#include "remote/tutorial/TutorialPlayer.h"
#include "shell/AutomationWriteEngine.h"
#include "shell/BottomBarButtonSet.h"
#include "shell/ContentEditorContainer.h"
#include "shell/EffectDetailTabHost.h"
#include "shell/FloatingPluginWindow.h"
#include "shell/MainToolbar.h"
#include "shell/PluginEditorGuards.h"
#include "shell/PluginEditorWindow.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/RecentProjectsList.h"
#include "shell/ShellBackgroundTask.h"
#include "shell/ShellLayout.h"
#include "shell/ShellMidiInput.h"
#include "shell/ShellStateListener.h"
#include "shell/ToolbarIndicators.h"
#include "shell/UndoHistoryNavigation.h"
#include "shell/editors/PianoRollEngineAccessFactory.h"
#include "shell/ops/AudioSafeModeWatch.h"
#include "shell/ops/AutomationRecording.h"
#include "shell/ops/AutosaveBackups.h"
#include "shell/ops/BeatsEditorChoices.h"
#include "shell/ops/ClipArchive.h"
#include "shell/ops/ClipCreation.h"
#include "shell/ops/DrumPatternTexts.h"
#include "shell/ops/KitPatternSource.h"
#include "shell/ops/LiveTakeOverlays.h"
#include "shell/ops/MidiRecorderService.h"
#include "shell/ops/PendingInstrumentPrograms.h"
#include "shell/ops/PluginFileScanJob.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/SingerRenderState.h"
#include "shell/ops/SingerRenderWorkerState.h"
#include "shell/ops/TrackFreeze.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/state/AutosaveState.h"
#include "shell/state/BrowserState.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/ClipFilesState.h"
#include "shell/state/ClockState.h"
#include "shell/state/CloudState.h"
#include "shell/state/CommandsState.h"
#include "shell/state/DialogOps.h"
#include "shell/state/DialogState.h"
#include "shell/state/EditorWindowsState.h"
#include "shell/state/EqTabState.h"
#include "shell/state/GridSnapState.h"
#include "shell/state/MidiOps.h"
#include "shell/state/MidiState.h"
#include "shell/state/PreferencesState.h"
#include "shell/state/RackState.h"
#include "shell/state/RenderState.h"
#include "shell/state/SettingsOps.h"
#include "shell/state/StatusLineState.h"
#include "shell/state/StemsSingerState.h"
#include "shell/state/TabSetsState.h"
#include "shell/state/TrackPresetPickerOps.h"
#include "shell/state/TransportState.h"
#include "shell/state/TutorialState.h"
#include "shell/state/ViewOps.h"
#include "shell/state/WindowOps.h"
#include "store/StateStore.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "sync/EffectAutomationLaneKeeper.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/ThemePalette.h"
#include "widgets/ColorPickerButton.h"
#include "widgets/CommandPalette.h"
#include "widgets/NoteSelector.h"
#include "widgets/OutputVisualizer.h"
#include "widgets/ShortcutRegistry.h"
#include "widgets/Splitters.h"
#include "widgets/SystemMeters.h"
#include "widgets/ThemedProgressWindow.h"
#include "widgets/TooltipProvider.h"
#include "widgets/WidgetLooks.h"
#include "widgets/gestures/SyntheticPointerGesture.h"

#include "arrangement/TrackIconCaches.h"
#include "arrangement/presenter/ArrangementPresenter.h"
#include "browser/BrowserPreviewController.h"
#include "shell/ArrangementEditController.h"
#include "shell/ClipInfoPanel.h"
#include "shell/ShellBackground.h"
#include "shell/ops/CloudLibrarySamples.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "shell/ops/ShellLobby.h"
#include "shell/stems/ModelCacheProbe.h"
#include "widgets/CollabIndicators.h"
#include "widgets/CommandShortcuts.h"
#include "widgets/LobbyPanel.h"
#include "widgets/StatusHint.h"

#include "Common/AppLog.h"
#include "Common/MidiTrafficLog.h"
#include "app/FramePacing.h"
#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/StartupMarkers.h"
#include "app/audio/TestAudioDevice.h"
#include "app/settings/SettingsFile.h"
#include "app/settings/SettingsFormat.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "browser/BrowserDropController.h"
#include "browser/BrowserPanel.h"
#include "dialogs/ProjectInfoDialog.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "effecteditors/EffectEditorFactories.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/stems/StemSeparationController.h"
#include "platform/DesktopOpen.h"
#include "plugins/PluginCatalog.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "plugins/clap/ClapPluginFormat.h"
#include "rack/RackPresenter.h"
#include "rack/RackTabComponent.h"
#include "rack/controllers/ControllerRuntimeManager.h"
#include "realtime/TakeDiskStream.h"
#include "remote/server/ControlServerStart.h"
#include "shell/BeatsEditorStoreBinding.h"
#include "shell/ClipMoveController.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ContentStateApplier.h"
#include "shell/EffectSelectionHost.h"
#include "shell/LoadingOverlay.h"
#include "shell/MidiController.h"
#include "shell/MidiDeviceListWatcher.h"
#include "shell/MonitorStreamDrainTimer.h"
#include "shell/PianoRollStoreBinding.h"
#include "shell/RackRuntimeReadings.h"
#include "shell/SampleEditorStoreBinding.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "shell/TestStateServer.h"
#include "shell/editors/PianoRollSettings.h"
#include "shell/ops/LiveAudioTakePreview.h"
#include "shell/ops/RecorderTakeService.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/ops/UndoMaintenance.h"
#include "sync/TransportCoordinator.h"
#include "widgets/EffectDetailView.h"
#include "widgets/GuardableDialogWindow.h"
#include "widgets/MappedKnob.h"
#include "widgets/MidiCCCoalescer.h"
#include "widgets/SongwritingPartnerPanel.h"
#include "widgets/ThemedDialog.h"
#include "widgets/ToastNotification.h"
#include "widgets/tutorial/TutorialControlBar.h"
#include "widgets/tutorial/TutorialInputShield.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "widgets/tutorial/TutorialPopupHost.h"

#include <juce_opengl/juce_opengl.h>

// This file's own steps over the shell's state.
namespace
{
struct ShellTag;
}
template <> struct AppShell::Steps<ShellTag>
{
    // The OpenGL renderer.
    static void decideGpuAtStartup (AppShell& shell);
    static void applyFirstState (AppShell& shell);
    static void postFollowUps (AppShell& shell);
    static void tearDown (AppShell& shell);
};

using Virodad::AppLog::verbose;
using Virodad::AppLog::write;

// The command line's files and switches, in the order the main window
// passes them. `replayFile`: an action trace to replay once the store is up.
// The main window's content and the controller of the application: the
// settings, the notices, the OpenGL renderer, the store with the one state
// listener that drives the engine and the views, the project lifecycle, the
// title bar, the toolbar and the panels between their splitters. Panels of
// later layers keep their place as empty pages.
//
// The members, as the header declares them:
// - Members are declared in the order they are built; the destructor's tear-down runs first, then the members go
//   in reverse order, the frame clock and its tasks (shell/state/ClockState.h) last of all.
// - lookAndFeel: the default while the shell lives; it goes after every component that draws with it.
// - preferences: the credential store, the settings file, its values and its context, each with a name of its own.
// - The application state: declared in the order it is built; shutDownStateStore tears it down first, so the
//   loader thread, the listener and the sync are gone before the store, and the engine outlives them all.
// - trackColourTheme: a colour picked that equals one of the theme's is stored as its index.
// - arrangementEditController: holds the engine, the store, and pointers to currentTrackIndex and activeContent.
// - clipEditors: the piano roll first, then the other editors, their container, panels and bindings.
// - monitorStreamTimer: made with the control server, gone after it and before the host whose tap it reads.
// - midiInSeen, midiOutSeen: the MIDI input thread and the engine's output hooks raise a flag, the playheads task
//   takes it on the message thread; single atomics, nothing to retire.
// - midiInputTopicWanted: the publish tick stores it, the MIDI input thread reads it; a single atomic, nothing to
//   retire.
AppShell::AppShell (HostAudioProcessor& e, juce::AudioDeviceManager& d, const juce::String& instrument,
                    const juce::String& effect, const juce::String& midi, bool autoplayOn, const juce::String& replay,
                    bool test, bool wsControl, int port, Virodad::GpuStartupOverride gpu, const juce::String& project)
    : clockState (std::make_unique<Virodad::ShellClockState> (e)),
      lookAndFeelHeld (std::make_unique<CustomLookAndFeel>()), lookAndFeel (*lookAndFeelHeld), engine (e), devices (d),
      instrumentFile (instrument), effectFile (effect), midiFile (midi), autoplay (autoplayOn), testMode (test),
      wsControlRequested (wsControl), wsControlPort (juce::jlimit (1025, 65535, port)), gpuStartupOverride (gpu),
      preferences (std::make_unique<Virodad::ShellPreferencesState>()), credentials (preferences->credentials),
      settings (preferences->settings), values (preferences->values), context (preferences->context),
      midiState (std::make_unique<Virodad::ShellMidiState> (engine)),
      dialogs (std::make_unique<Virodad::ShellDialogState>()),
      tutorials (std::make_unique<Virodad::ShellTutorialState>()),
      rendering (std::make_unique<Virodad::ShellRenderState>()), replayPath (replay),
      storeHeld (std::make_unique<VirodadStore::StateStore>()), store (*storeHeld),
      effectLaneKeeperHeld (std::make_unique<VirodadStore::EffectAutomationLaneKeeper> (engine, store)),
      effectLaneKeeper (*effectLaneKeeperHeld), recentProjectsHeld (std::make_unique<RecentProjectsList>()),
      recentProjects (*recentProjectsHeld), savedBaselineHeld (std::make_unique<VirodadStore::AppState>()),
      savedBaseline (*savedBaselineHeld), editorWindowsState (std::make_unique<Virodad::ShellEditorWindowsState>()),
      editorWindows (editorWindowsState->windows),
      bottomBarButtonsHeld (std::make_unique<Virodad::BottomBarButtonSet>()), bottomBarButtons (*bottomBarButtonsHeld),
      trackColourTheme (Virodad::trackColorThemeColours ("It's Logical")),
      pendingInstrumentProgramsHeld (std::make_unique<Virodad::PendingInstrumentPrograms>()),
      pendingInstrumentPrograms (*pendingInstrumentProgramsHeld),
      clipEditors (std::make_unique<Virodad::ShellClipEditorsState> (ShellWindowOps::makeShellPianoRollAccess (*this))),
      pianoRoll (*clipEditors->pianoRoll), gridSnap (std::make_unique<Virodad::ShellGridSnapState>()),
      tooltipWindowHeld (std::make_unique<Virodad::TooltipProvider> (this, 1500)), tooltipWindow (*tooltipWindowHeld),
      outputFeedHeld (std::make_unique<Virodad::OutputVisualizerFeed>()), outputFeed (*outputFeedHeld),
      toolbarLookAndFeelHeld (std::make_unique<RawFontLookAndFeel>()), toolbarLookAndFeel (*toolbarLookAndFeelHeld),
      toolbarHeld (std::make_unique<Virodad::MainToolbar>()), toolbar (*toolbarHeld),
      statusLine (std::make_unique<Virodad::ShellStatusLineState>()),
      arrangementPanel (std::make_unique<TracksArrangementPanel>()),
      commands (std::make_unique<Virodad::ShellCommandsState>()),
      shortcutsHeld (std::make_unique<Virodad::ShortcutRegistry>()), shortcuts (*shortcutsHeld),
      rackState (std::make_unique<Virodad::ShellRackState>()),
      stemsSinger (std::make_unique<Virodad::ShellStemsSingerState>()),
      tabSets (std::make_unique<Virodad::ShellTabSetsState>()), eqTab (std::make_unique<Virodad::ShellEqTabState>()),
      browserSlot (std::make_unique<BrowserPanel>()), browserState (std::make_unique<Virodad::ShellBrowserState>()),
      cloud (std::make_unique<Virodad::ShellCloudState>()), verticalSplitterHeld (std::make_unique<VerticalSplitter>()),
      verticalSplitter (*verticalSplitterHeld), horizontalSplitterHeld (std::make_unique<HorizontalSplitter>()),
      horizontalSplitter (*horizontalSplitterHeld),
      workSplitHeld (std::make_unique<Virodad::ShellLayout::WorkAreaSplit>()), workSplit (*workSplitHeld),
      backgroundTaskHeld (std::make_unique<Virodad::ShellBackgroundTask>()), backgroundTask (*backgroundTaskHeld),
      claimedControllersHeld (std::make_unique<Virodad::ClaimedControllerTable>()),
      claimedControllers (*claimedControllersHeld),
      clipFiles (std::make_unique<Virodad::ShellClipFilesState> ([this] { return resolveProjectsFolder(); })),
      transportState (std::make_unique<Virodad::ShellTransportState>()),
      freezeStatusCacheHeld (std::make_unique<Virodad::FreezeStatusCache>()),
      freezeStatusCache (*freezeStatusCacheHeld),
      automationBufferHeld (std::make_unique<Virodad::AutomationRecordBuffer>()),
      automationBuffer (*automationBufferHeld),
      automationWriteEngineHeld (std::make_unique<Virodad::AutomationWriteEngine>()),
      automationWriteEngine (*automationWriteEngineHeld),
      clipDropFilterHeld (std::make_unique<Virodad::ClipDropFilter>()), clipDropFilter (*clipDropFilterHeld),
      typingPianoHeld (std::make_unique<Virodad::TypingPianoKeys>()), typingPiano (*typingPianoHeld),
      autosaveState (std::make_unique<Virodad::ShellAutosaveState>())
{
    // Phase 1: basic services.
    write ("[STARTUP] AppShell ctor START");
    // No shell between the address and the opener, as for every other link the program opens.
    launchInBrowser = [] (const juce::URL& url) { return Virodad::Platform::openWithDesktop (url.toString (true)); };
    // The lane keeper names a parameter the way the automation lanes do.
    effectLaneKeeper.describeParameter = [this] (int t, const juce::String& id)
    { return getAutomationParamName (t, id); };
    // The window dims while a themed dialog sits on the desktop (paintOverChildren).
    Virodad::ThemedDialog::setTopLevelDialogListener (
        [weak = juce::Component::SafePointer<AppShell> (this)] (bool)
        {
            if (weak != nullptr)
                weak->repaint();
        });
    // While a scripted gesture runs, call-outs and menus open inside this window.
    Virodad::TutorialPopupHost::setHostProvider (
        [safe = juce::Component::SafePointer<AppShell> (this)]() -> juce::Component*
        { return safe != nullptr && safe->isTutorialGestureRunning() ? safe.getComponent() : nullptr; });
    // Read-outs of drags in device pop-ups (a matrix cell's depth) show in the status line.
    Virodad::statusHintHandler() = [safe = juce::Component::SafePointer<AppShell> (this)] (const juce::String& text)
    {
        if (safe != nullptr)
            safe->showStatusMessage (text, 3000);
    };
    if (project.isNotEmpty())
    {
        requestedProjectFile = juce::File::getCurrentWorkingDirectory().getChildFile (project);
        write ("[STARTUP] project requested on launch: " + requestedProjectFile.getFullPathName());
    }
    transportCoordinator = std::make_unique<TransportCoordinator> (engine, store);
    // From here on the coordinator is the sanctioned way to move the transport.
    Virodad::setTransportMutationStrict (true);
    // The rack's slots show the built-in effects' panels.
    registerBuiltInEffectEditors();
    // Track headers read their custom icons from here.
    Virodad::setTrackIconsFolder (findIconsResourcesFolder());
    // The shell's own defaults; a key missing from the settings keeps them.
    values.countInEnabled = true;
    values.loopEnabled = true;
    values.keyboardPianoEnabled = true;
    values.tracksPanelHeight = 375;
    values.bottomPanelHeight = 0;
    values.remoteEnabled = wsControlRequested;
    values.remotePort = wsControlPort;
    // Colours a settings file leaves out are the palette's as the window is built.
    {
        const auto& palette = ThemePalette::instance();
        values.rackSidebarGlobalColor = palette.rackSidebarDefault.getARGB();
        values.themePrimaryColor = palette.accent.primary.getARGB();
        values.themeSecondaryColor = palette.accent.secondary.getARGB();
        values.themeTertiaryColor = palette.accent.tertiary.getARGB();
        values.themeRackTopColor = palette.rack.top.getARGB();
        values.themeRackBottomColor = palette.rack.bottom.getARGB();
        values.themeRackTitlebarColor = palette.rack.titleBar.getARGB();
    }

    setWantsKeyboardFocus (true);
    // The coalescer runs before any MIDI input opens, so the MIDI input
    // thread never has to post its start. The controller exists before the
    // settings load, which opens the configured inputs.
    MappedControlHelpers::MidiCCCoalescer::instance().startOnMessageThread();
    midiState->midiController = std::make_unique<MidiController>();
    midiState->midiController->onMessageFromDevice =
        [this] (const juce::MidiMessage& message, const juce::String& name, int port)
    {
        // A running lesson takes no MIDI: nothing is logged, published or offered to a note picker.
        if (!tutorialRunning.load())
        {
            Virodad::TestHostIo::midiTrafficLog().recordInput (message, name, port);
            ShellMidiOps::postMidiInputTopic (*this, message, name, port);
            NoteSelector::broadcastMidiMessage (message); // an open note picker hears the keyboard too
        }
        handleIncomingMidi (message, name, port);
    };
    NoteSelector::setDefaultDeviceManager (&devices);
    midiState->midiController->onOpenFailed = [this] (const juce::String& text)
    {
        write ("[Controllers] " + text.replace ("\n", " "));
        // Test runs see it only through the message hook.
        if (!testMode || shellMessageHook)
            ShellDialogOps::showShellMessage (*this, text.contains ("output(s)") ? "MIDI Output" : "MIDI Input", text);
    };
    // One list of output devices for the menus and the opened ports.
    midiState->midiController->availableOutputs = [this]
    { return midiOutputDevices ? midiOutputDevices() : juce::Array<juce::MidiDeviceInfo>(); };
    midiState->midiDeviceWatcher = std::make_unique<MidiDeviceListWatcher> (*midiState->midiController);
    midiState->midiDeviceWatcher->waitingForDevices = [this]
    { return ShellMidiOps::isConfiguredMidiDeviceClosed (*this); };
    midiState->midiDeviceWatcher->onDeviceListChanged = [this] { requestMidiReconcile ("MIDI device list change"); };
    controllerRuntimes = std::make_unique<Virodad::ControllerRuntimeManager>();
    controllerRuntimes->setControlPort (wsControlPort);
    controllerRuntimes->logger = [] (const juce::String& line) { write (line); };
    midiState->liveMidiRecording.outputLatencySamples = [this] { return engine.deviceOutputLatencySamples.load(); };
    // Posted after each recorded note: the shell may be gone by then.
    midiState->liveMidiRecording.onNoteCommitted = [shell = juce::Component::SafePointer<AppShell> (this)]
    {
        if (shell != nullptr)
            shell->refreshRecordingPianoRoll();
    };

    // The application look-and-feel, the default for every window of the program.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);

    ShellTrackPresetPickerOps::installTrackPresetPickerHooks (*this);
    write ("[STARTUP] AppShell: loadSettings() START...");
    loadSettings();
    write ("[STARTUP] AppShell: loadSettings() DONE");
    recentProjects.onChanged = [this] { menuItemsChanged(); };
    recentProjects.load();
    // The theme file is read now and when the user picks a theme (edits on disk
    // wait for the next start); the user's accent colours stay on top of it.
    auto& themeWatcher = dialogs->themeWatcher;
    themeWatcher.onThemeApplied = [this] { reapplyCustomThemeColours (false); };
    themeWatcher.startWatching (themeWatcher.findThemeFile(), this, 500);
    themeWatcher.stopWatching();
    workSplit.arrangementHeight = juce::jmax (0, values.tracksPanelHeight);
    workSplit.storedBottomHeight = juce::jmax (0, values.bottomPanelHeight);
    initializeStateStore();
    ShellWindowOps::installControlProviders (*this);
    ShellWindowOps::buildShellOperations (*this);
    ShellWindowOps::wireGridSnapChoices (*this);
    devices.addChangeListener (this);
    handleAudioDeviceChanged();
    setProjectInfoStore (store);
    write ("[STARTUP] AppShell: state store ready; wiring controllers...");

    // Phase 2: controllers.
    arrangementEditController =
        std::make_unique<ArrangementEditController> (engine, store, currentTrackIndex, activeContent);
    arrangementEditController->onActiveContentChanged = [this] (TrackContent* clip)
    { arrangementPanel->setActiveContent (clip != nullptr ? clip->uniqueId : 0); };
    arrangementEditController->onClipsCut = [this] (const std::vector<int>& tracks)
    {
        if (arrangementPresenter != nullptr)
            arrangementPresenter->queueAutoCrossfade (tracks);
    };
    Virodad::FramePacing::rateUnratedDisplays(); // for the windows created or moved from here on
    const auto pacing = juce::SystemStats::getEnvironmentVariable ("VIRODAD_GL_PACING", {});
    Virodad::FramePacing::readPacingSwitch (pacing, rendering->swapPacingEnabled, rendering->yieldPacingEnabled);
    if (!rendering->swapPacingEnabled || !rendering->yieldPacingEnabled)
        write ("[GPU] frame pacing: VIRODAD_GL_PACING=" + pacing.trim().toLowerCase() +
               " - the other mechanism is OFF for this run");
    rendering->guiLoadMonitor.rendererName = [this] { return describeRenderer(); };
    rendering->guiLoadMonitor.onSnapshot = [this] (const Virodad::GuiLoadSnapshot& snapshot)
    { logPaintLockPressure (snapshot); };
    rendering->guiLoadMonitor.onSample = [this] (double wallMs, double paintMs) { addGuiLoadSample (wallMs, paintMs); };
    // The load is measured whatever renders the window; it starts once the shell is built.
    clockState->frameClock.setBusyPredicate (Virodad::makeShellBusyPredicate (&rendering->guiLoadMonitor));
    juce::MessageManager::callAsync (
        [weak = juce::Component::SafePointer<AppShell> (this)]
        {
            if (weak != nullptr && !weak->shuttingDown)
                weak->rendering->guiLoadMonitor.start();
        });
    rendering->starvationWatch.onStarved = [this] { handleSustainedGuiStarvation(); };
    rendering->starvationWatch.isActive = [this] { return isOpenGlAttached(); };
    rendering->frameDivisorGovernor = std::make_unique<Virodad::FrameDivisorGovernor>();

    ShellWindowOps::buildSettingsDialogs (*this);
    // A fresh scan restores the default folders first, a resumed one keeps them; the plug-in
    // settings window runs it, made hidden.
    startBackgroundPluginScan = [this] (bool resume)
    {
        auto* settingsDialogs = dialogs->settingsDialogs.get();
        auto* dialog = settingsDialogs != nullptr ? settingsDialogs->ensurePluginSettingsWindow (false) : nullptr;
        if (dialog == nullptr)
            return false;
        dialog->startBackgroundScan (!resume); // ignored while a scan runs
        return dialog->isScanning();
    };
    write ("[STARTUP] AppShell: controllers wired + theme loaded; building toolbar UI...");

    // Phase 3: the fixed parts of the window.
    ShellWindowOps::buildWindowParts (*this);
    toolbar.setLabelLookAndFeel (&toolbarLookAndFeel);
    updateCountInButtonImage();
    updateAutomationButtonImage();
    updateRemoteWebButtonState();
    write ("[STARTUP] AppShell: toolbar built; building BrowserPanel (loads images)...");

    registerAppCommands();
    registerControlSurfaceCommands();
    // Phase 4: the browser and the drop controller its drags reach.
    addChildComponent (*browserSlot);
    ShellWindowOps::setUpBrowserPanel (*this);
    ShellWindowOps::setUpBrowserDrops (*this);
    setBrowserVisible (values.browserPanelVisible);
    write ("[STARTUP] AppShell: BrowserPanel built; building tracks/routing panels...");

    // Phase 5: the tracks area and the bottom panel, then the second wiring stage.
    ShellWindowOps::buildPanels (*this);
    ShellWindowOps::buildArrangement (*this);
    // After the panels: their own command sets join the shortcuts before the user's keys load.
    ShellWindowOps::attachShortcutRegistry (*this);
    ShellViewOps::refreshArrangement (*this);
    write ("[STARTUP] AppShell: panels built; entering initCallbacksPart2 (settings/audio/timers)...");
    write ("[STARTUP] initCallbacksPart2 START (automation callbacks, then settings restore)...");
    Steps<ShellTag>::decideGpuAtStartup (*this);
    write ("[STARTUP] initCallbacksPart2: settings restored; refreshNewsHeadline + UI state...");
    // The saved interface scale, unless the command line already set one.
    if (!testMode)
    {
        auto& desktop = juce::Desktop::getInstance();
        if (std::abs (desktop.getGlobalScaleFactor() - 1.0f) <= 0.01f && std::abs (values.uiScaleFactor - 1.0) > 0.01)
        {
            desktop.setGlobalScaleFactor ((float)values.uiScaleFactor);
            Virodad::FramePacing::rateUnratedDisplays();
        }
    }
    write ("[STARTUP] initCallbacksPart2: panel listeners + loop button set; registering UI clock tasks...");
    registerUiClockTasks();
    // Once the window shows, passes ride on its display refresh.
    clockState->frameClock.followDisplayOf (this);
    if (testMode)
    {
        testServer = std::make_unique<Virodad::TestStateServer>();
        ShellWindowOps::installTestStateProviders (*this);
        if (testServer->start (Virodad::TestStateServer::defaultPort))
            write ("[TEST MODE] State server started on port " + juce::String (testServer->getPort()));
        else
            write ("[TEST MODE] Failed to start state server");
    }
    // The server starts once set-up has returned, and only if the shell is
    // still there with the switch still on by then.
    if (values.remoteEnabled)
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<AppShell> (this)]
            {
                auto* shell = weak.get();
                if (shell != nullptr && !shell->shuttingDown && shell->values.remoteEnabled)
                    shell->startWebSocketControlServer();
            });
    // Tests ask for the headline themselves, against their own server.
    if (!testMode)
        refreshNewsHeadline();
    write ("[STARTUP] AppShell: initCallbacksPart2 returned");

    // Phase 6: files named on the command line, before the first state, so
    // they are not an undoable step. The plug-ins go on the first instrument
    // track (made when there is none; an effect alone takes the first track).
    const auto named = [] (const juce::String& file)
    { return juce::File::getCurrentWorkingDirectory().getChildFile (file).getFullPathName(); };
    const auto firstInstrumentTrack = [this]
    {
        for (const auto& t : store.getState().tracks)
            if (t.type == VirodadStore::TrackState::Type::Instrument)
                return t.index;
        return -1;
    };
    int pluginTrack = firstInstrumentTrack();
    if (instrumentFile.isNotEmpty())
    {
        write ("[STARTUP] --instrument " + instrumentFile);
        if (pluginTrack < 0)
            pluginTrack = addInstrumentTrackForImport();
        if (pluginTrack >= 0)
        {
            // Before the first state nothing waits for a scan: the file is loaded as named.
            const Virodad::LoadWithoutFileScan asNamed (named (instrumentFile));
            loadPluginFromFile (named (instrumentFile), true, -1, pluginTrack, 0);
        }
    }
    if (effectFile.isNotEmpty())
    {
        write ("[STARTUP] --effect " + effectFile);
        if (pluginTrack < 0)
            pluginTrack = store.getState().tracks.empty() ? addInstrumentTrackForImport() : 0;
        if (pluginTrack >= 0)
        {
            const Virodad::LoadWithoutFileScan asNamed (named (effectFile));
            loadPluginFromFile (named (effectFile), false, 0, pluginTrack, 0);
        }
    }
    // A MIDI file named with "--midi" becomes a clip on the first track at beat 0.
    if (midiFile.isNotEmpty())
    {
        write ("[STARTUP] --midi " + midiFile);
        importMidiFileAsClip (juce::File (named (midiFile)), 0, 0.0);
    }
    starterProjectBuilt = instrumentFile.isEmpty() && effectFile.isEmpty() && midiFile.isEmpty();
    loadFirstRunSong = starterProjectBuilt && requestedProjectFile == juce::File();

    // The starter song's beat comes from its drums track's kit.
    drumPatternSource = [this] (int track, const juce::String& name, juce::StringArray& rows)
    { return Virodad::findKitPattern (engine, track, name, rows); };

    // Phase 7: the first state.
    Steps<ShellTag>::applyFirstState (*this);
    // The program opens the small song as its first state (tests start empty).
    if (loadFirstRunSong && !testMode)
    {
        createFirstRunProject();
        auto song = store.getState();
        song.isDirty = false;
        store.replaceState (song, true);
        savedBaseline = store.getState();
        ShellViewOps::updateToolbarFromState (*this, store.getState());
    }
    ShellWindowOps::createStemController (*this, ShellSettingsOps::stemRuntimeSourcesFromSettings (*this));
    ShellWindowOps::createSoulXRuntime (*this);
    stemsSinger->singerRenderWorkerState = std::make_shared<Virodad::SingerRenderWorkerState>();
    resetSingerVoiceStatus();
    juce::Desktop::getInstance().addFocusChangeListener (this);
    constructed = true;

    // Phase 8: follow-ups, after the window shows.
    Steps<ShellTag>::postFollowUps (*this);
    write ("[STARTUP] AppShell ctor END (construction complete)");
}

AppShell::~AppShell()
{
    Steps<ShellTag>::tearDown (*this);
}

std::optional<juce::int64> AppShell::getArrangementActiveContentId() const
{
    if (const auto id = arrangementPanel->getActiveContentId(); id != 0)
        return id;
    return std::nullopt;
}

void AppShell::clearArrangementActiveContent()
{
    arrangementPanel->setActiveContent (0);
}

int AppShell::getArrangementGridChoice() const
{
    return arrangementPanel->getGridChoice();
}

bool AppShell::isSwapPacingEnabled() const noexcept
{
    return rendering->swapPacingEnabled;
}

bool AppShell::isYieldPacingEnabled() const noexcept
{
    return rendering->yieldPacingEnabled;
}

int AppShell::getSwapInterval() const noexcept
{
    return rendering->glPacingStep;
}

double AppShell::getYieldMs() const noexcept
{
    return rendering->yieldMs;
}

int AppShell::getControlServerPort() const noexcept
{
    return controlServer != nullptr ? controlServer->getPort() : -1;
}

void AppShell::Steps<ShellTag>::applyFirstState (AppShell& shell)
{
    auto first = shell.store.getState();
    first.isDirty = false;
    first.lastSavedTime = juce::Time::currentTimeMillis();
    first.project.isLoopingEnabled = shell.values.loopEnabled;
    first.project.loopStartBeat = 0.0;
    first.project.loopEndBeat = -1.0;
    first.project.loopOwnerContentId = 0;
    ++shell.replacementCount;
    shell.store.replaceState (first, true);
    shell.savedBaseline = shell.store.getState();
    ShellViewOps::updateToolbarFromState (shell, shell.store.getState());
}

void AppShell::Steps<ShellTag>::postFollowUps (AppShell& shell)
{
    const auto post = [&shell] (std::function<void (AppShell&)> step)
    {
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<AppShell> (&shell), step = std::move (step)]
            {
                if (safe != nullptr && !safe->shuttingDown)
                    step (*safe);
            });
    };
    post ([] (AppShell& shell) { shell.restorePoppedOutTabs(); });
    post ([] (AppShell& shell) { shell.applyLoadedViewSettings(); });
    if (shell.testMode)
    {
        post ([] (AppShell& shell) { shell.openRequestedProjectIfAny(); });
        return;
    }
    post ([] (AppShell& shell) { shell.runDeferredStartupStep(); });
}

// The shell's half of the shutdown, before the members go: nothing that
// can call back into it may still run when they do.
void AppShell::Steps<ShellTag>::tearDown (AppShell& shell)
{
    const bool wasShuttingDown = std::exchange (shell.shuttingDown, true);
    if (wasShuttingDown)
        return;
    Virodad::ThemedDialog::setTopLevelDialogListener ({});
    juce::Desktop::getInstance().removeFocusChangeListener (&shell);
    shell.devices.removeChangeListener (&shell);
    if (shell.browserSlot != nullptr)
        shell.browserSlot->removeMouseListener (&shell);
    if (shell.arrangementPanel != nullptr)
        shell.arrangementPanel->removeMouseListener (&shell);
    shell.tabSets->bottomTabs.removeMouseListener (&shell);
    NoteSelector::setDefaultDeviceManager (nullptr);
    // Control commands waiting on another thread are answered at once from here on.
    if (shell.controlHost != nullptr)
        shell.controlHost->beginShutdown();
    shell.rendering->starvationWatch.enabled = false;
    shell.dialogs->themeWatcher.stopWatching();
    shell.rendering->frameDivisorGovernor.reset();
    if (shell.tutorials->tutorialGesture != nullptr)
        shell.tutorials->tutorialGesture->abandon();
    shell.tutorials->tutorialPlayer.clear();
    Virodad::TutorialPopupHost::setHostProvider ({});
    Virodad::statusHintHandler() = nullptr;
    Virodad::PianoRollContainer::chordLineListener() = nullptr;
    if (shell.tutorials->tutorialOverlay != nullptr)
        MappedKnob::valuePopupSuppressed() = {};
    shell.stemsSinger->modelCacheCheck.reset(); // kills a running probe and joins its thread
    // Its workers kill their children and end; what they posted finds it shut down.
    if (shell.stemsSinger->stemSeparation != nullptr)
        shell.stemsSinger->stemSeparation->shutdown();
    if (shell.stemsSinger->soulXRuntime != nullptr)
        shell.stemsSinger->soulXRuntime->shutdown();
    shell.clockState->clockTasks.clear();
    // A last backup of every running MIDI recording before its writer stops.
    shell.shutdownMidiRecorderBackups();
    if (shell.stateListener != nullptr)
        shell.stateListener->beginShutdown();
    // The background task may use the shell: cancelled, then waited for.
    shell.backgroundTask.cancelAndWait (5000);
    // So are the jobs behind progress windows (a freeze, a bounce, an export):
    // they use the engine, which may go right after the shell.
    Virodad::ThemedProgressWindow::cancelAndWaitForAll();
    // The renderer and its sentinel first.
    if (shell.rendering->openGLContext != nullptr)
        shell.rendering->openGLContext->detach();
    shell.rendering->openGLContext.reset();
    Virodad::gpuStartupFlagFile().deleteFile();
    shell.clockState->frameClock.setBusyPredicate ({});
    shell.clockState->frameClock.followDisplayOf (nullptr);
    shell.stopTimer();
    shell.rendering->guiLoadMonitor.stop();
    if (auto* modals = juce::ModalComponentManager::getInstance())
        modals->cancelAllModalComponents();
    shell.toolbar.outputVisualizer->onAnalysisTick = nullptr;
    shell.toolbar.outputVisualizer->sampleRateProvider = nullptr;
    shell.outputFeed.read = nullptr;
    shell.outputFeed.sampleRate = nullptr;
    shell.pianoRoll.getRoll().onPreviewNote = nullptr;
    shell.pianoRoll.getContentProperties = nullptr;
    // The list of popped-out tabs is taken before the EQ view's tab goes with the editors.
    shell.values.poppedOutTabs = ShellSettingsOps::poppedOutTabsToSave (shell);
    shell.closeAllEditorWindows();
    shell.tabSets->bottomTabs.closeAllWindows (false);
    shell.tabSets->tracksTabSet.closeAllWindows();
    // No window host keeps the shell's look-and-feel once the shell starts to go.
    shell.tabSets->bottomTabSet.releaseLookAndFeel();
    shell.tabSets->tracksTabSet.releaseLookAndFeel();
    // Before the save, so that a scan stopped by the window's end has its folders saved.
    shell.dialogs->settingsDialogs.reset();
    shell.saveSettings();
    // Only now: the settings describe the server, and are saved first.
    ShellSettingsOps::stopWebSocketControlServer (shell);
    // No controller driver outlives the shell.
    if (shell.controllerRuntimes != nullptr)
        shell.controllerRuntimes->shutdown();
    shell.testServer.reset();
    // No device message may arrive while the store and the sync go, and
    // none posted before may run.
    shell.midiState->midiDeviceWatcher.reset();
    if (shell.midiState->midiController != nullptr)
    {
        shell.midiState->midiController->closeAllInputs();
        shell.midiState->midiController->onMessageFromDevice = nullptr;
        shell.midiState->midiController->onOpenFailed = nullptr;
        shell.midiState->midiController->clearOutputs();
    }
    shell.typingPiano.onNoteOn = nullptr;
    shell.typingPiano.onNoteOff = nullptr;
    shell.typingPiano.onOctaveChanged = nullptr;
    shell.typingPiano.onVelocityChanged = nullptr;
    shell.typingPiano.releaseAllHeldKeys();
    shell.midiPostsAlive->store (false);
    ShellWindowOps::uninstallControlProviders (shell);
    Virodad::setTakeStreamTargetProvider ({});
    // A take running at the quit is kept, not thrown away.
    if (shell.transportState->takeRecorder != nullptr)
    {
        shell.transportState->takeRecorder->cancelCountIn();
        shell.transportState->takeRecorder->stop();
    }
    // The loader thread stops and the sync goes before the store; the
    // transport stops without a store notification.
    shell.arrangementPanel->onIntent = nullptr;
    shell.arrangementPanel->onOpenInWindow = nullptr;
    // The routing view is the mixer's, which may go first.
    shell.arrangementPanel->setRoutingComponent (nullptr);
    shell.arrangementPanel->isSampleEditorActive = nullptr;
    shell.arrangementPresenter.reset();
    Virodad::setShortcutTextProvider ({});
    ShellWindowOps::shutDownStateStore (shell);
    shell.titleBar.reset();
    shell.browserState->browserHistoryTask.reset();
    shell.clockState->playbackTimeTask.reset();
    shell.engine.midiOutput = nullptr;
    shell.engine.midiOutCallback = nullptr;
    // The archive's queued writes land before the storage decides from what it holds whether it stays.
    shell.clipFiles->clipArchive.onWritten = nullptr;
    shell.clipFiles->clipArchive.onWriteFailed = nullptr;
    shell.clipFiles->clipArchive.waitForWrites();
    shell.clipFiles->projectStorage.release(); // an empty storage folder goes with the session
    shell.setLookAndFeel (nullptr);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &shell.lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void AppShell::loadSettings()
{
    context.testMode = testMode;
    context.midiDeviceHandler = midiState->midiController != nullptr;
    context.browser = true;     // the browser column is a member: its favourites and links are kept
    context.arrangement = true; // so is the arrangement: its header column width is kept
    context.pianoRoll = true;   // and the piano roll, whose quantize and guide choices are kept
    const auto report = settings.load (values, context);
    cloud->cloudAccount.email = values.cloudAccountEmail; // the account the kept sign-in belongs to
    Virodad::applyPianoRollSettings (pianoRoll, values);
    engine.pianoRollInteraction = Virodad::interactionSettingsOf (values.pianoRollInteraction);
    // The standard CLAP folders join a user's list once, at the first load that finds one.
    if (!values.clapPathsSeeded && !values.pluginPaths.isEmpty())
    {
        for (const auto& folder : Virodad::Clap::clapSearchPaths())
            values.pluginPaths.addIfNotAlreadyThere (folder);
        verbose ("[Settings] Seeded standard CLAP search paths");
        values.clapPathsSeeded = true;
    }
    Virodad::Clap::setLv2SearchPaths (values.pluginPaths);
    if (report.notice.isNotEmpty())
        juce::MessageManager::callAsync (
            [safe = juce::WeakReference<AppShell> (this), notice = report.notice]
            {
                if (safe != nullptr)
                    safe->showToast (notice);
            });
    ShellWindowOps::applyLoadedPreferences (*this);
    applyConfiguredMidiPorts (values.midiInputs, values.midiOutputs);
    ShellTrackPresetPickerOps::applyTrackPresetPickerSettings (*this);
    if (midiState->midiController != nullptr)
    {
        verbose ("[Settings] Loaded MIDI inputs: " + Virodad::describeMidiPortList (values.midiInputs));
        verbose ("[Settings] Loaded MIDI outputs: " + Virodad::describeMidiPortList (values.midiOutputs));
    }
    engine.setRenderWorkerCount (values.audioWorkerCountPreference);
    applyPluginSearchPaths();
    if (values.deviceSetup != nullptr)
        dialogs->deviceSetupRestoreError = Virodad::restoreSavedDeviceSetup (devices, values.deviceSetup.get());
    const auto noPorts = std::vector<Virodad::ConfiguredMidiPort>();
    verbose ("[Settings] Active MIDI inputs after load: " +
             Virodad::describeMidiPortList (midiState->midiController != nullptr ? midiState->configuredMidiInputs
                                                                                 : noPorts));
    verbose ("[Settings] Active MIDI outputs after load: " +
             Virodad::describeMidiPortList (midiState->midiController != nullptr ? midiState->configuredMidiOutputs
                                                                                 : noPorts));
}

// MIDI input devices: stores the configured lists and opens the enabled
// inputs the system offers. What they send goes to the mapped controls
// (control changes) and to the engine.
void AppShell::applyConfiguredMidiPorts (const std::vector<Virodad::ConfiguredMidiPort>& inputs,
                                         const std::vector<Virodad::ConfiguredMidiPort>& outputs)
{
    midiState->configuredMidiInputs = inputs;
    midiState->configuredMidiOutputs = outputs;
    // The settings file keeps what was applied (the MIDI settings dialog saved the loaded lists).
    values.midiInputs = midiState->configuredMidiInputs;
    values.midiOutputs = midiState->configuredMidiOutputs;
    verbose ("[Controllers] applyConfiguredMidiPorts inputs=" + juce::String ((int)inputs.size()) +
             " outputs=" + juce::String ((int)outputs.size()));
    if (midiState->midiController != nullptr)
    {
        midiState->midiController->openMidiInputs (midiState->configuredMidiInputs);
        midiState->midiController->openMidiOutputs (midiState->configuredMidiOutputs);
        if (midiState->midiDeviceWatcher != nullptr)
            midiState->midiDeviceWatcher->listsChanged();
    }
    refreshBeatsEditorTrackChoices();
    syncControllerRuntime();
}

void AppShell::applyPluginSearchPaths()
{
    Virodad::Clap::setExtraSearchFolders (values.pluginPaths);
}

void AppShell::saveSettings()
{
    // Until the saved size is applied the shell's size is not the user's: it
    // replaces a saved size only once applied, but fills in a missing one.
    const bool noSavedSize = values.windowWidth <= 0 || values.windowHeight <= 0;
    if (!testMode && (windowSizeRestored || noSavedSize) && getWidth() > 0 && getHeight() > 0)
    {
        values.windowWidth = getWidth();
        values.windowHeight = getHeight();
    }
    if (!Virodad::TestHostIo::isFakeAudioEnabled())
        if (auto state = devices.createStateXml())
            values.deviceSetup = std::shared_ptr<juce::XmlElement> (state.release());
    if (!shuttingDown)
        values.poppedOutTabs = ShellSettingsOps::poppedOutTabsToSave (*this);
    values.volume = toolbar.masterVolumeKnob.getValue();
    values.cloudAccountEmail = cloud->cloudAccount.email;
    if (midiState->midiController != nullptr)
    {
        values.kbOctave = typingPiano.getOctave();
        values.kbTransposeSemitones = typingPiano.getTranspose();
        values.kbVelocity = typingPiano.getVelocity();
    }
    values.tempoLaneHeight = arrangementPanel->getTempoLaneHeight();
    values.trackInfoWidth = arrangementPanel->getInfoColumnWidth();
    values.arrangementSnapPreset = getArrangementGridChoice();
    values.pianoRollSnapPreset = getPianoRollGridChoice();
    ShellTrackPresetPickerOps::storeTrackPresetPickerSettings (*this);
    Virodad::collectPianoRollSettings (pianoRoll, values);
    if (midiState->midiController != nullptr)
    {
        write ("[Settings] Saving MIDI inputs: " + Virodad::describeMidiPortList (values.midiInputs));
        write ("[Settings] Saving MIDI outputs: " + Virodad::describeMidiPortList (values.midiOutputs));
    }
    settings.save (values, context);
}

void AppShell::confirmClose (std::function<void()> quit)
{
    confirmDiscardUnsavedChanges (juce::translate ("Close Virodad"),
                                  juce::translate ("Close Virodad, are you sure? Any unsaved changes will be lost."),
                                  std::move (quit));
}

void AppShell::showToast (const juce::String& message)
{
    if (toast == nullptr)
    {
        toast = std::make_unique<ToastNotification>();
        addChildComponent (*toast);
    }
    toast->show (message);
}

void AppShell::setAudioDeviceInitWarning (const juce::String& error)
{
    dialogs->audioDeviceInitError = error;
}

// Once at start-up: a first start or an interrupted scan scans in the background.
void AppShell::announceBackgroundPluginScan()
{
    if (testMode)
        return;
    const bool resume = Virodad::PluginCatalog::isScanIncomplete();
    if (!resume && Virodad::PluginCatalog::databaseFile().existsAsFile())
        return;
    if (startBackgroundPluginScan && startBackgroundPluginScan (resume))
        showToast (juce::translate ("Scanning for VST3 plugins in the background..."));
}

void AppShell::runDeferredStartupStep()
{
    if (testMode)
        return;
    const bool wasShown = values.welcomeDialogShown;
    // Before any project opens and takes up a storage the earlier run left.
    ShellWindowOps::offerRecoveryOfInterruptedWork (*this);
    showWelcomeDialogOnFirstStart();
    announceBackgroundPluginScan();
    if (loadFirstRunSong) // nothing named on the command line
        loadFirstSongForNewVersion();
    openRequestedProjectIfAny();
    // Not on the very first start, which has the welcome dialog.
    if (wasShown)
    {
        offerPreviousCrashReportIfAny();
        notifyIfNoAudioDeviceAvailable();
    }
    juce::Timer::callAfterDelay (1200,
                                 [safe = juce::WeakReference<AppShell> (this)]
                                 {
                                     if (auto* shell = safe.get())
                                         shell->checkCloudSessionExpiry();
                                 });
}

void AppShell::setProjectInfoStore (VirodadStore::StateStore& store)
{
    projectInfoStore = &store;
    openProjectInfoDialog = [this] { showProjectInfoDialog(); };
}

// "project.info": the project information form, modal, over the given
// store's project; null before a store was given.
juce::DialogWindow* AppShell::showProjectInfoDialog()
{
    if (projectInfoStore == nullptr)
        return nullptr;
    // Through launchDialog, as every modal content window: it is kept in the list and goes inside the window during a
    // gesture.
    return launchDialog (std::make_unique<ProjectInfoContentComponent> (*projectInfoStore), "Project Info", true, this);
}

// Opens the project information dialog once the current message is done
// ("--open-project-info").
void AppShell::openProjectInfoDialogForTest()
{
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<AppShell> (this)]
        {
            if (safe != nullptr && safe->openProjectInfoDialog)
                safe->openProjectInfoDialog();
        });
}

void AppShell::notifyIfNewTrackHiddenByFilter (int trackType)
{
    const int trackTypeFilter = store.getState().project.mixerTrackTypeFilter;
    static const char* words[] = {"instrument", "audio", "drums", "bus"};
    if (trackType < 0 || trackType > 3 || (trackTypeFilter & (1 << trackType)) != 0)
        return;
    showToast (juce::translate ("New %TYPE% track is hidden by the track type filter")
                   .replace ("%TYPE%", juce::translate (words[trackType])));
}

juce::String AppShell::defaultExportBaseName() const
{
    const auto title = store.getState().projectTitle.trim();
    if (title.isNotEmpty())
        return title;
    const auto projectFile = projectLifecycle != nullptr ? projectLifecycle->getCurrentProjectFile() : juce::File();
    if (projectFile != juce::File())
        return projectFile.getFileNameWithoutExtension();
    return "song";
}

//==============================================================================
void AppShell::Steps<ShellTag>::decideGpuAtStartup (AppShell& shell)
{
    bool wanted = shell.values.gpuAcceleration;
    if (shell.gpuStartupOverride != Virodad::GpuStartupOverride::none)
    {
        const bool on = shell.gpuStartupOverride == Virodad::GpuStartupOverride::forcedOn;
        write (juce::String ("[STARTUP] OpenGL renderer ") + (on ? "forced ON" : "forced OFF") + " by command line (" +
               (on ? "--gpu" : "--no-gpu") + ")");
        shell.rendering->overrideActive = true;
        shell.rendering->overrideValue = wanted = on;
    }
    else if (const auto env = juce::SystemStats::getEnvironmentVariable ("VIRODAD_OPENGL", {}).trim(); env.isNotEmpty())
    {
        shell.rendering->overrideActive = true;
        shell.rendering->overrideValue = wanted =
            env == "1" || env.equalsIgnoreCase ("true") || env.equalsIgnoreCase ("yes") || env.equalsIgnoreCase ("on");
    }

    const auto flag = Virodad::gpuStartupFlagFile();
    if (!wanted)
    {
        flag.deleteFile();
        return;
    }
    if (flag.exists())
    {
        write ("[STARTUP] GPU crash sentinel present - not attaching the OpenGL renderer this launch");
        flag.deleteFile();
        if (shell.rendering->overrideActive)
            shell.rendering->overrideValue = false;
        else
        {
            shell.values.gpuAcceleration = false;
            shell.saveSettings();
        }
        return;
    }
    flag.getParentDirectory().createDirectory();
    flag.create();
    write (juce::String ("[STARTUP] attaching the OpenGL renderer (") +
           (shell.rendering->overrideActive ? "per-run override" : "persisted setting") + ")");
    shell.applyGpuAcceleration();
    juce::Timer::callAfterDelay (4000,
                                 [safe = juce::WeakReference<AppShell> (&shell)]
                                 {
                                     if (safe != nullptr)
                                         Virodad::gpuStartupFlagFile().deleteFile();
                                 });
}

bool AppShell::isOpenGlAttached() const
{
    return rendering->openGLContext != nullptr && rendering->openGLContext->isAttached();
}

void AppShell::applyGpuAcceleration()
{
    const bool wanted = (rendering->overrideActive ? rendering->overrideValue : values.gpuAcceleration) &&
                        !rendering->gpuDetachedForSession;
    if (wanted == (rendering->openGLContext != nullptr))
        return;
    rendering->glPacingStep = 1;
    rendering->yieldMs = 0.0;
    if (wanted)
    {
        rendering->openGLContext = std::make_unique<juce::OpenGLContext>();
        rendering->openGLContext->setContinuousRepainting (false);
        rendering->openGLContext->attachTo (*this);
        startTimerHz (60);
        write ("[GPU] OpenGL acceleration ENABLED (attached context)");
    }
    else
    {
        stopTimer();
        rendering->openGLContext->detach();
        rendering->openGLContext.reset();
        write ("[GPU] OpenGL acceleration DISABLED (detached context)");
    }
}

void AppShell::setGpuAccelerationPreference (bool on)
{
    values.gpuAcceleration = on;
    rendering->overrideActive = false;
    applyGpuAcceleration();
}

void AppShell::applyGlSwapInterval (int interval, const juce::String& reason)
{
    interval = juce::jlimit (1, 6, interval);
    if (rendering->openGLContext == nullptr || !rendering->openGLContext->isAttached() || !rendering->swapPacingEnabled)
        return;
    if (interval != rendering->glPacingStep && reason.isNotEmpty())
        write ("[GPU] frame pacing: swap interval " + juce::String (rendering->glPacingStep) + " -> " +
               juce::String (interval) + " (" + reason + ")");
    rendering->glPacingStep = interval;
    // The job carries its own copy of the interval.
    rendering->openGLContext->executeOnGLThread ([interval] (juce::OpenGLContext& c) { c.setSwapInterval (interval); },
                                                 false);
}

void AppShell::logFramePacingChange (double y, const juce::String& reason)
{
    y = (y < 0.0 || !rendering->yieldPacingEnabled) ? 0.0 : juce::jmin (y, 250.0);
    if (Virodad::FramePacing::yieldChangeIsLogged (rendering->yieldMs, y))
        write ("[GPU] frame pacing: host-side yield " + juce::String (rendering->yieldMs, 1) + " -> " +
               juce::String (y, 1) + " ms (" + reason + ")");
    rendering->yieldMs = y;
}

void AppShell::handleSustainedGuiStarvation()
{
    if (rendering->openGLContext == nullptr)
        return;
    const int interval = rendering->swapPacingEnabled ? rendering->glPacingStep : 6;
    const double y = rendering->yieldPacingEnabled ? rendering->yieldMs : 100.0;
    if (interval > 5 && y >= 100.0)
    {
        write ("[GPU] Sustained GUI starvation at the slowest frame pacing - detaching the OpenGL context for this "
               "session (preference unchanged)");
        rendering->gpuDetachedForSession = true;
        applyGpuAcceleration();
        menuItemsChanged(); // the renderer's entry no longer shows OpenGL as in use
        showToast (juce::translate ("OpenGL rendering paused for this session - the interface was not keeping up. "
                                    "Re-enable it from the Settings menu."));
        return;
    }
    applyGlSwapInterval (6, "sustained starvation - slowest pacing");
    logFramePacingChange (juce::jmax (100.0, rendering->yieldMs), "sustained starvation - slowest pacing");
}

// The load monitor's per-sample figures: feed the starvation detector.
void AppShell::addGuiLoadSample (double wallMs, double paintMs)
{
    // The first sustained stretch slows the pacing to its slowest; only a
    // second one there detaches the renderer.
    rendering->starvationWatch.addSample (wallMs, paintMs);
    if (rendering->frameDivisorGovernor != nullptr)
        rendering->frameDivisorGovernor->addSample (wallMs, paintMs);
}

void AppShell::logPaintLockPressure (const Virodad::GuiLoadSnapshot& snapshot)
{
    if (rendering->openGLContext == nullptr)
        return;
    const int stored = rendering->glPacingStep;
    const int next = Virodad::FramePacing::nextSwapInterval (stored, snapshot.paintMsAvg, currentDisplayRefreshRate());
    if (next != stored)
        applyGlSwapInterval (next, next > stored ? "paint is holding the message lock too long" : "paint got cheaper");
    else if (stored > 1 && snapshot.framesPerSecond > 0.0)
        applyGlSwapInterval (stored, {});
    logFramePacingChange (Virodad::FramePacing::nextYieldMs (rendering->yieldMs, snapshot.busyFraction),
                          "the render thread's share of the message lock");
}

void AppShell::serviceGlYield()
{
    if (rendering->yieldMs < 1.0 || rendering->openGLContext == nullptr || !rendering->openGLContext->isAttached() ||
        rendering->glYieldBusy->exchange (true))
        return;
    const int ms = (int)std::lround (rendering->yieldMs);
    rendering->openGLContext->executeOnGLThread (
        [ms, flag = rendering->glYieldBusy] (juce::OpenGLContext&)
        {
            if (!juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
                juce::Thread::sleep (ms);
            flag->store (false);
        },
        false);
}

juce::String AppShell::describeRenderer() const
{
    if (rendering->openGLContext != nullptr)
        return "OpenGL";
    if (auto* peer = getPeer())
    {
        const auto engines = peer->getAvailableRenderingEngines();
        const int current = peer->getCurrentRenderingEngine();
        if (current >= 0 && current < engines.size())
            return engines[current];
    }
    return "native";
}

double AppShell::currentDisplayRefreshRate() const
{
    // The display that holds the window; a shell not on screen has none.
    if (getTopLevelComponent()->getPeer() == nullptr)
        return Virodad::FramePacing::refreshRateOrDefault (std::nullopt);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    return Virodad::FramePacing::refreshRateOrDefault (display != nullptr ? display->verticalFrequencyHz
                                                                          : std::nullopt);
}

void AppShell::timerCallback()
{
    serviceGlYield();
}

void ShellSettingsOps::stopWebSocketControlServer (AppShell& shell)
{
    // The server's threads end before the pump that feeds them goes.
    shell.controlServer.reset();
    shell.monitorStreamTimer.reset();
}

void AppShell::startWebSocketControlServer()
{
    if (!values.remoteEnabled || controlHost == nullptr)
        return;
    if (controlServer != nullptr)
    {
        Virodad::AppLog::write ("[WS CONTROL] start requested while server already exists");
        return;
    }
    // Test mode (the command-line switch only) lets local clients in without a password, so it
    // never listens beyond this machine.
    auto password = testMode ? juce::String() : getRemotePassword();
    if (password.isEmpty() && !testMode)
    {
        password = Virodad::generateRemotePassword();
        setRemotePassword (password);
    }
    Virodad::ShellControlServer::Options options;
    options.port = values.remotePort;
    options.allowNetworkAccess = values.remoteAllowNetwork && !testMode;
    options.password = password;
    options.credentialsFolder = Virodad::settingsFile().getParentDirectory();
    options.describeMonitorStream = [this] { return describeMonitorStream(); };
    // Client threads report; the switch runs later on the message thread, only while the shell lives.
    options.setMonitorStreamActive = [weak = juce::WeakReference<AppShell> (this)] (bool active)
    {
        juce::MessageManager::callAsync (
            [weak, active]
            {
                if (auto* shell = weak.get())
                    shell->setMonitorStreamActive (active);
            });
    };
    monitorStreamTimer = std::make_unique<Virodad::MonitorStreamDrainTimer> (
        controlHost->getMonitorTap(),
        Virodad::MonitorStreamDrainTimer::Listeners{
            [this] { return controlServer != nullptr && controlServer->getServer().hasMonitorStreamSubscribers(); },
            [this] (const void* bytes, std::size_t count)
            { controlServer->getServer().writeMonitorStreamFrame (bytes, count); },
            [this] { pumpMonitorStream(); }});
    controlServer = Virodad::ShellControlServer::start (*controlHost, options);
    if (controlServer == nullptr)
    {
        monitorStreamTimer.reset();
        const auto range =
            juce::String (options.port) + "-" + juce::String (options.port + Virodad::controlServerPortAttempts - 1);
        if (!testMode)
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<AppShell> (this), range]
                {
                    if (safe != nullptr)
                        Virodad::ThemedDialog::showMessage (
                            "WebSocket Control Server",
                            "Could not start WebSocket server on ports " + range +
                                ".\n\nMIDI controller connectivity will be unavailable.",
                            safe.getComponent());
                });
        // No server for the scripts to reach: they stop rather than wait for one.
        if (controllerRuntimes != nullptr)
            controllerRuntimes->shutdown();
        return;
    }
    syncControllerRuntime();
}
