// What the toolbar's controls do: each reads the store and dispatches under
// its undo label, or drives the engine through the transport coordinator.
// A drag of a knob is one undo step: the drag opens a transaction.

#include "shell/AppShell.h"
#include "shell/state/TransportOps.h"
#include "shell/state/WindowOps.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "shell/AutomationWriteEngine.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/BottomBarButtonSet.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/MainToolbar.h"
#include "widgets/SystemMeters.h"
#include "shell/KbSettingsPopup.h"
#include "arrangement/presenter/ArrangementModes.h"
#include "dialogs/MusicalSettingsPopup.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/visual/VisualMixerPanel.h"
#include "shell/CpuBreakdown.h"
#include "shell/ShellControlServer.h"
#include "shell/ShellMixer.h"

#include "Common/AppLog.h"
#include "arrangement/lanes/AutomationModePopup.h"
#include "shell/ToolbarText.h"
#include "widgets/ValueTexts.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "sync/TransportCoordinator.h"
#include "widgets/ThemedDialog.h"
#include "shell/ops/TakeRecorder.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "arrangement/headers/TrackInfoComponent.h"
#include "editors/PianoRollContainer.h"
#include "shell/state/ViewOps.h"

using Virodad::AppLog::write;
namespace Text = Virodad::ToolbarText;

namespace
{
VirodadStore::ActionUndoInfo undoInfo (const juce::String& label, bool mergeable)
{
    return VirodadStore::makeActionUndoInfo (label, true, mergeable);
}

// Opens a transaction when a knob drag starts and closes it when it ends.
void groupDrag (juce::Slider& knob, VirodadStore::StateStore& store, const juce::String& label)
{
    knob.onDragStart = [&store, label] { store.beginTransaction (label); };
    knob.onDragEnd = [&store]
    {
        if (store.isInTransaction())
            store.endTransaction();
    };
}
} // namespace

// The toolbar controls' own steps, which only this file's wiring calls.
struct AppShell::ToolbarSteps
{
    static void setMetronomeFromToolbar (AppShell& shell, bool on)
    {
        VirodadStore::SetMetronomeAction a;
        a.enabled = on;
        a.volume = shell.store.getState().project.metronomeVolume;
        a.undo = undoInfo ("Set metronome", false);
        shell.store.dispatch (a);
    }

    static bool isTempoKnobHeld (const AppShell& shell)
    {
        return shell.tempoKnobHeld ? shell.tempoKnobHeld() : shell.toolbar.bpmKnob.isMouseButtonDown();
    }

    static void setMasterVolumeFromToolbar (AppShell& shell, double gain)
    {
        gain = juce::jlimit (0.0, Text::maxMasterGain, gain);
        shell.toolbar.updateValueLabels();
        if (std::abs (shell.store.getState().project.masterVolume - (float)gain) >= 1.0e-6f)
        {
            VirodadStore::SetMasterVolumeAction a;
            a.volume = (float)gain;
            a.undo = undoInfo ("Set master volume", true);
            shell.store.dispatch (a);
        }
        // The knob is a hand on the master fader: armed automation records it
        // on the lane's 0..1 scale, as the mixer's master fader does.
        shell.recordParameterAutomation (-1, "master:volume", (float)(gain / Text::maxMasterGain));
    }

    static void setScaleTypeFromToolbar (AppShell& shell, int itemId)
    {
        if (itemId < 1 || itemId > 13)
            return;
        VirodadStore::SetProjectScaleTypeAction a;
        a.scaleType = itemId - 1;
        a.undo = undoInfo ("Set project scale type", true);
        shell.store.dispatch (a);
        shell.updateMusicalSettingsButton();
    }

    static void setTimeSignatureFromToolbar (AppShell& shell, int itemId)
    {
        const auto sig = Text::signatureForItem (itemId);
        if (!sig.has_value())
            return;
        VirodadStore::SetTimeSignatureAction a;
        a.beatsPerBar = sig->numerator;
        a.beatUnit = sig->denominator;
        a.undo = undoInfo ("Set time signature", false);
        shell.store.dispatch (a);
        shell.updateMusicalSettingsButton();
    }

