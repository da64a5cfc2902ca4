/*
 * Checks how clips become files, first with a standalone clip archive and then through the shell.
 * The archive gets the whole state on each persist call, finds the notes clips whose archived
 * fields changed and queues one JSON file per clip for its own thread. Tests therefore wait for
 * the writes, or pump messages for the reports, before they look at the folder or the write count.
 * The shell tests cover saving a clip as a clip file, MIDI or audio, exporting several clips as
 * MIDI, and archiving on store changes.
 */
#include "shell/ops/OpsShellFixture.h"
#include "shell/ops/ProjectStorage.h"
#include "shell/ops/ClipArchive.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "widgets/ThemedDialogContents.h"
#include "shell/ShellMixer.h"
#include "shell/ShellTitleBar.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include "support/MessagePump.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace
{
using Kind = VirodadStore::ContentState::Type;

// Two notes clips, one of them without a name, and one sample clip. A first persist of this state
// thus writes two files.
VirodadStore::AppState stateWithClips()
{
    auto state = VirodadStore::makeDefaultAppState (1);
    const auto add = [&] (juce::int64 id, Kind kind, const juce::String& name)
    {
        VirodadStore::ContentState clip;
        clip.id = id;
        clip.type = kind;
        clip.name = name;
        // The sample clip gets notes too, so when the archive skips it, the reason is its type and
        // not an empty note list.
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
        // Keeps only the message text and drops the first argument, so tests can compare the whole
        // list of messages.
        shell->shellMessageHook = [this] (const juce::String&, const juce::String& m) { messages.push_back (m); };
    }
    juce::int64 notesClip (int track, const juce::String& name)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.lengthBeats = 4.0;
        create.name = name;
        // The id is chosen before the dispatch, so the clip can be addressed afterwards without
        // reading the selection.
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
    // createTempFile only picks an unused path, so the folder has to be made here.
    folder.createDirectory();
    Virodad::ClipArchive archive;
    archive.clipsFolder = [&] { return folder; };
    std::vector<juce::String> failures;
    archive.onWriteFailed = [&] (const juce::String& code, const juce::String&, const juce::String&, const juce::String&)
    { failures.push_back (code); };

    auto state = stateWithClips();
    archive.persist (state);
    // persist only queues the work, so the count and the files can be read reliably only after
    // this wait.
    archive.waitForWrites();
    EXPECT_EQ (archive.getWriteCount(), 2) << "notes and beats clips only";
    const auto bass = archive.fileFor (1042);
    EXPECT_TRUE (bass.getFileName().startsWith ("Bassline_1042_"));
    // A clip without a name gets "Clip" as the first part of its file name.
    EXPECT_TRUE (archive.fileFor (7).getFileName().startsWith ("Clip_7_"));
    // Only the length is compared, because the last eight characters before the extension are not
    // known in advance.
    EXPECT_EQ (bass.getFileName().length(), juce::String ("Bassline_1042_12345678.json").length());
    const auto first = juce::JSON::parse (bass.loadFileAsString());
    EXPECT_EQ ((juce::int64) first["sourceContentId"], 1042);

    // A loop change is outside the signature: nothing is touched.
    state.contents[1042].loopLengthBeats = 2.0;
    archive.persist (state);
    archive.waitForWrites();
    EXPECT_EQ (archive.getWriteCount(), 2);

    // A move and a rename rewrite that file only, same name and archive id.
    state.contents[1042].startBeat = 8.0;
    state.contents[1042].name = "Renamed";
    archive.persist (state);
    archive.waitForWrites();
    // Both changes came in one persist call, so they cost one write: 2 becomes 3.
    EXPECT_EQ (archive.getWriteCount(), 3);
    // The file still begins with "Bassline" although the clip is now called "Renamed": the name is
    // fixed at the first write, so later edits find the same file.
    EXPECT_EQ (archive.fileFor (1042), bass);
    const auto second = juce::JSON::parse (bass.loadFileAsString());
    EXPECT_EQ (second["archiveId"].toString(), first["archiveId"].toString());
    EXPECT_DOUBLE_EQ ((double) second["startBeat"], 8.0);

    // Deleting a clip leaves its file.
    state.contents.erase (7);
    archive.persist (state);
    archive.waitForWrites();
    // The archive also still knows the path of a clip that has left the state.
    EXPECT_TRUE (folder.getChildFile (archive.fileFor (7).getFileName()).existsAsFile());

    // An unwritable folder: one report per change, no retry.
    archive.reset();
    archive.clipsFolder = [&] { return folder.getChildFile ("missing").getChildFile ("deeper"); };
    archive.persist (state);
    archive.waitForWrites();
    archive.persist (state);
    archive.waitForWrites();
    EXPECT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0], "project_clip_archive_write_failed");
    folder.deleteRecursively();
}

