/*
 * Drives MIDI import through the shell and checks the resulting store state, undo labels, messages
 * and engine sound. Files are written into the fixture's home folder, either with JUCE's writer or
 * byte by byte, and enter by the command line, as one clip at a beat, or as the answer of the
 * import dialog. The store changes at once for small files, while the engine follows as messages
 * are pumped, so tests wait before they use engine tracks or clips. Chord detection from clips is
 * tested on the same fixture, and some plain tests check the import's helper functions without a
 * shell.
 */
#include "shell/AppShell.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ProjectLifecycleController.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ops/MidiFileImport.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "engine/support/EngineBuilder.h"
#include "support/MessagePump.h"
#include "widgets/ThemedDialogContents.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
constexpr int ppq = 480;

// A type 1 file in an unusual order: the drums on channel 10 come first and
// carry the tempo changes, the melody is on channel 5, the last track holds
// the key changes and the chord names.
juce::File writeFixture (const juce::File& file, bool withNotes = true)
{
    // With withNotes false the tempos, meter, keys and chord names stay, which gives a readable
    // file that holds no notes.
    juce::MidiMessageSequence drums, melody, words;
    drums.addEvent (juce::MidiMessage::textMetaEvent (3, "Beat"), 0);
    // Microseconds per quarter note: 60,000,000 / 600,000 = 100. Times passed to addEvent are
    // ticks, so beat 8 is 8 * 480 = 3840.
    drums.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0);          // 100 BPM
    drums.addEvent (juce::MidiMessage::tempoMetaEvent (400000), 8 * ppq);    // 150 BPM at beat 8
    // Added after the tempo change but still first in time, since addEvent inserts each event by
    // its time.
    drums.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0);
    if (withNotes)
        for (int beat = 0; beat < 12; ++beat)
        {
            // Twelve hits at beats 0 to 11, each 120 ticks long, so the last one ends at beat
            // 11.25.
            drums.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), beat * ppq);
            drums.addEvent (juce::MidiMessage::noteOff (10, 36), beat * ppq + ppq / 4);
        }
    melody.addEvent (juce::MidiMessage::textMetaEvent (3, "Lead"), 0);
    if (withNotes)
        for (int i = 0; i < 4; ++i)
        {
            // Pitches 60, 62, 64 and 66 at beats 0, 2, 4 and 6, each two beats long; the melody
            // ends at beat 8, before the drums do.
            melody.addEvent (juce::MidiMessage::noteOn (5, 60 + i * 2, (juce::uint8) 90), i * 2 * ppq);
            melody.addEvent (juce::MidiMessage::noteOff (5, 60 + i * 2), (i * 2 + 2) * ppq);
        }
    // Two sharps in both signatures; only the minor flag turns D major into B minor.
    words.addEvent (juce::MidiMessage::keySignatureMetaEvent (2, false), 0);     // D major
    words.addEvent (juce::MidiMessage::keySignatureMetaEvent (2, true), 12 * ppq); // B minor
    // One chord every four beats: C at 0, G at 4, Am at 8 and F at 12. They are markers (type 6),
    // not plain text events.
    const char* chords[] = {"C", "G", "Am", "F"};
    for (int i = 0; i < 4; ++i)
        words.addEvent (juce::MidiMessage::textMetaEvent (6, chords[i]), i * 4 * ppq);
    for (auto* s : {&drums, &melody, &words})
    {
        s->updateMatchedPairs();
        s->sort();
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    midi.addTrack (drums);
    midi.addTrack (melody);
    midi.addTrack (words);
    // JUCE's FileOutputStream continues at the end of an existing file, so an old one has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // The stream is closed when the function returns, so the caller gets a file that is completely
    // written.
    midi.writeTo (out, 1);
    return file;
}

// Keeps titles and texts of the shell's messages apart, so a test can compare the whole list,
// order included. As the shell is built by make() and not by SetUp, a test can prepare its files
// first.
class MidiImportShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::vector<std::pair<juce::String, juce::String>> messages;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        engine.prepareToPlay (48000.0, 512);
    }
    void TearDown() override
    {
        // Released while engine and devices, which it was built on, still exist.
        shell.reset();
        ShellHomeFixture::TearDown();
    }
    void make (const juce::String& midi = {})
    {
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, midi);
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
    }
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
    // Null when the track has fewer than n + 1 clips. The pointer leads into the store's state, so
    // fetch it again after a change, as the tests here do, instead of keeping it.
    const VirodadStore::ContentState* clipOn (int track, int n = 0)
    {
        const auto clips = state().trackContents (track);
        return n < (int) clips.size() ? clips[(size_t) n] : nullptr;
    }
};
} // namespace