    static void openTempoEntry (AppShell& shell)
    {
        Virodad::ThemedDialog::showNumericInput (
            "Set BPM", "Enter project tempo in BPM:", Virodad::formatBpmText (shell.toolbar.bpmKnob.getValue()), 0.1, 2,
            [safe = juce::WeakReference<AppShell> (&shell)] (const juce::String& text)
            {
                if (safe == nullptr || safe->shuttingDown || text.trim().isEmpty())
                    return;
                safe->toolbar.bpmKnob.setValue (Text::tempoFromText (text), juce::sendNotificationAsync);
            },
            &shell);
    }

    static void toggleTempoAndSignatureLanes (AppShell& shell)
    {
        using Row = Virodad::Arrangement::LaneRow;
        const bool visible = !(shell.isLaneVisible ((int) Row::timeSignature) && shell.isLaneVisible ((int) Row::tempo));
        shell.values.timeSignatureLaneVisible = visible;
        shell.values.tempoLaneVisible = visible;
        shell.arrangementPanel->setTimeSignatureLaneVisible (visible);
        shell.arrangementPanel->setTempoLaneVisible (visible);
        shell.saveSettings();
        shell.menuItemsChanged();
    }
};

void ShellWindowOps::wireToolbarCallbacks (AppShell& shell)
{
    auto& t = shell.toolbar;
    t.returnToStartButton.onClick = [&shell] { shell.returnToStart(); };
    t.playPauseButton.onClick = [&shell] { shell.togglePlayFromButton(); };
    t.stopButton.onClick = [&shell] { shell.handleStopButton(); };
    t.recordButton.onClick = [&shell]
    {
        // While a take or its count-in runs the record button stops it.
        if (shell.transportState->takeRecorder->isActive() || shell.transportState->takeRecorder->isCountingIn())
            shell.stopPlayback();
        else
            shell.toggleRecordingWithCountIn();
    };
    t.loopButton.onClick = [&shell] { shell.setLoopFromToolbar (shell.toolbar.loopButton.getToggleState()); };
    t.metronomeButton.onClick = [&shell] { AppShell::ToolbarSteps::setMetronomeFromToolbar (shell, shell.toolbar.metronomeButton.getToggleState()); };
    t.countInButton.onClick = [&shell] { shell.setCountInEnabled (shell.toolbar.countInButton.getToggleState()); };
    t.automationModeButton.onClick = [&shell] { shell.toggleAutomationWriting(); };
    t.remoteButton.onClick = [&shell] { shell.openRemoteWebInterface(); };
    t.automationModeArrow.onClick = [&shell] { shell.showAutomationModePopup(); };
    t.keyboardSettingsArrow.onClick = [&shell] { shell.showKeyboardSettingsPopup(); };
    t.systemMeters.memBreakdownProvider = [&shell]
    {
        return std::vector<MemBreakdownEntry>{
            {juce::translate ("Undo history") + ":", Text::retainedMemoryText (shell.store.getHistoryFootprint().estimatedBytes)}};
    };
    t.systemMeters.cpuBreakdownProvider = [&shell]
    {
        std::vector<std::pair<juce::String, float>> connections;
        if (shell.controlServer != nullptr)
            connections = shell.controlServer->getServer().takeCommandLoadShares();
        return Virodad::gatherCpuBreakdown (shell.engine, shell.store.getState(), connections);
    };
    t.undoButton.onClick = [&shell] { shell.performUndo(); };
    t.newsButton->onClick = [&shell] { shell.showNewsDialog(); };
    t.redoButton.onClick = [&shell] { shell.performRedo(); };
    t.keyboardButton.onClick = [&shell] { shell.setKeyboardPianoEnabled (shell.toolbar.keyboardButton.getToggleState()); };
    t.tuningForkButton.onClick = [&shell] { shell.setTuningForkActive (shell.toolbar.tuningForkButton.getToggleState()); };
    t.musicalSettingsButton.onClick = [&shell] { shell.showMusicalSettingsPopup(); };

    t.bpmKnob.textFromValueFunction = [] (double v) { return Virodad::formatBpmText (v) + " BPM"; };
    t.bpmKnob.valueFromTextFunction = [] (const juce::String& text) { return Text::tempoFromText (text); };
    t.bpmKnob.onValueChange = [&shell] { shell.applyTempoFromKnob (!AppShell::ToolbarSteps::isTempoKnobHeld (shell)); };
    groupDrag (t.bpmKnob, shell.store, "Set BPM");
    // The released knob's last value always goes out, inside the drag's step.
    t.bpmKnob.onDragEnd = [&shell, end = t.bpmKnob.onDragEnd]
    {
        shell.applyTempoFromKnob (true);
        end();
    };
    t.bpmKnob.onValueLabelDoubleClick = [&shell] { AppShell::ToolbarSteps::openTempoEntry (shell); };

    t.masterVolumeKnob.textFromValueFunction = [] (double v) { return Text::masterGainKnobText (v); };
    t.masterVolumeKnob.valueFromTextFunction = [] (const juce::String& text) { return Text::masterGainFromText (text); };
    t.masterVolumeKnob.onValueChange = [&shell] { AppShell::ToolbarSteps::setMasterVolumeFromToolbar (shell, shell.toolbar.masterVolumeKnob.getValue()); };
    groupDrag (t.masterVolumeKnob, shell.store, "Set master volume");

    t.keySelector.onChange = [&shell] { shell.setScaleRootFromToolbar (shell.toolbar.keySelector.getSelectedId()); };
    t.scaleSelector.onChange = [&shell] { AppShell::ToolbarSteps::setScaleTypeFromToolbar (shell, shell.toolbar.scaleSelector.getSelectedId()); };
    t.sigSelector.onChange = [&shell] { AppShell::ToolbarSteps::setTimeSignatureFromToolbar (shell, shell.toolbar.sigSelector.getSelectedId()); };
}