TEST (ClipArchiveFiles, AChangeOutsideTheSignatureCatchesUpAtTheNextChangeOfAnyClip)
{
    const auto folder = juce::File::createTempFile ("clips");
    folder.createDirectory();
    Virodad::ClipArchive archive;
    archive.clipsFolder = [&] { return folder; };
    auto state = stateWithClips();
    state.releaseEdits();
    archive.persist (state);
    archive.waitForWrites();
    ASSERT_EQ (archive.getWriteCount(), 2);
    // Reads a clip's file back from disk, so the checks at the end see what was really written and
    // not what the state holds.
    const auto text = [&] (juce::int64 id) { return juce::JSON::parse (archive.fileFor (id).loadFileAsString()); };

    struct Step
    {
        const char* what;
        std::function<void (VirodadStore::AppState&)> change;
        // The number of writes the step must add, counted over both persist calls in the loop
        // below.
        int writes;
    };
    // All steps change one state in turn, so their order matters. The loop edit of 1042 writes
    // nothing by itself and waits; when clip 7 gets new notes, both clips are written, hence 2.
    // Once 1042 is erased, the rename of clip 7 costs just 1. The step that parses equal notes
    // again shows that notes are compared by content and not by list object.
    const std::vector<Step> steps{
        {"a tempo edit shares the clip table", [] (auto& s) { s.project.bpm = 97.0; }, 0},
        {"a loop edit is outside the signature", [] (auto& s) { s.contents[1042].loopLengthBeats = 2.0; }, 0},
        {"a selection copies the table, no archived field", [] (auto& s) { s.contents[7].selected = true; }, 0},
        {"new notes of one clip: it and the waiting loop edit", [] (auto& s)
         { s.contents[7].notesData = juce::JSON::parse (R"([{"note": 40, "start": 0, "duration": 1}])"); }, 2},
        {"the same notes as a new list", [] (auto& s)
         { s.contents[7].notesData = juce::JSON::parse (R"([{"note": 40, "start": 0, "duration": 1}])"); }, 0},
        {"a sample clip moved", [] (auto& s) { s.contents[9].startBeat = 3.0; }, 0},
        {"a clip deleted", [] (auto& s) { s.contents.erase (1042); }, 0},
        {"the other one renamed", [] (auto& s) { s.contents[7].name = "Named"; }, 1},
    };
    for (const auto& step : steps)
    {
        const auto before = archive.getWriteCount();
        step.change (state);
        state.releaseEdits();
        archive.persist (state);
    archive.waitForWrites();
        // The same state a second time must add no write, whatever the first call did.
        archive.persist (state);
    archive.waitForWrites();
        EXPECT_EQ (archive.getWriteCount() - before, step.writes) << step.what;
    }
    // Clip 1042 was erased from the state two steps before the end, yet its file remains and can
    // still be looked up by id.
    EXPECT_DOUBLE_EQ ((double) text (1042)["loopLengthBeats"], 2.0) << "the loop edit reached the file";
    EXPECT_EQ (text (7)["name"].toString(), "Named");
    folder.deleteRecursively();
}