TEST_F (MidiImportShell, MidiOnTheCommandLineBecomesOneClipWithTheFilesTempoMeterKeyAndChordsAndPlays)
{
    const auto file = writeFixture (home.getChildFile ("Song.mid"));
    make (file.getFullPathName());

    ASSERT_EQ (state().tracks.size(), 1u);
    const auto* clip = clipOn (0);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->name, "Song");
    EXPECT_DOUBLE_EQ (clip->startBeat, 0.0);
    ASSERT_TRUE (clip->notesData.isArray());
    EXPECT_EQ (clip->notesData.size(), 16) << "12 drum hits and 4 melody notes, whatever their track order";
    // The last drum hit ends at beat 11.25, so a clip of whole beats needs at least 12.
    EXPECT_GE (clip->lengthBeats, 12.0);

    const auto& project = state().project;
    ASSERT_EQ (project.tempoPoints.size(), 2u);
    EXPECT_NEAR (project.tempoPoints[0].bpm, 100.0, 0.01);
    EXPECT_NEAR (project.tempoPoints[1].bpm, 150.0, 0.01);
    EXPECT_NEAR (project.tempoPoints[1].beat, 8.0, 1.0e-9);
    EXPECT_TRUE (project.meterPoints.empty()) << "one meter is the project's time signature, not a map";
    EXPECT_EQ (project.beatsPerBar, 3);
    EXPECT_EQ (project.beatUnit, 4);
    // D counted in semitones from C. The first key signature sets the project's key, although a
    // second one follows at beat 12.
    EXPECT_EQ (project.scaleRoot, 2);
    EXPECT_EQ (project.harmonyScaleEvents.size(), 2u) << "two key changes go to the harmony lane";
    ASSERT_EQ (project.harmonyChordEvents.size(), 4u);
    // The second chord name is G, seven semitones above C.
    EXPECT_EQ (project.harmonyChordEvents[1].root, 7);

    // The file named at start-up is the first state: nothing to undo, nothing to save.
    EXPECT_TRUE (shell->getStore().getUndoLabels().isEmpty()) << shell->getStore().getUndoLabels().joinIntoString ("|");
    // Checked apart from the undo list, since a state without undo steps could still be marked as
    // changed.
    EXPECT_FALSE (state().isDirty);

    // With an instrument on the track the clip is heard.
    shell->getStore().dispatch (VirodadStore::LoadInternalInstrumentAction{
        0, "synth", {}, VirodadStore::makeActionUndoInfo ("Load internal instrument", true, false)});
    // Rendering needs the track inside the engine, which may appear there only after messages have
    // run.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (0) != nullptr; }, 2000));
    {
        // The direct writes to the engine's position and play flag are made inside this scope,
        // which ends before the rendering starts.
        const Virodad::TransportMutationScope sanctioned;
        engine.positionSamples.store (0);
        engine.playing.store (true);
    }
    // 60 * 512 = 30,720 samples are 0.64 s at 48 kHz, a little more than one beat at 100 BPM. That
    // covers the drum hit and the melody note at beat 0.
    const auto out = VirodadTest::renderBlocks (engine, 60, 512);
    {
        const Virodad::TransportMutationScope sanctioned;
        engine.playing.store (false);
    }
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.001f);

    // Undo takes back the instrument only: the file's clip and musical frame are the first state.
    shell->performUndo();
    // The undo list was empty before the instrument was loaded, so this second call finds nothing
    // of the user's left and must not reach back to the file's clip.
    shell->performUndo();
    EXPECT_NE (clipOn (0), nullptr);
    EXPECT_EQ (state().project.tempoPoints.size(), 2u);
}

TEST_F (MidiImportShell, AFileAtABeatInsideAClipIsMergedAndAtItsEndMakesANewClip)
{
    make();
    const int track = shell->addInstrumentTrackForImport();
    // Index `track` is valid in the store at once; the wait is for the engine's side of it.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track) != nullptr; }, 2000));
    VirodadStore::CreateContentAction create;
    create.trackIndex = track;
    create.lengthBeats = 8.0;
    create.name = "Old";
    create.contentId = shell->getStore().nextEntityId();
    create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    shell->getStore().dispatch (create);
    shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
        create.contentId, juce::JSON::parse (R"([{"note": 50, "velocity": 80, "start": 0.5, "duration": 1}])"),
        VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});

    // The store fits a notes clip to its notes, so the clip is read back rather than assumed 8 beats long.
    const auto* old = state().findContent (create.contentId);
    ASSERT_NE (old, nullptr);
    // Beat 1.0 has to lie inside the old clip for the merge below; in a shorter clip the import
    // would make a new one.
    ASSERT_GT (old->lengthBeats, 1.0);

    const auto file = writeFixture (home.getChildFile ("Merge.mid"));
    shell->importMidiFileAsClip (file, track, 1.0);
    // Found under the old id: merging keeps the clip and its identity but renames it after the
    // file.
    const auto* merged = state().findContent (create.contentId);
    ASSERT_NE (merged, nullptr);
    EXPECT_EQ (merged->name, "Merge");
    // The old note plus 12 drum hits and 4 melody notes.
    ASSERT_EQ (merged->notesData.size(), 17);
    // Entry 0 is the old note at 0.5, which sorts before the file's notes, so the first imported
    // note is entry 1.
    EXPECT_DOUBLE_EQ ((double) merged->notesData[1]["start"], 1.0) << "the file's first note shifted by 1 beat";
    ASSERT_EQ (state().trackContents (track).size(), 1u);

    // Copied as a number before the next import changes the state. The end beat itself no longer
    // counts as inside the clip, so the file gets a clip of its own there.
    const double end = merged->startBeat + merged->lengthBeats;
    shell->importMidiFileAsClip (file, track, end);
    ASSERT_EQ (state().trackContents (track).size(), 2u);
    EXPECT_DOUBLE_EQ (clipOn (track, 1)->startBeat, end);

    shell->performUndo();
    // Only the second import's clip is gone; the merged one is still on the track.
    EXPECT_EQ (state().trackContents (track).size(), 1u);
    // The merge's undo restores the old notes and name in one step (after the frame's own steps).
    while (state().findContent (create.contentId)->name == "Merge")
        shell->performUndo();
    // Back to the single note 50 that was there before the merge.
    EXPECT_EQ (state().findContent (create.contentId)->notesData.size(), 1);
}

