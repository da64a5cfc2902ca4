// Separated stems become audio tracks right below their source track, one
// undo group per stem; the interpreter the separation runs is found by the
// platform's one search.

#include "shell/AppShell.h"

#include "Common/AppLog.h"
#include "Common/AudioFormats.h"
#include "engine/TrackContent.h"
#include "platform/PythonInterpreter.h"
#include "shell/stems/DemucsStemSelectionDialog.h"
#include "shell/stems/ModelCacheProbe.h"
#include "store/actions/ClipActions.h"
#include "store/actions/TrackActions.h"
#include "widgets/ThemedDialog.h"

juce::File AppShell::findPythonExecutable() const
{
    return Virodad::Platform::findPythonExecutable (Virodad::Platform::currentPythonSearch (pythonPathSetting));
}

bool AppShell::createStemTrack (const Virodad::StemSeparationCompletion::Stem& stem,
                                const Virodad::StemSeparationCompletion& completion, int insertIndex)
{
    if (!stem.file.existsAsFile())
        return false;
    projectSamples.registerProjectSampleFile (stem.file);
    auto file = projectSamples.importSample (stem.file);
    if (!file.existsAsFile())
        file = stem.file;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return false;
    const double seconds = (double)reader->lengthInSamples / reader->sampleRate;
    const double bpm = store.getState().project.bpm;
    const double beats = juce::jmax (0.25, bpm / 60.0 * seconds);
    const int index = juce::jlimit (0, (int)store.getState().tracks.size(), insertIndex);
    if (!ensureTrackCapacity (1))
        return false;

    juce::int64 clipId = 0;
    int newIndex = index;
    {
        const VirodadStore::StateStore::ScopedTransaction group (store, "Create stem track");
        VirodadStore::AddTrackAction add;
        add.trackType = 1;
        add.insertIndex = index;
        add.colorIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
        newIndex = juce::jlimit (0, (int)store.getState().tracks.size() - 1, index);
        VirodadStore::SetTrackNameAction rename;
        rename.trackIndex = newIndex;
        rename.name = (completion.trackName.isNotEmpty() ? completion.trackName : juce::String ("Track")) + " " + stem.label;
        rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
        store.dispatch (rename);
        clipId = store.getState().nextContentId;
        VirodadStore::CreateContentAction clip;
        clip.trackIndex = newIndex;
        clip.type = 1;
        clip.startBeat = completion.startBeat;
        clip.lengthBeats = beats;
        clip.name = completion.clipName + " " + stem.label;
        clip.sampleFilePath = file.getFullPathName();
        clip.sampleRate = reader->sampleRate;
        clip.sampleLengthSeconds = seconds;
        clip.sampleLoaded = true;
        clip.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        store.dispatch (clip);
    }
    // The content repository loads the file into the engine clip.
    return findEngineClip (clipId) != nullptr;
}

void AppShell::importSeparatedStems (const Virodad::StemSeparationCompletion& completion)
{
    if (!completion.success)
    {
        const auto message = Virodad::stemFailureMessage (completion.error, completion.details);
        showStatus ("Stem extraction failed.");
        Virodad::AppLog::write ("[ERROR] DemucsExtract - "
                                + (completion.error.isNotEmpty() ? completion.error : juce::String ("Stem extraction failed.")));
        if (!testMode)
            Virodad::ThemedDialog::showMessage ("Stem Extraction", message, this);
        return;
    }
    int imported = 0, firstTrack = -1;
    for (const auto& stem : completion.stems)
        if (const int at = completion.trackIndex + imported + 1; createStemTrack (stem, completion, at))
        {
            if (imported++ == 0)
                firstTrack = at;
        }
    if (imported == 0)
    {
        showStatus ("Stem extraction failed.");
        if (!testMode)
            Virodad::ThemedDialog::showMessage ("Stem Extraction",
                                                "Stem separation finished, but the generated stems could not be imported.", this);
        return;
    }
    refreshArrangement();
    if (firstTrack >= 0)
        selectTrack (firstTrack);
    showStatus (Virodad::stemsImportedStatus (imported));
    Virodad::AppLog::write ("[INFO] DemucsExtract - Imported " + juce::String (imported) + " stem track(s).");
}

void AppShell::showDemucsStemExtractionDialog (int trackIndex, const TrackContent* clip)
{
    if (clip == nullptr || clip->type != TrackContent::sampleKind)
        return;
    auto dialog = std::make_unique<DemucsStemSelectionDialog>();
    const juce::Component::SafePointer<juce::Component> shown (dialog.get());
    dialog->onConfirm = [safe = juce::WeakReference<AppShell> (this), trackIndex] (const DemucsStemSelectionDialog::Selection&)
    {
        if (safe == nullptr)
            return;
        // The separation run time is not part of this build: say so instead of starting nothing.
        Virodad::AppLog::write ("[INFO] DemucsExtract - stems asked for on track " + juce::String (trackIndex)
                                + " without a separation run time");
        Virodad::ThemedDialog::showMessage ("Stem Extraction", "Stem separation is not installed on this computer.", safe.get());
    };
    launchDialog (std::move (dialog), "Extract Stems", false, this);
    checkDemucsModelCache (shown);
}

void AppShell::checkDemucsModelCache (juce::Component::SafePointer<juce::Component> dialog)
{
    const auto answer = [dialog] (Virodad::ModelCacheFlags flags)
    {
        if (auto* d = dynamic_cast<DemucsStemSelectionDialog*> (dialog.getComponent()))
            d->setModelCacheFlags (flags.fast, flags.best);
    };
    const auto python = findPythonExecutable();
    if (!python.existsAsFile())
    {
        answer ({});
        return;
    }
    // A newer check replaces a running one (its process is killed).
    modelCacheCheck = std::make_unique<Virodad::ModelCacheCheck> (python, answer);
}