// Clips changed while the storage cannot be prepared are not forgotten: the
// first change once it can be writes them all, and a clip deleted meanwhile
// gets no file.
TEST (ClipArchiveFiles, ClipsChangedWithoutAStorageAreWrittenOnceThereIsOne)
{
    const auto folder = juce::File::createTempFile ("clips");
    bool storage = false;
    Virodad::ClipArchive archive;
    // An empty File tells the archive that there is no storage. The flag is captured by reference,
    // so setting it later changes the answer of the next call.
    archive.clipsFolder = [&] { return storage ? folder : juce::File(); };
    auto state = stateWithClips();
    state.releaseEdits();
    archive.persist (state);
    archive.waitForWrites();
    state.contents[7].name = "Named";
    state.contents.erase (1042);
    state.releaseEdits();
    archive.persist (state);
    archive.waitForWrites();
    EXPECT_EQ (archive.getWriteCount(), 0);
    // A clip that has never been given a file yields an empty File.
    EXPECT_EQ (archive.fileFor (7), juce::File());

    storage = true;
    folder.createDirectory();
    // This edit only sets off a new look at the clips. Clip 7 is then written under its latest
    // name, 1042 is gone and 9 is a sample, so the count goes from 0 to 1.
    state.contents[9].startBeat = 2.0; // a sample clip: no archived field
    state.releaseEdits();
    archive.persist (state);
    archive.waitForWrites();
    EXPECT_EQ (archive.getWriteCount(), 1);
    EXPECT_EQ (juce::JSON::parse (archive.fileFor (7).loadFileAsString())["name"].toString(), "Named");
    EXPECT_EQ (archive.fileFor (1042), juce::File());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.json").size(), 1);
    folder.deleteRecursively();
}

// The writes run on the archive's own thread: what was queued reaches the
// disk even when the archive goes at once (a quit right after an edit), and
// a clip changed again before its write holds its latest notes.
TEST (ClipArchiveFiles, QueuedWritesReachTheDiskWhenTheArchiveGoesAtOnce)
{
    const auto folder = juce::File::createTempFile ("clips");
    folder.createDirectory();
    auto state = stateWithClips();
    juce::File bass;
    int reports = 0;
    {
        // The inner scope ends the archive without waitForWrites, so its destructor has to finish
        // the queued writes.
        Virodad::ClipArchive archive;
        archive.clipsFolder = [&] { return folder; };
        archive.onWritten = [&] (const Virodad::ClipArchive::Written&) { ++reports; };
        archive.persist (state);
        // Gives the clip ten note lists, 40 to 49, in quick succession. However many of them are
        // written on the way, the file must end with 49.
        for (int note = 40; note < 50; ++note)
        {
            state.contents[1042].notesData = juce::JSON::parse ("[{\"note\": " + juce::String (note) + ", \"start\": 0, \"duration\": 1}]");
            state.releaseEdits();
            archive.persist (state);
        }
        // Taken without a wait, because the path is settled when the clip is queued, not when it
        // is written. It has to be read here, while the archive still exists.
        bass = archive.fileFor (1042);
    }
    EXPECT_EQ (reports, 0) << "no report after the archive is gone";
    ASSERT_TRUE (bass.existsAsFile());
    EXPECT_EQ ((int) juce::JSON::parse (bass.loadFileAsString())["notesData"][0]["note"], 49);
    // Eleven persist calls still leave one file per notes clip, 1042 and 7.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.json").size(), 2);
    folder.deleteRecursively();
}

