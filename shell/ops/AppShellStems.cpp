// Separated stems become audio tracks right below their source track, one
// undo group per stem; the interpreter the separation runs is found by the
// platform's one search.

#include "shell/AppShell.h"
#include "shell/state/WindowOps.h"
#include "shell/state/ClipEditorsState.h"
#include "shell/state/StatusLineState.h"
#include "app/settings/SettingsFile.h"
#include "shell/state/ClipFilesState.h"
#include "shell/state/StemsSingerState.h"
#include "shell/ops/SingerRenderWorkerState.h"
#include "shell/LoadingOverlay.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "ml/stems/StemRuntimeSources.h"
#include "shell/ops/StemImport.h"
#include "shell/ContentEditorPresenter.h"
#include "shell/ops/WrittenSampleClip.h"

#include "Common/AppLog.h"
#include "Common/AudioFormats.h"
#include "engine/TrackContent.h"
#include "platform/PythonInterpreter.h"
#include "shell/stems/DemucsStemSelectionDialog.h"
#include "shell/stems/ModelCacheProbe.h"
#include "store/actions/ClipActions.h"
#include "store/actions/TrackActions.h"
#include "widgets/ThemedDialog.h"
#include "ml/singer/SoulXLocalRuntimeController.h"
#include "ml/stems/StemSeparationController.h"
#include "shell/ClipMoveController.h"
#include "shell/EffectSelectionHost.h"
#include "browser/BrowserPanel.h"
#include "shell/state/ViewOps.h"
#include "shell/state/DialogOps.h"
#include "shell/state/SettingsOps.h"

// The stem separation's own steps, which only this file calls.
namespace
{
// Carries stem separation from the clip's menu choice to finished tracks. The selection dialog
// hands a clip id to the controller held in stemsSinger, the controller reaches back into the
// shell only through the callbacks set in createStemController, and its completion arrives in
// importSeparatedStems, which calls createStemTrack for each stem. Tracks and clips are made by
// store actions, so undo covers them. The controller pointer can be null, and the code that uses
// it checks first. Progress from both the install and the extraction goes through one shared
// overlay step.
struct StemsTag;
}
template <>
struct AppShell::Steps<StemsTag>
{
    static void showStemOverlay (AppShell& shell, const juce::String& title, const juce::String& text, double progress, bool install);
};

// Searches anew on each call with the current pythonPathSetting, so a changed setting applies to
// the next job or model check. Callers test the result with existsAsFile before they run it.
juce::File AppShell::findPythonExecutable() const
{
    return Virodad::Platform::findPythonExecutable (Virodad::Platform::currentPythonSearch (pythonPathSetting));
}

// Returns true only when the engine really has the new clip, not merely when the actions were
// dispatched. The file checks, the length and the track capacity are settled before the first
// dispatch, so a stem refused by them leaves the track list as it was.
bool AppShell::createStemTrack (const Virodad::StemSeparationCompletion::StemFile& stem,
                                const Virodad::StemSeparationCompletion& completion, int insertIndex)
{
    // juce::File expects an absolute path and would resolve a relative one against the working
    // directory, so the text is tested before a File is built from it.
    if (!juce::File::isAbsolutePath (stem.path))
        return false;
    const juce::File stemFile (stem.path);
    if (!stemFile.existsAsFile())
        return false;
    clipFiles->projectSamples.registerProjectSampleFile (stemFile);
    auto file = clipFiles->projectSamples.importSample (stemFile);
    // When the import yields no usable file, the clip refers to the stem where the separation
    // wrote it, rather than the stem being lost.
    if (!file.existsAsFile())
        file = stemFile;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // The rate is a divisor on the next line, so zero is refused along with an unreadable format.
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return false;
    const double seconds = (double)reader->lengthInSamples / reader->sampleRate;
    const double bpm = store.getState().project.bpm;
    // Beats per second times seconds: at 120 bpm a 30 s stem gives 120 / 60 * 30 = 60 beats. The
    // floor of 0.25 keeps a clip of visible length even for an empty file.
    const double beats = juce::jmax (0.25, bpm / 60.0 * seconds);
    const int index = juce::jlimit (0, (int)store.getState().tracks.size(), insertIndex);
    if (!ensureTrackCapacity (1))
        return false;

    juce::int64 clipId = 0;
    int newIndex = index;
    {
        // Binds the three dispatches into one undo step, so a single undo removes the clip, the
        // name and the track together. The braces end the group before the engine clip is looked
        // up.
        const VirodadStore::StateStore::ScopedTransaction group (store, "Create stem track");
        VirodadStore::AddTrackAction add;
        add.trackType = 1;
        add.insertIndex = index;
        add.colorIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
        // Clamped against the grown list: with 4 tracks before and index 4, the size is now 5 and
        // index 4 is the new last track.
        newIndex = juce::jlimit (0, (int)store.getState().tracks.size() - 1, index);
        VirodadStore::SetTrackNameAction rename;
        rename.trackIndex = newIndex;
        // A source named "Vox" with the stem "Drums" gives "Vox Drums"; a source without a name
        // gives "Track Drums".
        rename.name = (completion.trackName.isNotEmpty() ? completion.trackName : juce::String ("Track")) + " " + stem.displayName;
        rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
        store.dispatch (rename);
        // Read directly before the clip is added, as the id it is expected to take. An action that
        // creates content between these two lines would make the lookup at the end search for the
        // wrong clip.
        clipId = store.getState().nextContentId;
        store.dispatch (Virodad::writtenSampleClip (newIndex, completion.startBeat, beats, completion.clipName + " " + stem.displayName,
                                           file, reader->sampleRate, seconds, 0));
    }
    // The content repository loads the file into the engine clip.
    return findEngineClip (clipId) != nullptr;
}

