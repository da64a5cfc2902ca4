// The toolbar's pictures that follow a state, the loop and count-in flags
// kept for the next start, and the remote web interface's button. Message
// thread only.

#include "shell/AppShell.h"
#include "shell/state/TransportState.h"
#include "app/settings/SettingsFile.h"
#include "engine/HostAudioProcessor.h"
#include "shell/MainToolbar.h"

#include "Common/AppLog.h"
#include "shell/ops/TakeRecorder.h"
#include "shell/ops/LiveAudioTakePreview.h"

namespace
{
using Virodad::MainToolbar;

constexpr Virodad::PictureOpacity playPause{0.8f, 1.0f, 0.6f}, automationWriting{1.0f, 1.0f, 0.8f},
    recordIdle{0.6f, 1.0f, 0.5f};

void followToggle (juce::ImageButton& button, const juce::Image& picture)
{
    Virodad::applyButtonPicture (button, picture, button.getToggleState() ? Virodad::toggleOnOpacity : Virodad::toggleOffOpacity);
}
} // namespace

// The toolbar's pictures follow their buttons' states
// (shell/ToolbarButtonImages.cpp); a picture that did not load leaves
// its button as it is.
void AppShell::updateLoopButtonImage()
{
    followToggle (toolbar.loopButton, toolbar.toolbarImages[MainToolbar::loopImage]);
}

void AppShell::updateMetronomeButtonImage()
{
    followToggle (toolbar.metronomeButton, toolbar.toolbarImages[MainToolbar::metronomeImage]);
}

void AppShell::updateCountInButtonImage()
{
    followToggle (toolbar.countInButton, toolbar.countInImage);
}

void AppShell::updatePlayPauseButtonImage()
{
    // A MIDI file preview runs the engine too, but the song is not playing.
    const bool pause =
        engine.playing.load() && !engine.readStateSnapshot().midiFilePreviewPlaying;
    if (pause == toolbar.playingShown)
        return;
    toolbar.playingShown = pause;
    Virodad::applyButtonPicture (toolbar.playPauseButton,
                                 toolbar.toolbarImages[pause ? MainToolbar::pauseImage : MainToolbar::playImage],
                                 playPause);
}

void AppShell::updateAutomationButtonImage()
{
    const auto& pictures = toolbar.toolbarImages;
    const bool on = toolbar.automationModeButton.getToggleState() && pictures[MainToolbar::recAutoOnImage].isValid();
    Virodad::applyButtonPicture (toolbar.automationModeButton,
                                 pictures[on ? MainToolbar::recAutoOnImage : MainToolbar::recAutoOffImage],
                                 automationWriting);
}

// A stop or a refused recording: the count-in ends, the metronome it
// switched on goes off again and the record button looks idle.
void AppShell::cancelPendingCountIn()
{
    // The take recorder owns the pending flag and the engine's count-in
    // state; the count-in here never switches the metronome on.
    if (transportState->takeRecorder != nullptr)
        transportState->takeRecorder->cancelCountIn();
    engine.stopCountIn();
    toolbar.recordingShown = false;
    Virodad::applyButtonPicture (toolbar.recordButton, toolbar.toolbarImages[MainToolbar::recOffImage], recordIdle);
}

void AppShell::setCountInEnabled (bool on)
{
    const bool changed = on != values.countInEnabled;
    values.countInEnabled = on;
    toolbar.countInButton.setToggleState (on, juce::dontSendNotification);
    updateCountInButtonImage();
    publishControlStateEvents (store.getState());
    if (changed)
        saveSettings();
}

void AppShell::rememberLoopEnabled (bool on)
{
    if (!constructed || on == values.loopEnabled)
        return;
    values.loopEnabled = on;
    saveSettings();
}

namespace
{
juce::String remoteWebInterfaceAddress (const Virodad::SettingsValues& values)
{
    // Built from the clamped port alone: nothing from outside reaches the address.
    return "https://127.0.0.1:" + juce::String (juce::jlimit (1025, 65535, values.remotePort)) + "/";
}
} // namespace

// The remote web interface's button (shown while remote access is on)
// and its click: the browser opens the program's own local address only.
void AppShell::updateRemoteWebButtonState()
{
    auto& button = toolbar.remoteButton;
    const bool offered = values.remoteEnabled && toolbar.remoteImage.isValid();
    const bool changed = offered != button.isVisible();
    button.setVisible (offered);
    button.setEnabled (offered);
    button.setTooltip (offered ? "Open remote web interface (" + remoteWebInterfaceAddress (values) + ")" : juce::String());
    if (!changed || getWidth() <= 0)
        return;
    // The toolbar gives the button its slot only while it shows.
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<AppShell> (this)]
        {
            if (safe != nullptr && !safe->shuttingDown && safe->getWidth() > 0)
                safe->resized();
        });
}

void AppShell::openRemoteWebInterface()
{
    if (!values.remoteEnabled)
        return;
    const auto address = remoteWebInterfaceAddress (values);
    Virodad::AppLog::write ("[WS CONTROL] Opening remote web interface: " + address);
    if (launchInBrowser)
        launchInBrowser (juce::URL (address));
}
