// The application's commands: ids, labels, categories, menu numbers, default
// keys and actions, registered once into the main set (published to the
// registry) and the floating-window set (bindings only).

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/TransportOps.h"
#include "shell/state/SurfaceOps.h"
#include "shell/state/ClipboardOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/CommandsState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/DialogState.h"
#include "editors/PianoRollContainer.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "widgets/CommandPalette.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/ShellMeterModes.h"
#include "shell/ArrangementEditController.h"

#include "Common/AppLog.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "sync/TransportCoordinator.h"
#include "widgets/CommandShortcuts.h"
#include "widgets/ShortcutRegistry.h"
#include "shell/ShellMixer.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/CommandOps.h"

// The transport keys' own steps, which only this file calls.
namespace
{
// Never defined: it serves as a template argument to pick the specialization below, and an
// incomplete type is enough for that. Standing in an unnamed namespace, it keeps that
// specialization to this file.
struct CommandTag;
}
// Steps is a member template of AppShell, so these functions can reach the shell's private state
// without being declared in its header one by one.
template <>
struct AppShell::Steps<CommandTag>
{
    // `kind` tells the transport commands apart: play passes the code of its key, recording -1 and
    // the metronome -2. Returns false when the press is to be ignored, and remembers the press
    // when it is accepted.
    static bool acceptTransportKey (AppShell& shell, int kind);
    static void jumpToMarker (AppShell& shell, bool next);
};

namespace
{
namespace S = VirodadStore;
using K = juce::KeyPress;
// `ctrl` is JUCE's command modifier: the Command key on macOS, Ctrl on the other desktop systems.
constexpr int ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier,
              alt = juce::ModifierKeys::altModifier;

// The text character is left at 0, which JUCE's comparison takes as "not given". A press therefore
// matches by key code and modifiers whatever character it typed, and letters match in either case.
K key (int code, int mods = 0) { return K (code, juce::ModifierKeys (mods), 0); }
} // namespace

// Registers a command that a menu can also reach: the number leads to the id through
// menuCommandIds, and the id to the action in the main set. Numbers must be unique, as a second
// command with the same number would take over its map entry.
void AppShell::registerNumberedCommand (int number, Virodad::CommandInfo info, Virodad::CommandSet::Action action)
{
    // The id is copied out before `info` is moved from on the next line; the other way round, the
    // map could receive an empty id.
    commands->menuCommandIds[number] = info.id;
    commands->mainCommands.add (std::move (info), {}, std::move (action));
}

// Registers a View command that flips one lane. The action captures just the row and asks for the
// visibility when it runs, so it stays right when the lane has been shown or hidden by other means
// in between.
void AppShell::registerLaneToggle (int number, const juce::String& id, const juce::String& label, int row)
{
    registerNumberedCommand (number, {id, label, "View"},
                             [this, row] (const juce::var&)
                             {
                                 setLaneVisible (row, ! isLaneVisible (row));
                                 return juce::var();
                             });
}

// Drops a transport press that follows an accepted one of the same kind by less than 120 ms, so
// that key repeat or one press arriving twice does not start and stop at once. Accepted at 1000
// ms, the same kind is refused at 1119 and accepted again at 1120. There is one memory slot for
// all kinds: a press of another kind passes at once and replaces what was remembered.
bool AppShell::Steps<CommandTag>::acceptTransportKey (AppShell& shell, int kind)
{
    const auto now = juce::Time::getMillisecondCounter();
    // The difference is taken in unsigned 32-bit arithmetic, so it stays correct when the
    // millisecond counter wraps to 0: from 4294967290 to 10 it is 16.
    if (kind == shell.transportState->lastTransportKey.kind && (juce::uint32) (now - shell.transportState->lastTransportKey.atMs) < 120u)
        return false;
    // Reached by accepted presses alone. A refused one leaves the time as it was, so a key held
    // down gets through again once 120 ms have passed since the last accepted press, instead of
    // being shut out until it is released.
    shell.transportState->lastTransportKey = {kind, now};
    return true;
}

// Moves the playhead in the store first and then in the transport coordinator, if there is one.
// Both get the same position: the seconds are worked out from the beat already held at 0 or above,
// so a request for -2 puts both at beat 0.
void ShellTransportOps::seekToBeat (AppShell& shell, double beat)
{
    S::SetPlayheadPositionAction seek;
    seek.positionBeats = juce::jmax (0.0, beat);
    seek.undo = S::makeActionUndoInfo ("Seek", false, false);
    shell.store.dispatch (seek);
    if (shell.transportCoordinator != nullptr)
        shell.transportCoordinator->setPlayPositionSeconds (shell.engine.beatsToSeconds (seek.positionBeats));
}

