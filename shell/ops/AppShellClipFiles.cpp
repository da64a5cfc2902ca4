// Clips out of the project as files: "Save clip as..." (clip file, MIDI or
// audio), the selection exported to one MIDI file, and the clip archive in
// the storage's "Clips" folder. Every write goes through a temporary sibling
// moved over the target. Message thread.

#include "shell/AppShell.h"
#include "shell/state/ClipFilesState.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ops/ClipArchive.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/PitchRenderSettle.h"

#include "effects/NonstandardCondition.h"
#include "engine/export/ClipAudioFileWriter.h"
#include "interchange/midi/ClipFileJson.h"
#include "interchange/midi/DrumEngineRows.h"
#include "platform/DurableFileReplace.h"
#include "shell/ops/ImportExportFormatRegistry.h"
#include "widgets/ThemedDialog.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/state/DialogOps.h"

namespace
{
using Registry = Virodad::ImportExportFormatRegistry;
using Kind = VirodadStore::ContentState::Type;

// The gate for all clip file and MIDI exports: null for an unknown id and for any clip that is
// neither notes nor beats. The pointer leads into the given state, so it is looked up again after
// each dialog and not kept across it.
const VirodadStore::ContentState* clipFileSource (const VirodadStore::AppState& state, juce::int64 id)
{
    const auto* clip = state.findContent (id);
    return clip != nullptr && (clip->type == Kind::Notes || clip->type == Kind::Beats) ? clip : nullptr;
}

juce::String legalBaseName (const juce::String& name, const juce::String& fallback)
{
    const auto legal = juce::File::createLegalFileName (name.trim());
    return legal.isNotEmpty() ? legal : fallback;
}

juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }

juce::String patternFor (int kind)
{
    return Virodad::makeFileChooserPattern (Registry::instance().exportExtensions (kind));
}

// The clip file's text: one line of JSON with "exportedAt".
bool writeClipJsonFile (const juce::File& target, const VirodadStore::ContentState& clip, juce::String& error)
{
    auto object = Virodad::clipToJson (clip);
    object.getDynamicObject()->setProperty ("exportedAt",
                                            juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S"));
    // The text is on one line, with up to 15 decimal places so that beat positions survive the
    // round trip closely.
    const auto text = juce::JSON::toString (object, true, 15);
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        error = "Could not create destination folder.";
        return false;
    }
    // The size is in UTF-8 bytes and not in characters. An "é" in the clip's name takes two bytes,
    // so a character count would cut the end off the JSON.
    if (Virodad::replaceFileDurably (target, text.toRawUTF8(), text.getNumBytesAsUTF8()).failed())
    {
        error = "Could not write export file.";
        return false;
    }
    return true;
}
} // namespace

// Settles the name an audio export really gets. An extension with an audio export handler stays;
// otherwise the first audio handler that has a default extension supplies it, and ".wav" is the
// last resort. Applying it twice gives the same name, so both the overwrite question and the
// writer can use it.
juce::File withAudioClipExportExtension (const juce::File& file)
{
    const auto& registry = Registry::instance();
    if (registry.findExportHandler (file.getFileExtension(), Registry::exportAudioClip) != nullptr)
        return file;
    for (const auto& handler : registry.exportHandlers())
        if (handler->kind() == Registry::exportAudioClip && handler->descriptor().defaultExtension.isNotEmpty())
            return file.withFileExtension (Virodad::normaliseExtension (handler->descriptor().defaultExtension));
    return file.withFileExtension (".wav");
}

bool writeClipAudioToFile (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                           juce::String& error, int bitDepth)
{
    // An empty buffer or a rate of zero is refused before the target is touched, so an existing
    // file there stays as it was.
    if (audio.getNumChannels() == 0 || audio.getNumSamples() == 0 || sampleRate <= 0.0)
    {
        error = "Clip has no audio data to save.";
        return false;
    }
    const auto result = writeAudioBufferToFile (withAudioClipExportExtension (target), audio, sampleRate, bitDepth);
    // Set on success as well, so callers go by the returned value and not by whether the text is
    // empty.
    error = result.message;
    return result.code == 0;
}