TEST (ClipArchiveFiles, ReportsComeOnTheMessageThreadOnceTheFileIsWritten)
{
    const auto folder = juce::File::createTempFile ("clips");
    folder.createDirectory();
    Virodad::ClipArchive archive;
    archive.clipsFolder = [&] { return folder; };
    std::vector<juce::String> written;
    bool offThread = false;
    archive.onWritten = [&] (const Virodad::ClipArchive::Written& w)
    {
        offThread |= ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        // The flag also catches a report that comes before its file exists, so a failure below can
        // mean either.
        offThread |= ! w.file.existsAsFile();
        written.push_back (w.clipName);
    };
    // The state is a temporary that ends with this statement while the writes may still be
    // running, so the archive must hold on to the data it needs.
    archive.persist (stateWithClips());
    // Reports are delivered by the message loop, so this has to pump; waiting for the writer alone
    // would not show that they arrive this way.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return written.size() == 2; }, 5000));
    EXPECT_FALSE (offThread);
    EXPECT_FALSE (archive.isWriting());
    // The order of the two reports is not part of the check. Sorted, the empty name comes first.
    std::sort (written.begin(), written.end());
    EXPECT_EQ (written, (std::vector<juce::String>{"", "Bassline"}));
    folder.deleteRecursively();
}

TEST_F (ClipFilesShell, SavedClipsAreClipFilesOrMidiByTheChosenExtension)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto id = notesClip (track, "a/b:c");
    const auto folder = home.getChildFile ("out");

    // An extension that is not a MIDI one is replaced, so song.txt becomes song.kelvclip. The test
    // never creates the folder, so saving has to do that too.
    shell->completeSaveClipAs (id, folder.getChildFile ("song.txt"));
    const auto saved = folder.getChildFile ("song.kelvclip");
    ASSERT_TRUE (saved.existsAsFile());
    const auto json = juce::JSON::parse (saved.loadFileAsString());
    EXPECT_EQ (json["clipType"].toString(), "notes");
    EXPECT_EQ (json["exportedAt"].toString().length(), 19);
    EXPECT_FALSE (saved.loadFileAsString().containsChar ('\n')) << "one line";

    // The extension is matched without regard to case, and the name stays as chosen, capitals
    // included.
    shell->completeSaveClipAs (id, folder.getChildFile ("song.MIDI"));
    juce::FileInputStream in (folder.getChildFile ("song.MIDI"));
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    EXPECT_EQ (midi.getNumTracks(), 2);

    shell->completeSaveClipAs (424242, folder.getChildFile ("gone.kelvclip"));
    // The list must hold exactly this one message, which also shows that the two saves above
    // reported nothing.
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
    // A clicked clip that belongs to the selection stands for the whole selection, and so does id
    // 0, which means no clicked clip. A clicked clip outside the selection is exported alone, and
    // an unknown id gives an empty list.
    EXPECT_EQ (shell->collectClipIdsForMidiExport (a), (std::vector<juce::int64>{a, b}));
    EXPECT_EQ (shell->collectClipIdsForMidiExport (0), (std::vector<juce::int64>{a, b}));
    EXPECT_EQ (shell->collectClipIdsForMidiExport (c), (std::vector<juce::int64>{c}));
    EXPECT_TRUE (shell->collectClipIdsForMidiExport (999).empty());

    // Here too the extension is replaced, both.txt becoming both.mid.
    shell->completeExportClipsAsMidi ({a, b}, home.getChildFile ("both.txt"));
    EXPECT_TRUE (home.getChildFile ("both.mid").existsAsFile());
    juce::String error;
    // With no clip to export the call fails before a file is created, and the reason comes back
    // through the last argument.
    EXPECT_FALSE (shell->writeClipsToMidiFile (home.getChildFile ("none.mid"), {999}, error));
    EXPECT_EQ (error, "There is no MIDI or drum clip to export.");
    EXPECT_FALSE (home.getChildFile ("none.mid").exists());
}

TEST_F (ClipFilesShell, EveryStateChangeArchivesTheChangedClipsIntoTheStoragesClipsFolder)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto id = notesClip (track, "Hook");
    // The test never calls persist itself: dispatching to the store is enough to queue the write.
    shell->getClipArchive().waitForWrites();
    const auto file = shell->getClipArchive().fileFor (id);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), shell->getProjectStorage().getClipsFolder());
    EXPECT_TRUE (file.getFileName().startsWith ("Hook_" + juce::String (id) + "_"));
    const auto writes = shell->getClipArchive().getWriteCount();
    shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
        id, juce::JSON::parse (R"([{"note": 70, "start": 0, "duration": 2}])"), VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
    shell->getClipArchive().waitForWrites();
    // One changed clip costs one write, so the other clips and the dispatch itself add none.
    EXPECT_EQ (shell->getClipArchive().getWriteCount(), writes + 1);
}

