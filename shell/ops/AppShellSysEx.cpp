// "Send SysEx to Device": a ".syx" file chosen, read and parsed, its output,
// pause and D-50/D-550 channel picked in the send dialog, and the paced send
// on a job that holds the output's exclusive claim. Message thread.

#include "shell/AppShell.h"
#include "shell/state/MidiState.h"
#include "shell/MainToolbar.h"
#include "interchange/sysex/SysExFile.h"
#include "interchange/sysex/SysExSendDialog.h"

#include "shell/ops/SysExTransferJob.h"
#include "widgets/OutputVisualizer.h"
#include "shell/state/DialogOps.h"

namespace
{
// Takes a SysEx file to a MIDI output in three steps: browseAndSendSysEx opens the chooser,
// completeSysExChoice parses the file and opens the send dialog, and startSysExTransfer claims the
// output and starts the job. The user may pause between steps, so each looks at the MIDI
// controller again. The parsed file is shared with the dialog's callback, then moved into the job.
constexpr const char* sendTitle = "Send SysEx to Device";
constexpr const char* noOutputText = "No MIDI output is enabled. Enable one in MIDI Settings first.";
} // namespace

// SysEx files to a MIDI output (shell/ops/AppShellSysEx.cpp): the chooser,
// the chosen file into the send dialog, and the dialog's answer as a job.
void AppShell::browseAndSendSysEx()
{
    // Tested before the chooser opens, so nobody picks a file that has no output to go to.
    if (midiState->midiController == nullptr || midiState->midiController->snapshotMidiOutputEntries().empty())
    {
        ShellDialogOps::showShellMessage (*this, sendTitle, noOutputText);
        return;
    }
    ShellDialogOps::launchShellFileChooser (*this, std::make_unique<juce::FileChooser> ("Select a SysEx file", juce::File(), "*.syx", true),
                                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                            [this] (const juce::File& f) { completeSysExChoice (f); });
}

void AppShell::completeSysExChoice (const juce::File& chosen)
{
    // A cancelled chooser gives an empty File, which ends the sequence without a message.
    if (chosen == juce::File())
        return;
    juce::MemoryBlock bytes;
    if (!chosen.loadFileAsData (bytes))
    {
        ShellDialogOps::showShellMessage (*this, sendTitle, "Could not read the SysEx file.");
        return;
    }
    // Shared because the dialog's callback needs the parsed messages after this method has
    // returned.
    auto parsed = std::make_shared<Virodad::SysExFile>();
    juce::String error;
    if (!Virodad::parseSysExFile (bytes, *parsed, error))
    {
        ShellDialogOps::showShellMessage (*this, sendTitle, error);
        return;
    }
    std::vector<Virodad::SysExSendDialog::OutputDevice> outputs;
    // Listed afresh, since outputs may have been switched off while the chooser was open. A
    // missing controller leaves the list empty and gets the same message.
    if (midiState->midiController != nullptr)
        for (const auto& output : midiState->midiController->snapshotMidiOutputEntries())
            outputs.push_back ({output.id, output.name});
    if (outputs.empty())
    {
        ShellDialogOps::showShellMessage (*this, sendTitle, noOutputText);
        return;
    }
    auto dialog = std::make_unique<Virodad::SysExSendDialog> (chosen.getFileName(), (juce::int32) parsed->messages.size(),
                                                              parsed->totalBytes, parsed->manufacturer, parsed->d50Channel,
                                                              std::move (outputs));
    // Submitting moves the messages out of the shared file, so the callback can deliver them only
    // once.
    dialog->onSubmit = [safe = juce::WeakReference<AppShell> (this), parsed] (const juce::String& output, int delayMs, int channel)
    {
        if (safe != nullptr && !safe->shuttingDown)
            safe->startSysExTransfer (std::move (*parsed), output, delayMs, channel);
    };
    launchDialog (std::move (dialog), sendTitle, false, this);
}

void AppShell::startSysExTransfer (Virodad::SysExFile&& file, const juce::String& outputIdentifier, int delayMs, int channel)
{
    if (midiState->midiController == nullptr)
        return;
    // A channel of 0 or below leaves the messages as they were read. The change is made before the
    // output is claimed, so a failure here holds no claim.
    if (channel > 0 && !Virodad::setD50DeviceChannel (file.messages, channel))
    {
        ShellDialogOps::showShellMessage (*this, sendTitle, "Could not apply the selected D-50/D-550 MIDI channel.");
        return;
    }
    auto claim = midiState->midiController->acquireExclusiveOutput (outputIdentifier);
    if (claim == nullptr)
    {
        ShellDialogOps::showShellMessage (*this, sendTitle, "The MIDI output is unavailable or is already sending SysEx.");
        return;
    }
    // The claim and the messages are moved into the job; this method keeps neither.
    auto* job = new Virodad::SysExTransferJob (
        std::move (claim), std::move (file), delayMs, this,
        [safe = juce::WeakReference<AppShell> (this)] (const Virodad::SysExSendResult& result, bool cancelled)
        {
            if (safe == nullptr || safe->shuttingDown)
                return;
            // Any message that went out flashes the activity light, even if the transfer later
            // failed or was cancelled.
            if (result.sent > 0 && safe->toolbar.midiActivity != nullptr)
                safe->toolbar.midiActivity->flashOut();
            // Failure is reported first, even when the job was also cancelled. A plain cancel
            // shows no message, as the user asked for it.
            if (result.failed)
                ShellDialogOps::showShellMessage (*safe, "SysEx Transfer", "Failed to send a SysEx message.");
            else if (!cancelled && !result.cancelled)
                ShellDialogOps::showShellMessage (*safe, "SysEx Transfer", "SysEx transfer completed.");
        });
    job->openWindow();
}