// Clips out as files (shell/ops/AppShellClipFiles.cpp): "Save clip as..." with
// its chooser and the two completions, the selection's MIDI export, and the
// writers they share.
void AppShell::saveClipAs (int, TrackContent* clip)
{
    // One native dialog at a time. The flag is set just before the chooser opens and cleared in
    // its callback, also when the user cancels.
    if (nativeDialogOpen || clip == nullptr)
        return;
    const auto base = legalBaseName (clip->name, "clip");
    juce::File initial;
    juce::String pattern;
    const bool sample = clip->type == TrackContent::sampleKind;
    if (sample)
    {
        auto folder = documents();
        // A juce::File must be built from an absolute path. A relative or empty one becomes the
        // empty File here, and the documents folder stays the suggestion.
        if (const juce::File source (juce::File::isAbsolutePath (clip->sampleFilePath) ? clip->sampleFilePath : juce::String());
            source != juce::File())
            if (const auto found = findSampleSaveFolder (source); found.isDirectory())
                folder = found;
        initial = folder.getChildFile (base + ".wav");
        pattern = patternFor (Registry::exportAudioClip);
    }
    else if (clip->type == TrackContent::notesKind || clip->type == TrackContent::beatsKind)
    {
        initial = documents().getChildFile (base + ".kelvclip");
        // Two pattern lists joined by a semicolon: the extension the user picks later decides
        // which of the two formats is written.
        pattern = patternFor (Registry::exportClipFile) + ";" + patternFor (Registry::exportMidi);
    }
    else
        return;

    // Kept in a member because the chooser has to outlive this call; destroying it would close the
    // open dialog.
    fileChooser = std::make_unique<juce::FileChooser> ("Save Clip As...", initial, pattern, true);
    nativeDialogOpen = true;
    // The callback runs after this method has returned. It holds the clip's id and a weak
    // reference to the shell, since either may be gone by the time the user answers.
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::WeakReference<AppShell> (this), id = clip->uniqueId, sample] (const juce::FileChooser& chooser)
                              {
                                  if (safe == nullptr)
                                      return;
                                  // Comes before the test for an empty result, so a cancelled
                                  // dialog also counts as closed.
                                  ShellDialogOps::setFileChooserOpen (*safe, false);
                                  const auto chosen = chooser.getResult();
                                  if (chosen == juce::File())
                                      return;
                                  if (sample)
                                      safe->completeSaveSampleClipAs (id, chosen);
                                  else
                                      safe->completeSaveClipAs (id, chosen);
                              });
}

void AppShell::completeSaveClipAs (juce::int64 contentId, const juce::File& chosen)
{
    nativeDialogOpen = false;
    if (chosen == juce::File())
        return;
    // The extension alone selects MIDI. Everything else becomes a clip file: "riff.txt" is saved
    // as "riff.kelvclip".
    const bool asMidi = Registry::instance().findExportHandler (chosen.getFileExtension(), Registry::exportMidi) != nullptr;
    auto target = chosen;
    if (! asMidi && ! target.hasFileExtension (".kelvclip"))
        target = target.withFileExtension (".kelvclip");
    // Asked here so that the user is not questioned about overwriting for a clip that is already
    // gone.
    if (clipFileSource (store.getState(), contentId) == nullptr)
    {
        ShellDialogOps::showShellMessage (*this, "Save Clip As", "Clip is no longer available.");
        return;
    }
    // Gets the target with its final extension, so the question is about the file that will be
    // replaced.
    Virodad::ThemedDialog::confirmOverwrite (
        target,
        [safe = juce::WeakReference<AppShell> (this), contentId, target, asMidi] (bool yes)
        {
            if (! yes || safe == nullptr)
                return;
            // The clip may have been deleted or changed while the question was open, so the
            // current one is fetched and written.
            const auto* clip = clipFileSource (safe->store.getState(), contentId);
            if (clip == nullptr)
            {
                ShellDialogOps::showShellMessage (*safe, "Save Clip As", "Clip is no longer available.");
                return;
            }
            juce::String error;
            if (asMidi)
            {
                if (! safe->writeClipsToMidiFile (target, {contentId}, error))
                    ShellDialogOps::showShellMessage (*safe, "Save Clip As", error.isNotEmpty() ? error : "Could not save clip MIDI.");
            }
            else if (! writeClipJsonFile (target, *clip, error))
                ShellDialogOps::showShellMessage (*safe, "Save Clip As", error.isNotEmpty() ? error : "Could not save clip JSON.");
        },
        this, "Overwrite");
}

