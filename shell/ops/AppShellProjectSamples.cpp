// The project's sample files as the shell's own operations: outside files
// copied into "Samples" once, the browser's project samples kept in line,
// and a clip's source replaced as one undo step. Message thread.

#include "shell/AppShell.h"
#include "shell/state/ClipFilesState.h"
#include "store/StateStore.h"
#include "shell/state/BrowserState.h"

#include "shell/ops/ProjectSampleFiles.h"

// The project's sample files (shell/ops/AppShellProjectSamples.cpp). The
// file to use inside the project for an outside one; empty on failure.
juce::File AppShell::importSampleIntoProject (const juce::File& source)
{
    return clipFiles->projectSamples.importSample (source);
}

void AppShell::rememberSampleCopy (const juce::String& sourcePath, const juce::File& copy)
{
    clipFiles->projectSamples.rememberCopy (sourcePath, copy);
}

void AppShell::adoptProjectSampleFiles()
{
    // Outside files are copied in once; the list follows track and clip order.
    const auto& state = store.getState();
    for (int t = 0; t < (int) state.tracks.size(); ++t)
        for (const auto* clip : state.trackContents (t))
            if (clip->type == VirodadStore::ContentState::Type::Sample && clip->sampleFilePath.isNotEmpty())
                if (const juce::File file (clip->sampleFilePath); file.existsAsFile())
                    clipFiles->projectSamples.registerProjectSampleFile (file);
}

void AppShell::refreshProjectBrowserLists()
{
    adoptProjectSampleFiles();
    // The rows again from the list, so a file gone since shows as gone.
    browserState->deviceCatalogue.republishProjectLists();
}

// Forgets the sample copies and empties the browser's project samples.
void AppShell::clearProjectSampleMaps()
{
    clipFiles->projectSamples.clear();
    browserState->deviceCatalogue.clearProjectSamples();
    browserState->deviceCatalogue.clearProjectClips();
}

// A clip's sample source from a file (imported first) or from audio written
// into the project, as one undo step; nothing for a void request.
void AppShell::replaceSampleSource (const Virodad::SampleSourceReplacement& request)
{
    if (request.contentId == 0)
        return;
    juce::File file;
    double seconds = request.lengthSeconds;
    if (request.sourceFile.isNotEmpty())
    {
        const juce::File source (request.sourceFile);
        if (!juce::File::isAbsolutePath (request.sourceFile) || !source.existsAsFile())
            return;
        file = importSampleIntoProject (source);
        if (!file.existsAsFile())
            file = source;
        clipFiles->projectSamples.registerProjectSampleFile (file);
    }
    else
    {
        const auto* audio = request.audio.get();
        if (audio == nullptr || audio->getNumChannels() < 1 || audio->getNumSamples() < 1 || !(request.sampleRate > 0.0))
            return;
        file = clipFiles->projectSamples.writeClipSampleFile (request.contentId, request.clipName, *audio, request.sampleRate, 16);
        if (file == juce::File())
            return;
        if (seconds <= 0.0)
            seconds = audio->getNumSamples() / request.sampleRate;
    }
    Virodad::replaceSampleSourceWithFile (store, request.contentId, file, request.sampleRate, seconds, request.flags,
                                          request.clipName, request.renameClip);
}