//==============================================================================
// Toolbar operations (ToolbarCallbacks.cpp): each reads the store and
// dispatches under its undo label, or drives the transport coordinator.
void AppShell::togglePlayFromButton()
{
    const auto now = juce::Time::getMillisecondCounter();
    if (!engine.playing.load() && !store.getState().transport.recording)
    {
        transportState->lastPlayClickMs = now;
        startPlayback ("playBtn");
        return;
    }
    // The second click of a double click that started playback is not a stop.
    if (now - transportState->lastPlayClickMs >= (juce::uint32)juce::MouseEvent::getDoubleClickTimeout())
        startPlayback ("playBtn");
}

void AppShell::startPlayback (const juce::String& source)
{
    togglePlayback (source.toRawUTF8());
}

void AppShell::returnToStart()
{
    if (store.getState().transport.recording)
    {
        showStatusMessage ("Stop recording to move the playhead");
        return;
    }
    ShellTransportOps::seekToBeat (*this, store.getState().project.songStartBeat);
}

void AppShell::setLoopFromToolbar (bool on)
{
    VirodadStore::SetLoopEnabledAction a;
    a.enabled = on;
    a.undo = undoInfo ("Toggle loop", false);
    store.dispatch (a);
}

// The tempo knob's value to the store: at once when forced (a released
// knob, an entry), else at most once per 500 ms.
void AppShell::applyTempoFromKnob (bool forced)
{
    toolbar.updateValueLabels();
    // While the knob is held, the tempo goes out at most twice a second:
    // each change re-syncs the engine and refits the tempo-following clips.
    const auto now = juce::Time::getMillisecondCounter();
    if (!forced && now - transportState->lastTempoDispatchMs <= 500)
        return;
    auto& loop = engine.loopState;
    const bool previewPlaying = engine.playing.load() && loop.isPreviewMode();
    const double before = store.getState().project.bpm;
    commitTempo (toolbar.bpmKnob.getValue());
    // A clip preview heard at the old tempo starts again from its start.
    if (previewPlaying && std::abs (store.getState().project.bpm - before) > 1.0e-9)
    {
        engine.positionJumpRequested.store (true);
        TransportCoordinator (engine, store).setPlayPositionSeconds (0.0);
        previewTempoSeen = store.getState().project.bpm; // set up here, not again by the state pass
        configureContentPreview (loop.rangeStart.load(), loop.rangeEnd.load());
    }
    transportState->lastTempoDispatchMs = now;
}