TEST_F (MidiImportShell, UnreadableFilesAndFilesWithoutNotesAreReportedByName)
{
    make();
    // Readable and with two tempos, but without a single note: it must fail later than the broken
    // files do.
    const auto empty = writeFixture (home.getChildFile ("Tempo only.mid"), false);
    home.getChildFile ("garbage.mid").replaceWithText ("not a midi file");
    shell->importMidiFileAsClip (home.getChildFile ("missing.mid"), 0, 0.0);
    shell->importMidiFileAsClip (home.getChildFile ("garbage.mid"), 0, 0.0);
    // A folder in place of a file fails on opening, not on parsing, as the third expected message
    // shows.
    shell->importMidiFileAsClip (home, 0, 0.0);
    shell->importMidiFileAsClip (empty, 0, 0.0);
    // Five calls but four expected messages: a project holds 128 tracks, so index 128 is the first
    // out of range, and this call ends without a message.
    shell->importMidiFileAsClip (empty, 128, 0.0);
    const std::vector<std::pair<juce::String, juce::String>> expected = {
        {"MIDI Load Error", "Could not open MIDI file: missing.mid"},
        {"MIDI Load Error", "Could not parse MIDI file: garbage.mid"},
        {"MIDI Load Error", "Could not open MIDI file: " + home.getFileName()},
        {"MIDI Load Error", "No notes found in MIDI file: Tempo only.mid"}};
    // Compares count, order, titles and texts in one go, so an extra message fails as well.
    EXPECT_EQ (messages, expected);
    // The tempo is taken over before the lack of notes ends the import, so both points of the
    // fixture remain.
    EXPECT_EQ (state().project.tempoPoints.size(), 2u) << "the tempo of a file without notes stays applied";
}

TEST_F (MidiImportShell, TheDialogsAnswerMakesOneTrackPerRowOrOneForAllInOneUndoStep)
{
    make();
    const auto file = writeFixture (home.getChildFile ("Band.mid"));
    // The File menu's chooser hands a MIDI file to this dialog.
    shell->completeLoadMidiChoice (file);
    // Holds without pumping messages, because a file this small is read at once.
    EXPECT_TRUE (shell->getLastMidiImportInfo().contains (file.getFullPathName()));
    Virodad::MidiReadFailure failure;
    int type = 1;
    const auto midi = Virodad::readMidiFileFromDisk (file, failure, &type);
    ASSERT_TRUE (midi.has_value());
    const auto rows = Virodad::listImportableMidiTracks (*midi, type);
    // The third track has only key changes and chord names, so it gets no row.
    ASSERT_EQ (rows.size(), 2u);

    MidiImportDialog::Result result;
    for (const auto& row : rows)
        result.tracks.push_back ({row, 0, {}, {}, {}, 0});
    // Kind 2 is a built-in instrument named by builtInId. The first row stays at 0, which leaves
    // the choice to the import.
    result.tracks[1].kind = 2;
    result.tracks[1].builtInId = "sub";
    // The list is counted rather than assumed empty, so the check below measures this import
    // alone.
    const auto undoBefore = shell->getStore().getUndoLabels().size();
    shell->importMidiWithOptions (file, result);
    ASSERT_EQ (state().tracks.size(), 2u);
    EXPECT_EQ (state().tracks[0].name, "Beat");
    EXPECT_EQ (state().tracks[1].name, "Lead");
    EXPECT_EQ (state().tracks[1].internalInstrumentId, "sub");
    EXPECT_FALSE (state().tracks[0].internalInstrumentId.isEmpty()) << "a row without a choice gets the suggestion";
    EXPECT_EQ (state().trackContents (0).front()->notesData.size(), 12);
    // Two tracks, their instruments and their clips make up a single undo step, whose label comes
    // first in the list.
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), undoBefore + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Import MIDI File");
    EXPECT_TRUE (state().project.tempoPoints.empty()) << "the file's tempo only when asked";

    // The same answer is used again with other switches. The import adds to the project, so the
    // combined track becomes the third.
    result.importAllIntoSingleTrack = true;
    result.useMidiTempo = true;
    shell->importMidiWithOptions (file, result);
    ASSERT_EQ (state().tracks.size(), 3u);
    EXPECT_EQ (shell->getArrangementPanel().getTrackCount(), 3) << "each track made as the tracks view makes one";
    // A track made from all rows is named after the file, as no single row's name would fit.
    EXPECT_EQ (state().tracks[2].name, "Band");
    EXPECT_EQ (state().trackContents (2).front()->notesData.size(), 16);
    EXPECT_EQ (state().project.tempoPoints.size(), 2u);

    // Exact equality works because 60,000,000 / 600,000 has no remainder.
    EXPECT_EQ (Virodad::midiFileTempoBpm (*midi), 100.0);
    const auto info = Virodad::midiImportInfoText (*midi, file.getFullPathName(), Virodad::analyseMidiTracks (*midi), 100.0);
    EXPECT_TRUE (info.contains ("Tempo: 100.00 BPM\n"));
    // Tracks are numbered from 0 in the file's order, so the melody, written second, is track 1.
    EXPECT_TRUE (info.contains ("Track 1: \"Lead\" (4 notes)\n"));
}

