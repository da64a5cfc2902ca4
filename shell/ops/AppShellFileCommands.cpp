// The File menu's MIDI and audio commands: a MIDI or clip file chosen for
// import, the whole song exported as MIDI, and the audio export dialog.
// Message thread.

#include "shell/AppShell.h"
#include "shell/state/TransportState.h"
#include "shell/AutomationWriteEngine.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/CloudState.h"
#include "shell/ProjectLifecycleController.h"

#include "shell/ops/OfflineRenderTransport.h"

#include "interchange/audio/ExportWavDialog.h"
#include "shell/ops/CloudProjectWorkflow.h"
#include "interchange/midi/SongMidiExport.h"
#include "shell/ops/ImportExportFormatRegistry.h"
#include "widgets/ThemedDialog.h"
#include "shell/state/DialogOps.h"
#include "shell/state/CommandOps.h"

// Routes a chosen import file by its extension and connects the two exporters to the shell through
// callbacks. Import has two stages, the chooser and then completeLoadMidiChoice. The MIDI exporter
// is built on first use and kept by the shell, while the audio dialog is built anew at each
// opening, after the transport has been stopped. The dialog's start, upload and completion
// callbacks hold a weak reference and leave the shell alone once it is gone. The audio outcome
// passes through reportAudioExport before the window is dismissed.
void AppShell::browseAndLoadMidi()
{
    const auto pattern = Virodad::midiOrClipImportPattern (Virodad::ImportExportFormatRegistry::instance());
    // The flags leave out canSelectMultipleItems, so one file is picked, which suits the
    // single-file callback.
    ShellDialogOps::launchShellFileChooser (*this, std::make_unique<juce::FileChooser> ("Import MIDI or clip file...", juce::File(), pattern, true),
                                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                            [this] (const juce::File& f) { completeLoadMidiChoice (f); });
}

void AppShell::completeLoadMidiChoice (const juce::File& chosen)
{
    // JUCE's chooser reports a cancel as an empty File, so a cancel ends here without a change.
    if (chosen == juce::File())
        return;
    // hasFileExtension ignores case, so "Loop.KELVCLIP" is taken as a clip too. Anything else goes
    // to the MIDI dialog, whatever its extension.
    if (chosen.hasFileExtension (".kelvclip"))
    {
        createTrackFromClipFile (chosen.getFullPathName(), 0.0);
        showContentTab();
        return;
    }
    showMidiImportDialog (chosen);
}

void ShellCommandOps::exportSongAsMidi (AppShell& shell)
{
    // The chooser pattern is worked out at the first export and then reused, while the callbacks
    // look into the shell each time they run. They may hold a plain reference because the shell
    // owns the exporter.
    if (shell.midiExporter == nullptr)
    {
        shell.midiExporter = std::make_unique<Virodad::ExportManager>();
        shell.midiExporter->chooserPattern = Virodad::makeFileChooserPattern (
            Virodad::ImportExportFormatRegistry::instance().exportExtensions (
                Virodad::ImportExportFormatRegistry::exportMidi));
        // The lambda has no trailing return type, so the state comes back by value, as it stands
        // at the moment of the call.
        shell.midiExporter->stateProvider = [&shell] { return shell.store.getState(); };
        // Null covers both a missing track and a track without a beats engine, so the exporter
        // must accept it.
        shell.midiExporter->beatsEngines = [&shell] (int index) -> const BeatsEngine*
        {
            const auto* track = shell.engine.getTrack (index);
            return track != nullptr ? track->beatsEngine : nullptr;
        };
        // A chooser can still report its closing after the shell has gone, hence the weak
        // reference here.
        shell.midiExporter->onFileChooserActive = [safe = juce::WeakReference<AppShell> (&shell)] (bool open)
        {
            if (safe != nullptr)
                ShellDialogOps::setFileChooserOpen (*safe, open);
        };
    }
    shell.midiExporter->exportToMidi();
}