// Moves the playhead to the nearest stop in the wanted direction. The stops are the song start,
// the markers and the song end. With stops at 0, 4, 8 and 16 and the playhead at 8, next gives 16
// and previous gives 4. Where no stop lies in that direction the playhead stays, and during
// recording the request is refused with a status message.
void AppShell::Steps<CommandTag>::jumpToMarker (AppShell& shell, bool next)
{
    const auto& state = shell.store.getState();
    if (state.transport.recording)
    {
        shell.showStatusMessage ("Stop recording to move the playhead");
        return;
    }
    // The list needs no sorting and may hold duplicates, since the search below keeps the nearest
    // candidate whatever the order.
    std::vector<double> candidates{juce::jmax (0.0, state.project.songStartBeat)};
    for (const auto& m : state.project.markers)
        candidates.push_back (juce::jmax (0.0, m.beat));
    // An end that is not set (-1) stands at 0, as every candidate does below 0.
    candidates.push_back (juce::jmax (0.0, state.project.songEndBeat));
    const auto at = state.transport.positionBeats;
    bool found = false;
    double target = 0.0;
    // The conditional chooses between two complete tests, one for each direction. The margin of
    // 0.000001 beat keeps the stop under the playhead from being found again through rounding,
    // which would hold repeated jumps in place. `found` is needed because the starting target, 0,
    // is itself a possible beat: without it, going forward, no candidate would be below 0 and none
    // would be taken.
    for (const auto c : candidates)
        if (next ? c > at + 0.000001 && (!found || c < target) : c < at - 0.000001 && (!found || c > target))
        {
            target = c;
            found = true;
        }
    if (found)
        ShellTransportOps::seekToBeat (shell, target);
}

Virodad::CommandSet& AppShell::getMainCommands() noexcept { return commands->mainCommands; }

Virodad::CommandSet& AppShell::getFloatingWindowCommands() noexcept { return commands->floatingWindowCommands; }

// Maps menu numbers to command ids. Commands added to the main set directly, without
// registerNumberedCommand, do not appear here.
const std::map<int, juce::String>& AppShell::getMenuCommandIds() const noexcept { return commands->menuCommandIds; }

