// Audio files onto new Audio tracks, one per file: "Import Audio / Stems" and
// files dropped for new tracks. Each file's place in the project is planned
// here, decoding runs at once for small imports and behind a progress window
// above 8 MiB, and the drop controller makes the tracks in one undo step.

#include "shell/AppShell.h"
#include "shell/state/StatusLineState.h"
#include "shell/state/ClipFilesState.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellStateListener.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/SampleImportDecode.h"

#include "Common/AppLog.h"
#include "browser/BrowserDropController.h"
#include "shell/ops/ImportExportFormatRegistry.h"
#include "shell/ops/StemImportJob.h"
#include "shell/state/DialogOps.h"
#include "widgets/ThemedDialog.h"

// Where a new clip of `source` should live: empty to use the source itself;
// a name reserved in `reserved` when a copy into "Samples" is planned.
juce::File AppShell::planProjectSampleCopy (const juce::File& source, juce::StringArray& reserved, bool& copyPlanned)
{
    copyPlanned = false;
    if (!source.existsAsFile() || !clipFiles->projectStorage.ensure())
        return {};
    const auto samples = clipFiles->projectStorage.getSamplesFolder();
    if (!samples.isDirectory())
        return {};
    if (source.getParentDirectory() == samples)
        return source;
    if (const auto known = clipFiles->projectSamples.knownCopyOf (source.getFullPathName()); known.existsAsFile())
        return known;
    auto stem = juce::File::createLegalFileName (source.getFileNameWithoutExtension());
    if (stem.isEmpty())
        stem = "sample";
    const auto extension = source.getFileExtension();
    auto candidate = samples.getChildFile (stem + extension);
    for (int n = 2; candidate.exists() || reserved.contains (candidate.getFileName()); ++n)
        candidate = samples.getChildFile (stem + "_" + juce::String (n) + extension);
    reserved.add (candidate.getFileName());
    copyPlanned = true;
    return candidate;
}


void AppShell::browseAndImportStems()
{
    using Registry = Virodad::ImportExportFormatRegistry;
    const auto pattern = Virodad::makeFileChooserPattern (Registry::instance().importExtensions (Registry::importAudioSample));
    ShellDialogOps::launchShellFileChooser (*this, std::make_unique<juce::FileChooser> ("Import Audio / Stems", juce::File(), pattern, true),
                                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                                | juce::FileBrowserComponent::canSelectMultipleItems,
                                            [this] (const juce::File&)
                                            {
                                                juce::Array<juce::File> files;
                                                if (fileChooser != nullptr)
                                                    files = fileChooser->getResults();
                                                if (!files.isEmpty())
                                                    handleSampleFilesToNewTracks (files, 0.0);
                                            });
}

void AppShell::handleSampleFilesToNewTracks (const juce::Array<juce::File>& files, double beat)
{
    if (browserDropController == nullptr || files.isEmpty())
        return;
    juce::Array<Virodad::PreparedSampleImport> entries;
    juce::StringArray reserved; // names planned in this call, shared by all its files
    juce::int64 totalBytes = 0;
    for (const auto& file : files)
    {
        Virodad::PreparedSampleImport entry;
        entry.sourceFile = file.getFullPathName();
        const auto planned = planProjectSampleCopy (file, reserved, entry.copyPlanned);
        entry.audioFile = planned != juce::File() ? planned.getFullPathName() : entry.sourceFile;
        totalBytes += file.getSize();
        entries.add (std::move (entry));
    }
    if (totalBytes > backgroundDecodeBytes)
    {
        auto* job = new Virodad::StemImportJob (
            std::move (entries), this,
            [safe = juce::WeakReference<AppShell> (this), beat] (juce::Array<Virodad::PreparedSampleImport>&& done, bool cancelled)
            {
                if (safe != nullptr && !safe->shuttingDown)
                    safe->finishSampleFilesImport (std::move (done), beat, cancelled);
            });
        job->openWindow();
        return;
    }
    Virodad::decodeSampleImports (entries, {}, {});
    finishSampleFilesImport (std::move (entries), beat, false);
}

void AppShell::finishSampleFilesImport (juce::Array<Virodad::PreparedSampleImport>&& entries, double beat, bool cancelled)
{
    if (browserDropController == nullptr)
        return;
    auto* sync = stateListener != nullptr ? stateListener->getSyncHolder().get() : nullptr;
    int notAttempted = 0, unreadable = 0;
    std::vector<std::pair<juce::File, juce::File>> kept;
    for (auto& entry : entries)
    {
        if (!entry.attempted)
            ++notAttempted;
        else if (!entry.decoded)
            ++unreadable;
        else
        {
            if (entry.copyPlanned)
                rememberSampleCopy (entry.sourceFile, juce::File (entry.audioFile));
            // The engine's clips of this file take the audio decoded here instead of reading it again.
            if (sync != nullptr)
                sync->contentRepository().stashDecodedSample (entry.audioFile, entry.buffer, entry.sampleRate);
            kept.emplace_back (juce::File (entry.sourceFile), juce::File (entry.audioFile));
        }
    }
    entries.clear();
    Virodad::BrowserDropController::StemImportResult result;
    if (!kept.empty())
        result = browserDropController->importStems (kept, beat);
    if (sync != nullptr)
        sync->contentRepository().clearDecodedSamples();

    const auto summary = Virodad::stemImportSummary (result.imported, result.skipped, unreadable + result.failed, notAttempted);
    statusLine->statusLabel.setText (summary, juce::dontSendNotification);
    Virodad::AppLog::write ("Stem import: " + summary + (cancelled ? " (cancelled by the user)" : ""));
    if (result.skipped > 0 || unreadable + result.failed > 0)
    {
        // Unparented: a long import can finish while the user works in another window.
        if (shellMessageHook)
            shellMessageHook ("Import Audio / Stems", summary);
        else
            Virodad::ThemedDialog::showMessage ("Import Audio / Stems", summary);
    }
}
