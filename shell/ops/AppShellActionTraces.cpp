// The Edit menu's action-trace commands: record every dispatched action into
// a trace file, stop and save it, and replay a trace at a chosen pace. The
// recorder owns the format and the writer thread. Message thread.

#include "shell/AppShell.h"
#include "shell/state/StatusLineState.h"
#include "store/StateStore.h"
#include "shell/ShellStateListener.h"

#include "Common/AppLog.h"
#include "widgets/ThemedDialog.h"
#include "shell/ShellControlServer.h"
#include "shell/state/DialogOps.h"
#include "shell/state/CommandOps.h"

namespace
{
constexpr int oneFile = juce::FileBrowserComponent::canSelectFiles;
}

VirodadStore::ActionRecorder* AppShell::actionRecorder() const
{
    return stateListener != nullptr ? stateListener->getActionRecorder() : nullptr;
}

// Action traces (shell/ops/AppShellActionTraces.cpp): the commands open their
// chooser; the completions take the chosen file, as the chooser would.
void ShellCommandOps::startActionRecording (AppShell& shell)
{
    ShellDialogOps::launchShellFileChooser (shell, std::make_unique<juce::FileChooser> ("Save Action Trace", juce::File(), "*.json", true),
                                            juce::FileBrowserComponent::saveMode | oneFile,
                                            [&shell] (const juce::File& f) { shell.completeStartActionRecording (f); });
}

void AppShell::completeStartActionRecording (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    const auto target = chosen.hasFileExtension (".json") ? chosen : chosen.withFileExtension (".json");
    Virodad::ThemedDialog::confirmOverwrite (
        target,
        [safe = juce::WeakReference<AppShell> (this), target] (bool yes)
        {
            if (!yes || safe == nullptr)
                return;
            auto* recorder = safe->actionRecorder();
            if (recorder == nullptr || !recorder->startRecording (target))
            {
                ShellDialogOps::showShellMessage (*safe, "Recording Error", "Could not start recording. Already recording?");
                return;
            }
            safe->statusLine->statusLabel.setText ("Recording actions to: " + target.getFileName(), juce::dontSendNotification);
            Virodad::AppLog::write ("Started recording actions to: " + target.getFullPathName());
        },
        this, "Overwrite");
}

void AppShell::stopActionRecording()
{
    auto* recorder = actionRecorder();
    // A trace that could not be written ends the recording all the same.
    if (recorder == nullptr || !recorder->isRecording() || !recorder->stopRecording())
    {
        ShellDialogOps::showShellMessage (*this, "Recording Error", "Could not stop recording. Not recording?");
        return;
    }
    const auto text = "Stopped recording. Saved " + juce::String ((int) recorder->getEntries().size()) + " actions.";
    statusLine->statusLabel.setText (text, juce::dontSendNotification);
    Virodad::AppLog::write (text);
}

namespace
{
// The chosen trace replays at the pace picked from the menu.
void completeReplayChoice (AppShell& shell, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    AppShell::makeReplayPacingMenu().showMenuAsync (juce::PopupMenu::Options(),
                                                    [safe = juce::WeakReference<AppShell> (&shell), chosen] (int result)
                                                    {
                                                        if (safe != nullptr)
                                                            safe->replayActionTraceWithPacing (chosen, result);
                                                    });
}
} // namespace

void ShellCommandOps::replayActionTrace (AppShell& shell)
{
    ShellDialogOps::launchShellFileChooser (shell, std::make_unique<juce::FileChooser> ("Load Action Trace", juce::File(), "*.json", true),
                                            juce::FileBrowserComponent::openMode | oneFile,
                                            [&shell] (const juce::File& f) { completeReplayChoice (shell, f); });
}

juce::PopupMenu AppShell::makeReplayPacingMenu()
{
    juce::PopupMenu menu;
    int id = 1;
    for (const auto* text : {"Instant (0ms)", "Fast (50ms)", "Normal (100ms)", "Slow (500ms)"})
        menu.addItem (id++, text);
    return menu;
}

void AppShell::replayActionTraceWithPacing (const juce::File& file, int pacingItem)
{
    static constexpr int pausesMs[] = {0, 50, 100, 500};
    if (pacingItem < 1 || pacingItem > 4)
        return;
    auto* recorder = actionRecorder();
    if (recorder == nullptr || !file.existsAsFile() || !recorder->loadFromFile (file))
    {
        ShellDialogOps::showShellMessage (*this, "Replay Error", "Could not replay trace file. File may be invalid.");
        return;
    }
    recorder->replay (pausesMs[pacingItem - 1]);
    statusLine->statusLabel.setText ("Replaying trace: " + file.getFileName(), juce::dontSendNotification);
    Virodad::AppLog::write ("Replaying trace: " + file.getFullPathName());
}