// Separated stems into tracks below their source (shell/ops/AppShellStems.cpp),
// and the interpreter the separation runs ("PythonPath" setting first).
void AppShell::importSeparatedStems (const Virodad::StemSeparationCompletion& completion)
{
    if (!completion.success)
    {
        hideLoadingOverlay();
        const auto message = Virodad::stemFailureMessage (completion.error, completion.details);
        showStatusMessage ("Stem extraction failed.");
        Virodad::AppLog::write ("[ERROR] DemucsExtract - "
                                + (completion.error.isNotEmpty() ? completion.error : juce::String ("Stem extraction failed.")));
        // Test mode skips the modal dialog, while the status line and the log still report the
        // failure.
        if (!testMode)
            Virodad::ThemedDialog::showMessage ("Stem Extraction", message, this);
        return;
    }
    showDemucsSeparationOverlay ("Importing generated stems into the project...", 0.92);
    int imported = 0, firstTrack = -1;
    const auto count = (double)juce::jmax ((size_t)1, completion.stems.size());
    // The target index counts only stems that were imported, so a failed one leaves no gap. With
    // the source at track 2, the first stem goes to 3; if the second fails, the third goes to 4.
    for (const auto& stem : completion.stems)
        if (const int at = completion.trackIndex + imported + 1; createStemTrack (stem, completion, at))
        {
            if (imported++ == 0)
                firstTrack = at;
            // Import fills the bar from 0.92 to 0.99: with four stems the first success shows 0.92
            // + 0.07 / 4 = 0.9375. Failed stems do not advance it.
            showDemucsSeparationOverlay ("Importing generated stems into the project...", 0.92 + 0.07 * imported / count);
        }
    // Only a complete miss counts as failure here. If some stems were imported, they stay and the
    // status line gives their number.
    if (imported == 0)
    {
        hideLoadingOverlay();
        showStatusMessage ("Stem extraction failed.");
        if (!testMode)
            Virodad::ThemedDialog::showMessage ("Stem Extraction",
                                                "Stem separation finished, but the generated stems could not be imported.", this);
        return;
    }
    ShellViewOps::refreshArrangement (*this);
    if (firstTrack >= 0)
    {
        selectTrack (firstTrack);
        // The first stem opens in the sample editor, in front, ready to hear.
        const auto& tracks = store.getState().tracks;
        // firstTrack is the index that was asked for, which createStemTrack may have clamped, so
        // it is checked against the list before use.
        if (contentPresenter != nullptr && firstTrack < (int)tracks.size() && !tracks[(size_t)firstTrack].contentIds.empty())
        {
            // The track was just created for this stem, so its first content is the stem's clip.
            // It is selected before the sample editor and the tab are shown.
            contentPresenter->selectContent (firstTrack, tracks[(size_t)firstTrack].contentIds.front());
            clipEditors->contentEditors.showSampleEditor();
            showContentTab();
        }
    }
    showDemucsSeparationOverlay ("Stem extraction complete.", 1.0);
    hideLoadingOverlay();
    showStatusMessage (Virodad::stemsImportedStatus (imported));
    Virodad::AppLog::write ("[INFO] DemucsExtract - Imported " + juce::String (imported) + " stem track(s).");
}