TEST (MidiImportFacts, TheFilesFirstTempoIsHeldAndAFileWithoutOneShowsNoTempoLine)
{
    // Builds a file in memory with the given tempo events and one note, so no shell, home folder
    // or disk is involved.
    const auto fileWith = [] (std::vector<std::pair<int, int>> tempos) // (microseconds per quarter, tick)
    {
        juce::MidiMessageSequence track;
        for (const auto& [micros, tick] : tempos)
            track.addEvent (juce::MidiMessage::tempoMetaEvent (micros), tick);
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), ppq);
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (ppq);
        midi.addTrack (track);
        return midi;
    };
    // Pairs of tempo events and expected BPM. The value is 60,000,000 divided by the microseconds
    // and then held between 10 and 400; 0.0 stands for a file without a tempo event.
    const std::vector<std::pair<std::vector<std::pair<int, int>>, double>> cases{
        {{}, 0.0},
        {{{12000000, 0}}, 10.0},             // 5 BPM is held at 10
        {{{100000, 0}}, 400.0},              // 600 BPM at 400
        {{{400000, ppq}, {600000, 0}}, 100.0}, // the earliest event, not the first listed
    };
    for (const auto& [tempos, bpm] : cases)
    {
        const auto midi = fileWith (tempos);
        EXPECT_DOUBLE_EQ (Virodad::midiFileTempoBpm (midi), bpm) << tempos.size();
        // The tempo shown comes from the last argument, not from the file, and the path is printed
        // as text only; nothing exists at that place.
        const auto info = Virodad::midiImportInfoText (midi, "/songs/a.mid", Virodad::analyseMidiTracks (midi), bpm);
        EXPECT_TRUE (info.startsWith ("File: /songs/a.mid\nFormat: PPQ\nTime format: 480\nNum tracks: 1\n")) << info;
        // Two decimals are fixed, so 10 must show as "10.00". With 0.0 the whole line is left out
        // rather than showing a tempo of zero.
        if (bpm > 0.0)
            EXPECT_TRUE (info.contains ("Tempo: " + juce::String (bpm, 2) + " BPM\n\n")) << info;
        else
            EXPECT_FALSE (info.contains ("Tempo:")) << info;
    }
}

TEST (MidiImportFacts, TheInstrumentChoicesAreTheBuiltInsThenThePluginsButNeverASampler)
{
    // Entries 1, 2 and 4 must be left out: "SAMPLER" by its name in any case, "sampler.vst3" by
    // its file name despite another display name, and "Sampler" by its bare reference. "Sampler
    // Pro" matches only in part and stays.
    std::vector<Virodad::ScannedPlugin> plugins (5);
    plugins[0] = {"Pad Synth", "/plugins/PadSynth.vst3", "Instrument", {}, {}, 7};
    plugins[1] = {"SAMPLER", "/plugins/Other.vst3", "Instrument", {}, {}, 8};
    plugins[2] = {"Renamed", "/plugins/sampler.vst3", "Instrument", {}, {}, 9};
    plugins[3] = {"Sampler Pro", "/plugins/SamplerPro.vst3", "Instrument", {}, {}, 10};
    plugins[4] = {"Relative", "Sampler", "Instrument", {}, {}, 11};
    const auto choices = Virodad::midiImportInstrumentChoices ({{"synth", "Synth"}, {"sub", "Sub Bass"}}, plugins);
    juce::StringArray shown;
    // Flattens each choice into kind:name:id-or-reference:index. Built-in id and plugin reference
    // can share a place, because a choice has only one of them.
    for (const auto& c : choices)
        shown.add (juce::String (c.kind) + ":" + c.displayName + ":" + c.builtInId + c.pluginReference + ":"
                   + juce::String (c.pluginIndex));
    // The last number is the plugin's own index from the scan (7 and 10), not its place in the
    // list, so leaving entries out does not shift it.
    EXPECT_EQ (shown.joinIntoString (";"),
               "2:Synth:synth:0;2:Sub Bass:sub:0;1:Pad Synth:/plugins/PadSynth.vst3:7;"
               "1:Sampler Pro:/plugins/SamplerPro.vst3:10");
}

