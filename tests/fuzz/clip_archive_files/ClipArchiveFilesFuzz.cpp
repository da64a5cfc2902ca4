// A clip archive taken up again from files found in a storage's "Clips"
// folder, whatever one of them holds: the file is taken or left, a taken
// clip keeps that file, and an archive pass over a clip of that id writes
// into it rather than into a new one.

#include "fuzz/FuzzInput.h"

#include "shell/ops/ClipArchive.h"

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("virodad-fuzz-clips-" + juce::String (getpid()));
    folder.deleteRecursively();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Found_1_00000000.json");
    file.replaceWithData (data, size);

    Virodad::ClipArchive archive;
    archive.clipsFolder = [] { return folder; };
    juce::int64 listedId = 0;
    archive.onWritten = [&] (const Virodad::ClipArchive::Written& w) { listedId = w.contentId; };
    const int taken = archive.adoptFiles (folder);
    VirodadFuzz::check (taken == 0 || taken == 1, "one file, at most one clip");
    if (taken == 0)
        return 0;
    VirodadFuzz::check (listedId > 0 && archive.fileFor (listedId) == file, "a taken clip keeps its file");

    auto state = VirodadStore::makeDefaultAppState (1);
    VirodadStore::ContentState clip;
    clip.id = listedId;
    clip.name = "Again";
    clip.type = VirodadStore::ContentState::Type::Notes;
    state.contents.edit()[listedId] = clip;
    archive.persist (state);
    archive.waitForWrites();
    VirodadFuzz::check (folder.findChildFiles (juce::File::findFiles, false, "*.json").size() == 1,
                        "the clip's own file is written, no other");
    return 0;
}