void AppShell::commitTempo (double bpm)
{
    bpm = juce::jlimit (Text::minBpm, Text::maxBpm, bpm);
    if (std::abs (store.getState().project.bpm - bpm) < 1.0e-9)
        return;
    VirodadStore::SetBpmAction a;
    a.bpm = bpm;
    a.undo = undoInfo ("Set BPM", true);
    store.dispatch (a);
    // The sync has given the engine the new tempo map by now.
    refitAudioClipLengthsToTempo();
    refreshArrangementAndMixerViews();
}

// The toolbar's musical settings button shows the key, scale and signature boxes' texts.
void AppShell::updateMusicalSettingsButton()
{
    toolbar.updateMusicalSettingsText();
}

void AppShell::setScaleRootFromToolbar (int itemId)
{
    if (itemId < 1 || itemId > 12)
        return;
    VirodadStore::SetProjectScaleRootAction a;
    a.scaleRoot = itemId - 1;
    a.undo = undoInfo ("Set project scale root", true);
    store.dispatch (a);
    updateMusicalSettingsButton();
}

void AppShell::toggleAutomationWriting()
{
    setAutomationMode (store.getState().project.automationMode == 0 ? transportState->lastAutomationWriteMode : 0);
}

void AppShell::setAutomationMode (int mode)
{
    VirodadStore::SetAutomationModeAction a;
    a.mode = mode >= 0 && mode <= 3 ? mode : 0; // anything else is Read, not the nearest mode
    a.undo = undoInfo ("Set automation mode", false);
    store.dispatch (a);
    showStatusMessage ("Automation mode: " + Text::automationModeName (a.mode), 3000);
}

void AppShell::showMusicalSettingsPopup()
{
    using Row = Virodad::Arrangement::LaneRow;
    const bool lanesVisible = isLaneVisible ((int) Row::tempo) && isLaneVisible ((int) Row::timeSignature);
    auto content = std::make_unique<MusicalSettingsPopupContent> (toolbar.keySelector, toolbar.scaleSelector,
                                                                  toolbar.sigSelector, lanesVisible);
    content->onToggleLanes = [safe = juce::WeakReference<AppShell> (this)]
    {
        if (safe != nullptr)
            ToolbarSteps::toggleTempoAndSignatureLanes (*safe);
    };
    juce::CallOutBox::launchAsynchronously (std::move (content), toolbar.musicalSettingsButton.getScreenBounds(), nullptr);
}

void AppShell::showAutomationModePopup()
{
    auto popup = std::make_unique<Virodad::AutomationModePopup> (store.getState().project.automationMode);
    popup->onModeChosen = [safe = juce::WeakReference<AppShell> (this)] (int mode)
    {
        if (safe != nullptr && !safe->shuttingDown)
            safe->setAutomationMode (mode);
    };
    juce::CallOutBox::launchAsynchronously (std::move (popup), toolbar.automationModeArrow.getScreenBounds(), nullptr);
}

std::unique_ptr<Virodad::KbSettingsPopup> AppShell::makeKeyboardSettingsPopup()
{
    using Virodad::KbSetting;
    auto popup = std::make_unique<Virodad::KbSettingsPopup> (typingPiano.getOctave(), typingPiano.getTranspose(),
                                                             typingPiano.getVelocity());
    const auto route = [safe = juce::WeakReference<AppShell> (this)] (KbSetting setting)
    {
        return [safe, setting] (int value)
        {
            if (safe != nullptr && !safe->shuttingDown)
                safe->menuItemSelected (Virodad::kbSettingsMenuItem (setting, value), 3);
        };
    };
    popup->onOctaveChanged = route (KbSetting::octave);
    popup->onTransposeChanged = route (KbSetting::transpose);
    popup->onVelocityChanged = route (KbSetting::velocity);
    return popup;
}

// The typing keyboard piano's octave, transpose and velocity call-out; its
// changes run as the Settings menu's items.
void AppShell::showKeyboardSettingsPopup()
{
    juce::CallOutBox::launchAsynchronously (makeKeyboardSettingsPopup(), toolbar.keyboardSettingsArrow.getScreenBounds(),
                                            nullptr);
}

bool AppShell::isKeyboardPianoEnabled() const noexcept { return values.keyboardPianoEnabled; }