void AppShell::completeSaveSampleClipAs (juce::int64 contentId, const juce::File& chosen)
{
    nativeDialogOpen = false;
    if (chosen == juce::File())
        return;
    // Finds the engine clip afresh on each call and accepts only a loaded sample clip. It holds a
    // plain pointer to the shell, so the callbacks below must test their weak reference before
    // they call it.
    const auto usable = [this, contentId]
    {
        auto* clip = findEngineClip (contentId);
        return clip != nullptr && clip->type == TrackContent::sampleKind && clip->sampleLoaded ? clip : nullptr;
    };
    if (usable() == nullptr)
    {
        ShellDialogOps::showShellMessage (*this, "Save Clip As", "Sample clip is no longer available.");
        return;
    }
    // The question names the file that is written: take.mp4 is saved as take.wav.
    Virodad::ThemedDialog::confirmOverwrite (
        withAudioClipExportExtension (chosen),
        [safe = juce::WeakReference<AppShell> (this), usable, chosen] (bool yes)
        {
            if (! yes || safe == nullptr)
                return;
            // May run later than the answer, once pending pitch renders are done, so it repeats
            // the checks for the shell and the clip.
            auto write = [safe, usable, chosen]
            {
                if (safe == nullptr)
                    return;
                auto* clip = usable();
                if (clip == nullptr)
                {
                    ShellDialogOps::showShellMessage (*safe, "Save Clip As", "Sample clip is no longer available.");
                    return;
                }
                const auto audio = clip->processedAudio;
                juce::String error;
                // Passes the name as chosen; the writer applies the same extension rule as the
                // question did, so both mean the same file.
                if (audio == nullptr || ! writeClipAudioToFile (chosen, *audio, clip->sampleRate, error, 16))
                    ShellDialogOps::showShellMessage (*safe, "Save Clip As", error.isNotEmpty() ? error : "Could not save sample clip.");
            };
            // The file holds the clip's pitch corrections: still rendering ones are rendered first.
            if (Virodad::pitchRendersSettled (Virodad::pitchRepositoryOf (*safe), safe.get(), write))
                write();
        },
        this, "Overwrite");
}

// An id of 0 or one inside the selection stands for the whole selection; any other id stands for
// itself alone. With clips 4 and 7 selected, 0 and 7 both give 4 and 7, while 9 gives just 9.
// Clips that cannot become MIDI are then dropped, so the result can be empty.
std::vector<juce::int64> AppShell::collectClipIdsForMidiExport (juce::int64 contentId) const
{
    const auto& state = store.getState();
    const auto& selected = state.editorView.selectedContentIds;
    std::vector<juce::int64> ids;
    if (contentId == 0 || std::find (selected.begin(), selected.end(), contentId) != selected.end())
        ids = selected;
    else
        ids = {contentId};
    ids.erase (std::remove_if (ids.begin(), ids.end(),
                               [&state] (juce::int64 id) { return clipFileSource (state, id) == nullptr; }),
               ids.end());
    return ids;
}

void AppShell::exportSelectedClipsAsMidi (juce::int64 contentId)
{
    const auto ids = collectClipIdsForMidiExport (contentId);
    if (ids.empty())
    {
        ShellDialogOps::showShellMessage (*this, "Export Clips as MIDI", "Select one or more MIDI or drum clips to export.");
        return;
    }
    juce::String name;
    // The look-up cannot give null here: the ids were filtered against the same state just above.
    if (ids.size() == 1)
        name = store.getState().findContent (ids.front())->name.trim();
    // The suggested name is the single clip's name, then the project file's name, then "Clips".
    // Two clips from a project file called "demo" are offered as "demo.mid".
    if (name.isEmpty() && store.getState().filePath.isNotEmpty())
        name = juce::File (store.getState().filePath).getFileNameWithoutExtension();
    name = legalBaseName (name, "Clips");

    fileChooser = std::make_unique<juce::FileChooser> ("Export Clips as MIDI", documents().getChildFile (name + ".mid"),
                                                       patternFor (Registry::exportMidi), true);
    nativeDialogOpen = true;
    // The ids are fixed when the dialog opens, so a selection changed meanwhile does not alter
    // what is exported.
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::WeakReference<AppShell> (this), ids] (const juce::FileChooser& chooser)
                              {
                                  if (safe == nullptr)
                                      return;
                                  ShellDialogOps::setFileChooserOpen (*safe, false);
                                  safe->completeExportClipsAsMidi (ids, chooser.getResult());
                              });
}

