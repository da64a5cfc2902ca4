/*
 * Brings audio into the project's sample folder and points clips at it. Outside files go through
 * importSample, which remembers each copy by its source path; new audio goes through
 * writeProjectSampleFile, which picks a free numbered name, writes and registers it. Both make
 * sure the storage folder exists first. replaceSampleSourceWithFile stands apart: it only
 * dispatches store actions for a file that is already there.
 */
#include "shell/ops/ProjectSampleFiles.h"

#include "Common/RegularFile.h"
#include "Common/SampleFileReading.h"
#include "engine/export/ClipAudioFileWriter.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"

namespace Virodad
{
namespace
{
// Names made only of blanks or illegal characters end up empty, which would leave a file with no
// stem; the fallback takes their place.
juce::String legalNameOr (const juce::String& name, const juce::String& fallback)
{
    const auto legal = juce::File::createLegalFileName (name.trim());
    return legal.isNotEmpty() ? legal : fallback;
}
} // namespace

juce::File ProjectSampleFiles::importSample (const juce::File& source)
{
    // A device or a FIFO named as a sample would be copied without end.
    if (!isRegularFile (source) || !storage.ensure())
        return {};
    const auto samples = storage.getSamplesFolder();
    // Only direct children of the folder count as already imported; a file in a subfolder of it is
    // treated like an outside one.
    if (source.getParentDirectory() == samples)
        return source;
    // A remembered copy that has since been deleted is ignored, and the source is copied afresh
    // below.
    if (const auto known = copies.find (source.getFullPathName()); known != copies.end() && known->second.existsAsFile())
        return known->second;
    // A clip may name any file: only audio is copied, anything else stays where it is.
    if (checkSampleFile (source) != SampleFileCheck::usable)
        return {};

    // Two different sources may share a file name, so the second gets a numbered one instead of
    // overwriting the first.
    const auto target = ProjectStorage::uniqueFileIn (
        samples, legalNameOr (source.getFileNameWithoutExtension(), "sample"), source.getFileExtension());
    if (!source.copyFileTo (target))
        return {};
    // Recorded only after the copy succeeded, so a failed attempt is tried again next time.
    copies[source.getFullPathName()] = target;
    return target;
}

void ProjectSampleFiles::rememberCopy (const juce::String& sourcePath, const juce::File& copy)
{
    if (sourcePath.isNotEmpty() && copy.existsAsFile())
        copies[sourcePath] = copy;
}

void ProjectSampleFiles::registerProjectSampleFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return;
    // The listener is told of the file inside the project, which may be a copy of the one passed
    // in.
    const auto used = importSample (file);
    if (used.existsAsFile() && onProjectSample)
        onProjectSample (used);
}

juce::File ProjectSampleFiles::nextFreeSampleFile (const juce::File& folder, const juce::String& baseName)
{
    // Every try uses up a number. If the counter stands at 0 and "Kick_r1.wav" is left from an
    // earlier run, the first try is refused and "Kick_r2.wav" is returned.
    for (;;)
        if (auto file = folder.getChildFile (baseName + "_r" + juce::String (nextWriteNumber()) + ".wav"); !file.exists())
            return file;
}

juce::File ProjectSampleFiles::writeProjectSampleFile (const juce::String& baseName, const juce::AudioBuffer<float>& audio,
                                                       double sampleRate, int bitDepth)
{
    if (audio.getNumChannels() < 1 || audio.getNumSamples() < 1 || sampleRate <= 0.0 || !storage.ensure())
        return {};
    const auto samples = storage.getSamplesFolder();
    if (!samples.createDirectory())
        return {};
    const auto target = withAudioClipExportExtension (nextFreeSampleFile (samples, legalNameOr (baseName, "Sample")));
    // A zero code alone isn't enough: the file must also be on disk before it is registered.
    if (writeAudioBufferToFile (target, audio, sampleRate, bitDepth).code != 0 || !target.existsAsFile())
        return {};
    // The file already lies in the sample folder, so this makes no second copy and just notifies
    // the listener.
    registerProjectSampleFile (target);
    return target;
}

juce::File ProjectSampleFiles::writeClipSampleFile (juce::int64 contentId, const juce::String& baseName,
                                                    const juce::AudioBuffer<float>& audio, double sampleRate, int bitDepth)
{
    if (contentId == 0)
        return {};
    // The name is made legal before the id is added, since "_42" alone would pass as a valid name.
    // An empty name with id 42 becomes "Sample_42", then for instance "Sample_42_r7.wav".
    return writeProjectSampleFile (legalNameOr (baseName, "Sample") + "_" + juce::String (contentId), audio, sampleRate,
                                   bitDepth);
}

bool replaceSampleSourceWithFile (VirodadStore::StateStore& store, juce::int64 contentId, const juce::File& file,
                                  double sampleRate, double lengthSeconds, const SampleSourceFlags& flags,
                                  const juce::String& clipName, bool renameClip)
{
    if (contentId == 0 || !file.existsAsFile() || sampleRate <= 0.0 || lengthSeconds <= 0.0)
        return false;
    // Holds the transaction open until the function returns, so the rename below joins the same
    // undo step.
    const VirodadStore::StateStore::ScopedTransaction group (store, "Replace sample source");
    VirodadStore::ReplaceSampleSourceAction replace;
    replace.contentId = contentId;
    replace.sampleFilePath = file.getFullPathName();
    replace.sampleRate = sampleRate;
    replace.sampleLengthSeconds = lengthSeconds;
    replace.sampleLoaded = true;
    replace.sampleEditOpsData = flags.sampleEditOps;
    replace.reverse = flags.reverse;
    replace.removeDc = flags.removeDc;
    replace.reversePolarity = flags.reversePolarity;
    replace.normalize = flags.normalize;
    replace.undo = VirodadStore::makeActionUndoInfo ("Replace sample source", true, false);
    store.dispatch (replace);
    // An empty name never renames the clip, even when a rename was asked for.
    if (renameClip && clipName.isNotEmpty())
    {
        VirodadStore::RenameContentAction rename;
        rename.contentId = contentId;
        rename.newName = clipName;
        rename.undo = VirodadStore::makeActionUndoInfo ("Rename clip", true, false);
        store.dispatch (rename);
    }
    return true;
}
} // namespace Virodad