// The application's commands (AppCommands.cpp): the main set publishes
// them; the floating-window set holds only bindings that reach them
// through the registry.
void AppShell::registerAppCommands()
{
    using Virodad::CommandInfo;
    commands->mainCommands.setPublishToRegistry (true);
    const auto nothing = [] (const juce::var&) { return juce::var(); };
    // Turns a plain function into a command action: the argument is ignored and the result is a
    // void var. Commands that use their argument or return a result are written out as full
    // lambdas instead. The function is moved into the action, so it lives as long as the command
    // does.
    const auto run = [] (std::function<void()> f)
    {
        return [f = std::move (f)] (const juce::var&)
        {
            f();
            return juce::var();
        };
    };
    auto& mc = commands->mainCommands;

    // From here on, registerNumberedCommand is for commands with a menu number, while mc.add is
    // for those reached by key, palette or id alone. The ids are repeated as plain text in the
    // bindings further down, so renaming one means changing it there too.
    registerNumberedCommand (100, {"file.new", "New Project", "File"}, run ([this] { newProject(); }));
    registerNumberedCommand (106, {"file.open", "Open Project", "File"}, run ([this] { loadProject(); }));
    registerNumberedCommand (107, {"file.save", "Save Project", "File"}, run ([this] { saveProject(); }));
    registerNumberedCommand (108, {"file.saveAs", "Save Project As", "File"}, run ([this] { saveProjectAs(); }));
    registerNumberedCommand (110, {"file.saveToCloud", "Save to Cloud", "File"}, run ([this] { saveProjectToCloudAs(); }));
    // The dialog opener is looked up when the command runs, not when it is registered, so it may
    // be set later. While it is empty the command does nothing.
    registerNumberedCommand (109, {"project.info", "Project Info", "File"}, run ([this] {
                                 if (openProjectInfoDialog)
                                     openProjectInfoDialog();
                             }));
    registerNumberedCommand (111, {"project.openFolder", "Open Project Folder in OS", "File"},
                             run ([this] { openProjectFolder(); }));
    registerNumberedCommand (101, {"file.importMidi", "Import MIDI or Clip File", "File"}, run ([this] { browseAndLoadMidi(); }));
    registerNumberedCommand (119, {"midi.sendSysEx", "Send SysEx to Device", "File"}, run ([this] { browseAndSendSysEx(); }));
    registerNumberedCommand (102, {"file.importStems", "Import Audio / Stems", "File"}, run ([this] { browseAndImportStems(); }));
    registerNumberedCommand (116, {"file.importDawproject", "Import DAW Project", "File"}, run ([this] { browseAndImportDawproject(); }));
    registerNumberedCommand (118, {"file.importReaper", "Import Reaper Project", "File"}, run ([this] { browseAndImportReaper(); }));
    registerNumberedCommand (117, {"file.exportDawproject", "Export DAW Project", "File"}, run ([this] { browseAndExportDawproject(); }));
    registerNumberedCommand (103, {"file.exportAudio", "Export to Audio", "File"}, run ([this] { openExportDialog (-1); }));
    registerNumberedCommand (121, {"file.exportSelectedClipsMidi", "Export Selected Clips as MIDI", "File"},
                             run ([this] { exportSelectedClipsAsMidi (0); }));
    registerNumberedCommand (105, {"file.exportMidi", "Export to MIDI", "File"}, run ([this] { ShellCommandOps::exportSongAsMidi (*this); }));
    // Asks the application to quit instead of ending the process, so its own quit handling gets
    // its turn. getInstance() is null when no JUCE application object exists.
    registerNumberedCommand (104, {"app.exit", "Exit", "File"}, run ([] {
                                 if (auto* app = juce::JUCEApplicationBase::getInstance())
                                     app->systemRequestedQuit();
                             }));
    // Undo and redo skip `run` so that the result of performUndo or performRedo reaches whoever
    // executed the command.
    registerNumberedCommand (200, {"edit.undo", "Undo", "Edit"}, [this] (const juce::var&) { return juce::var (performUndo()); });
    registerNumberedCommand (201, {"edit.redo", "Redo", "Edit"}, [this] (const juce::var&) { return juce::var (performRedo()); });
    registerNumberedCommand (206, {"edit.showUndoHistory", "Show Undo History", "Edit"}, run ([this] { showUndoHistory(); }));
    registerNumberedCommand (207, {"edit.startActionRecording", "Start Recording Actions", "Edit"}, run ([this] { ShellCommandOps::startActionRecording (*this); }));
    registerNumberedCommand (208, {"edit.stopActionRecording", "Stop Recording Actions", "Edit"}, run ([this] { stopActionRecording(); }));
    registerNumberedCommand (209, {"edit.replayActionTrace", "Replay Action Trace", "Edit"}, run ([this] { ShellCommandOps::replayActionTrace (*this); }));
    // Cut, copy, paste and select all go through runClipboardCommand, which receives the command's
    // letter and, as a callback, the step for track content. Cut and copy share one function, told
    // apart by its last flag. None of the four is bound to a key in the lists below;
    // attachShortcutRegistry declares their usual keys as reserved.
    registerNumberedCommand (202, {"edit.cut", "Cut", "Edit"},
                             run ([this] { ShellClipboardOps::runClipboardCommand (*this, 'x', true, [this] { copySelectedTrackContent (*arrangementEditController, true); }); }));
    registerNumberedCommand (203, {"edit.copy", "Copy", "Edit"},
                             run ([this] { ShellClipboardOps::runClipboardCommand (*this, 'c', true, [this] { copySelectedTrackContent (*arrangementEditController, false); }); }));
    registerNumberedCommand (204, {"edit.paste", "Paste", "Edit"},
                             run ([this] { ShellClipboardOps::runClipboardCommand (*this, 'v', true, [this] { pasteTrackContent (false); }); }));
    registerNumberedCommand (205, {"edit.selectAll", "Select All", "Edit"},
                             run ([this] { ShellClipboardOps::runClipboardCommand (*this, 'a', false, [this] { ShellClipboardOps::selectAllTrackContent (*this); }); }));
    registerNumberedCommand (848, {"view.toggleBrowser", "Browser", "View"}, run ([this] { toggleBrowserVisible(); }));
    registerNumberedCommand (849, {"view.toggleContext", "Context Panel", "View"}, run ([this] { toggleBottomPanelVisible(); }));
    // The View menu enables Zoom In and Zoom Out by the factor: it is told after each step.
    registerNumberedCommand (872, {"view.uiScaleIncrease", "Zoom In", "View"}, run ([this] {
                                 // Rounding to whole hundredths keeps floating-point error from
                                 // building up over many steps: 1.10 becomes 1.11 and one step
                                 // back gives 1.10 again. The range is not limited here.
                                 setUiScaleFactor (std::round ((values.uiScaleFactor + 0.01) * 100.0) / 100.0);
                                 menuItemsChanged();
                             }));
    registerNumberedCommand (873, {"view.uiScaleDecrease", "Zoom Out", "View"}, run ([this] {
                                 setUiScaleFactor (std::round ((values.uiScaleFactor - 0.01) * 100.0) / 100.0);
                                 menuItemsChanged();
                             }));
    registerNumberedCommand (874, {"view.zoomToFit", "Zoom to Fit", "View"}, run ([this] { ShellSurfaceOps::zoomFocusedViewToFit (*this); }));
    // The value is held to 0..3 before the step so that the remainder cannot be negative. 1
    // becomes 2 and 3 becomes 0; a stored -1 is held to 0 and gives 1, and a stored 9 is held to 3
    // and gives 0.
    mc.add ({"transport.cycleAutomationMode", "Cycle Automation Mode", "Transport"}, {}, run ([this] {
               // Read, Touch, Latch, Write and round; a stored mode out of range counts from Read.
               setAutomationMode ((juce::jlimit (0, 3, store.getState().project.automationMode) + 1) % 4);
           }));
    mc.add ({"view.cycleMonitorMode", "Cycle Surround Monitor Mode", "View"}, {}, run ([this] {
               // From what the engine plays: fold, binaural, discrete and round.
               const int mode = engine.getMasterOutputMode();
               // Each mode names its successor, and the last branch takes in everything else:
               // discrete returns to the fold there, as would a mode this chain does not know.
               setSurroundMonitorMode (mode == Virodad::stereoFoldOutput ? Virodad::binauralOutput
                                       : mode == Virodad::binauralOutput ? Virodad::discreteOutput
                                                                         : Virodad::stereoFoldOutput,
                                       true);
           }));
    registerNumberedCommand (856, {"view.cycleStripMeterMode", "Strip Meters: Peak / RMS / VU", "View"}, run ([this] {
                                 // Peak, Peak + RMS, VU and round; an unknown stored name counts as Peak.
                                 const int next = (Virodad::meterModeIndex (values.stripMeterMode, Virodad::stripMeterModeNames) + 1) % 3;
                                 // The setting is kept as a name, so the index is turned back into
                                 // one. From the last mode, index 2, the step gives (2 + 1) % 3 =
                                 // 0, the first.
                                 setStripMeterMode (Virodad::meterModeName (next, Virodad::stripMeterModeNames), true);
                             }));
    // The last argument is the lane's row, which does not follow the menu numbers: 865 is row 2,
    // while 866 is row 0. Both have to be kept when a lane is added.
    registerLaneToggle (865, "view.toggleTimeSignatureLane", "Toggle Time Signature Lane", 2);
    registerLaneToggle (866, "view.toggleRuler", "Toggle Ruler", 0);
    registerLaneToggle (867, "view.toggleMarkerLane", "Toggle Marker Lane", 1);
    registerLaneToggle (868, "view.toggleTempoLane", "Toggle Tempo Lane", 3);
    registerLaneToggle (869, "view.toggleHarmonyLane", "Toggle Harmony Lane", 4);
    // The second argument says whether the tab is to be closed, so passing "is it open" flips it:
    // an open tab is closed and a closed one opened. The tab is identified by its name, which must
    // be the same text in both calls. The two commands below work alike.
    registerNumberedCommand (875, {"view.toggleMixerTab", "Toggle Mixer Tab", "View"},
                             run ([this] { setBottomTabClosed ("Mixer", isBottomTabOpen ("Mixer")); }));
    registerNumberedCommand (876, {"view.toggleVisualMixerTab", "Toggle Visual Mixer Tab", "View"},
                             run ([this] { setBottomTabClosed ("Visual Mixer", isBottomTabOpen ("Visual Mixer")); }));
    registerNumberedCommand (877, {"view.toggleInputsTab", "Toggle Inputs Tab", "View"},
                             run ([this] { setBottomTabClosed ("Inputs", isBottomTabOpen ("Inputs")); }));
    registerNumberedCommand (851, {"view.collapseAll", "Collapse/Expand All", "View"}, run ([this] { ShellSurfaceOps::collapseOrExpandAll (*this); }));
    registerNumberedCommand (871, {"view.setTrackColorsToTheme", "Set all track colors to use theme", "View"}, run ([this] {
                                 // Declared before the first dispatch and alive until the lambda
                                 // ends, so that the changes to all tracks and to the master bus
                                 // fall within one transaction.
                                 S::StateStore::ScopedTransaction step (store, "Set track colors to theme");
                                 // Color indices repeat after twelve tracks: tracks 0 to 11 get 0
                                 // to 11, and track 12 starts again at 0. With no tracks the loop
                                 // is skipped and the master bus is still set.
                                 for (int i = 0; i < (int) store.getState().tracks.size(); ++i)
                                     store.dispatch (S::SetTrackColorAction{
                                         i, i % 12, {}, S::makeActionUndoInfo ("Set track color", true, false)});
                                 store.dispatch (S::SetMasterBusColorAction{
                                     {}, S::makeActionUndoInfo ("Set master bus color", true, false)});
                             }));
    // Any argument other than "reverse" goes forward, including none at all, which is what a
    // caller that knows just the id would give.
    mc.add ({"ui.cyclePanel", "Cycle Active Panel", "View"}, {}, [this] (const juce::var& argument) {
        ShellSurfaceOps::cycleActivePanel (*this, argument.toString() == "reverse");
        return juce::var();
    });
    registerNumberedCommand (870, {"view.commandPalette", "Show Command Palette", "View"}, run ([this] { showCommandPalette(); }));
    registerNumberedCommand (899, {"settings.audio", "Audio Settings", "Settings"}, run ([this] { showAudioSettingsDialog(); }));
    registerNumberedCommand (900, {"settings.midi", "MIDI Settings", "Settings"}, run ([this] { openMidiSettings(); }));
    registerNumberedCommand (901, {"settings.plugins", "Plugin Settings", "Settings"},
                             run ([this] { showPluginSettings (false); }));
    registerNumberedCommand (903, {"settings.preferences", "Preferences", "Settings"}, run ([this] { showPreferencesDialog(); }));
    // The new state is derived from the stored setting at the time of the call, so the command
    // works as a switch wherever it is triggered.
    registerNumberedCommand (904, {"settings.toggleKeyboardPiano", "Enable Keyboard Piano", "Settings"},
                             run ([this] { setKeyboardPianoEnabled (!values.keyboardPianoEnabled); }));
    registerNumberedCommand (906, {"settings.keyboardLayoutTwoRows", "Keyboard Piano Layout: Two Rows", "Settings"},
                             run ([this] { setTypingKeyboardLayout ("twoRows"); }));
    registerNumberedCommand (907, {"settings.keyboardLayoutPianoRow", "Keyboard Piano Layout: Piano Row", "Settings"},
                             run ([this] { setTypingKeyboardLayout ("pianoRow"); }));
    // The choice is the opposite of what this run is using, not of the stored preference. The
    // preference is set before saveSettings so that the file receives the new value, and the menu
    // is told last.
    registerNumberedCommand (905, {"settings.toggleGpuAcceleration", "Toggle OpenGL Renderer", "Settings"}, run ([this] {
                                 setGpuAccelerationPreference (!isGpuAccelerationActiveThisRun());
                                 saveSettings();
                                 menuItemsChanged();
                             }));
    using HelpEntry = std::tuple<int, const char*, const char*, std::function<void()>>;
    // The menu number, id, label and action of each Help command; the category is the same for all
    // and is added in the loop.
    const HelpEntry helpEntries[] = {{950, "help.about", "About", [this] { showAboutDialog(); }},
                                     {958, "help.support", "Support", [this] { showSupportDialog(); }},
                                     {960, "help.licenses", "Third-Party Licenses", [this] { showThirdPartyLicensesDialog(); }},
                                     {961, "help.licenseAgreement", "License Agreement (EULA)", [this] { showLicenseAgreement(); }},
                                     {954, "help.userManual", "User Manual", [this] { showUserManualDialog(); }},
                                     {952, "help.keyboardPiano", "Keyboard Piano", [this] { showKeyboardPianoDialog(); }},
                                     {953, "help.wireframeCube", "Wireframe Cube", [this] { showImageEffectsTest(); }},
                                     {956, "help.news", "News", [this] { showNewsDialog(); }},
                                     {957, "help.sendFeedback", "Send Feedback", [this] { showFeedbackDialog(); }},
                                     {955, "help.checkForUpdates", "Check for Updates", [this] { showCheckForUpdatesDialog(); }}};
    for (const auto& [number, id, label, action] : helpEntries)
    {
        // An entry with an empty function would still get its command, with an action that does
        // nothing, and its number would go into inertMenuNumbers. `run` takes a copy, so `action`
        // can still be tested on the next line.
        registerNumberedCommand (number, {id, label, "Help"}, action ? run (action) : Virodad::CommandSet::Action (nothing));
        if (!action)
            commands->inertMenuNumbers.insert (number);
    }
    // The argument tells which key was pressed. It selects both the kind for the repeat check and
    // the text given to togglePlayback. Anything but "space", including no argument, counts as
    // Return. As the two kinds differ, Space directly followed by Return passes twice.
    mc.add ({"transport.togglePlay", "Play/Stop Playback", "Transport"}, {}, [this] (const juce::var& argument) {
        const bool space = argument.toString() == "space";
        if (Steps<CommandTag>::acceptTransportKey (*this, space ? K::spaceKey : K::returnKey))
            togglePlayback (space ? "space" : "return");
        return juce::var();
    });
    mc.add ({"transport.toggleLoop", "Toggle Loop", "Transport"}, {}, run ([this] {
                store.dispatch (S::SetLoopEnabledAction{!store.getState().project.isLoopingEnabled,
                                                        S::makeActionUndoInfo ("Toggle loop", true, false)});
            }));
    mc.add ({"transport.toggleRecording", "Toggle Recording", "Transport"}, {}, run ([this] {
                // The kind belongs to the command and not to the key, so the number pad's multiply
                // key and Shift+R share one repeat check. The negative kinds keep recording and
                // the metronome apart from the key codes used for play.
                if (Steps<CommandTag>::acceptTransportKey (*this, -1))
                {
                    // A pending count-in is stopped like a running take.
                    if (store.getState().transport.playing
                        || (transportState->takeRecorder != nullptr && transportState->takeRecorder->isCountingIn()))
                        stopPlayback();
                    else
                        toggleRecordingWithCountIn();
                }
            }));
    // The repeat check comes first, as a press arriving twice would switch the metronome on and
    // off again. The action carries the volume as well as the switch, so the current volume is
    // sent along to leave it unchanged.
    mc.add ({"transport.toggleMetronome", "Toggle Metronome", "Transport"}, {}, run ([this] {
                if (!Steps<CommandTag>::acceptTransportKey (*this, -2))
                    return;
                const auto& p = store.getState().project;
                store.dispatch (S::SetMetronomeAction{!p.metronomeEnabled, p.metronomeVolume,
                                                      S::makeActionUndoInfo ("Set metronome", true, false)});
            }));
    mc.add ({"transport.returnToStart", "Return to Start", "Transport"}, {}, run ([this] { returnToStart(); }));
    mc.add ({"transport.panic", "Panic (All Notes Off)", "Transport"}, {}, run ([this] { panic(); }));
    mc.add ({"track.addDialog", "Add Track", "Track"}, {}, run ([this] { showAddTrackDialog(); }));
    mc.add ({"transport.insertMarkerAtPlayhead", "Insert Marker at Playhead", "Transport"}, {}, run ([this] {
                // The action replaces the whole marker list, so a copy of the current one is
                // extended and sent back. The new marker goes to the end whatever its beat;
                // jumpToMarker does not depend on the order.
                auto markers = store.getState().project.markers;
                S::MarkerState m;
                m.beat = juce::jmax (0.0, store.getState().transport.positionBeats);
                markers.push_back (m);
                store.dispatch (S::SetMarkersAction{markers, S::makeActionUndoInfo ("Edit markers", true, false)});
            }));
    mc.add ({"transport.nextMarker", "Jump to Next Marker", "Transport"}, {}, run ([this] { Steps<CommandTag>::jumpToMarker (*this, true); }));
    mc.add ({"transport.prevMarker", "Jump to Previous Marker", "Transport"}, {}, run ([this] { Steps<CommandTag>::jumpToMarker (*this, false); }));

    // The main set's bindings in their order: the first whose command accepts a key wins.
    mc.addKeyBinding (key ('n', ctrl), "file.new", {}, true);
    // The third element becomes the command's argument, and nullptr becomes a void var. The texts
    // must match what the actions compare with: "reverse" for the panels, "space" for play. Zoom
    // In is bound four times because the plus key may arrive as '+', '=' or shifted '=' depending
    // on the keyboard layout, besides the one on the number pad.
    for (const auto& [k, id, arg] : std::initializer_list<std::tuple<K, const char*, const char*>>{
             {key (K::F11Key), "project.info", nullptr},
             {key ('i', ctrl), "project.info", nullptr},
             {key ('o', ctrl), "file.open", nullptr},
             {key ('s', ctrl), "file.save", nullptr},
             {key ('s', ctrl | shift), "file.saveAs", nullptr},
             {key ('r', ctrl), "file.exportAudio", nullptr},
             {key ('t', ctrl), "track.addDialog", nullptr},
             {key ('b', ctrl | shift), "view.toggleBrowser", nullptr},
             {key ('t', ctrl | shift), "view.toggleContext", nullptr},
             {key ('c', ctrl | shift), "view.collapseAll", nullptr},
             {key ('p', ctrl | shift), "view.commandPalette", nullptr},
             {key (K::tabKey), "ui.cyclePanel", "forward"},
             {key (K::tabKey, shift), "ui.cyclePanel", "reverse"},
             {key (K::spaceKey), "transport.togglePlay", "space"},
             {key (K::returnKey), "transport.togglePlay", "return"},
             {key (K::numberPadDivide), "transport.toggleLoop", nullptr},
             {key (K::numberPadMultiply), "transport.toggleRecording", nullptr},
             {key ('r', shift), "transport.toggleRecording", nullptr},
             {key ('m', ctrl), "transport.toggleMetronome", nullptr},
             {key ('+', ctrl), "view.uiScaleIncrease", nullptr},
             {key ('=', ctrl), "view.uiScaleIncrease", nullptr},
             {key ('=', ctrl | shift), "view.uiScaleIncrease", nullptr},
             {key (K::numberPadAdd, ctrl), "view.uiScaleIncrease", nullptr},
             {key ('-', ctrl), "view.uiScaleDecrease", nullptr},
             {key (K::numberPadSubtract, ctrl), "view.uiScaleDecrease", nullptr},
             {key ('f', shift), "view.zoomToFit", nullptr}})
        mc.addKeyBinding (k, id, arg != nullptr ? juce::var (arg) : juce::var());

    // The text is looked up at each request, so it follows a shortcut the user has changed. The
    // provider keeps a pointer to this shell and must not be called after the shell is gone.
    Virodad::setShortcutTextProvider ([this] (const juce::String& id) { return ShellCommandOps::shortcutTextFor (*this, id); });

    // Bindings for commands that are run without an argument, added after the ones above and so
    // tried later.
    for (const auto& [k, id] : std::initializer_list<std::pair<K, const char*>>{
             {key ('z', ctrl), "edit.undo"},
             {key ('y', ctrl), "edit.redo"},
             {key ('z', ctrl | shift), "edit.redo"},
             {key (K::insertKey), "transport.insertMarkerAtPlayhead"},
             {key (K::homeKey), "transport.returnToStart"},
             {key (K::leftKey, alt), "transport.prevMarker"},
             {key (K::rightKey, alt), "transport.nextMarker"}})
        mc.addKeyBinding (k, id);

    // The smaller set of keys for floating windows. It holds ids and arguments but no actions, so
    // an id here must also exist in the main set, and play needs the same "space" and "return".
    // Ctrl+K for the keyboard piano is bound in this set and not in the main one.
    for (const auto& [k, id, arg] : std::initializer_list<std::tuple<K, const char*, const char*>>{
             {key (K::spaceKey), "transport.togglePlay", "space"},
             {key (K::returnKey), "transport.togglePlay", "return"},
             {key (K::numberPadMultiply), "transport.toggleRecording", nullptr},
             {key ('r', shift), "transport.toggleRecording", nullptr},
             {key ('m', ctrl), "transport.toggleMetronome", nullptr},
             {key (K::homeKey), "transport.returnToStart", nullptr},
             {key ('z', ctrl), "edit.undo", nullptr},
             {key ('y', ctrl), "edit.redo", nullptr},
             {key ('z', ctrl | shift), "edit.redo", nullptr},
             {key ('k', ctrl), "settings.toggleKeyboardPiano", nullptr}})
        commands->floatingWindowCommands.addKeyBinding (k, id, arg != nullptr ? juce::var (arg) : juce::var());
}

