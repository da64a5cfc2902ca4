#pragma once

#include "cloud/collab/CollabSocket.h"
#include "ml/stems/StemSeparationCompletion.h"
#include "shell/AppShellForward.h"
#include "shell/StateSyncShell.h"
#include "shell/ops/ClipTranscription.h"
#include "shell/ops/MidiRecorderVisitor.h"

#include <array>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <optional>
#include <set>

// The main window's content and the controller of the application (see AppShell.cpp).
class AppShell final : public juce::Component,
                       public juce::DragAndDropContainer,
                       public juce::FileDragAndDropTarget,
                       public juce::MenuBarModel,
                       public juce::KeyListener,
                       public juce::FocusChangeListener,
                       public Virodad::StateSyncShell,
                       private juce::ChangeListener,
                       private juce::Timer
{
public:
    // The toolbar labels' look and the window's small components, by the
    // shell's names for them.
    using RawFontLookAndFeel = ::RawFontLookAndFeel;
    using ToolbarBpmKnob = Virodad::ToolbarBpmKnob;
    using BottomPanelClipWrapper = Virodad::BottomPanelClipWrapper;
    using SingerRenderProgressBar = Virodad::SingerRenderProgressBar;
    using MonitorStreamDrainTimer = Virodad::MonitorStreamDrainTimer;

    // The command line's files and switches, in the order the main window passes them.
    AppShell (HostAudioProcessor& engine, juce::AudioDeviceManager& devices, const juce::String& instrumentFile,
              const juce::String& effectFile, const juce::String& midiFile, bool autoplay,
              const juce::String& replayFile, bool testMode, bool wsControl, int wsControlPort,
              Virodad::GpuStartupOverride gpuStartupOverride, const juce::String& projectFile);
    ~AppShell() override;

    bool isConstructed() const noexcept { return constructed; }
    const juce::File& getRequestedProjectFile() const noexcept { return requestedProjectFile; }
    int getControlPort() const noexcept { return wsControlPort; }
    bool isSwapPacingEnabled() const noexcept;
    bool isYieldPacingEnabled() const noexcept;
    // Kept for tests: set once phase 6 built the starter project (nothing named on the command line).
    bool builtStarterProject() const noexcept { return starterProjectBuilt; }
    // Kept for tests: the start-up table checks which launches ask for the first-run song.
    bool wantsFirstRunSong() const noexcept { return loadFirstRunSong; }

    // The window's parts.
    Virodad::MainToolbar& getToolbar() noexcept { return toolbar; }
    Virodad::ShellTitleBar* getTitleBar() noexcept { return titleBar.get(); }
    Virodad::ShellTabStrip& getBottomTabs() noexcept;
    BrowserPanel& getBrowserPanel() noexcept { return *browserSlot; }
    Virodad::BrowserPreviewController* getBrowserPreviews() noexcept;
    Virodad::BrowserDropController* getBrowserDrops() noexcept { return browserDropController.get(); }
    juce::Label& getStatusLabel() noexcept;
    HorizontalSplitter& getHorizontalSplitter() noexcept { return horizontalSplitter; }
    Virodad::TestStateServer* getTestStateServer() noexcept { return testServer.get(); }
    Virodad::ShellBackgroundTask& getBackgroundTask() noexcept { return backgroundTask; }
    // The shell's text in the status line, held there for `holdMs`.
    void showStatusMessage (const juce::String& text, int holdMs = 3000);

    void toggleBrowserVisible();
    // Shows or hides the browser and lays out; the focus and "ui.state" stay as they are.
    void setBrowserVisible (bool visible);
    void toggleBottomPanelVisible();
    bool isBrowserVisible() const noexcept;
    bool isBottomPanelVisible() const noexcept;
    // "bottom:" and "tracks:" entries of the tabs now in windows.
    juce::StringArray listPoppedOutTabs() const;
    void restorePoppedOutTabs();
    // The once-only apply of the stored panel sizes (the start-up clock task's step).
    void applyLoadedViewSettings();
    // The saved window size, given once at start-up (not in test mode).
    void applySavedWindowSize();
    // Pop-out windows of the tab sets (AppShellTabWindows.cpp): the shown bottom tab into one.
    bool popOutCurrentBottomTab();
    bool dockPoppedOutTab (const juce::String& tabName);
    // The other bottom-tab window operations (the view tabs' windows count too).
    void dockAllPoppedOutTabs();
    // Pops the named bottom tab out into its window and saves the list.
    bool popOutBottomTab (const juce::String& tabName);
    juce::TopLevelWindow* getActivePoppedOutTabWindow() const;
    bool isInPoppedOutContentTab (juce::Component* component) const;
    bool isInPoppedOutTabWindow (juce::Component* component) const;
    // Puts a floating window where it was last under the key and remembers its moves.
    void placeFloatingWindow (Virodad::FloatingPluginWindow& window, const juce::String& key, bool restoreSize);
    void clearPianoRollActiveKeys();
    // The piano roll's audition (PianoRollCallbacks.cpp): the key lights and the note sounds.
    void previewPianoRollNote (int note, int velocity, bool on);
    // A MIDI file's notes and name for a clip, as one undo step (PianoRollCallbacks.cpp).
    void replaceClipFromMidiFile (juce::int64 contentId, const juce::File& file);

    // Toolbar operations (ToolbarCallbacks.cpp): store dispatches under undo labels, or the transport.
    void togglePlayFromButton();
    void startPlayback (const juce::String& source);
    void returnToStart();
    void setLoopFromToolbar (bool on);
    void commitTempo (double bpm);
    // The tempo knob's value to the store: at once when forced, else at most every 500 ms.
    void applyTempoFromKnob (bool forced);
    // Whether a mouse button holds the tempo knob; tests stand in for the mouse.
    std::function<bool()> tempoKnobHeld;
    void setScaleRootFromToolbar (int itemId);
    // Read when writing, else the writing mode last chosen (Latch at first).
    void toggleAutomationWriting();
    // Dispatches the mode (one undo step) and says so in the status line.
    void setAutomationMode (int mode);
    void showMusicalSettingsPopup();
    void updateMusicalSettingsButton();
    // The Read / Touch / Latch / Write chooser under the toolbar's arrow.
    void showAutomationModePopup();
    // The typing keyboard piano's octave, transpose and velocity call-out.
    void showKeyboardSettingsPopup();
    std::unique_ptr<Virodad::KbSettingsPopup> makeKeyboardSettingsPopup();
    // One undo step of the store or the plug-in gesture history, whichever is newer.
    bool performUndo();
    // Every JSON control command runs here (message thread); errors come back in the reply.
    juce::var executeControlCommand (const juce::String& method, const juce::var& params);
    // The host the control server's threads reach the commands through (null once shutting down).
    Virodad::ShellControlHost* getControlHost() noexcept { return controlHost.get(); }
    // The port remote control listens on; -1 while it is off.
    int getControlServerPort() const noexcept;
    bool performRedo();
    // The undo history list's pick: walks there step by step and refreshes its views.
    void jumpToHistoryEntry (const Virodad::UndoHistoryEntry& event);
    void setKeyboardPianoEnabled (bool on);
    bool isKeyboardPianoEnabled() const noexcept;
    // Stored, shown on its button and saved when it changed.
    void setCountInEnabled (bool on);
    // Saved only once the shell is built (the stored value seeds the first state) and when it moved.
    void rememberLoopEnabled (bool on);
    // The toolbar's pictures follow their buttons' states (shell/ToolbarButtonImages.cpp).
    void updateLoopButtonImage();
    void updateMetronomeButtonImage();
    void updateCountInButtonImage();
    // Pause while the engine plays the song; nothing when already shown.
    void updatePlayPauseButtonImage();
    void updateAutomationButtonImage();
    // A stop or a refused recording ends the count-in and the record button looks idle.
    void cancelPendingCountIn();
    // The remote web interface's button; its click opens the program's own local address.
    void updateRemoteWebButtonState();
    void openRemoteWebInterface();
    // How the address reaches the browser (the desktop's opener, set in AppShell.cpp); tests record it.
    std::function<bool (const juce::URL&)> launchInBrowser;
    // The resources folder whose "translations" holds fileName (else the last candidate).
    static juce::File findTranslationsDirectory (const juce::String& fileName);
    // The application's commands (AppCommands.cpp), main and floating-window sets.
    void registerAppCommands();
    void registerNumberedCommand (int number, Virodad::CommandInfo info,
                                  std::function<juce::var (const juce::var&)> action);
    void registerLaneToggle (int number, const juce::String& id, const juce::String& label, int row);
    Virodad::CommandSet& getMainCommands() noexcept;
    Virodad::CommandSet& getFloatingWindowCommands() noexcept;
    const std::map<int, juce::String>& getMenuCommandIds() const noexcept;
    Virodad::ShortcutRegistry& getShortcuts() noexcept { return shortcuts; }
    Virodad::CommandPalette* getCommandPalette() noexcept { return commandPalette.get(); }
    void showCommandPalette();
    // Ruler lanes by row: 0 ruler, 1 markers, 2 time signature, 3 tempo, 4 harmony.
    bool isLaneVisible (int row) const;
    void setLaneVisible (int row, bool visible);
    // The shown clip's editor follows the transport (the playheads task's step).
    void updateContentEditorPlayheads();
    TracksArrangementPanel& getArrangementPanel() noexcept { return *arrangementPanel; }
    Virodad::ShellMixer& getMixer() noexcept { return *mixer; }
    // The clip moves, clones and deletes of the arrangement (null before the store is up and once shutting down).
    ClipMoveController* getClipMoveController() noexcept { return clipMoveController.get(); }
    ColorPickerButton* getTrackColourButton() noexcept { return trackColourButton.get(); }
    // The arrangement's own hooks (shell/arrangement/ArrangementTrackHooks.cpp).
    void addTrackFromPresetFile (const juce::File& file);
    // "Load Clip From File...": a clip file chosen by the user placed on the track at the beat.
    void loadClipFromFile (int trackIndex, double beat);
    void showInstrumentPickerForNewTrack();
    void openBeatsEditorForTrack (int trackIndex);
    void applyColourToCurrentTrack (juce::Colour colour);
    // The piano roll's clip-automation targets and lanes, after a clip or its automation changed.
    void updateClipAutomationUi();
    // Called after a clone, a move or a delete changed what the views show.
    std::function<void()> onClipViewsChanged;
    // The floating clip information panel for a notes or beats clip (shell/ops/AppShellClipInfo.cpp).
    void showClipInfo (int trackIndex, const TrackContent* clip);
    Virodad::ClipInfoPanel* getClipInfoPanel() const noexcept;

    // Track icons (TrackIconCallbacks.cpp): the folder holding "custom_icons".
    static juce::File findIconsResourcesFolder();
    // The icon picker for several tracks; the choice is one undo step for all.
    void showMultiTrackIconPicker (std::vector<int> trackIndices, juce::Rectangle<int> screenArea);
    void showTrackIconPicker (int trackIndex, juce::Rectangle<int> screenArea);
    // Colour pop-ups and the MIDI input menu (shell/ops/AppShellTrackPickers.cpp), one undo step each.
    void showTrackColorPicker (int trackIndex, juce::Rectangle<int> screenArea);
    void showMultiTrackColorPicker (std::vector<int> trackIndices, juce::Rectangle<int> screenArea);
    void showMasterBusColorPicker (juce::Rectangle<int> screenArea);
    void showMidiInputMenu (int trackIndex, juce::Rectangle<int> screenArea);
    // What the pickers' choices do.
    void applyTrackColour (int trackIndex, juce::Colour colour);
    void applyTrackColourToTracks (const std::vector<int>& trackIndices, juce::Colour colour);
    void applyMasterBusColour (juce::Colour colour);
    // The track's colour as views draw it; transparent black for no such track.
    juce::Colour effectiveTrackColour (int trackIndex) const;
    void setTrackIcons (const std::vector<int>& trackIndices, const juce::String& iconName);

    // The rack's effect bypass (RackCallbacks.cpp); on means the chain runs.
    void setSelectedTrackEffectChainBypassed (bool toggled);
    bool isRackEffectChainBypassed() const noexcept;
    void setRackShowsMaster (bool master);
    void showMasterInRack();
    // What the panels ask of the shell (ShellPanelServices.cpp): may this scope be edited.
    bool checkCollabEditScope (const juce::String& scope);
    int getResourceLockState (const juce::String& scope) const;
    void requestResourceLock (const juce::String& scope, bool take);
    // The engine track's built-in instrument id ("sampler", "slicer", ...); empty outside 0..127.
    juce::String getTrackInstrumentId (int trackIndex) const;
    // The mixers' track-kind filter as a menu at `target`; a pick toggles one kind.
    void showMixerTrackFilterMenu (juce::Component& target);
    // The open audio device's per-input entries; nothing without a device.
    juce::String getInputDisplayName (const juce::String& inputId);
    void setAudioInputChannelLabel (const juce::String& channelName, const juce::String& label);
    void setAudioInputChannelColour (const juce::String& channelName, juce::uint32 colour);
    // Called while a trim is dragged (save false) and once at its end (save true); no panel refresh.
    void setAudioInputChannelTrim (const juce::String& channelName, float trimDb, bool save);
    void resetAudioInputChannels();
    // The bottom bar's "Bypass all effects on this track" button, shown with a track's rack.
    void layoutRackBypassAllButton();
    bool rackPresenterFlag() const noexcept;
    // The rack tab (AppShellRack.cpp): every rack intent ends here as store actions.
    void handleRackIntent (const Virodad::Rack::RackIntent& intent);
    void refreshRackView();
    void refreshInstrumentOutputTargets();
    // The audio interface's outputs as output targets (id -(1000000 + first channel)).
    std::vector<Virodad::OutputTarget> listAudioInterfaceOutputTargets();
    void refreshInstrumentPanel();
    void requestRackRefresh();
    // The rack's instrument panel's preset bar; null when none shows.
    PresetBar* getActiveInstrumentPresetBar();
    // The rack view's upkeep (shell/ops/AppShellRackView.cpp).
    void refreshRackTabIfShown();
    void refreshRackPresenterAndView();
    // The active track in the rack; nothing while it shows the master or no track.
    void refreshRackForActiveTrack();
    void showMasterRack();
    // Over the shown rack: every audio effect, then every MIDI effect.
    bool areAllRackEffectsCollapsed() const;
    void setAllRackEffectsCollapsed (bool collapsed);
    // The project's "RRGGBB" or "AARRGGBB" text, else the theme's master colour.
    juce::Colour masterBusColour() const;
    void toggleMasterEffectEditor (int slotIndex, bool show);
    // The MIDI recorders (AppShellMidiRecorders.cpp), each visited once.
    void forEachMidiRecorder (const Virodad::MidiRecorderVisitor& visit);
    void serviceMidiRecorderEffects();
    void dispatchMidiRecorderState (int trackIndex, int slotIndex, const juce::var& state);
    void openMidiRecorderTake (int trackIndex, int slotIndex);
    void loadMidiRecorderTakeFile (int trackIndex, int slotIndex, const juce::File& file);
    void saveMidiRecorderTake (int trackIndex, int slotIndex);
    void writeMidiRecorderTakeFile (int trackIndex, int slotIndex, const juce::String& name, const juce::File& target);
    void sendMidiRecorderTakeToTrack (int trackIndex, int slotIndex);
    // A recorder effect's take or pending excerpt onto a track (track -1: the master chain's recorder).
    void placeRecorderTakeOnTrack (int trackIndex, int slotIndex);
    void placeRecorderExcerptOnTrack (int trackIndex, int slotIndex);
    // A "recorder_take" payload dropped on a track at a beat (selection in seconds, or -1).
    void placeRecorderTake (int64_t documentId, int trackIndex, double beat, double selStart, double selEnd);
    // Effect slots changed by the user (shell/ops/AppShellEffectSlots.cpp), one undo step each.
    void removeEffectAtIndex (int trackIndex, int slotIndex);
    void removeEffectAtIndexImpl (int trackIndex, int slotIndex, bool renumberLaterLanes);
    void removeMasterEffectAtIndex (int slotIndex);
    void removeMasterEffectAtIndexImpl (int slotIndex, bool renumberLaterLanes);
    // A replacement asks before it drops automation of the slot; later slots keep their numbers.
    void replaceEffectAtIndex (int trackIndex, int slotIndex, const EffectSelectorSelection& selection);
    void replaceMasterEffectAtIndex (int slotIndex, const EffectSelectorSelection& selection);
    // A non-empty type id is a built-in MIDI effect, else the plug-in.
    void replaceMidiEffectAtIndex (int trackIndex, int slotIndex, const juce::String& typeId,
                                   const juce::String& pluginPath, const juce::String& pluginName, int pluginUid);
    // A plug-in file inserted as a new slot at the index (-1 or past the end appends).
    void insertPluginEffectFromFile (const juce::String& path, int index, int trackIndex, int pluginUid);
    void loadMasterPluginEffect (const juce::String& path, int slotIndex, int pluginUid);
    // The effect pickers: at the options' area, the mouse when it is empty.
    void showEffectSelectionPopup (juce::PopupMenu::Options options,
                                   std::function<void (const EffectSelectorSelection&)> onChosen);
    // At the end of the current track's chain, or of the master's.
    void showAddEffectMenu();
    void showAddMasterEffectMenu();
    void showAddEffectMenuAtIndexForTrack (int trackIndex, int index);
    void showAddMasterEffectMenuAtIndex (int index);
    void showAddMidiEffectMenuForTrack (int trackIndex, int index);
    void showReplaceEffectMenuForTrack (int trackIndex, int slotIndex, juce::Rectangle<int> area);
    void showReplaceMasterEffectMenu (int slotIndex, juce::Rectangle<int> area);
    void showReplaceMidiEffectMenuForTrack (int trackIndex, int slotIndex, juce::Rectangle<int> area);
    // The master's speaker layout: only stereo (0) is taken, as one undo step.
    void setMasterSpeakerLayout (int layout);
    // The MIDI-effect picker over the built-in MIDI effects (ShellMidiEffectPicker.cpp).
    void showMidiEffectSelectionPopup (juce::Rectangle<int> anchorArea,
                                       std::function<void (const EffectSelectorSelection&)> onChosen = {});
    // The instrument plug-ins the pickers offer (the add-track dialog's and the rack's).
    std::vector<Virodad::InstrumentOptions::PluginMenuEntry> instrumentPluginEntries() const;
    // The built-in instrument picker; the choice goes to onChosen once.
    void showInstrumentPicker (juce::Rectangle<int> anchor,
                               std::function<void (const InstrumentSelectorSelection&)> onChosen);
    // The same, pointing at the component's screen bounds when the area is empty.
    void showInstrumentPicker (juce::Rectangle<int> anchor, const juce::Component* anchorComponent,
                               std::function<void (const InstrumentSelectorSelection&)> onChosen);
    Virodad::Rack::RackTabComponent& getRackTab() noexcept;
    // Built-in effect detail views (AppShellEffectDetail.cpp), bound to their slot by name.
    void wireEffectDetailView (Virodad::EffectDetailView* view, bool inWindow);
    bool syncEffectDetailViewFromState (Virodad::EffectDetailView* view);
    void showEffectDetailTab (int trackIndex, const juce::String& slotName);
    void refreshEqDetailView (Virodad::EffectDetailView* view);
    void closeEqDetailTab();
    void requestCloseEffectDetailView (Virodad::EffectDetailView* view, bool inWindow);
    // Opens, or brings to the front, the detail window of a built-in effect slot (track -1: the master).
    void ensureInternalEffectDetailWindow (int slotIndex, int trackIndex);
    // Hosted plug-in editor windows (AppShellEditorWindows.cpp), one per slot.
    void createInstrumentEditorWindow (int trackIndex, juce::AudioPluginInstance* plugin, const juce::String& name);
    void toggleInstrumentEditor (int trackIndex);
    // The engine's current track's instrument window, opened or closed.
    void openCurrentTrackInstrumentEditor();
    void bringInstrumentEditorToFront();
    void ensureEffectEditor (int slotIndex, int trackIndex);
    void ensureEffectEditorOnCurrentTrack (int slotIndex);
    void ensureMidiEffectEditor (int slotIndex, int trackIndex);
    // trackIndex INT_MIN: the engine's current track.
    void setEffectEditorShown (int slotIndex, bool show, int trackIndex);
    void setMidiEffectEditorShown (int slotIndex, bool show, int trackIndex);
    void stepEffectSlotProgram (int trackIndex, int slotIndex, int delta);
    // Effect slots by their shown name (track -1: the master chain) (AppShellPanelLookups.cpp).
    juce::String getEffectSlotName (int trackIndex, int slotIndex);
    void stepEffectSlotProgramByName (int trackIndex, const juce::String& slotName, int delta);
    void closeInstrumentEditorWindow (int trackIndex);
    // "Auto", the device's channel labels ("L + R" for a pair), else "In n".
    juce::String describeTrackAudioInput (int channelIndex, bool stereo) const;
    // A program chosen for a hosted instrument before it can take it, tried again later.
    void queueInstrumentProgram (int trackIndex, int programIndex, const juce::String& programName);
    void applyPendingInstrumentPrograms();
    const Virodad::PendingInstrumentPrograms& getPendingInstrumentPrograms() const noexcept
    {
        return pendingInstrumentPrograms;
    }
    void selectTrackOfEditorWindow (juce::Component* window);
    // slotIndex -1: every effect window of the track.
    void closeEffectWindowsOfTrack (int trackIndex, int slotIndex);
    void forgetTrackEditorWindows (int trackIndex);
    void renumberEditorWindowsAfterTrackRemoval (int removedIndex);
    // Called before a track is removed (shell/ops/AppShellTrackRelease.cpp).
    void releaseTrackClipsFromEditors (int trackIndex);
    void closeAllEditorWindows();
    void placeFloatingWindow (::FloatingPluginWindow& window, const juce::String& key, bool restoreSize);
    void attachTypingPianoKeys (juce::Component& window);
    bool isGenericEditorWindow (const juce::Component* component) const;
    juce::Component* findActiveGenericEditorWindow() const;
    bool isTypingPianoPollingWanted() const;
    juce::Component* findTypingPianoFocusWindow();
    // Calls the action with where the view's slot is now (and remembers that chain); nothing when it is gone.
    void runOnBoundEffectSlot (Virodad::EffectDetailView& view,
                               const std::function<void (int track, int slot)>& action);
    Virodad::EffectDetailView* getBottomEqView() const noexcept;
    // The header control of the popped-out "Rack" tab.
    std::unique_ptr<juce::Component> makeRackHeaderControl();
    int getCurrentTrackIndex() const noexcept { return currentTrackIndex; }

    // MenuBarModel.
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int itemId, int menuIndex) override;

    void loadSettings();
    void saveSettings();
    // Hands the plug-in search folders to the CLAP format.
    void applyPluginSearchPaths();
    Virodad::SettingsValues& settingsValues() noexcept { return values; }

    // The main window became active or not; the focus comes to the shell on activation.
    void handleMainWindowActiveChanged (bool active);

    // Asks about unsaved work before a quit; `quit` runs when the user agrees.
    void confirmClose (std::function<void()> quit);

    void showToast (const juce::String& message);
    const ToastNotification* getToast() const noexcept { return toast.get(); }
    void setAudioDeviceInitWarning (const juce::String& error);
    void notifyIfNewTrackHiddenByFilter (int trackType);

    // Starts a background plug-in scan (fresh or resumed); says whether one runs afterwards.
    std::function<bool (bool resume)> startBackgroundPluginScan;
    void announceBackgroundPluginScan();
    // Posted by the constructor, run once the window exists.
    void runDeferredStartupStep();
    // Start-up steps (shell/ops/AppShellStartupSteps.cpp): the command line's project, once.
    void openRequestedProjectIfAny();
    void loadFirstSongForNewVersion();
    // The newest crash report the previous run left, offered once; a yes sends it off the message thread.
    void offerPreviousCrashReportIfAny();
    void sendCrashReportInBackground (const juce::File& report);
    Virodad::SettingsDialogsController* getSettingsDialogs() const noexcept;

    // Dialogs (shell/AppShellDialogs.cpp): every modal content window opens here.
    juce::DialogWindow* launchDialog (std::unique_ptr<juce::Component> content, const juce::String& title,
                                      bool resizable, juce::Component* centreAround);
    const std::vector<juce::WeakReference<juce::Component>>& getOpenDialogWindows() const noexcept;
    void showAddTrackDialog();
    void addTrackFromDialog (const AddTrackConfig& config);
    void showPreferencesDialog();
    void showAudioSettingsDialog();
    // The plug-in settings window, created once and kept; with scan, a search for new plug-ins.
    void showPluginSettings (bool scan);
    void openMidiSettings();
    // Once per settings file, never in test mode: the flag is saved before the dialog opens.
    void showWelcomeDialogOnFirstStart();
    // Once after start-up: a session token the cloud service refuses (401) is forgotten.
    void checkCloudSessionExpiry();
    // A cloud library sample as a local file; onReady runs later, not on failure.
    void ensureCloudSampleCached (const juce::String& key, std::function<void (const juce::File&)> onReady);
    // Help documents rendered from their embedded Markdown; a non-empty
    // actionText adds a button that calls onAction.
    juce::DialogWindow* showMarkdownDocument (const juce::String& windowTitle, const juce::String& title,
                                              const juce::String& subtitle, const juce::String& markdown,
                                              bool resizable, const juce::String& actionText = {},
                                              std::function<void()> onAction = {});
    void showAboutDialog();
    void showThirdPartyLicensesDialog();
    void showUserManualDialog();
    void showFeedbackDialog();
    void showNewsDialog();
    void showSupportDialog();
    void showProjectLoadIssuesDialog (const std::vector<ProjectPersistence::LoadIssue>& issues);
    // The toolbar's headline from the release channel's news; the newest refresh wins.
    void refreshNewsHeadline();
    int getNewsHeadlineGeneration() const noexcept;
    // The agreement in its view mode; opened directly, so not among getOpenDialogWindows().
    void showLicenseAgreement();
    // Once after start-up, offers the audio settings when no device runs.
    void notifyIfNoAudioDeviceAvailable();
    // "help.checkForUpdates": always reports an outcome (a message or the update window).
    void showCheckForUpdatesDialog();
    // "help.wireframeCube": the image filters' test window.
    void showImageEffectsTest();
    // "help.keyboardPiano": which keys play which notes; a layout picked there becomes the typing keyboard's.
    void showKeyboardPianoDialog();

    // "project.info": the modal project information form; null before a store.
    juce::DialogWindow* showProjectInfoDialog();
    // What the command runs; showProjectInfoDialog unless replaced.
    std::function<void()> openProjectInfoDialog;
    // The project information dialog once the current message is done ("--open-project-info").
    void openProjectInfoDialogForTest();
    // The store whose project the form edits.
    void setProjectInfoStore (VirodadStore::StateStore& store);
    juce::String defaultExportBaseName() const;

    void applyGpuAcceleration();
    void setGpuAccelerationPreference (bool on);
    void applyGlSwapInterval (int interval, const juce::String& reason);
    void logFramePacingChange (double yieldMs, const juce::String& reason);
    void handleSustainedGuiStarvation();
    void addGuiLoadSample (double wallMs, double paintMs);
    // The pacing controller: once per GUI load report.
    void logPaintLockPressure (const Virodad::GuiLoadSnapshot& snapshot);
    // Once per tick of the shell's frame work: the render thread's pause.
    void serviceGlYield();
    juce::String describeRenderer() const;
    // The renderer this run uses; false once the session fell back to software.
    bool isGpuAccelerationActiveThisRun() const;
    // The shared document's fingerprint (lower-case hexadecimal, no leading zeros).
    juce::String documentHashText() const;
    bool isOpenGlAttached() const;
    double currentDisplayRefreshRate() const;
    int getSwapInterval() const noexcept;
    double getYieldMs() const noexcept;

    // Preference setters: store, publish, repaint, and save when asked.
    void setAutomationLaneSize (const juce::String& size, bool save);
    void setClipLoopOnEdgeDrag (bool on, bool save);
    void setClipEdgeSnap (bool on, bool save);
    void setClipAutoCrossfade (bool on, bool save);
    void setColorTrackHeaders (bool on, bool save);
    void setKnobValuePopup (bool on, bool save);
    void setLv2EmbedGuis (bool on, bool save);
    void setShowBackgroundLogo (bool on, bool save);
    // "LUFS", "RMS" or "VU" (else "LUFS") for the master loudness columns.
    void setMasterMeterMode (const juce::String& mode, bool save);
    // The level in dB that the same two columns read as 0 VU.
    void setMasterMeterVuReference (double db, bool save);
    // "Peak", "PeakRMS" or "VU" (any other text "Peak"), applied as its index.
    void setStripMeterMode (const juce::String& mode, bool save);
    // The track headers, the mixer strips, the visual mixer and the routing graph.
    void applyStripMeterMode (int index);
    // Source 0 theme, 1 primary, 2 secondary, 3 tertiary, 4 the custom colour.
    void setPlayheadColourPreference (int source, juce::Colour custom, bool save);
    // The playhead palette's source and colour; every top-level window repaints.
    void setPlayheadColour (Virodad::PlayheadColorSource source, juce::Colour colour);
    void setPluginWindowsDetached (bool on, bool save);
    void setTrackLaneTintStrength (int percent, bool save);
    // Empty: "Projects" in the Documents folder "Virodad".
    void setProjectsFolder (const juce::String& path, bool save);
    juce::File resolveProjectsFolder() const;
    void setMidiRecordOffsetMs (int milliseconds, bool save);
    // Preferences dialogs' setters (ShellPreferenceCallbacks.cpp), each applied and saved.
    void setUiScaleFactor (double factor);          // 0.5..2.0
    void setFocusDimPercent (int percent);          // 0..50
    void setAudioWorkerCountPreference (int count); // -1 automatic, 0..32
    void setRecordingBitDepth (int bits);           // 16, 24 or 32, else 24
    void setRemotePort (int port);                  // 1025..65535
    void setRemoteEnabled (bool on);
    void setRemoteAllowNetwork (bool on);
    void setOctaveNumbering (const juce::String& naming, bool save = true); // "C3", "C5", else "C4"
    // "Every N minutes" for 1, 5, 10 or 15 (any case), anything else "Never".
    void setAutosaveInterval (const juce::String& interval, bool save);
    void setCheckForUpdatesAtStartup (bool on);
    void setReleaseChannel (const juce::String& channel); // empty: "stable"
    void setUseProjectAbsoluteColors (bool on);
    void setShowFps (bool on);
    // Kept in the credential store, never in the settings file.
    const juce::String& getRemotePassword() const noexcept;
    bool hasRemotePassword() const noexcept;
    void setRemotePassword (const juce::String& password);
    const juce::String& getAiServiceToken() const noexcept;
    void setAiServiceToken (const juce::String& token);
    // Click on the playhead ruler: 0 off, 1 on empty space only, 2 anywhere.
    int getPlayheadClickSeekMode() const;
    void setPlayheadClickSeekMode (int mode);
    // 0 off, 1 page, 2 continuous.
    int getFollowPlayheadMode() const;
    void setFollowPlayheadMode (int mode);
    // The transport's stop behaviour (HostAudioProcessor::StopMode).
    int getStopPlayheadMode() const;
    void setStopPlayheadMode (int mode);
    using AutoPreview = Virodad::AutoPreview; // shell/ops/AutoPreview.h
    void setAutoPreview (AutoPreview which, bool on);
    void setLanguage (const juce::String& language, bool save = true);
    void setTypingKeyboardLayout (const juce::String& layout);
    // 0 "Discrete", 1 "Binaural", anything else "StereoFold"; set on the engine, saved when asked.
    int getSurroundMonitorMode() const;
    void setSurroundMonitorMode (int mode, bool save = true);
    void setPlaybackTimeFont (const juce::String& font, bool save = true);
    // The interface's typography preset, applied to every window and saved when asked.
    void applyTypographyPreset (const juce::String& name, bool save);
    void applyThemedDialogComboBoxTypographyPreset (const juce::String& preset, bool save);
    const CustomLookAndFeel& getShellLookAndFeel() const noexcept { return lookAndFeel; }
    // The piano roll's interaction preferences: stored, applied to the roll, saved.
    const Virodad::PianoRollInteraction& getPianoRollInteractionSettings() const noexcept;
    void setPianoRollInteractionSettings (const Virodad::PianoRollInteraction& settings);
    // Appearance: each stores its normalised value, applies it and saves when asked.
    void setClipContentColor (const juce::String& text, bool save);
    void setSidebarColorMode (const juce::String& text, bool save);
    void setRackSidebarGlobalColor (juce::Colour colour, bool save);
    // The theme's twelve colours become the track colours every view draws.
    void setTrackMixerColorTheme (const juce::String& name, bool save);
    // The arrangement rebuilt and the mixer repainted after the track colours changed.
    void refreshArrangementAndMixerViews();
    // The arrangement's and the mixer's selection marks (shell/ops/AppShellTrackSelection.cpp).
    void syncTrackSelectionViews (const std::vector<int>& indices, int primary);
    // The colour button and the selected row's sliders follow the engine track, then the views.
    void syncSelectedTrackHeader();
    // The six custom theme colours: primary, secondary, tertiary, rack top, rack bottom, rack title bar.
    static constexpr int themeColourCount = 6;
    juce::Colour getThemeAccentColour (int index) const; // opaque black outside 0..5
    // Stores the override, turns overrides on, applies and saves.
    void setThemeColour (int index, juce::Colour colour);
    // The same while the user drags: applied, not stored.
    void previewThemeAccentColour (int index, juce::Colour colour);
    // The stored overrides again, when they are on (a reloaded theme file would hide them).
    void reapplyCustomThemeColours (bool save);
    ThemeFileWatcher& getThemeWatcher() noexcept;

    // MIDI input devices: the configured lists stored and the enabled inputs opened.
    void applyConfiguredMidiPorts (const std::vector<Virodad::ConfiguredMidiPort>& inputs,
                                   const std::vector<Virodad::ConfiguredMidiPort>& outputs);
    MidiController* getMidiController() noexcept;
    Virodad::ControllerRuntimeManager* getControllerRuntimes() noexcept { return controllerRuntimes.get(); }
    MidiDeviceListWatcher* getMidiDeviceWatcher() noexcept;
    // A port reconcile 450 ms from now; a burst of plug events reopens the ports once.
    void requestMidiReconcile (const juce::String& reason);
    // The stored lists again, then the controller drivers.
    void performMidiDeviceReconcile();
    bool isMidiReconcilePending() const noexcept;
    void syncControllerRuntime();
    // A message from a MIDI input (MIDI input thread), routed as AppShellMidi.cpp says.
    void handleIncomingMidi (const juce::MidiMessage& message, const juce::String& sourceName, int sourcePort = 0);
    // Set while a tutorial runs (the tutorial player sets it).
    std::atomic<bool> tutorialRunning{false};
    Virodad::ClaimedControllerTable& getClaimedControllers() noexcept { return claimedControllers; }
    // The program-change step on the message thread.
    void applyProgramChangePreset (int trackIndex, int program);
    // The browser's starred keys as the shell keeps them (exact text).
    bool isFavourite (const juce::String& key) const { return favouriteKeys.count (key) > 0; }
    // Kept for tests: seeds the starred keys to check isFavourite's exact-text match.
    void setFavouriteKeys (std::set<juce::String> keys) { favouriteKeys = std::move (keys); }
    // A non-empty key starred or unstarred in the browser's favourites, and the settings saved.
    void toggleBrowserStar (const juce::String& key);
    // Live MIDI input recording of a take (the record commands start and stop it).
    Virodad::LiveMidiRecording& getLiveMidiRecording() noexcept;
    void drainTrackMidiInputRecording();
    // While a take records, the piano roll showing one of its clips follows it.
    void refreshRecordingPianoRoll();
    void refreshHeldNotesInPianoRoll();

    // Dropped project files (ShellInputHandling.cpp): the first one opens.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    // The shell's keys; its windows pass theirs on through the key listener form.
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    int getPaintCount() const noexcept { return paintCount; }
    // Where the panels' focus overlay was drawn since the last reset, in the shell's space.
    const juce::RectangleList<int>& getOverlayPaintedArea() const noexcept { return overlayPainted; }
    // Kept for tests: starts a fresh count of the focus overlay's painted area before a change.
    void resetOverlayPaintedArea() noexcept { overlayPainted.clear(); }
    void lookAndFeelChanged() override;

    // The application state (AppShellState.cpp).
    VirodadStore::StateStore& getStore() override { return store; }
    Virodad::ShellStateListener& getStateListener() noexcept;
    Virodad::ProjectLifecycleController& getProjectController() noexcept { return *projectLifecycle; }
    // Stops the transport through the one channel for it, the store told.
    void stopPlayback();

    // The project commands; each does nothing while a file chooser is open.
    void newProject();
    void loadProject();
    void saveProject();
    void saveProjectAs();
    void openProjectFile (const juce::File& file);
    // Runs `proceed` at once when nothing is unsaved, else after the user agrees.
    void confirmDiscardUnsavedChanges (const juce::String& title, const juce::String& text,
                                       std::function<void()> proceed);
    bool isFileChooserActive() const noexcept { return nativeDialogOpen; }

    // The state listener's UI phase: on the message thread at once, else posted.
    void applyStateToUiStage (const VirodadStore::AppState& state);
    // The rack views after a state change; so far the bottom bar's buttons.
    void refreshRackViews (const VirodadStore::AppState& state);
    Virodad::PluginEditorWindows& getEditorWindows() noexcept { return editorWindows; }
    // The content step of the UI apply; null once the shell shuts down.
    Virodad::ContentStateApplier* getContentStateApplier() noexcept;

    // StateSyncShell.
    juce::Component& getShellComponent() override { return *this; }
    bool isShuttingDown() const override { return shuttingDown; }
    juce::int64 getStateGeneration() const override;
    void applyStateWithUiApplier (const VirodadStore::AppState& state) override;
    void refreshRunningSamplePreview() override {}
    void showStateInContentEditorPresenter (const VirodadStore::AppState& state) override;
    void setReconcileTimeMs (double milliseconds) override { reconcileMs = milliseconds; }
    Virodad::ContentEditorContainer* getContentEditorContainer() override;
    void forgetRemovedContent (const TrackContent* identity) override;
    TrackContent* getActiveContent() const override { return activeContent; }
    void clearActiveContent() override { activeContent = nullptr; }
    // Empties every clip editor and forgets the active clip (project changes, the control API).
    void clearActiveContentEditors();
    std::optional<juce::int64> getArrangementActiveContentId() const override;
    void clearArrangementActiveContent() override;
    // Brings the clip into the piano roll (its editor in front, its notes in view).
    void focusPianoRollOnContent (TrackContent* clip);
    std::vector<Virodad::RecordingTakeClip>& getRecordingNoteClips() override;
    std::vector<Virodad::RecordingTakeClip>& getRecordingAudioClips() override;

    // Shell operations (shell/ops/AppShell*.cpp). Look-ups (AppShellLookups.cpp): selection and target tracks.
    void selectTrack (int trackIndex);
    int resolveTargetTrackIndex() const;
    int findTrackIndexForContent (const TrackContent* clip) const;
    // After a tempo change audio clips keep their lengths in seconds (AppShellTempoRefit.cpp).
    void refitAudioClipLengthsToTempo();
    // The colour the editors give a clip (AppShellEditorColour.cpp).
    juce::Colour getTrackColourForContent (const TrackContent* clip) const;
    void syncEditorTrackColour();
    bool canUndo() const;
    bool canRedo() const;
    // A collaboration session exists and is live: undo and redo are the session's own.
    bool isCollabSessionActive() const;
    void stopCollabSession();
    // Transport: what a play command plays, the stop button's second meaning, panic.
    Virodad::PlaySource resolvePlaySource() const;
    void togglePlayback (const char* source);
    void startPlayback (Virodad::PlaySource mode, juce::int64 contentId);
    void handleStopButton();
    // Right after the engine started playing; returns the beat play started at.
    double onTransportStarted();
    // Right after the engine stopped with the state; returns the seconds it stopped at.
    double onTransportStopped();
    // A count-in, a take and the engine stopped, the store following.
    void stopTransport();
    void panic();
    double getSongLengthBeats();
    // A played sample clip's gain and fades follow its edits while it plays.
    void refreshSamplePreviewParams();
    // Takes: the record button, the count-in's end and every stop of a running take.
    void toggleRecordingWithCountIn();
    void startRecording();
    void stopRecordingAndCommitTakes();
    Virodad::TakeRecorder& getTakeRecorder() noexcept;
    // The clock's view of a running take in its clips' lanes.
    void updateLiveMidiTakePreviews();
    // The clock's live display of a running audio take.
    void updateLiveAudioTakePreviews();
    Virodad::LiveAudioTakePreview& getLiveAudioTakePreview() noexcept;
    // A control's move on an automation target, recorded while a take or playback runs.
    void recordParameterAutomation (int trackIndex, const juce::String& targetId, float value);
    // Live controller data outside a MIDI take: onto the lanes that use its controller target.
    void recordControllerAsParameterAutomation (const juce::MidiMessage& message);
    // The take's knob moves: emptied when a take starts, one undo step "Record automation" when it stops.
    void clearParameterAutomationBuffer();
    void commitParameterAutomationBuffer();
    Virodad::AutomationRecordBuffer& getAutomationRecordBuffer() noexcept { return automationBuffer; }
    // What can be automated (shell/ops/AppShellAutomationTargets.cpp) on a track.
    std::vector<Virodad::AutomatableParam> getAutomatableParamsForTrack (int trackIndex);
    juce::String getAutomationParamName (int trackIndex, const juce::String& id);
    // Whether the track (-1: the master) has an automation lane for the id.
    bool hasAutomationFor (int trackIndex, const juce::String& parameterId) const;
    // Built on it in the constructor; the rack's owner-keyed one goes through it.
    std::function<bool (int trackIndex, const juce::String& parameterId)> trackHasAutomation;
    // The track index a rack owner stands for: -1 the master, -2 no track.
    int automationTrackOf (const Virodad::Rack::RackOwner& owner) const;
    juce::String formatAutomationValue (int trackIndex, const juce::String& id, float normalised);
    std::optional<float> parseAutomationValueText (int trackIndex, const juce::String& id, const juce::String& text);
    float getAutomationBaselineValue (int trackIndex, const juce::String& id);
    // The piano roll's clip-automation targets: the track's devices, then the clip's own other lanes.
    std::vector<std::pair<juce::String, juce::String>>
    buildClipAutomationParameters (int trackIndex, const TrackContent* clip,
                                   std::map<juce::String, juce::String>* groups);
    void refreshPianoRollClipAutomationParameters();
    // The selected notes clip into the piano roll; without one it shows no clip.
    void loadSelectedClipIntoPianoRoll();
    bool isSelectedNotesClipOnTrack (int trackIndex) const;
    // A header's "Hide all automation" and the automation switch, one undo step; -1 the master.
    void setAutomationShown (int trackIndex, bool shown);
    void addClipAutomationLane (int trackIndex, const juce::String& id);
    // Makes a lane visible (one undo step); nothing before the arrangement exists or on an empty slot.
    void showAutomationLane (int trackIndex, const juce::String& id);
    // "Bass Volume moved: 0.0 dB at beat 4.00" on the status line after a lane edit.
    void showAutomationEditStatus (int trackIndex, const juce::String& id, const juce::String& actionText, double beat,
                                   std::optional<float> value);
    Virodad::AutomationWriteEngine& getAutomationWriter() noexcept { return automationWriteEngine; }
    void refreshUndoHistoryView();
    void showUndoHistory(); // the browser opens on its project page with the history
    void updateUndoRedoButtons();
    std::function<void (const std::vector<Virodad::UndoHistoryEntry>&)> onUndoHistoryList;
    std::function<void (const juce::String&)> onUndoHistoryMemoryText;
    Virodad::UndoMaintenance& getUndoMaintenance() noexcept { return *undoUpkeep; }
    // The project's storage folder and its samples.
    bool ensureProjectStorage();
    void resetProjectStorage();
    // A project file about to open takes over the storage this program left for it.
    void takeUpStorageOf (const juce::File& projectFile);
    juce::File getSamplesFolder() const;
    juce::File getBackupsFolder() const;
    void openProjectFolder();
    Virodad::ProjectStorage& getProjectStorage() noexcept;
    Virodad::ProjectSampleFiles& getProjectSampleFiles() noexcept;
    // Project sample files (shell/ops/AppShellProjectSamples.cpp): an outside file's copy.
    juce::File importSampleIntoProject (const juce::File& source);
    // Records a copy made elsewhere (an import) when the path is given and the copy exists.
    void rememberSampleCopy (const juce::String& sourcePath, const juce::File& copy);
    // Every existing sample file of the project's clips becomes a project sample, in track and clip order.
    void adoptProjectSampleFiles();
    void refreshProjectBrowserLists();
    void clearProjectSampleMaps();
    // A clip's sample source from a file or written audio, one undo step.
    void replaceSampleSource (const Virodad::SampleSourceReplacement& request);
    // Instruments on tracks (shell/ops/AppShellInstruments.cpp); negative: the selected track.
    void loadInstrument (juce::Rectangle<int> screenArea, int trackIndex);
    void loadInternalInstrument (int trackIndex, const juce::String& instrumentId);
    // The rack's SFZ panel stored as one mergeable "Update internal instrument" step.
    void updateInternalInstrumentFromPanel();
    void browseForInstrument (int trackIndex);
    // A plug-in file the user chose: checked, then loaded as instrument or effect.
    void loadPluginFromFile (const juce::String& path, bool asInstrument, int slotIndex, int trackIndex,
                             int pluginUniqueId);
    void removeInstrument();
    void removeInstrumentFromTrack (int trackIndex);
    // A hosted plug-in in place of the track's instrument: one undo step "Replace instrument".
    void replaceInstrumentOnTrack (int trackIndex, const juce::String& pluginPath, int pluginUniqueId);
    void loadTrackPreset (int trackIndex, const juce::File& presetFile);
    // The current track's instrument one preset or program on, wrapping.
    void stepInstrumentPreset (int step);
    // The track's instrument presets and the current one, as the control server lists them.
    juce::var buildInstrumentPresetInfoJson (int trackIndex);
    // The track's preset list as the "plugin.preset" topic, when a client wants it.
    void publishPluginPresetTopic (int trackIndex);
    void applyGmProgramPresetToTrack (int trackIndex, const juce::String& instrumentId, int program);
    // An instrument's extra outputs (shell/ops/AppShellOutputs.cpp): their menu.
    void showInstrumentOutputsMenu (juce::Rectangle<int> screenArea, int trackIndex);
    // The EQ pop-up of the selected track's built-in instrument (shell/ops/AppShellInstrumentEq.cpp).
    void showInternalInstrumentEQPopup (juce::Rectangle<int> screenArea);
    void showInternalInstrumentElementEQPopup (int element, juce::Rectangle<int> screenArea);
    // The pop-up shown last, while it is open (tests).
    juce::Component* getInstrumentEqPopup() const noexcept;
    void routeInstrumentOutputToNewBus (int trackIndex, int busIndex, const juce::String& busName);
    std::vector<std::pair<int, juce::String>> getAudioInterfaceOutputChoices();
    // The beats editor's shell side (shell/ops/AppShellBeatsEditor.cpp): its row targets.
    void refreshBeatsEditorTrackChoices();
    void enableMidiOutputForDrumTrackSend (const juce::String& deviceId, const juce::String& deviceName);
    // A beats clip described for the songwriting partner, with its track's kit.
    Virodad::WhatsAppChat::Attachment describeBeatsClipJson (juce::int64 contentId, int trackIndex) const;
    // A notes or beats clip as a chip in the songwriting partner's window.
    void attachClipToSongwritingPartner (int trackIndex, const TrackContent* clip);
    SongwritingPartnerWindow* getSongwritingPartnerWindow() const noexcept;
    bool isBeatsClipPlayingSolo (juce::int64 clipId) const;
    // The MIDI output devices the program can open; tests give their own.
    std::function<juce::Array<juce::MidiDeviceInfo>()> midiOutputDevices = []
    { return juce::MidiOutput::getAvailableDevices(); };
    const std::vector<Virodad::ConfiguredMidiPort>& getConfiguredMidiOutputs() const noexcept;
    // A track's audio input and an instrument's modulator source (shell/ops/AppShellOutputs.cpp).
    void showAudioInputMenu (int trackIndex, juce::Rectangle<int> screenArea);
    void showAudioInputMenuWithOptions (int trackIndex, const juce::PopupMenu::Options& options);
    void setTrackAudioInputChannel (int trackIndex, int itemId);
    // The inputs panel's "+ Track": one undo step adding an armed audio track on the channel.
    void createTrackFromInput (int channel, bool stereo);
    std::vector<Virodad::ModulatorSourceEntry> listModulatorSources (int trackIndex);
    void showModulatorSourceMenu (int trackIndex, juce::Rectangle<int> screenArea);
    void setInstrumentModulatorSource (int trackIndex, int entryId);
    // An audio effect's sidechain key: none, another track or an input channel.
    juce::PopupMenu buildSidechainSourceMenu (int trackIndex, int slotIndex);
    void showSidechainSourceMenuForSlot (int trackIndex, int slotIndex, juce::Rectangle<int> anchor);
    // A stored sidechain source as the user reads it: the track's name, an input's, or empty for none.
    juce::String getRoutingSourceName (juce::int64 sourceTrackId, const juce::String& sourceInputName) const;
    void setEffectSidechainSource (int trackIndex, int slotIndex, int entryId);
    void freezeTracks (const std::vector<int>& trackIndices);
    void startFreezeRender (const std::vector<int>& trackIndices);
    void unfreezeTracks (const std::vector<int>& trackIndices);
    // 0 not frozen, 1 frozen and current, 2 frozen and stale.
    int getFreezeStatus (const VirodadStore::TrackState& track);
    void placeFreezePill();
    void bounceTrack (int trackIndex, bool toNewTrack);
    // A finished bounce turned into actions: the file adopted, then one undo step.
    void applyBounceResult (int trackIndex, bool toNewTrack, const juce::File& rendered, double sampleRate,
                            double lengthSeconds);
    // Room for more tracks, else the "Track limit reached" message and false.
    bool ensureTrackCapacity (int tracksToAdd);
    // "<prefix>_<track id>_r<n>.wav" in the project's samples; empty when none can be named.
    juce::File makeTrackRenderFile (int trackIndex, const juce::String& prefix);
    // The fifteen clock tasks, in registration order (shell/ops/AppShellClockTasks.cpp).
    void registerUiClockTasks();
    void startWebSocketControlServer();
    // The monitor stream (shell/ops/AppShellMonitorStream.cpp), switched by the server.
    void setMonitorStreamActive (bool active);
    juce::var describeMonitorStream() const;
    void pumpMonitorStream();
    void uiTickEngineDrains();
    void uiTickCollab();
    void uiTickFpsHud();
    void uiTickUndoMaintenance();
    void uiTickTransportFollowups();
    void uiTickInputDevices();
    void uiTickAutosaveSchedule();
    void uiTickRecordingAndStartup();
    void uiTickStatusTitle();
    void uiTickWsPublish();
    void uiTickFloatingWindows();
    void uiTickMeters();
    void uiTickPlayheads();
    void uiTickInstrumentCrashScan();
    void uiTickNonFiniteAudioScan();
    // The control server's "transport.state" value.
    juce::var buildTransportStateJson();
    // A cloud project's sample synchronisation, at most every 1500 ms.
    void pumpCloudSampleSync();
    Virodad::UiFrameClock& getFrameClock() noexcept;

    // New clips at a beat (shell/ops/AppShellClipCreation.cpp), each selected and shown.
    void handleAddBeatsContentAtBeat (int trackIndex, double beat, double lengthBeats);
    void handleAddNotesContentAtBeat (int trackIndex, double beat, double lengthBeats);
    void createAiClipAtBeat (int trackIndex, double beat, const juce::String& name, const juce::var& notes,
                             double minimumLengthBeats);
    // Clip files dropped on a track or on empty space.
    void importClipFileAtBeat (int trackIndex, const juce::String& clipFilePath, double beat);
    void createTrackFromClipFile (const juce::String& clipFilePath, double beat);
    std::function<void (int, const juce::String&, double)> importClipFileHandler;
    std::function<void (const juce::String&, double)> createTrackFromClipFileHandler;
    // The selected clips' edit commands (shell/ops/AppShellClipEdits.cpp).
    void mergeSelectedClips (int targetTrackIndex);
    void splitSelectedClips();
    void deleteSelectedClips();
    void setClipSampleGain (juce::int64 contentId, float gain);
    // A piano-roll edit while no clip is shown goes to a clip found or made for it.
    void commitPianoRollNotes();
    // The first selected engine clip in track and clip order; its track becomes selected.
    TrackContent* findFirstSelectedContent();
    // Rejected drops on the arrangement fly back to the browser (shell/ops/AppShellDropFeedback.cpp).
    using DragFlyoutPill = Virodad::DragFlyoutPill;
    void animateBrowserSampleDropRejected (const juce::String& name, juce::Point<int> dropPoint);
    void animateInstrumentDropRejected (const juce::String& name, juce::Point<int> dropPoint);
    // The piano roll's notes and the selected clip in the engine (shell/ops/AppShellContentPreview.cpp).
    void syncPianoRollLiveNotes();
    void clearOtherPreviewNoteOverrides (int keepTrack, bool rebuild);
    void configureContentPreview (double startSeconds, double endSeconds);
    juce::MidiMessageSequence buildPreviewNoteSequence (const TrackContent& clip, double secondsPerBeat) const;
    int getSingerRenderState (juce::int64 contentId) const;
    juce::String computeSingerRenderSignature (juce::int64 contentId) const;
    // The singing render (shell/ops/AppShellSingerRender.cpp) restarts on a voice change.
    void restartSingerRenderAfterVoiceChange (juce::int64 contentId);
    void setSingerRenderStatus (bool busy, const juce::String& text);
    bool isSingerRenderBusy() const noexcept;
    const juce::String& getSingerRenderBusyText() const noexcept;
    Virodad::SingerRenderState& getSingerRender() noexcept;
    using SingerRenderWorkerState = Virodad::SingerRenderWorkerState;
    std::shared_ptr<SingerRenderWorkerState> getSingerRenderWorkerState() const noexcept;
    // Keys (shell/ops/AppShellKeys.cpp): the last key's stage, the typing piano, the bindings' hook.
    Virodad::ShellKeyStage getLastKeyStage() const noexcept { return lastKeyStage; }
    Virodad::TypingPianoKeys& getTypingPiano() noexcept { return typingPiano; }
    bool shouldRouteKeysToTypingPiano (juce::Component* originating) const;
    // An editable text field has the key (the focused component, else the one it came from).
    static bool isTextInputEventContext (const juce::Component* originating);
    // Typed notes (AppShellTypingPiano.cpp): a note-on only while keys go to the piano.
    void sendTypingNoteOn (int note, int velocity);
    void sendTypingNoteOff (int note);
    // Held typed notes go when the focus leaves the shell.
    void focusLost (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    // Holding B over the piano roll switches it to the pencil while the preference asks.
    void updatePianoRollQuickTool();
    // Left and right step through the mixer's strips while it is the current bottom tab.
    bool handleMixerArrowKeys (const juce::KeyPress& key, juce::Component* originating);
    void pollTypingPiano();
    bool keyStateChanged (bool isKeyDown) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    std::function<bool (const juce::KeyPress&, int pass)> commandKeyHandler;
    // A loop range drawn in a clip editor (shell/ops/AppShellEditorLoop.cpp).
    void handleEditorLoopRangeChanged (Virodad::IContentEditor* editor, double startSeconds, double endSeconds);
    // The grid choices (shell/ops/AppShellGridSnap.cpp), after every applied state or combo change.
    void applyGridSnapChoice();
    // The combo's current grid id (the combos live as long as the shell).
    int getArrangementGridChoice() const;
    int getPianoRollGridChoice() const;
    void setPianoRollGridChoice (int id);
    // The test state server's queries and commands (shell/ops/AppShellTestState.cpp).
    juce::String getTestStateJson();
    juce::String getTestTrackJson (int index);
    juce::String getTestContentJson (int trackIndex, int contentIndex);
    juce::String getTestTrackCoordsJson (int index);
    juce::String getTestUiStateJson();
    juce::String executeTestUiCommand (const juce::String& line);
    // Any thread: the command on the message thread, waited for.
    static juce::String handleTestUiCommand (juce::WeakReference<AppShell> shell, const juce::String& line);
    // Separated stems into tracks below their source (shell/ops/AppShellStems.cpp).
    void importSeparatedStems (const Virodad::StemSeparationCompletion& completion);
    // The stem choice for an audio clip, then its model's download check.
    void showDemucsStemExtractionDialog (int trackIndex, const TrackContent* clip);
    void checkDemucsModelCache (juce::Component::SafePointer<juce::Component> dialog);
    bool createStemTrack (const Virodad::StemSeparationCompletion::StemFile& stem,
                          const Virodad::StemSeparationCompletion& completion, int insertIndex);
    // The stem separation's progress overlay; below 0 is indeterminate.
    void showDemucsInstallOverlay (const juce::String& text, double progress);
    void showDemucsSeparationOverlay (const juce::String& text, double progress);
    // Hides the overlay, forgets its cancel action, restores "Cancel".
    void hideLoadingOverlay();
    // The overlay both of them and the local singing runtime show (shell/ops/AppShellProgressOverlay.cpp).
    void showLoadingOverlay (const juce::String& title, const juce::String& status, double progress, bool showCancel,
                             bool cancelEnabled, std::function<void()> onCancel);
    LoadingOverlay* getProgressOverlay() const noexcept;
    Virodad::StemSeparationController* getStemController() const noexcept;
    // The clip's own audio file, else its decoded audio in the project's samples.
    juce::File resolveStemSourceFile (const TrackContent& clip);
    bool ensureProjectSampleFolders();
    juce::File findPythonExecutable() const;
    Virodad::SoulXLocalRuntimeController* getSoulXRuntime() noexcept;
    // "Preparing SoulX Singer" with a Cancel that calls the runtime's cancel once.
    void showSoulXProgressOverlay (const juce::String& text, double progress);
    // The singer's availability in the shell and the piano roll's singing controls.
    void resetSingerVoiceStatus();
    // The probe's message, else the dictionary's complaint, becomes the status; the singer is unavailable.
    void markSingerVoiceUnavailable (const Virodad::SingerVoiceProbe& probe);
    bool isSingerAvailable() const noexcept;
    const juce::String& getSingerStatusText() const noexcept;
    void setPythonPathSetting (const juce::String& path) { pythonPathSetting = path.trim(); }
    // The toolbar's right-click menus (shell/ops/AppShellToolbarMenus.cpp).
    void showMetronomeOptionsMenu();
    void showTuningPopup();
    void applyMetronomeMenuChoice (int itemId);
    void applyTuningMenuChoice (int itemId);
    void applyCustomTuning (const juce::String& text);
    void setupTuningForkButton();
    // The reference tone on or off; the toolbar button follows.
    void setTuningForkActive (bool on);
    bool isTuningForkActive() const noexcept;
    void mouseDown (const juce::MouseEvent& event) override;
    // The focus moving into the browser or the arrangement makes it the active panel.
    void globalFocusChanged (juce::Component* focused) override;
    // The bottom panel's height (shell/ops/AppShellPanelSizes.cpp), as asked or its tab's own.
    void setBottomPanelHeight (int requestedHeight);
    void fitBottomPanelToContent();
    void setArrangementHeight (int height);
    // The current tab's content height for the menus, the panel and "fit".
    int getFitHeightForCurrentTab() const;
    int getControlFitHeightForCurrentTab() const;
    bool isContentTabActive() const;
    // "Content" selected in the bottom tabs (reopened when closed); nothing while it is popped out.
    void ensureContentTabSelected();
    // 1 the tracks area, 2 the mixer, 3 the rack, 0 anything else: where editing commands go.
    int getEditFocusKind() const;
    // The focused panel (shell/ops/AppShellSurface.cpp): 0 tracks, 1 browser, 2 bottom.
    void setActivePanel (int panel);
    int getActivePanel() const noexcept { return activePanel; }
    juce::String getActivePanelName() const;
    // Ctrl+Shift+C: the tracks, the mixer's channels or the rack's effects, by where the user works.
    enum CollapseTarget
    {
        collapseNothing,
        collapseTracks,
        collapseMixerChannels,
        collapseRackEffects
    };
    void setBottomPanelVisible (bool visible);
    // Closing and reopening the closable bottom tabs (shell/ops/AppShellBottomTabs.cpp).
    void setBottomTabClosed (const juce::String& name, bool closed);
    bool isBottomTabClosed (const juce::String& name) const;
    bool isBottomTabOpen (const juce::String& name) const;
    // "Rack" when present, else the first tab, else "".
    juce::String getDefaultBottomTabName() const;
    // Reopens a closed tab, brings a popped-out one to the front; false for no such tab.
    bool selectBottomTabByName (const juce::String& name);
    // The same for "Rack", without a result.
    void showRackTab();
    // Once while the shell is built: the tabs closed in the settings leave the bar.
    void applyClosedBottomTabs();
    int findBottomTabIndex (const juce::String& tabName) const;
    // The selected bottom tab's name, empty when none is selected.
    juce::String getCurrentBottomTabName() const;
    bool isTabPoppedOut (const juce::String& tabName) const;
    // The "Content" tab, or its window when it is out, to the front.
    void showContentTab();
    // The routing view in the tracks area (its tab docked first when out), or the lanes.
    void showRoutingView (bool routing);
    bool isRoutingViewShown() const;
    // The mixer, transport, track-focus and host topics for the current state, each when subscribed.
    void publishControlStateEvents (const VirodadStore::AppState& state);
    // "project.state" for the shell's current state, when subscribed.
    void publishProjectState();
    // The "ui." control-surface commands into the main command set, category "UI".
    void registerControlSurfaceCommands();
    // The routing graph commands (shell/ops/AppShellRoutingCommands.cpp), each its whole reply.
    juce::var routingConnectCommand (const juce::var& params);
    juce::var routingDisconnectCommand (const juce::var& params);
    juce::var routingSetLevelCommand (const juce::var& params);
    // Anchor paths (shell/ops/AppShellUiAnchors.cpp): the component a path names.
    juce::Component* findNamedUiControl (const juce::String& name);
    // The first showing component of the subtree with this name, depth first.
    static juce::Component* findShowingComponentByName (juce::Component& root, const juce::String& name);
    bool resolveUiAnchor (const juce::String& path, juce::Rectangle<float>& area,
                          juce::Component** component = nullptr);
    bool resolveUiTarget (const juce::String& target, juce::Rectangle<float>& area,
                          juce::Component** component = nullptr);
    // The capture surface table: null for any other name or a panel never made.
    juce::Component* findCaptureSurface (const juce::String& surfaceName);
    // A tutorial step's area: its "target", else "x", "y", "w", "h" as fractions of the window.
    bool resolveTutorialArea (const juce::var& params, juce::Rectangle<float>& area,
                              juce::Component** component = nullptr);
    // A step's point: the target's centre, else the window fractions under xKey and yKey.
    bool resolveTutorialPoint (const juce::var& params, const char* targetKey, const char* xKey, const char* yKey,
                               juce::Point<float>& point);
    Virodad::PianoRollContainer& getPianoRoll() noexcept { return pianoRoll; }
    Virodad::SampleEditorContainer& getSampleEditor() noexcept;

    // Tutorial and gesture commands; the gesture's request and feedback (shell/ops/TutorialGestureTypes.h).
    using TutorialGestureRequest = Virodad::TutorialGestureRequest;
    using TutorialGestureFeedback = Virodad::TutorialGestureFeedback;
    // Mirrors a gesture's phase on the overlay; nothing once the shell, its overlay or the target is gone.
    static void onTutorialGesturePhase (const TutorialGestureFeedback& feedback, Virodad::GesturePhases::Phase phase,
                                        juce::Point<float> point);
    // Every tutorial visual removed; makes no overlay.
    void resetTutorialUi();
    // "tutorial.prepareLayout": the panels a lesson needs shown and docked; {"changed": [...]}.
    juce::var prepareTutorialLayout (const juce::var& params);
    // Answers whether the overlay shows anything; installed with the overlay.
    std::function<bool()> tutorialOverlayShowing;
    // The overlay over the whole window, made on first use and kept.
    Virodad::TutorialOverlay& ensureTutorialOverlay();
    Virodad::TutorialOverlay* getTutorialOverlay() noexcept;
    Virodad::SyntheticPointerGesture* getTutorialGesture() noexcept;
    bool isTutorialGestureRunning() const noexcept;
    // Whether the overlay shows anything; false before it exists (installed with it).
    bool isTutorialOverlayBusy() const { return tutorialOverlayShowing && tutorialOverlayShowing(); }
    // The tutorial player's control bar and input shield while a lesson runs.
    void setTutorialPlayerComponents (juce::Component* controlBar, juce::Component* inputShield);
    // The lesson runner (shell/ops/AppShellTutorialRunner.cpp): a lesson from a new project.
    void startTutorialWithConfirm (const juce::String& name);
    void startTutorialByName (const juce::String& name);
    void stopTutorial();
    // Only the title bar's window buttons and its bare background reach the window.
    bool tutorialClickPassesThrough (juce::Point<int> point);
    Virodad::TutorialPlayer& getTutorialPlayer() noexcept;
    Virodad::TutorialControlBar* getLessonControlBar() noexcept;
    Virodad::TutorialInputShield* getLessonInputShield() noexcept;
    // The arrangement's and clips' finished background work taken up now.
    void drainBackgroundResults();
    juce::var startTutorialGesture (juce::Component& target, const TutorialGestureRequest& request,
                                    const juce::var& params);
    // "tutorial." methods and "ui.gesture".
    juce::var handleTutorialCommand (const juce::String& method, const juce::var& params);
    juce::var handlePianoRollGesture (const juce::var& params);
    juce::var handleBeatsGesture (const juce::var& params);
    juce::var handleRoutingGesture (const juce::var& params);
    juce::var handleArrangementGesture (const juce::var& params);
    juce::var handleLanesGesture (const juce::var& params);
    using ArrangementClipAnchor = Virodad::ArrangementClipAnchor; // shell/ops/TutorialGestureTypes.h
    static ArrangementClipAnchor parseArrangementClipAnchor (const juce::String& text);
    // "timeline/track/<t>/beat/<b>" and clip anchors: an area in the shell and the lane it lies on.
    bool resolveArrangementAnchor (const juce::String& text, juce::Rectangle<float>& area, TrackLaneComponent** lane);
    // The arrangement's row of a track; null outside the track list (the master row is not one).
    TrackLaneComponent* trackLaneAt (int index) const;
    // A "clip/" path: the clip's part on its lane, in shell coordinates; the lane is reported.
    bool resolveClipAnchor (const juce::String& text, juce::Rectangle<float>& area,
                            juce::Component** component = nullptr);
    // The first start's song (shell/ops/AppShellFirstRun.cpp).
    void createFirstRunProject();
    void applyDrumsPattern (int trackIndex, juce::int64 contentId, const juce::String& patternName);
    // One undo step under `label`: the drum engine's state, then the clip's pattern.
    static void applyDrumsPatternInTransaction (VirodadStore::StateStore& store, const juce::String& label,
                                                int trackIndex, const juce::var& engineState, juce::int64 contentId,
                                                int numSteps, const juce::var& grid, const juce::var& velocity,
                                                const juce::var& pan);
    std::function<std::optional<Virodad::DrumPattern> (int trackIndex, const juce::String& name,
                                                       juce::StringArray& drumRows)>
        drumPatternSource;
    // Backups at the chosen interval (shell/ops/AppShellAutosave.cpp): the clock task's check.
    void checkAutosaveDue();
    bool autosaveProjectToBackup (bool background);
    Virodad::AutosaveBackups& getAutosaveBackups() noexcept;
    // The device manager changed (shell/ops/AppShellAudioDevice.cpp); also run at construction.
    void handleAudioDeviceChanged();
    void publishAudioInputTrims();
    // The open device's input channels as the user named them (shell/ops/AppShellInputChannels.cpp).
    juce::String getCurrentAudioDeviceName() const;
    std::vector<Virodad::InputChannelEntry> getAudioInputChannelTable();
    juce::uint32 getAudioInputChannelColour (const juce::String& channelName);
    juce::String getAudioInputChannelUserLabel (const juce::String& channelName);
    // The user's label, else the channel's own name.
    juce::String getAudioInputChannelLabel (const juce::String& channelName) const;
    juce::int64 getLastAutosaveMs() const noexcept;
    std::function<void (const juce::String& title, const juce::String& text)> shellMessageHook;
    // Takes a finished audio export's report instead of the dialog (tests).
    std::function<void (const juce::String& message, const juce::StringArray& files)> exportReportHook;
    // The engine clip of the id; null for 0 and an id the engine does not hold.
    TrackContent* findEngineClip (juce::int64 contentId) const;
    // The engine clip of the id when it is a beats clip; null for 0 and every other kind.
    TrackContent* findBeatsContentById (juce::int64 contentId) const;
    // MIDI files (shell/ops/AppShellMidiImport.cpp): a file's tempo, meter, key and chords in.
    void applyMidiFileMusicalData (const juce::MidiFile& file);
    void importMidiFileAsClip (const juce::File& file, int trackIndex, double beat);
    void showMidiImportDialog (const juce::File& file);
    void importMidiWithOptions (const juce::File& file, const MidiImportResult& result);
    int addInstrumentTrackForImport();
    void detectChordsForClip (int trackIndex, TrackContent* clip);
    const juce::String& getLastMidiImportInfo() const noexcept;
    // Clips out as files (shell/ops/AppShellClipFiles.cpp): "Save clip as..." and the MIDI export.
    void saveClipAs (int trackIndex, TrackContent* clip);
    void completeSaveClipAs (juce::int64 contentId, const juce::File& chosen);
    void completeSaveSampleClipAs (juce::int64 contentId, const juce::File& chosen);
    void exportSelectedClipsAsMidi (juce::int64 contentId);
    void completeExportClipsAsMidi (const std::vector<juce::int64>& ids, const juce::File& chosen);
    std::vector<juce::int64> collectClipIdsForMidiExport (juce::int64 contentId) const;
    bool writeClipsToMidiFile (const juce::File& target, const std::vector<juce::int64>& ids, juce::String& error);
    bool writeNotesClipAsMidiFile (const juce::File& target, const VirodadStore::ContentState& clip,
                                   juce::String& error);
    juce::File findSampleSaveFolder (const juce::File& sampleFile) const;
    // The project's clips archived in "Clips" after each state change (shell/ops/AppShellClipFiles.cpp).
    void persistProjectClipSnapshots (const VirodadStore::AppState& state);
    Virodad::ClipArchive& getClipArchive() noexcept;
    // An audio clip to a new notes or drums track by transcription (shell/ops/AppShellTranscription.cpp).
    void convertClipToNotesClip (int trackIndex, TrackContent* clip);
    void startClipTranscription (const Virodad::TranscriptionSource& source,
                                 const Virodad::TranscriptionChoice& choice);
    void createTrackFromTranscribedNotes (juce::int64 sourceTrackId, juce::int64 sourceClipId,
                                          const std::vector<AudioToMidi::TranscribedNote>& notes);
    void createTrackFromTranscribedDrums (juce::int64 sourceTrackId, juce::int64 sourceClipId,
                                          const std::vector<DrumAudioToMidi::DrumHit>& hits,
                                          DrumAudioToMidi::DrumMidiTarget target);
    // The models; empty paths are not available (this build has none of its own).
    Virodad::TranscriptionBackend transcriptionBackend;
    // Shows the transcription options and answers with the choice; unset, the dialog is launched.
    std::function<void (const Virodad::TranscriptionSource&, std::function<void (Virodad::TranscriptionChoice)>)>
        transcriptionOptionsPrompt;
    Virodad::TranscriptionChoice& getRememberedTranscriptionChoice() noexcept;

    // Projects of other applications in and out (shell/ops/AppShellInterchange.cpp).
    using ProjectImportKind = Virodad::ProjectImportKind; // shell/ops/ProjectImportKind.h
    void browseAndImportDawproject();
    void browseAndImportReaper();
    void browseAndExportDawproject();
    // Asks before a continuation while a "Save to Cloud" upload is unconfirmed (AppShellCloudSaveGuard.cpp).
    std::function<bool()> isCloudSaveUnconfirmed;
    void guardUnconfirmedCloudSave (std::function<void()> continuation);
    // Cloud projects and the collaboration session (shell/ops/AppShellCloudProjects.cpp).
    Virodad::CloudProjectWorkflow& cloudProjects();
    // The session's connection changes: the workflow's loss toasts, offer and status line.
    void onCollabConnectionStateChanged (VirodadCollab::ConnectionState state);
    // The other collaborators' pointers and the locks drawn over the arrangement, rebuilt from the session.
    void refreshRemoteCursors();
    void refreshLockOverlays();
    juce::String buildCloudProjectJson();
    // Runs the callback on a later turn, after the dialog whose handler asked has closed; never once the shell is gone.
    void runAfterDialogDismissal (std::function<void()> callback);
    Virodad::CloudProjectWorkflow* findCloudProjects() const noexcept;
    // The save command's cloud branch, the dialog and opening a cloud project.
    void saveProjectToCloud();
    void saveProjectToCloudAs();
    void openCloudProject (const juce::String& projectId, const juce::String& title);
    // The status line's cloud state; nothing while no cloud project was opened this run.
    void updateCloudStatusLabel();
    void refreshLobbyView();
    // The lobby in a window of its own ("Lobby..." in the View menu); closing hides it.
    void showLobby();
    void closeLobby();
    const Virodad::LobbyPanel* getLobbyView() const noexcept;
    const juce::Component* getLobbyWindow() const noexcept;
    void saveExportedMp3AsCloudPreview (const juce::File& exported);
    // The token of this run's account: the one the commands set, else the settings' one.
    juce::String cloudSessionToken() const;
    const VirodadCollab::CollabToastStack* getCollabToasts() const noexcept;
    // Tests join sessions through an in-process server; empty: the TLS socket.
    std::function<std::unique_ptr<VirodadCollab::CollabSocket> (const juce::String&, int,
                                                                VirodadCollab::CollabSocket::Events)>
        collabSocketFactory;
    void completeProjectImportChoice (ProjectImportKind kind, const juce::File& chosen);
    void completeDawProjectExportChoice (const juce::File& chosen);
    // The save chooser's first proposal: the project's name in its folder.
    juce::File defaultDawProjectExportFile() const;
    // The File menu's MIDI and audio commands (shell/ops/AppShellFileCommands.cpp).
    void browseAndLoadMidi();
    // A clip file becomes a new track at beat 0; any other file goes to the MIDI import dialog.
    void completeLoadMidiChoice (const juce::File& chosen);
    // -1: the whole song.
    void openExportDialog (int trackIndex);
    // Audio files onto new Audio tracks (shell/ops/AppShellSampleImport.cpp).
    void browseAndImportStems();
    void handleSampleFilesToNewTracks (const juce::Array<juce::File>& files, double beat);
    void finishSampleFilesImport (juce::Array<Virodad::PreparedSampleImport>&& entries, double beat, bool cancelled);
    // Where a new clip of source should live; empty to use the source itself.
    juce::File planProjectSampleCopy (const juce::File& source, juce::StringArray& reserved, bool& copyPlanned);
    // Above this many bytes in total the files decode behind a progress window.
    static constexpr juce::int64 backgroundDecodeBytes = 0x800000;
    // The clipboard of track content (shell/ops/AppShellClipboard.cpp); false when nothing pastes.
    bool pasteTrackContent (bool asAlias);
    ArrangementEditController& getArrangementEditController() noexcept { return *arrangementEditController; }
    // Action traces (shell/ops/AppShellActionTraces.cpp): the commands and their completions.
    void completeStartActionRecording (const juce::File& chosen);
    void stopActionRecording();
    // Items 1..4: pauses of 0, 50, 100 and 500 ms; anything else does nothing.
    static juce::PopupMenu makeReplayPacingMenu();
    void replayActionTraceWithPacing (const juce::File& file, int pacingItem);
    VirodadStore::ActionRecorder* actionRecorder() const;
    // SysEx files to a MIDI output (shell/ops/AppShellSysEx.cpp).
    void browseAndSendSysEx();
    void completeSysExChoice (const juce::File& chosen);
    void startSysExTransfer (Virodad::SysExFile&& file, const juce::String& outputIdentifier, int delayMs, int channel);

private:
    VirodadStore::StateStore* projectInfoStore = nullptr; // set by setProjectInfoStore

    struct PreferenceSteps; // the flag preferences' setter, the look-and-feel refresh (ShellPreferenceSetters.cpp)
    struct ToolbarSteps;    // the toolbar controls' own steps (ToolbarCallbacks.cpp)
    template <typename FileTag> struct Steps; // a file's own steps over the private state, specialised in that file
    friend struct ShellWindowOps;             // the construction phases and window wiring (shell/state/WindowOps.h)
    friend struct ShellEffectWindowOps;       // shell/state/EffectWindowOps.h
    friend struct ShellTransportOps;          // shell/state/TransportOps.h
    friend struct ShellTrackPresetPickerOps;  // shell/state/TrackPresetPickerOps.h
    friend struct ShellContentPreviewOps;     // shell/state/ContentPreviewOps.h
    friend struct ShellClipCreationOps;       // shell/state/ClipCreationOps.h
    friend struct ShellClipboardOps;          // shell/state/ClipboardOps.h
    friend struct ShellSurfaceOps;            // shell/state/SurfaceOps.h
    friend struct ShellViewOps;               // shell/state/ViewOps.h
    friend struct ShellDialogOps;             // shell/state/DialogOps.h
    friend struct ShellSettingsOps;           // shell/state/SettingsOps.h
    friend struct ShellCommandOps;            // shell/state/CommandOps.h
    friend struct ShellMidiOps;               // shell/state/MidiOps.h
    friend struct ShellTutorialOps;           // shell/state/TutorialOps.h
    void applyCustomThemeColours (const std::array<juce::Colour, themeColourCount>& colours);
    void timerCallback() override; // per-frame work while the renderer is attached

    // The application state (AppShellState.cpp).
    void initializeStateStore();
    void watchAllHostedPlugins();
    void placeBottomBarButtons();

    // Declared in the order they are built (the order of tear-down: AppShell.cpp); the clock first.
    std::unique_ptr<Virodad::ShellClockState> clockState;
    // The application look-and-feel, the default while the shell lives.
    std::unique_ptr<CustomLookAndFeel> lookAndFeelHeld; // held so its header stays out of this one
    CustomLookAndFeel& lookAndFeel;
    std::unique_ptr<Virodad::ShellTitleBar> titleBar;
    HostAudioProcessor& engine;
    juce::AudioDeviceManager& devices;
    const juce::String instrumentFile, effectFile, midiFile;
    const bool autoplay;
    const bool testMode;
    const bool wsControlRequested;
    const int wsControlPort;
    const Virodad::GpuStartupOverride gpuStartupOverride;
    juce::File requestedProjectFile;
    bool constructed = false, starterProjectBuilt = false, loadFirstRunSong = false;

    // The preferences (shell/state/PreferencesState.h), and names for each part.
    std::unique_ptr<Virodad::ShellPreferencesState> preferences;
    Virodad::FileCredentialStore& credentials;
    Virodad::SettingsFile& settings;
    Virodad::SettingsValues& values;
    Virodad::SettingsContext& context;
    std::unique_ptr<ToastNotification> toast;
    // The MIDI devices and the live MIDI recording (shell/state/MidiState.h).
    std::unique_ptr<Virodad::ShellMidiState> midiState;
    int paintCount = 0;
    juce::RectangleList<int> overlayPainted;
    std::unique_ptr<Virodad::BeatsEditorChoices> beatsChoicesGiven; // none until first given
    juce::Array<juce::MidiDeviceInfo> knownMidiOutputDevices;       // as the last refresh listed them
    // The settings windows, the theme watcher, the opened dialogs (shell/state/DialogState.h).
    std::unique_ptr<Virodad::ShellDialogState> dialogs;
    friend struct Virodad::ShellDialogState;
    juce::WeakReference<juce::Component> gestureDialogWindow;
    // The lessons' player, overlay, bar and shield and the scripted gesture (shell/state/TutorialState.h).
    std::unique_ptr<Virodad::ShellTutorialState> tutorials;
    void invokeTutorialCommand (const juce::String& lesson, const juce::String& method, const juce::var& params);

    // The renderer, the paint load and the frame pacing (shell/state/RenderState.h).
    std::unique_ptr<Virodad::ShellRenderState> rendering;

    // The application state, torn down in shutDownStateStore first (AppShell.cpp).
    const juce::String replayPath;
    bool shuttingDown = false;
    std::unique_ptr<VirodadStore::StateStore> storeHeld;
    VirodadStore::StateStore& store;
    // Keeps effect automation lanes with their slots when slots move; holds only the engine and the store.
    std::unique_ptr<VirodadStore::EffectAutomationLaneKeeper> effectLaneKeeperHeld;
    VirodadStore::EffectAutomationLaneKeeper& effectLaneKeeper;
    std::unique_ptr<RecentProjectsList> recentProjectsHeld;
    RecentProjectsList& recentProjects;
    std::unique_ptr<VirodadStore::AppState> savedBaselineHeld;
    VirodadStore::AppState& savedBaseline;
    // The editor windows and their shared key listener (shell/state/EditorWindowsState.h).
    std::unique_ptr<Virodad::ShellEditorWindowsState> editorWindowsState;
    Virodad::PluginEditorWindows& editorWindows;
    std::unique_ptr<Virodad::BottomBarButtonSet> bottomBarButtonsHeld;
    Virodad::BottomBarButtonSet& bottomBarButtons;
    // Shell data the UI apply stage reads and writes.
    bool stalePlay = false, lastRecording = false;
    int currentTrackIndex = -1;
    // The chosen track colour theme's colours ("It's Logical" at first).
    std::array<juce::Colour, 12> trackColourTheme;
    // The swatch button of the track colour palette; its choice colours the current track.
    std::unique_ptr<ColorPickerButton> trackColourButton;
    std::vector<int> selectedTracks;
    std::unique_ptr<Virodad::PendingInstrumentPrograms> pendingInstrumentProgramsHeld;
    Virodad::PendingInstrumentPrograms& pendingInstrumentPrograms;
    TrackContent* activeContent = nullptr;
    bool activeContentRecording = false; // its recording flag when it was bound to the editors
    // Clip edits in the arrangement; made in the constructor.
    std::unique_ptr<ArrangementEditController> arrangementEditController;
    std::atomic<bool> uiRanDirectly{false}; // cleared by an apply posted from another thread
    double reconcileMs = 0.0;
    bool nativeDialogOpen = false;
    bool navigatingHistory = false; // the history list calls back while the walk refreshes it
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<Virodad::ExportManager> midiExporter;
    // The clip editors (shell/state/ClipEditorsState.h), and the piano roll's old name.
    std::unique_ptr<Virodad::ShellClipEditorsState> clipEditors;
    Virodad::PianoRollContainer& pianoRoll;
    // The grid combos' choices and a command's grid snap (shell/state/GridSnapState.h).
    std::unique_ptr<Virodad::ShellGridSnapState> gridSnap;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    std::unique_ptr<Virodad::StateUiApplier> stateUiApplier;
    // Filled by the listener, emptied right after it in shutDownStateStore.
    std::unique_ptr<VirodadStore::StateStoreSync> stateSync;
    std::unique_ptr<Virodad::ShellStateListener> stateListener;
    // Over the sync slot above; made once the listener exists, gone before it.
    std::unique_ptr<ClipMoveController> clipMoveController;
    std::unique_ptr<Virodad::ProjectLifecycleController> projectLifecycle;
    // The control commands' way in: after the store and the lifecycle, gone before them.
    std::unique_ptr<Virodad::ShellControlHost> controlHost;
    // Controller-script driver processes; shut down in the tear-down.
    std::unique_ptr<Virodad::ControllerRuntimeManager> controllerRuntimes;
    // Remote access: after the host it sends commands to, stopped first.
    std::unique_ptr<Virodad::ShellControlServer> controlServer;
    // The master output to listening clients (shell/ops/AppShellMonitorStream.cpp).
    std::unique_ptr<Virodad::MonitorStreamDrainTimer> monitorStreamTimer;
    friend class Virodad::ShellControlHost;

    // The window's parts: tooltips, toolbar, status line, panels, tab strips, splitters.
    std::unique_ptr<Virodad::TooltipProvider> tooltipWindowHeld;
    Virodad::TooltipProvider& tooltipWindow;
    // Feeds the toolbar's output view on its tick; outlives the view.
    std::unique_ptr<Virodad::OutputVisualizerFeed> outputFeedHeld;
    Virodad::OutputVisualizerFeed& outputFeed;
    // The tempo and volume labels keep their own fonts; outlives the toolbar.
    std::unique_ptr<RawFontLookAndFeel> toolbarLookAndFeelHeld;
    RawFontLookAndFeel& toolbarLookAndFeel;
    std::unique_ptr<Virodad::MainToolbar> toolbarHeld; // held so its header stays out of this one
    Virodad::MainToolbar& toolbar;
    // After the toolbar whose buttons it sets, so it goes first.
    std::unique_ptr<TransportCoordinator> transportCoordinator;
    // The status line's label and texts (shell/state/StatusLineState.h).
    std::unique_ptr<Virodad::ShellStatusLineState> statusLine;
    int replacementCount = 0;
    // The arrangement: the tracks tab's first page.
    std::unique_ptr<TracksArrangementPanel> arrangementPanel;
    std::unique_ptr<Virodad::BrowserDropController> browserDropController;
    // The command registry, sets and menu numbers (shell/state/CommandsState.h).
    std::unique_ptr<Virodad::ShellCommandsState> commands;
    std::unique_ptr<Virodad::ShortcutRegistry> shortcutsHeld;
    Virodad::ShortcutRegistry& shortcuts;
    std::vector<Virodad::UndoHistoryEntry> shownHistory; // what the browser's undo history lists
    std::vector<Virodad::CommandPaletteItem> buildCommandPaletteItems() const;
    std::unique_ptr<Virodad::CommandPalette> commandPalette;
    std::unique_ptr<Virodad::ArrangementPresenter> arrangementPresenter;
    std::unique_ptr<Virodad::ContentEditorPresenter> contentPresenter; // the views' clip picks
    // The rack tab, its presenter, readings and clock task (shell/state/RackState.h).
    std::unique_ptr<Virodad::ShellRackState> rackState;
    // Stem separation and the local singing voice (shell/state/StemsSingerState.h).
    std::unique_ptr<Virodad::ShellStemsSingerState> stemsSinger;
    std::unique_ptr<Virodad::ShellMixer> mixer; // built with the panels, before the tabs that show it
    // The shell's own animations (a refused drop flying back); it ends them when it goes.
    juce::ComponentAnimator panelAnimator;
    // The bottom tabs' pages, the two tab sets and the bottom strip (shell/state/TabSetsState.h).
    std::unique_ptr<Virodad::ShellTabSetsState> tabSets;
    // The "EQ" tab's page, its view and the EQ last shown per track (shell/state/EqTabState.h).
    std::unique_ptr<Virodad::ShellEqTabState> eqTab;
    std::unique_ptr<BrowserPanel> browserSlot;
    // The browser's catalogue, auditions and history follow (shell/state/BrowserState.h); after the panel.
    std::unique_ptr<Virodad::ShellBrowserState> browserState;
    // The cloud account, projects, collaboration overlays and lobby (shell/state/CloudState.h).
    std::unique_ptr<Virodad::ShellCloudState> cloud;
    std::unique_ptr<VerticalSplitter> verticalSplitterHeld;
    VerticalSplitter& verticalSplitter;
    std::unique_ptr<HorizontalSplitter> horizontalSplitterHeld;
    HorizontalSplitter& horizontalSplitter;
    std::unique_ptr<Virodad::ShellLayout::WorkAreaSplit> workSplitHeld;
    Virodad::ShellLayout::WorkAreaSplit& workSplit;
    std::unique_ptr<Virodad::ShellBackgroundTask> backgroundTaskHeld;
    Virodad::ShellBackgroundTask& backgroundTask;
    std::unique_ptr<Virodad::TestStateServer> testServer;
    std::unique_ptr<Virodad::ClaimedControllerTable> claimedControllersHeld;
    Virodad::ClaimedControllerTable& claimedControllers;
    // MIDI traffic for the toolbar lights, raised off the message thread (AppShell.cpp).
    std::atomic<bool> midiInSeen{false}, midiOutSeen{false};
    // Whether a control client subscribed to "midi.input" (read on the MIDI input thread).
    std::atomic<bool> midiInputTopicWanted{false};
    bool poppedOutTabsRestored = false;
    int activePanel = 0; // 0 tracks, 1 browser, 2 bottom
    std::set<juce::String> favouriteKeys;
    // Guards the steps the MIDI input thread posts: they run only while it holds.
    std::shared_ptr<std::atomic<bool>> midiPostsAlive = std::make_shared<std::atomic<bool>> (true);

    // The project's storage, samples and clip archive (shell/state/ClipFilesState.h).
    std::unique_ptr<Virodad::ShellClipFilesState> clipFiles;
    // The takes, their previews, the recorder effects' takes, the song length (shell/state/TransportState.h).
    std::unique_ptr<Virodad::ShellTransportState> transportState;
    void shutdownMidiRecorderBackups();
    std::unique_ptr<Virodad::UndoMaintenance> undoUpkeep;
    bool windowSizeRestored = false;
    std::unique_ptr<Virodad::FreezeStatusCache> freezeStatusCacheHeld;
    Virodad::FreezeStatusCache& freezeStatusCache;
    std::unique_ptr<Virodad::AutomationRecordBuffer> automationBufferHeld;
    Virodad::AutomationRecordBuffer& automationBuffer;
    std::unique_ptr<Virodad::AutomationWriteEngine> automationWriteEngineHeld;
    Virodad::AutomationWriteEngine& automationWriteEngine;
    std::unique_ptr<Virodad::ClipDropFilter> clipDropFilterHeld;
    Virodad::ClipDropFilter& clipDropFilter;
    juce::String pythonPathSetting;
    double previewSecondsPerBeat() const;
    double previewTempoSeen = -1.0; // the tempo the selected clip's preview was built at
    std::unique_ptr<Virodad::TypingPianoKeys> typingPianoHeld;
    Virodad::TypingPianoKeys& typingPiano;
    Virodad::ShellKeyStage lastKeyStage{}; // none
    bool windowActive = true;              // as the main window last reported
    // The backups, their interval clock and the audio safe-mode watch (shell/state/AutosaveState.h).
    std::unique_ptr<Virodad::ShellAutosaveState> autosaveState;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AppShell)
};