// The stem choice for an audio clip, then the check whether its model is
// already downloaded (probe on its own thread, killed after 15 s).
void AppShell::showDemucsStemExtractionDialog (int trackIndex, const TrackContent* clip)
{
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
        return;
    // One extraction at a time: instead of a second dialog, the running job's overlay is brought
    // back with an indeterminate bar.
    if (stemsSinger->stemSeparation != nullptr && stemsSinger->stemSeparation->isStemExtractionRunning())
    {
        showDemucsSeparationOverlay ("Stem extraction is still running...", -1.0);
        Virodad::ThemedDialog::showMessage ("Stem Extraction", "A stem extraction job is already running.", this);
        return;
    }
    auto dialog = std::make_unique<DemucsStemSelectionDialog>();
    // Taken before the dialog is moved into launchDialog, after which dialog.get() would be null.
    const juce::Component::SafePointer<juce::Component> shown (dialog.get());
    // Captures the clip's id rather than its pointer, because the clip may be deleted or replaced
    // while the dialog is open.
    dialog->onConfirm = [safe = juce::WeakReference<AppShell> (this), trackIndex, contentId = clip->uniqueId] (
                            const DemucsStemSelectionDialog::Selection& selection)
    {
        if (safe != nullptr && safe->stemsSinger->stemSeparation != nullptr)
            safe->stemsSinger->stemSeparation->requestStemSeparation (trackIndex, contentId, selection);
    };
    launchDialog (std::move (dialog), "Extract Stems", false, this);
    // Started after the launch, so the dialog need not wait for the probe; the flags are filled in
    // when the answer comes.
    checkDemucsModelCache (shown);
}

void AppShell::checkDemucsModelCache (juce::Component::SafePointer<juce::Component> dialog)
{
    const auto answer = [dialog] (Virodad::ModelCacheFlags flags)
    {
        // The pointer becomes null once the dialog is closed, and dynamic_cast passes null
        // through, so a late answer is dropped.
        if (auto* d = dynamic_cast<DemucsStemSelectionDialog*> (dialog.getComponent()))
            d->setModelCacheFlags (flags.fast, flags.best);
    };
    const auto python = findPythonExecutable();
    // Without an interpreter there is nothing to run the probe, so the dialog gets default flags
    // at once.
    if (!python.existsAsFile())
    {
        answer ({});
        return;
    }
    // A newer check replaces a running one (its process is killed).
    stemsSinger->modelCacheCheck = std::make_unique<Virodad::ModelCacheCheck> (python, answer);
}

void ShellWindowOps::createStemController (AppShell& shell, const Virodad::StemRuntimeSources& sources)
{
    // Every callback holds the shell weakly and does nothing once it is gone.
    const juce::WeakReference<AppShell> weak (&shell);
    Virodad::StemSeparationController::Callbacks c;
    c.pythonExecutable = [weak] { return weak != nullptr ? weak->findPythonExecutable() : juce::File(); };
    c.sourceAudioFile = [weak] (const TrackContent& clip) { return weak != nullptr ? weak->resolveStemSourceFile (clip) : juce::File(); };
    c.findClip = [weak] (juce::int64 id) -> const TrackContent* { return weak != nullptr ? weak->findEngineClip (id) : nullptr; };
    c.ensureSampleCacheFolder = [weak] { return weak != nullptr && weak->ensureProjectSampleFolders(); };
    c.trackName = [weak] (int index)
    {
        if (weak == nullptr)
            return juce::String();
        // The index may no longer match a track, so it is checked. Outside the list the name
        // counts from one: index 4 becomes "Track 5".
        if (juce::isPositiveAndBelow (index, (int)weak->store.getState().tracks.size()))
            return weak->store.getState().tracks[(size_t)index].name;
        return "Track " + juce::String (index + 1);
    };
    c.setStatusText = [weak] (const juce::String& text)
    {
        if (weak != nullptr)
            weak->statusLine->statusLabel.setText (text, juce::dontSendNotification);
    };
    c.showMessage = [weak] (const juce::String& title, const juce::String& text)
    {
        if (weak != nullptr)
            ShellDialogOps::showShellMessage (*weak, title, text);
    };
    c.askOkCancel = [weak] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer,
                            const juce::String& ok, const juce::String& cancel)
    {
        if (weak != nullptr)
            Virodad::ThemedDialog::showOkCancel (title, text, std::move (answer), weak.get(), ok, cancel);
    };
    c.showInstallProgress = [weak] (const juce::String& text, double progress)
    {
        if (weak != nullptr)
            weak->showDemucsInstallOverlay (text, progress);
    };
    c.showExtractionProgress = [weak] (const juce::String& text, double progress)
    {
        if (weak != nullptr)
            weak->showDemucsSeparationOverlay (text, progress);
    };
    c.hideProgress = [weak]
    {
        if (weak != nullptr)
            weak->hideLoadingOverlay();
    };
    c.onCompleted = [weak] (const Virodad::StemSeparationCompletion& done)
    {
        if (weak != nullptr)
            weak->importSeparatedStems (done);
    };
    // Unlike the other callbacks, a missing shell gives a positive answer here: gone counts as
    // shutting down.
    c.isShuttingDown = [weak] { return weak == nullptr || weak->shuttingDown; };
    shell.stemsSinger->stemSeparation = std::make_unique<Virodad::StemSeparationController> (std::move (c), sources);
}