namespace
{
// A finished audio export's report; the hook takes it instead of the dialog.
void reportAudioExport (AppShell& shell, bool ok, const juce::String& message, const juce::StringArray& files)
{
    // A failure is shown unless its message is empty or exactly "Export cancelled", so that text
    // must stay the same as the one the export sends.
    if (ok)
    {
        // The hook receives successes only; a failure goes to the message box even when a hook is
        // set.
        if (shell.exportReportHook)
        {
            shell.exportReportHook (message, files);
            return;
        }
        Virodad::ThemedDialog::showOkCancelUnparented (
            "Export Audio", message,
            [files] (bool showFile)
            {
                // Existence is tested at the click, since the file may have been moved while the
                // dialog was open. With several files the first one is revealed.
                if (showFile && !files.isEmpty())
                    if (const juce::File first (files[0]); first.exists())
                        first.revealToUser();
            },
            "Show file...", "OK");
    }
    else if (message != "Export cancelled" && message.isNotEmpty())
        ShellDialogOps::showShellMessage (shell, "Export Audio", message);
}
} // namespace

void AppShell::openExportDialog (int trackIndex)
{
    // The export renders offline from the engine's own state.
    Virodad::stopTransportForOfflineRender (engine, store, *transportState->takeRecorder, automationWriteEngine,
                                            [this] { stopPlayback(); });
    // A project without a file yields an empty File here, which makes the projects folder the
    // suggested place below.
    const auto current = projectLifecycle != nullptr ? projectLifecycle->getCurrentProjectFile() : juce::File();
    auto base = testMode ? juce::String ("appdriver_export")
                         : defaultExportBaseName();
    base = juce::File::createLegalFileName (base.isEmpty() ? juce::String ("song") : base);
    const auto folder = current != juce::File() ? current.getParentDirectory() : resolveProjectsFolder();
    folder.createDirectory(); // a failure leaves the dialog's own checks to speak
    auto dialog = std::make_unique<ExportWavDialog> (engine, folder.getChildFile ((base.isEmpty() ? "song" : base) + ".wav"),
                                                     trackIndex, [this] (int index)
                                                     {
                                                         const auto& tracks = store.getState().tracks;
                                                         const auto name = index >= 0 && index < (int) tracks.size()
                                                                               ? tracks[(size_t) index].name
                                                                               : juce::String();
                                                         // Names shown to the user count from 1: index 2
                                                         // without a name becomes "Track 3".
                                                         return name.isNotEmpty() ? name : "Track " + juce::String (index + 1);
                                                     });
    // Finished stretches and pitch renders go into the engine before the render reads it.
    dialog->onExportStarted = [safe = juce::WeakReference<AppShell> (this)]
    {
        if (safe != nullptr)
            safe->drainBackgroundResults();
    };
    dialog->outputFilePatternFor = [] (const juce::String& extension)
    { return Virodad::renderedAudioChooserPattern (Virodad::ImportExportFormatRegistry::instance(), extension); };
    // An MP3 export of a cloud project may become the project's preview.
    dialog->cloudPreviewAvailable = cloud->cloudWorkflow != nullptr && cloud->cloudWorkflow->cloudProjectId.isNotEmpty();
    dialog->onUploadCloudPreview = [safe = juce::WeakReference<AppShell> (this)] (const juce::File& exported)
    {
        if (safe != nullptr)
            safe->saveExportedMp3AsCloudPreview (exported);
    };
    // The move below empties the unique_ptr, so the raw pointer is taken first. onComplete is set
    // last because it captures the window that launchDialog returns.
    auto* content = dialog.get();
    juce::Component::SafePointer<juce::DialogWindow> window (launchDialog (std::move (dialog), "Export Audio", false, this));
    // The result is told in a dialog of its own (a path does not fit the status line) and the
    // finished export's window goes: it has nothing more to offer.
    content->onComplete = [safe = juce::WeakReference<AppShell> (this), window] (bool ok, const juce::String& message,
                                                                                 const juce::StringArray& files)
    {
        if (safe != nullptr)
            reportAudioExport (*safe, ok, message, files);
        // This runs for failures and cancels as well, so the window closes whatever the outcome.
        // The SafePointer is null if the window has already been deleted.
        if (auto* w = window.getComponent())
            w->exitModalState (0);
    };
}