TEST_F (ClipFilesShell, ASampleClipIsSavedAsAnAudioFileAndTheQuestionNamesTheFileWritten)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Audio);
    VirodadStore::CreateContentAction create;
    create.trackIndex = track;
    create.type = (int) Kind::Sample;
    create.lengthBeats = 4.0;
    create.name = "Take";
    create.contentId = shell->getStore().nextEntityId();
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    shell->getStore().dispatch (create);
    // The engine builds its clip from the store through the message loop, so the pointer fetched
    // below is valid only after this wait.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->findEngineClip (create.contentId) != nullptr; }, 2000));
    // The audio as a loaded sample clip holds it.
    auto* clip = shell->findEngineClip (create.contentId);
    // 4800 samples at 48000 Hz are a tenth of a second. The length is what the files are checked
    // for below.
    auto audio = std::make_shared<juce::AudioBuffer<float>> (2, 4800);
    for (int i = 0; i < audio->getNumSamples(); ++i)
        audio->setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
    // Sets by hand the fields that loading a sample would fill, as this clip was created without a
    // sample file.
    clip->type = TrackContent::sampleKind;
    clip->processedAudio = audio;
    clip->sampleRate = 48000.0;
    clip->sampleLoaded = true;

    const auto folder = home.getChildFile ("audio");
    // Returns the format name and the length in samples, such as "WAV file 4800", or an empty
    // string if no reader can open the file. The format is thus judged by the content and not by
    // the extension.
    const auto readBack = [] (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        return reader == nullptr ? juce::String() : reader->getFormatName() + " " + juce::String (reader->lengthInSamples);
    };
    // mp4 is not a format the save writes, so the audio goes to take.wav and nothing appears under
    // the chosen name.
    shell->completeSaveSampleClipAs (create.contentId, folder.getChildFile ("take.mp4"));
    EXPECT_FALSE (folder.getChildFile ("take.mp4").exists());
    EXPECT_EQ (readBack (folder.getChildFile ("take.wav")), "WAV file 4800");
    shell->completeSaveSampleClipAs (create.contentId, folder.getChildFile ("take.flac"));
    EXPECT_EQ (readBack (folder.getChildFile ("take.flac")), "FLAC file 4800");
    EXPECT_TRUE (messages.empty());

    // An existing keep.wav is not overwritten unasked when keep.mp4 is chosen.
    folder.getChildFile ("keep.wav").replaceWithText ("mine");
    shell->completeSaveSampleClipAs (create.contentId, folder.getChildFile ("keep.mp4"));
    Virodad::ThemedDialog::detail::OkCancelDialogContent* question = nullptr;
    // The question opens as a window of its own, so each round of pumping searches all top-level
    // windows for its content. The result of the wait is not used; the pointer is checked below.
    VirodadTest::pumpMessagesUntil ([&]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                    question = c;
        return question != nullptr;
    }, 2000);
    // Has to stop the test on failure, since the pointer is used right after.
    ASSERT_NE (question, nullptr) << "the overwrite question comes for keep.wav";
    EXPECT_EQ (folder.getChildFile ("keep.wav").loadFileAsString(), "mine");
    question->finish (false);
    // Gives the answer time to take effect. Without it, the check below could pass before a wrong
    // overwrite had happened.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (folder.getChildFile ("keep.wav").loadFileAsString(), "mine") << "No keeps the file";

    shell->completeSaveSampleClipAs (424242, folder.getChildFile ("gone.wav"));
    // Declining the overwrite adds no message, so the unknown clip's is the only one.
    EXPECT_EQ (messages, std::vector<juce::String>{"Sample clip is no longer available."});
}