Virodad::StemRuntimeSources ShellSettingsOps::stemRuntimeSourcesFromSettings (const AppShell& shell)
{
    const auto& d = shell.values.stemDownloads;
    // Filled by position, so the order must follow the fields of StemSourceSettings. The empty
    // last entry is the per-version map, which the loop below fills.
    Virodad::StemSourceSettings texts{d.bootstrapUrl, d.bootstrapSha256, d.perVersionBaseUrl, d.torchIndexUrl, {}};
    for (int i = 0; i < d.perVersionSha256.size(); ++i)
        texts.perVersionSha256[d.perVersionSha256.getAllKeys()[i]] = d.perVersionSha256.getAllValues()[i];
    juce::StringArray refused;
    auto sources = Virodad::stemRuntimeSourcesFrom (texts, refused);
    // A refused setting is logged and does not stop the others; the sources are returned either
    // way.
    for (const auto& line : refused)
        Virodad::AppLog::write ("[WARN] DemucsInstall - Setting ignored: " + line + ".");
    return sources;
}

// The install flag picks which of the controller's two jobs is asked about its state and, later,
// which one is cancelled. Without a controller, both states read as false.
void AppShell::Steps<StemsTag>::showStemOverlay (AppShell& shell, const juce::String& title, const juce::String& text, double progress, bool install)
{
    const auto* c = shell.stemsSinger->stemSeparation.get();
    const bool running = c != nullptr && (install ? c->isRuntimeInstallRunning() : c->isStemExtractionRunning());
    const bool cancelAsked = c != nullptr && (install ? c->isRuntimeInstallCancelRequested() : c->isStemExtractionCancelRequested());
    // The cancel callback may run long after this call, so it holds the shell weakly and looks the
    // controller up again instead of keeping c.
    shell.showLoadingOverlay (title, text, progress, running, ! cancelAsked,
                        [weak = juce::WeakReference<AppShell> (&shell), install]
                        {
                            if (weak == nullptr || weak->stemsSinger->stemSeparation == nullptr)
                                return;
                            if (install)
                                weak->stemsSinger->stemSeparation->cancelRuntimeInstall();
                            else
                                weak->stemsSinger->stemSeparation->cancelStemExtraction();
                        });
}

// The stem separation's progress overlay ("Preparing Stem Separation" /
// "Extracting Stems"); a progress below 0 is indeterminate.
void AppShell::showDemucsInstallOverlay (const juce::String& text, double progress)
{
    Steps<StemsTag>::showStemOverlay (*this, "Preparing Stem Separation", text, progress, true);
}

void AppShell::showDemucsSeparationOverlay (const juce::String& text, double progress)
{
    Steps<StemsTag>::showStemOverlay (*this, "Extracting Stems", text, progress, false);
}

// The clip's own audio file, else its decoded audio written into the
// project's samples; an empty file when it has none.
juce::File AppShell::resolveStemSourceFile (const TrackContent& clip)
{
    if (clip.sampleFilePath.isNotEmpty() && juce::File::isAbsolutePath (clip.sampleFilePath))
        if (const juce::File own (clip.sampleFilePath); own.existsAsFile())
            return own;
    const auto& name = clip.name;
    // Each buffer is paired with its own sample rate, since the two can differ. The source audio
    // comes first, so the processed audio is used only when there is no usable source.
    const std::pair<const juce::AudioBuffer<float>*, double> decoded[] = {{clip.sourceAudio.get(), clip.sourceSampleRate},
                                                                           {clip.processedAudio.get(), clip.sampleRate}};
    const char* suffixes[] = {"_Source", "_Rendered"};
    for (int i = 0; i < 2; ++i)
    {
        const auto* audio = decoded[i].first;
        // The first usable buffer decides the result. A clip "Loop" with only processed audio is
        // written under the name "Loop_Rendered".
        if (audio != nullptr && audio->getNumChannels() > 0 && audio->getNumSamples() > 0 && decoded[i].second > 0.0)
            return clipFiles->projectSamples.writeClipSampleFile (clip.uniqueId, name + suffixes[i], *audio, decoded[i].second, 16);
    }
    return {};
}

// The shell keeps ownership; the result is null until createStemController has run.
Virodad::StemSeparationController* AppShell::getStemController() const noexcept
{
    return stemsSinger->stemSeparation.get();
}

Virodad::ShellStemsSingerState::ShellStemsSingerState() = default;

// Defined here, where the included headers make the held types complete, as a unique_ptr needs in
// order to delete its object.
Virodad::ShellStemsSingerState::~ShellStemsSingerState() = default;
