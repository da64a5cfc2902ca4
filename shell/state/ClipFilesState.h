#pragma once

#include "shell/ops/ClipArchive.h"
#include "shell/ops/ClipTranscription.h"
#include "shell/ops/ProjectSampleFiles.h"
#include "shell/ops/ProjectStorage.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace Virodad
{
// The project's storage folder with its sample files and clip archive, the
// last MIDI import's reading and the transcription choice the user made last.
// Message thread (shell/ops/AppShellClipFiles.cpp, AppShellProjectSamples.cpp,
// AppShellSampleImport.cpp, AppShellMidiImport.cpp, AppShellTranscription.cpp).
struct ShellClipFilesState
{
    // `projectsFolder`: where new storage folders go (read each time one is made).
    explicit ShellClipFilesState (std::function<juce::File()> projectsFolder)
        : projectStorage (std::move (projectsFolder)), projectSamples (projectStorage)
    {
    }

    ProjectStorage projectStorage;
    ProjectSampleFiles projectSamples; // over the storage above
    ClipArchive clipArchive;
    juce::String lastMidiImportInfo;
    TranscriptionChoice rememberedTranscription;
};
} // namespace Virodad