TEST_F (MidiImportShell, ANewProjectImportAsksFirstWhenThereAreUnsavedChanges)
{
    // The shell needs a real window around it for this test. The window is a local and ends before
    // the fixture's shell does, so it may only borrow the shell as its content.
    juce::DocumentWindow window ("Virodad", juce::Colours::black, 0, true);
    make();
    window.setContentNonOwned (shell.get(), false);
    window.setBounds (0, 0, 1200, 800);
    window.setVisible (true);
    const auto file = writeFixture (home.getChildFile ("Band.mid"));
    Virodad::MidiReadFailure failure;
    int type = 1;
    const auto midi = Virodad::readMidiFileFromDisk (file, failure, &type);
    ASSERT_TRUE (midi.has_value());
    MidiImportDialog::Result result;
    for (const auto& row : Virodad::listImportableMidiTracks (*midi, type))
        result.tracks.push_back ({row, 0, {}, {}, {}, 0});
    // The switch under test: the rows replace the current project instead of being added to it.
    result.createNewProject = true;

    VirodadStore::AddTrackAction add;
    add.trackType = (int) VirodadStore::TrackState::Type::Audio;
    add.insertIndex = -1;
    add.name = "Keep me";
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    shell->getStore().dispatch (add);
    // The question depends on this; without the unsaved track the import would go ahead at once.
    ASSERT_TRUE (state().isDirty);
    const auto tracksBefore = state().tracks.size();

    // The question is the themed Yes/No dialog; 1 answers Yes.
    const auto answer = [&] (int button)
    {
        // Stays null if no dialog shows up in time, and then the function returns false, so the
        // caller's ASSERT fails instead of a null pointer being used.
        Virodad::ThemedDialog::detail::OkCancelDialogContent* question = nullptr;
        VirodadTest::pumpMessagesUntil ([&]
        {
            // Searches all top-level windows by the type of their content, since the window around
            // the shell is a DocumentWindow too.
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (
                            w->getContentComponent()))
                        question = c;
            return question != nullptr;
        }, 2000);
        if (question == nullptr)
            return false;
        EXPECT_EQ (question->getTopLevelComponent()->getName(), "Import MIDI File");
        // Any value but 1 counts as Cancel. The messages pumped afterwards let the import act on
        // the answer before the test looks at the state.
        question->finish (button == 1);
        VirodadTest::pumpMessages (50);
        return true;
    };
    // Returns while the question is still open, so the import can only happen after the answer.
    shell->importMidiWithOptions (file, result);
    EXPECT_EQ (state().tracks.size(), tracksBefore) << "nothing happens before the answer";
    ASSERT_TRUE (answer (0));
    EXPECT_EQ (state().tracks.size(), tracksBefore) << "Cancel leaves the project as it was";
    EXPECT_EQ (state().tracks.back().name, "Keep me");

    shell->importMidiWithOptions (file, result);
    ASSERT_TRUE (answer (1));
    // With "Keep me" still there it would be three, so the count shows that the old project was
    // replaced.
    ASSERT_EQ (state().tracks.size(), 2u) << "the new project holds only the imported tracks";
    EXPECT_EQ (state().tracks[0].name, "Beat");
    EXPECT_EQ (state().tracks[1].name, "Lead");

    // A clean project is replaced at once, without a question.
    shell->getProjectController().newProject();
    ASSERT_FALSE (state().isDirty);
    shell->importMidiWithOptions (file, result);
    // No answer is given this time: the two tracks are there as soon as the call returns.
    EXPECT_EQ (state().tracks.size(), 2u);
    EXPECT_EQ (state().tracks[1].name, "Lead");
    // Detaches the shell before the window is destroyed at the end of the test; the shell itself
    // lives on until TearDown.
    window.clearContentComponent();
}

TEST_F (MidiImportShell, ChordsAreReadFromTheClickedOrSelectedClipsIntoTheHarmonyLane)
{
    make();
    const int track = shell->addInstrumentTrackForImport();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track) != nullptr; }, 2000));
    // Creates a clip and then sets its notes in two actions, and returns the id under which store
    // and engine both know it.
    const auto makeClip = [&] (double start, const char* notes)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.startBeat = start;
        create.lengthBeats = 4.0;
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
            create.contentId, juce::JSON::parse (notes), VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
        return create.contentId;
    };
    const auto triad = makeClip (0.0, R"([{"note": 60, "start": 0, "duration": 4}, {"note": 64, "start": 0, "duration": 4},
                                          {"note": 67, "start": 0, "duration": 4}])");
    const auto silent = makeClip (8.0, "[]");
    // detectChordsForClip takes the engine's clip and not the store's, so the engine has to have
    // built it first. The wait is on the clip made last.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->findEngineClip (silent) != nullptr; }, 2000));

    shell->detectChordsForClip (track, shell->findEngineClip (silent));
    // The clip without notes leads to one message, and the next check shows its text.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].second, "No notes to read chords from.");

    shell->detectChordsForClip (track, shell->findEngineClip (triad));
    ASSERT_FALSE (state().project.harmonyChordEvents.empty());
    // Notes 60, 64 and 67 are C, E and G, a chord on C, whose root is 0.
    EXPECT_EQ (state().project.harmonyChordEvents.front().root, 0);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Edit harmony chords");
    shell->performUndo();
    // One undo removes the detected chords again, so they were written as a single step.
    EXPECT_TRUE (state().project.harmonyChordEvents.empty());
}