void AppShell::setKeyboardPianoEnabled (bool on)
{
    values.keyboardPianoEnabled = on;
    arrangementPanel->keyboardPianoActive = on; // S, M and R play notes then
    if (mixer != nullptr)
        mixer->getPanel().typingPiano = on; // and the mixer's M, S and A keys rest
    toolbar.keyboardButton.setToggleState (on, juce::dontSendNotification);
    if (!on)
    {
        typingPiano.releaseAllHeldKeys();
        engine.queueLiveMidi (juce::MidiMessage::allNotesOff (1));
    }
    // The menu item is ticked by the flag.
    menuItemsChanged();
    saveSettings();
}

// The toolbar and title follow the applied state.
void ShellViewOps::updateToolbarFromState (AppShell& shell, const VirodadStore::AppState& state)
{
    // Pictures change only with their state: a repaint per applied state would cost at idle.
    auto controls = shell.toolbar.snapshotControls();
    controls.refreshToggleImages = [&shell]
    {
        shell.updateLoopButtonImage();
        shell.updateMetronomeButtonImage();
    };
    controls.refreshButtonImages = [&shell] { shell.updateAutomationButtonImage(); };
    if (shell.arrangementPanel != nullptr)
    {
        controls.arrangementTempo = [&shell] (double bpm) { shell.arrangementPanel->setTempoBpm (bpm); };
        controls.arrangementMaster = [&shell] (double volume, float pan)
        {
            if (auto* master = shell.arrangementPanel->getHeader (-1))
                master->setVolumePan ((float) volume, pan);
        };
    }
    controls.pianoRollKey = [&shell] { return shell.pianoRoll.getRoll().keyRoot; };
    controls.setPianoRollKey = [&shell] (int key)
    {
        auto& roll = shell.pianoRoll.getRoll();
        roll.keyRoot = key;
        roll.rebuildHarmonySegments();
        roll.repaint();
    };
    controls.setPianoRollScale = [&shell] (int scale) { shell.pianoRoll.getRoll().setProjectScaleType (scale); };
    controls.recorder = &shell.automationWriteEngine;
    // The save waits until the new loop flag is back in the values it writes.
    bool loopFlagMoved = false;
    Virodad::ToolbarPushMemory memory{shell.transportState->lastAutomationWriteMode, shell.constructed, shell.values.loopEnabled,
                                      [&loopFlagMoved] { loopFlagMoved = true; }};
    auto snapshot = Virodad::toolbarSnapshotOf (state, shell.canUndo(), shell.canRedo());
    snapshot.takeRunning = shell.transportState->takeRecorder != nullptr && (shell.transportState->takeRecorder->isActive() || shell.transportState->takeRecorder->isCountingIn());
    Virodad::applyToolbarSnapshot (controls, memory, snapshot);
    shell.transportState->lastAutomationWriteMode = memory.lastAutomationMode;
    if (loopFlagMoved)
        shell.rememberLoopEnabled (memory.rememberedLoop);
    shell.toolbar.showRecording (state.transport.recording || (shell.transportState->takeRecorder != nullptr && shell.transportState->takeRecorder->isCountingIn()));
    // The project's track-kind filter reaches both mixers and the bar's button.
    const int kinds = state.project.mixerTrackTypeFilter;
    shell.bottomBarButtons.setTrackTypeFilterActive (kinds != 15);
    if (shell.mixer != nullptr && shell.mixer->getPanel().trackTypeFilter != kinds)
    {
        auto& panel = shell.mixer->getPanel();
        panel.trackTypeFilter = kinds;
        panel.updateCanvasSize();
        panel.refreshChannels();
        shell.mixer->getVisualMixer().setTrackKindFilter ((juce::uint32) kinds);
    }
    shell.updatePlayPauseButtonImage();
    // The writer followed the mode above: leaving a writing mode ends its open
    // passes and lifts their write mask, even with no knob moving.
    // A stop made past the shell's own (an export or a freeze, a clip played
    // in place of the song) ends the passes too; its stop beat is gone by now,
    // so nothing is extended.
    if (!state.transport.playing && !shell.engine.playing.load() && shell.automationWriteEngine.openPassCount() > 0)
        shell.automationWriteEngine.onTransportStopped (-1.0);
    shell.automationWriteEngine.publishWriteMask();
}