void AppShell::completeExportClipsAsMidi (const std::vector<juce::int64>& ids, const juce::File& chosen)
{
    nativeDialogOpen = false;
    if (chosen == juce::File())
        return;
    auto target = chosen;
    // Both MIDI extensions are accepted as typed; any other is replaced, so "take.txt" becomes
    // "take.mid".
    if (! target.hasFileExtension (".mid;.midi"))
        target = target.withFileExtension (".mid");
    Virodad::ThemedDialog::confirmOverwrite (
        target,
        [safe = juce::WeakReference<AppShell> (this), ids, target] (bool yes)
        {
            if (! yes || safe == nullptr)
                return;
            juce::String error;
            if (safe->writeClipsToMidiFile (target, ids, error))
                safe->showStatusMessage ("MIDI file saved: " + target.getFileName(), 3000);
            else
                ShellDialogOps::showShellMessage (*safe, "Export Clips as MIDI", error.isNotEmpty() ? error : "Failed to write MIDI file.");
        },
        this, "Overwrite");
}

bool AppShell::writeClipsToMidiFile (const juce::File& target, const std::vector<juce::int64>& ids, juce::String& error)
{
    // Beats clips become notes through their track's kit; the engine holds it for tracks 0..127.
    const auto built = Virodad::buildMidiExportFromClips (store.getState(), ids, 960, [this] (int index)
    {
        // The index comes from the stored clip and may lie outside the engine's tracks, so it is
        // checked before the track is fetched. Without a track the row notes are asked for with a
        // null kit.
        const auto* track = index >= 0 && index < HostAudioProcessor::maxTracks ? engine.getTrack (index) : nullptr;
        return Virodad::drumEngineRowNotes (track != nullptr ? track->beatsEngine : nullptr);
    });
    // Covers clips deleted while the dialogs were open. Returning before the write leaves an
    // existing target as it was.
    if (built.exportedClipCount == 0)
    {
        error = "There is no MIDI or drum clip to export.";
        return false;
    }
    return Virodad::writeMidiFile (built.file, target, error);
}

bool AppShell::writeNotesClipAsMidiFile (const juce::File& target, const VirodadStore::ContentState& clip,
                                         juce::String& error)
{
    const auto& project = store.getState().project;
    // The file gets one tempo and one meter, those at the very start of the project; later changes
    // in either map are not passed on.
    const auto meter = project.buildMeterMap().meterAtBar (0);
    return Virodad::writeNotesClipToMidiFile (target, clip.name, clip.notesData, project.buildTempoMap().initialTempo(),
                                          meter.numerator, meter.denominator, error);
}

// Suggests where a sample clip should be saved. An empty File means no suggestion, and saveClipAs
// then keeps the documents folder.
juce::File AppShell::findSampleSaveFolder (const juce::File& sampleFile) const
{
    if (sampleFile == juce::File())
        return {};
    // A sample copied into the project leads back to the folder it came from, as long as that
    // folder still exists.
    if (const auto outside = clipFiles->projectSamples.outsideSourceOf (sampleFile); outside.isNotEmpty())
        if (const auto folder = juce::File (outside).getParentDirectory(); folder.isDirectory())
            return folder;
    const auto folder = sampleFile.getParentDirectory();
    // The project's own storage folders are not offered, which keeps exported files from landing
    // among the ones the project manages.
    if (! folder.isDirectory() || folder == clipFiles->projectStorage.getSamplesFolder() || folder == clipFiles->projectStorage.getClipsFolder()
        || folder == clipFiles->projectStorage.getBackupsFolder())
        return {};
    return folder;
}

Virodad::ClipArchive& AppShell::getClipArchive() noexcept { return clipFiles->clipArchive; }

// Archives the state it is handed and not the store's current one, so the caller decides which
// moment is kept.
void AppShell::persistProjectClipSnapshots (const VirodadStore::AppState& state)
{
    clipFiles->clipArchive.persist (state);
}