TEST_F (MidiImportShell, ChordsAreReadFromTheKeptSelectedClipsAndReplaceOnlyTheChordsInsideTheirBeats)
{
    make();
    // Three tracks, so that one can be muted while the clips on the others still count.
    for (int t = 0; t < 3; ++t)
        shell->addInstrumentTrackForImport();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (2) != nullptr; }, 2000));
    const auto clipOnTrack = [&] (int track, double start, std::initializer_list<int> pitches)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.startBeat = start;
        create.lengthBeats = 4.0;
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        juce::Array<juce::var> notes;
        for (const auto p : pitches)
            notes.add (juce::JSON::parse ("{\"note\": " + juce::String (p) + ", \"start\": 0, \"duration\": 4}"));
        shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
            create.contentId, juce::var (notes), VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
        return create.contentId;
    };
    // The clips follow one another without a gap: C major on beats 0 to 4, A minor on 4 to 8 and F
    // major on 8 to 12. Together they cover beats 0 to 12.
    const auto cMajor = clipOnTrack (0, 0.0, {60, 64, 67});
    const auto aMinor = clipOnTrack (1, 4.0, {57, 60, 64});
    const auto fMajor = clipOnTrack (2, 8.0, {53, 57, 60});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->findEngineClip (fMajor) != nullptr; }, 2000));
    // A chord inside the clips' beats (to be replaced) and one far after them (kept).
    shell->getStore().dispatch (VirodadStore::SetHarmonyChordEventsAction{
        {{1, 0.0, 4.0, 5, "maj", -1, 0}, {2, 20.0, 4.0, 7, "maj", -1, 0}},
        VirodadStore::makeActionUndoInfo ("Edit harmony chords", true, false)});
    // Track 1 carries the A minor clip, so the first detection has to pass over beats 4 to 8.
    shell->getStore().dispatch (VirodadStore::SetTrackMuteAction{1, true, VirodadStore::makeActionUndoInfo ("Mute", true, false)});
    shell->getStore().dispatch (VirodadStore::SelectContentsAction{{cMajor, aMinor, fMajor},
                                                                   VirodadStore::makeActionUndoInfo ("Select", false, false)});
    // Writes the lane as "beat:root quality" without the space, so F major at beat 8 reads
    // "8.0:5maj". This lets the checks below search for one chord in a string.
    const auto chords = [&]
    {
        juce::StringArray out;
        for (const auto& c : state().project.harmonyChordEvents)
            out.add (juce::String (c.beat, 1) + ":" + juce::String (c.root) + c.qualityId);
        return out.joinIntoString (" ");
    };

    // The clicked clip is one of the selection: every selected clip is read but the muted track's.
    shell->detectChordsForClip (2, shell->findEngineClip (fMajor));
    // A copy, so it stays as it was when the lane changes again further down.
    const auto read = state().project.harmonyChordEvents;
    EXPECT_FALSE (chords().contains (":9min")) << chords();
    // At least C, F and the kept chord at beat 20. Only a lower bound, as the reading may split a
    // stretch into more chords.
    ASSERT_GE (read.size(), 3u) << chords();
    // The old chord at beat 0 had root 5; a root of 0 proves that it was replaced and not merely
    // joined by a new one.
    EXPECT_EQ (read.front().root, 0) << chords();
    EXPECT_DOUBLE_EQ (read.front().beat, 0.0) << "the old chord at beat 0 is gone: " << chords();
    EXPECT_TRUE (chords().contains ("8.0:5maj")) << chords();
    EXPECT_TRUE (chords().endsWith ("20.0:7maj")) << "outside the read beats: kept, " << chords();
    // Kept for the undo check at the end, which must lead back to exactly this lane.
    const auto before = chords();

    // An unselected clip on the muted track is read alone, the track checks left aside.
    shell->getStore().dispatch (VirodadStore::SelectContentsAction{{}, VirodadStore::makeActionUndoInfo ("Select", false, false)});
    // With nothing selected only the clicked clip counts, and its being on a muted track no longer
    // keeps it out.
    shell->detectChordsForClip (1, shell->findEngineClip (aMinor));
    EXPECT_TRUE (chords().contains ("4.0:9min")) << chords();
    // Only beats 4 to 8 were read this time, so the F chord found before at beat 8 must survive.
    EXPECT_TRUE (chords().contains ("8.0:5maj")) << chords();
    shell->performUndo();
    EXPECT_EQ (chords(), before) << "one undo step";
}