// Uses the key the registry holds for the command now, which may differ from the default given at
// registration.
juce::String ShellCommandOps::shortcutTextFor (const AppShell& shell, const juce::String& commandId)
{
    return Virodad::keyPressDisplayText (shell.shortcuts.getKeyForCommand (commandId));
}

// Joins the command sets to the shortcut registry and ties the user's changes to the settings. It
// must run after registerAppCommands, so that the bindings exist when the defaults are captured,
// and after the piano roll and the sample editor are built, as both are used without a check. The
// order inside matters too: sets, defaults, reserved keys, saved changes and then the change
// callback.
void ShellWindowOps::attachShortcutRegistry (AppShell& shell)
{
    // The main and floating-window sets are registered with an empty name, the editors' sets each
    // with a name of their own. The same key can therefore stand in several sets.
    shell.shortcuts.registerSet (&shell.commands->mainCommands, {});
    shell.shortcuts.registerSet (&shell.commands->floatingWindowCommands, {});
    shell.shortcuts.registerSet (&shell.pianoRoll.getRoll().getCommands(), "pianoroll");
    // The arrangement panel, the mixer and the beats editor may be missing. Their sets are then
    // left out, and creating them later does not add them here.
    if (shell.arrangementPanel != nullptr)
        shell.shortcuts.registerSet (&shell.arrangementPanel->getCommands(), "arrangement");
    if (shell.mixer != nullptr)
        shell.shortcuts.registerSet (&shell.mixer->getPanel().commands, "mixer");
    shell.shortcuts.registerSet (&shell.clipEditors->sampleEditor->getCommands(), "sample-editor");
    if (shell.clipEditors->beatsEditor != nullptr)
        shell.shortcuts.registerSet (&shell.clipEditors->beatsEditor->getGrid().getCommands(), "beats");
    // The defaults are the keys the sets were built with, before the user's.
    shell.shortcuts.captureDefaults();
    // These five commands get no binding in registerAppCommands, so the registry is told of their
    // keys separately. The first pair spells out its type because the loop deduces the list's
    // element type from it; the braces that follow could not supply one.
    for (const auto& [id, k] : {std::pair<const char*, K> ("edit.cut", key ('x', ctrl)), {"edit.copy", key ('c', ctrl)},
                                {"edit.paste", key ('v', ctrl)}, {"edit.selectAll", key ('a', ctrl)},
                                {"app.exit", key (K::F4Key, alt)}})
        shell.shortcuts.addReservedKey (id, k);

    // The user's changes live in the settings file's "KeyBindings".
    juce::XmlElement saved ("KeyBindings");
    // The settings hold the changes as a plain list while the registry reads XML, so a temporary
    // element is built. The names "Binding", "command" and "key" belong to the registry's format,
    // and the callback below reads the same two attributes back. The child elements are owned by
    // `saved`.
    for (const auto& b : shell.values.keyBindings)
    {
        auto* e = saved.createNewChildElement ("Binding");
        e->setAttribute ("command", b.command);
        e->setAttribute ("key", b.key);
    }
    shell.shortcuts.loadFromSettings (saved);
    // Set after loading, so reading the saved bindings cannot reach this callback and write the
    // settings again during start-up. It keeps a reference to the shell, which must outlive any
    // change reported by the registry.
    shell.shortcuts.onChanged = [&shell]
    {
        // The list is rebuilt from the registry's full answer instead of being patched, so a
        // binding that was set back to its default and is no longer reported also leaves the file.
        shell.values.keyBindings.clear();
        // Kept in a variable because the loop walks through children owned by this element; it has
        // to live until the loop is done.
        const auto changed = shell.shortcuts.saveToSettings();
        for (auto* b : changed->getChildIterator())
            shell.values.keyBindings.push_back ({b->getStringAttribute ("command"), b->getStringAttribute ("key")});
        // Saved after the list is complete, and the menu is told last so that it can show the new
        // keys.
        shell.saveSettings();
        shell.menuItemsChanged();
    };
}

