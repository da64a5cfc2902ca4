// A project with one long notes clip opened as the user opens it: the clip's
// archive file holds the clip as written, the track plays every note, and the
// state change that brings the loaded project in does not rebuild the notes
// the loader has just built (a later edit still does).

#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ProjectStorage.h"
#include "shell/ShellStateListener.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ops/ClipArchive.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/ProjectSettingsActions.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr int distinctNotes = 1220, repeats = 9, clipId = 5309, trackId = 77;

// Pass by pass, so each (pitch, start) pair stands several times, each copy
// with a length of its own; starts and lengths that need many digits.
juce::String longClipProject()
{
    std::string notes;
    for (int r = 0; r < repeats; ++r)
        for (int n = 0; n < distinctNotes; ++n)
        {
            if (!notes.empty())
                notes += ',';
            notes += "{\"note\":" + std::to_string (36 + n % 49) + ",\"start\":" + std::to_string ((n / 49) / 3.0)
                     + ",\"duration\":" + std::to_string (0.1 * (1 + (r + n) % 7)) + ",\"velocity\":"
                     + std::to_string (1 + (n * 5 + r) % 127) + "}";
        }
    return "{\"version\":1,\"global\":{\"bpm\":131.0},\"nextContentId\":5310,\"tracks\":[{\"trackId\":"
           + juce::String (trackId) + ",\"index\":0,\"type\":0,\"name\":\"Dense\",\"contentIds\":[" + juce::String (clipId)
           + "]}],\"contents\":[{\"id\":" + juce::String (clipId)
           + ",\"trackIndex\":0,\"type\":0,\"name\":\"Pasted over\",\"startBeat\":2.5,\"lengthBeats\":40,"
             "\"notesData\":["
           + juce::String (notes) + "]}]}";
}

class LargeNotesClipOpen : public VirodadTest::OpsShellFixture
{
protected:
    juce::File project;

    void SetUp() override
    {
        OpsShellFixture::SetUp();
        project = home.getChildFile ("dense.kelv");
        ASSERT_TRUE (project.replaceWithText (longClipProject()));
    }

    void open()
    {
        shell->openProjectFile (project);
        ASSERT_TRUE (pumpMessagesUntil (
            [&]
            {
                return !shell->getProjectController().isLoading()
                       && shell->getStore().getState().filePath == project.getFullPathName();
            },
            20000));
        pumpMessages (20);
    }
};
} // namespace

TEST_F (LargeNotesClipOpen, TheArchiveHoldsTheClipAndTheLoadedNotesAreBuiltOnce)
{
    const auto rebuildsBefore = shell->getStateListener().noteRebuilds;
    open();
    EXPECT_EQ (shell->getStateListener().noteRebuilds, rebuildsBefore) << "the loader's notes are rebuilt again";

    auto* track = engine.getTrack (0);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->notesCopy.getNumEvents(), 2 * distinctNotes * repeats);

    // The archive file: the clip as the project holds it, in the framework's own JSON text.
    shell->getClipArchive().waitForWrites();
    const auto file = shell->getClipArchive().fileFor (clipId);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), shell->getProjectStorage().getClipsFolder());
    const auto text = file.loadFileAsString();
    const auto archived = juce::JSON::parse (text);
    EXPECT_EQ (text, juce::JSON::toString (archived, true, 15));
    EXPECT_EQ ((juce::int64) archived["sourceContentId"], clipId);
    EXPECT_EQ (archived["name"].toString(), "Pasted over");
    const auto& held = shell->getStore().getState().contents.at (clipId).notesData;
    ASSERT_NE (archived["notesData"].getArray(), nullptr);
    ASSERT_EQ (archived["notesData"].size(), distinctNotes * repeats);
    for (int i = 0; i < held.size(); i += 331)
        for (const auto* field : {"note", "start", "duration", "velocity"})
            EXPECT_EQ ((double) archived["notesData"][i][field], (double) held[i][field]) << i << field;

    // A later edit rebuilds as before: the tempo, then the notes.
    shell->getStore().dispatch (VirodadStore::SetBpmAction{97.0, VirodadStore::makeActionUndoInfo ("Tempo", true, false)});
    EXPECT_EQ (shell->getStateListener().noteRebuilds, rebuildsBefore + 1);
    shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
        clipId, juce::JSON::parse (R"([{"note": 70, "start": 0, "duration": 2}])"),
        VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
    EXPECT_EQ (track->notesCopy.getNumEvents(), 2);
    shell->getClipArchive().waitForWrites();
    EXPECT_EQ (juce::JSON::parse (file.loadFileAsString())["notesData"].size(), 1);
}