namespace
{
// A standard MIDI file's bytes, written out as they stand.
struct RawMidi
{
    juce::MemoryOutputStream bytes;

    // Writes the header fields just as given, without checking them against each other or against
    // the tracks that follow, so a test can state a division of zero. All numbers are big-endian.
    RawMidi (int format, int tracks, int division)
    {
        bytes.write ("MThd", 4);
        bytes.writeIntBigEndian (6);
        bytes.writeShortBigEndian ((short) format);
        bytes.writeShortBigEndian ((short) tracks);
        bytes.writeShortBigEndian ((short) division);
    }
    // One note of the key, `ticks` long, and the track's end.
    void oneNoteTrack (int key, int ticks)
    {
        // The length is always written as two bytes of seven bits, so ticks must stay below 16384.
        // For 960 they are 0x87 0x40, as 7 * 128 + 64 = 960.
        const juce::uint8 events[] = {0x00, 0x90, (juce::uint8) key, 100, (juce::uint8) (0x80 | (ticks >> 7)),
                                      (juce::uint8) (ticks & 0x7f), 0x80, (juce::uint8) key, 0, 0x00, 0xff, 0x2f, 0x00};
        bytes.write ("MTrk", 4);
        // The array holds exactly the 13 event bytes, end-of-track event included, which is the
        // length the chunk header has to state.
        bytes.writeIntBigEndian ((int) sizeof (events));
        bytes.write (events, sizeof (events));
    }
    // Leaves the collected bytes untouched, so the same content could be written to several files.
    juce::File writeTo (const juce::File& file) const
    {
        file.replaceWithData (bytes.getData(), bytes.getDataSize());
        return file;
    }
};

// The dialog's answer with each importable track kept and no instrument chosen. A file that cannot
// be read gives an answer without rows, so callers notice it by the count.
MidiImportDialog::Result everyRow (const juce::File& file)
{
    Virodad::MidiReadFailure failure;
    int type = 1;
    const auto midi = Virodad::readMidiFileFromDisk (file, failure, &type);
    MidiImportDialog::Result result;
    if (midi.has_value())
        for (const auto& row : Virodad::listImportableMidiTracks (*midi, type))
            result.tracks.push_back ({row, 0, {}, {}, {}, 0});
    return result;
}
} // namespace

// An imported clip is as long as its notes rounded up to whole 4-beat bars
// (at least one), however it comes in: the notes alone would fit it to a beat.
TEST_F (MidiImportShell, ImportedClipsLastWholeBarsOfFourBeats)
{
    make();
    // Rounding up to multiples of 4: 26.75 needs seven bars (28), 5 needs two (8), 2 still gets a
    // full one (4), and 16 is already whole and must not grow to 20.
    const struct
    {
        double lastBeat;
        double length;
    } cases[] = {{26.75, 28.0}, {5.0, 8.0}, {2.0, 4.0}, {16.0, 16.0}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lastBeat);
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        // The end is given in ticks: 26.75 * 480 = 12,840, a whole number, so nothing is rounded
        // on the way into the file.
        notes.addEvent (juce::MidiMessage::noteOff (1, 60), c.lastBeat * ppq);
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (ppq);
        midi.addTrack (notes);
        // A new name for each case, since the output stream would otherwise append to the file of
        // the case before.
        const auto file = home.getChildFile ("Len" + juce::String (n++) + ".mid");
        {
            // The inner block closes the stream, so the file is complete before the import reads
            // it.
            juce::FileOutputStream out (file);
            midi.writeTo (out, 1);
        }
        // The count before the import is also the index of the track it adds.
        const auto before = state().tracks.size();
        shell->importMidiWithOptions (file, everyRow (file));
        ASSERT_EQ (state().tracks.size(), before + 1);
        EXPECT_DOUBLE_EQ (clipOn ((int) before)->lengthBeats, c.length) << "through the import dialog";

        // Beat 1000 lies far behind the clip from the dialog, so this import makes a second clip
        // instead of merging into the first.
        shell->importMidiFileAsClip (file, (int) before, 1000.0);
        ASSERT_NE (clipOn ((int) before, 1), nullptr);
        EXPECT_DOUBLE_EQ (clipOn ((int) before, 1)->lengthBeats, c.length) << "as one clip at a beat";
    }
}

