#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ClipArchive.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include <gtest/gtest.h>

namespace
{
using Kind = VirodadStore::ContentState::Type;

VirodadStore::AppState stateWithClips()
{
    auto state = VirodadStore::makeDefaultAppState (1);
    const auto add = [&] (juce::int64 id, Kind kind, const juce::String& name)
    {
        VirodadStore::ContentState clip;
        clip.id = id;
        clip.type = kind;
        clip.name = name;
        clip.notesData = juce::JSON::parse (R"([{"note": 60, "start": 0, "duration": 1}])");
        state.contents[id] = clip;
        state.tracks[0].contentIds.push_back (id);
    };
    add (1042, Kind::Notes, "Bassline");
    add (7, Kind::Notes, "");
    add (9, Kind::Sample, "Take");
    return state;
}

class ClipFilesShell : public VirodadTest::OpsShellFixture
{
protected:
    std::vector<juce::String> messages;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String&, const juce::String& m) { messages.push_back (m); };
    }
    juce::int64 notesClip (int track, const juce::String& name)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.lengthBeats = 4.0;
        create.name = name;
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
            create.contentId, juce::JSON::parse (R"([{"note": 62, "start": 1, "duration": 1}])"),
            VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
        return create.contentId;
    }
};
} // namespace

TEST (ClipArchiveFiles, OnlyChangedClipsAreRewrittenUnderTheirFirstName)
{
    const auto folder = juce::File::createTempFile ("clips");
    folder.createDirectory();
    Virodad::ClipArchive archive;
    archive.clipsFolder = [&] { return folder; };
    std::vector<juce::String> failures;
    archive.onWriteFailed = [&] (const juce::String& code, const juce::String&, const juce::String&, const juce::String&)
    { failures.push_back (code); };

    auto state = stateWithClips();
    archive.persist (state);
    EXPECT_EQ (archive.getWriteCount(), 2) << "notes and beats clips only";
    const auto bass = archive.fileFor (1042);
    EXPECT_TRUE (bass.getFileName().startsWith ("Bassline_1042_"));
    EXPECT_TRUE (archive.fileFor (7).getFileName().startsWith ("Clip_7_"));
    EXPECT_EQ (bass.getFileName().length(), juce::String ("Bassline_1042_12345678.json").length());
    const auto first = juce::JSON::parse (bass.loadFileAsString());
    EXPECT_EQ ((juce::int64) first["sourceContentId"], 1042);

    // A loop change is outside the signature: nothing is touched.
    state.contents[1042].loopLengthBeats = 2.0;
    archive.persist (state);
    EXPECT_EQ (archive.getWriteCount(), 2);

    // A move and a rename rewrite that file only, same name and archive id.
    state.contents[1042].startBeat = 8.0;
    state.contents[1042].name = "Renamed";
    archive.persist (state);
    EXPECT_EQ (archive.getWriteCount(), 3);
    EXPECT_EQ (archive.fileFor (1042), bass);
    const auto second = juce::JSON::parse (bass.loadFileAsString());
    EXPECT_EQ (second["archiveId"].toString(), first["archiveId"].toString());
    EXPECT_DOUBLE_EQ ((double) second["startBeat"], 8.0);

    // Deleting a clip leaves its file.
    state.contents.erase (7);
    archive.persist (state);
    EXPECT_TRUE (folder.getChildFile (archive.fileFor (7).getFileName()).existsAsFile());

    // An unwritable folder: one report per change, no retry.
    archive.reset();
    archive.clipsFolder = [&] { return folder.getChildFile ("missing").getChildFile ("deeper"); };
    archive.persist (state);
    archive.persist (state);
    EXPECT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0], "project_clip_archive_write_failed");
    folder.deleteRecursively();
}

TEST_F (ClipFilesShell, SavedClipsAreClipFilesOrMidiByTheChosenExtension)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto id = notesClip (track, "a/b:c");
    const auto folder = home.getChildFile ("out");

    shell->completeSaveClipAs (id, folder.getChildFile ("song.txt"));
    const auto saved = folder.getChildFile ("song.kelvclip");
    ASSERT_TRUE (saved.existsAsFile());
    const auto json = juce::JSON::parse (saved.loadFileAsString());
    EXPECT_EQ (json["clipType"].toString(), "notes");
    EXPECT_EQ (json["exportedAt"].toString().length(), 19);
    EXPECT_FALSE (saved.loadFileAsString().containsChar ('\n')) << "one line";

    shell->completeSaveClipAs (id, folder.getChildFile ("song.MIDI"));
    juce::FileInputStream in (folder.getChildFile ("song.MIDI"));
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getNumTracks(), 2);

    shell->completeSaveClipAs (424242, folder.getChildFile ("gone.kelvclip"));
    EXPECT_EQ (messages, std::vector<juce::String>{"Clip is no longer available."});
    EXPECT_FALSE (folder.getChildFile ("gone.kelvclip").exists());
    EXPECT_FALSE (shell->isFileChooserActive());
}

TEST_F (ClipFilesShell, TheExportTakesTheSelectionOrTheClickedClipAndSkipsAudio)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto a = notesClip (track, "A");
    const auto b = notesClip (track, "B");
    const auto c = notesClip (track, "C");
    shell->getStore().dispatch (VirodadStore::SelectContentsAction{{a, b}, VirodadStore::makeActionUndoInfo ("Select", false, false)});
    EXPECT_EQ (shell->collectClipIdsForMidiExport (a), (std::vector<juce::int64>{a, b}));
    EXPECT_EQ (shell->collectClipIdsForMidiExport (0), (std::vector<juce::int64>{a, b}));
    EXPECT_EQ (shell->collectClipIdsForMidiExport (c), (std::vector<juce::int64>{c}));
    EXPECT_TRUE (shell->collectClipIdsForMidiExport (999).empty());

    shell->completeExportClipsAsMidi ({a, b}, home.getChildFile ("both.txt"));
    EXPECT_TRUE (home.getChildFile ("both.mid").existsAsFile());
    juce::String error;
    EXPECT_FALSE (shell->writeClipsToMidiFile (home.getChildFile ("none.mid"), {999}, error));
    EXPECT_EQ (error, "There is no MIDI or drum clip to export.");
    EXPECT_FALSE (home.getChildFile ("none.mid").exists());
}

TEST_F (ClipFilesShell, EveryStateChangeArchivesTheChangedClipsIntoTheStoragesClipsFolder)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto id = notesClip (track, "Hook");
    const auto file = shell->getClipArchive().fileFor (id);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), shell->getProjectStorage().getClipsFolder());
    EXPECT_TRUE (file.getFileName().startsWith ("Hook_" + juce::String (id) + "_"));
    const auto writes = shell->getClipArchive().getWriteCount();
    shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
        id, juce::JSON::parse (R"([{"note": 70, "start": 0, "duration": 2}])"), VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
    EXPECT_EQ (shell->getClipArchive().getWriteCount(), writes + 1);
}
