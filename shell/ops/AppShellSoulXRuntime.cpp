// The shell's side of the local singing runtime: the controller it owns with
// its eight callbacks, the "Preparing SoulX Singer" overlay, the singer's
// status as the shell and the piano roll show it, and the resources folder
// the singer's dictionary look-up searches.

#include "editors/PianoRollContainer.h"
#include "instruments/SingerVoiceChoices.h"
#include "shell/AppShell.h"
#include "shell/state/StatusLineState.h"
#include "shell/state/StemsSingerState.h"
#include "shell/state/WindowOps.h"

#include "ml/singer/SingerPhonemes.h"
#include "ml/singer/SingerVoiceBank.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/stems/StemSeparationController.h"
#include "shell/ClipMoveController.h"
#include "shell/EffectSelectionHost.h"
#include "shell/ResourcesDirectory.h"
#include "shell/state/DialogOps.h"
#include "widgets/ThemedDialog.h"

void ShellWindowOps::createSoulXRuntime (AppShell& shell)
{
    Virodad::setSingerResourcesLocator ([] { return Virodad::findResourcesDirectory(); });

    // Every callable holds a weak reference: once the shell is gone it does
    // nothing (or answers "shutting down").
    const juce::WeakReference<AppShell> weak (&shell);
    Virodad::SoulXLocalRuntimeController::Callbacks cb;
    cb.pythonExecutable = [weak] { return weak != nullptr ? weak->findPythonExecutable() : juce::File(); };
    cb.setStatusText = [weak] (const juce::String& text)
    {
        if (weak != nullptr)
            weak->statusLine->statusLabel.setText (text, juce::dontSendNotification);
    };
    cb.showMessage = [weak] (const juce::String& title, const juce::String& text)
    {
        if (weak != nullptr)
            ShellDialogOps::showShellMessage (*weak, title, text);
    };
    cb.askOkCancel = [weak] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer,
                             const juce::String& ok, const juce::String& cancel)
    {
        if (weak != nullptr)
            Virodad::ThemedDialog::showOkCancel (title, text, std::move (answer), weak.get(), ok, cancel);
    };
    cb.showProgress = [weak] (const juce::String& text, double progress)
    {
        if (weak != nullptr)
            weak->showSoulXProgressOverlay (text, progress);
    };
    cb.hideProgress = [weak]
    {
        if (weak != nullptr)
            weak->hideLoadingOverlay();
    };
    cb.stateChanged = [weak]
    {
        if (weak != nullptr)
            weak->resetSingerVoiceStatus();
    };
    cb.isShuttingDown = [weak] { return weak == nullptr || weak->shuttingDown; };
    shell.stemsSinger->soulXRuntime = std::make_unique<Virodad::SoulXLocalRuntimeController> (std::move (cb));
}

// "Preparing SoulX Singer": Cancel shows while the runtime installs or
// starts its server and calls its cancel once.
void AppShell::showSoulXProgressOverlay (const juce::String& text, double progress)
{
    const auto* runtime = stemsSinger->soulXRuntime.get();
    const bool running = runtime != nullptr && (runtime->isInstalling() || runtime->isStartingServer());
    const bool cancelAsked = runtime != nullptr && runtime->isCancelRequested();
    showLoadingOverlay ("Preparing SoulX Singer", text, progress, running, !cancelAsked,
                        [weak = juce::WeakReference<AppShell> (this)]
                        {
                            if (weak != nullptr && weak->stemsSinger->soulXRuntime != nullptr)
                                weak->stemsSinger->soulXRuntime->cancel();
                        });
}

// At construction, at every clip load and when the singer runtime's state
// changes: the piano roll's singing and clip-automation controls follow the
// singer's status.
void AppShell::resetSingerVoiceStatus()
{
    // Only a few file checks (no process), and only while the runtime is not ready.
    if (auto* runtime = stemsSinger->soulXRuntime.get(); runtime != nullptr && !runtime->isReady())
        (void)runtime->isRuntimeAvailable(); // the answer does not change what is shown
    // This build renders no singing voice: the singer stays unavailable.
    markSingerVoiceUnavailable (Virodad::SingerVoiceProbe{});
}

void AppShell::markSingerVoiceUnavailable (const Virodad::SingerVoiceProbe& probe)
{
    stemsSinger->singerAvailable = false;
    // Without a message of the probe's own, the pronouncing dictionary's complaint (empty when it is there).
    stemsSinger->singerStatusText = probe.status.isNotEmpty() ? probe.status : Virodad::checkCmuDictResource();
    // Its singing controls follow.
    pianoRoll.setSingerStatus (stemsSinger->singerAvailable, stemsSinger->singerStatusText);
    pianoRoll.setVoiceKindAvailable (Virodad::SingerVoiceChoice::voiceBank, probe.available);
    pianoRoll.setVoiceKindAvailable (Virodad::SingerVoiceChoice::robot, Virodad::checkCmuDictResource().isEmpty());
    pianoRoll.refreshVoiceAvailability();
}

Virodad::SoulXLocalRuntimeController* AppShell::getSoulXRuntime() noexcept
{
    return stemsSinger->soulXRuntime.get();
}

bool AppShell::isSingerAvailable() const noexcept
{
    return stemsSinger->singerAvailable;
}

const juce::String& AppShell::getSingerStatusText() const noexcept
{
    return stemsSinger->singerStatusText;
}