// A division of zero ticks per quarter note (or SMPTE frames without
// subframes) times nothing: such a file is refused, not read as one note of
// hundreds of beats.
TEST_F (MidiImportShell, AFileWithoutATimeDivisionIsRefused)
{
    make();
    // 0xe7 is -25 as a signed byte, which stands for 25 frames per second; the low byte 00 then
    // leaves zero ticks per frame.
    for (const int division : {0, 0xe700})
    {
        RawMidi raw (0, 1, division);
        raw.oneNoteTrack (60, 960);
        const auto file = raw.writeTo (home.getChildFile ("Zero" + juce::String (division) + ".mid"));
        // Each division is judged by its own message, so the one from the round before has to go.
        messages.clear();
        shell->importMidiFileAsClip (file, 0, 0.0);
        ASSERT_EQ (messages.size(), 1u) << division;
        EXPECT_EQ (messages[0].second, "Could not parse MIDI file: " + file.getFileName());
        // The first part guards the second: trackContents (0) is only asked when there is a track
        // 0.
        EXPECT_TRUE (state().tracks.empty() || state().trackContents (0).empty());
    }
}

// Twenty thousand one-note tracks in a file of 400 KB: reading stops at the
// track limit, the reading and the conversion run behind a progress window,
// and the project gets the tracks it can hold.
TEST_F (MidiImportShell, AFileOfTwentyThousandTracksIsReadToTheLimitOffTheMessageThread)
{
    make();
    RawMidi raw (1, 20000, ppq);
    // Pitches run from 36 to 83 and start again, which keeps each one a valid note number. Every
    // track takes 8 + 13 = 21 bytes, so the file comes to 420,014 bytes with its header.
    for (int t = 0; t < 20000; ++t)
        raw.oneNoteTrack (36 + t % 48, ppq);
    const auto file = raw.writeTo (home.getChildFile ("Crowd.mid"));
    // Makes sure that the file is big enough for the route behind the progress window; a smaller
    // one would be read at once and the test would check something else.
    ASSERT_GT (file.getSize(), Virodad::midiImportAtOnceBytes);

    shell->completeLoadMidiChoice (file);
    // The information text arrives later here, so messages are pumped until it names this file.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getLastMidiImportInfo().contains ("Crowd.mid"); }, 20000));
    EXPECT_TRUE (shell->getLastMidiImportInfo().contains ("Num tracks: 256\n")) << "read no further than the limit";

    // everyRow reads the file directly, without the shell, and meets the same limit of 256 tracks.
    const auto rows = everyRow (file);
    ASSERT_EQ (rows.tracks.size(), 256u);
    shell->importMidiWithOptions (file, rows);
    EXPECT_TRUE (state().tracks.empty()) << "converted behind the progress window, not at once";
    // The 256 rows are twice what a project can hold, so the import must stop at 128 tracks.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return state().tracks.size() == 128u; }, 60000));
    // A few more messages run before the count is read again, to catch tracks that would still be
    // added after the limit is reached.
    VirodadTest::pumpMessages (5);
    EXPECT_EQ (state().tracks.size(), 128u);
    // Samples tracks 0, 37, 74 and 111 instead of checking them all.
    for (int t = 0; t < 128; t += 37)
    {
        ASSERT_NE (clipOn (t), nullptr);
        EXPECT_EQ (clipOn (t)->notesData.size(), 1);
    }
}

// Lanes that have not caught up with the state (a state listener still to
// run; here laid out one short, as the control API lays them out for a count)
// would put an arrangement "Add track" at their own count, in the middle of
// the tracks: the import appends its tracks after every existing one instead,
// fills them, and leaves the lanes laid out for the new count.
TEST_F (MidiImportShell, TracksAreAppendedEvenWhileTheLanesLagTheState)
{
    make();
    for (int i = 0; i < 2; ++i)
        shell->getArrangementPanel().addTrack ((int) VirodadStore::TrackState::Type::Audio);
    ASSERT_EQ (state().tracks.size(), 2u);
    // The ids are kept because names or positions alone could not show that the two old tracks
    // stayed where they were.
    const auto firstId = state().tracks[0].trackId, secondId = state().tracks[1].trackId;
    // From here on the panel counts one lane while the state has two tracks; a track inserted at
    // the panel's count would land at index 1, between them.
    shell->getArrangementPanel().setTrackCount (1);

    const auto file = writeFixture (home.getChildFile ("Band.mid"));
    shell->importMidiWithOptions (file, everyRow (file));
    // Two audio tracks plus the fixture's two tracks with notes.
    ASSERT_EQ (state().tracks.size(), 4u);
    EXPECT_EQ (state().tracks[0].trackId, firstId);
    EXPECT_EQ (state().tracks[1].trackId, secondId) << "no imported track lands between the existing ones";
    EXPECT_EQ (state().tracks[2].name, "Beat");
    EXPECT_EQ (state().tracks[3].name, "Lead");
    // Must hold before front() is called on the list in the next line.
    ASSERT_FALSE (state().trackContents (2).empty());
    EXPECT_EQ (state().trackContents (2).front()->notesData.size(), 12);
    ASSERT_FALSE (state().trackContents (3).empty());
    EXPECT_TRUE (state().trackContents (1).empty()) << "the audio track got no notes";
    // The panel has caught up from 1 to 4 lanes, so the import brought it in line with the state
    // and did not just add its own two.
    EXPECT_EQ (shell->getArrangementPanel().getTrackCount(), 4);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Import MIDI File");
}