// Builds the palette's rows from the registry's list as it stands now, with each command's current
// key and whether it can be run at this moment.
std::vector<Virodad::CommandPaletteItem> AppShell::buildCommandPaletteItems() const
{
    std::vector<Virodad::CommandPaletteItem> items;
    const auto* registry = Virodad::CommandRegistry::instance();
    // A key code of 0 means that no key is assigned, and the row then shows an empty shortcut.
    // Without a command registry each row is marked as disabled instead of being dropped.
    for (const auto& e : shortcuts.listCommands())
        items.push_back ({e.commandId, e.label, e.category, e.current.getKeyCode() != 0 ? e.current.getTextDescription() : juce::String(),
                          registry != nullptr && registry->isEnabled (e.commandId)});
    return items;
}

// Opens the palette, or closes it when it is already showing, so the same shortcut does both. The
// component is built on first use and then kept, with its callbacks set once.
void AppShell::showCommandPalette()
{
    if (commandPalette == nullptr)
    {
        commandPalette = std::make_unique<Virodad::CommandPalette>();
        // Added as a hidden child, so the visibility test below is false on the first call and the
        // palette goes on to open.
        addChildComponent (*commandPalette);
        // A provider instead of a fixed list, so that labels, keys and enabled states can be
        // fetched anew.
        commandPalette->itemsProvider = [this] { return buildCommandPaletteItems(); };
        // Runs the choice by id through the registry, the way the floating windows' keys reach
        // their commands. No argument is passed, so a command such as the panel cycle takes its
        // default direction.
        commandPalette->onCommandChosen = [] (const juce::String& id)
        {
            if (auto* registry = Virodad::CommandRegistry::instance())
                registry->execute (id);
        };
        // Hands the keyboard back to the shell once the palette is closed, so that its shortcuts
        // are received again.
        commandPalette->onClosed = [this] { grabKeyboardFocus(); };
    }
    if (commandPalette->isVisible())
    {
        commandPalette->dismiss();
        return;
    }
    // The bounds are set at each opening, before it is shown, because the window may have been
    // resized since the last time.
    commandPalette->setBounds (getLocalBounds());
    commandPalette->open();
}
