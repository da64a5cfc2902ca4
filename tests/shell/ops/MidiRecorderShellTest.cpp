/*
 * Runs MIDI recorder slots inside a live shell and checks what reaches the document, the undo
 * list, the shell's messages and the .mid files. Tests dispatch store actions to add a track and a
 * recorder, then pump messages until the engine has the processor. Notes enter through
 * processMidi, as from an audio callback, or ready made as takeData in the initial state. Requests
 * enter as rack intents or as direct calls that carry a file. Results that depend on the shell's
 * clock are polled with a timeout. The recorder is addressed as track 0, slot 0, so the project
 * must start without tracks.
 */
#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "shell/ops/ProjectStorage.h"
#include "shell/ops/MidiRecorderService.h"
#include "interchange/midi/ClipFileJson.h"
#include "shell/ops/MidiTakeBackupWriter.h"
#include "shell/ops/OpsShellFixture.h"
#include "effects/midirecorder/MidiTakeNotes.h"
#include "store/actions/MidiAndMasterEffectActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "shell/ShellMixer.h"
#include "widgets/SongwritingPartnerPanel.h"
#include "rack/RackTabComponent.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

// The MIDI recorder as the shell serves it: a recorder added to a track's
// chain through the document, its requests arriving as the rack sends them,
// the shell's own clock doing the 50 ms pass.
namespace
{
using VirodadStore::makeActionUndoInfo;

// Adds what the recorder tests share: a log of the shell's messages, and helpers that build a
// recorder slot, read its document state, send it requests and feed it notes. The hook captures
// this, which holds because TearDown destroys the shell while the log still exists.
class MidiRecorderShell : public VirodadTest::OpsShellFixture
{
protected:
    // Title and text of the shell's messages, in the order they came. Tests compare the whole
    // vector, so an extra or repeated message fails them as well.
    std::vector<std::pair<juce::String, juce::String>> messages;

    void SetUp() override
    {
        // The base class creates the shell, so it has to run before the hook can be set on it.
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
    }

    // A named instrument track with a MIDI recorder in its first MIDI-effect slot.
    MidiRecorderMidiProcessor* addRecorderTrack (const juce::String& name, const juce::var& initialState = {})
    {
        auto& store = shell->getStore();
        const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
        store.dispatch (VirodadStore::SetTrackNameAction{track, name, makeActionUndoInfo ("Rename track", true, false)});
        // The new track's chain is empty, so the recorder lands in slot 0, where recorderAt and
        // documentState look for it. A void initialState leaves the recorder with its defaults.
        store.dispatch (VirodadStore::AddMidiEffectAction{track, "midi_recorder", -1, initialState,
                                                          makeActionUndoInfo ("Add MIDI effect", true, false)});
        return recorderAt (track);
    }
    // The processor appears in the engine some time after the dispatch, so this pumps messages for
    // up to 2 s and keeps the latest lookup in found. On a timeout the result is null, and callers
    // assert on it before use. The pointer is borrowed; the test must not delete it.
    MidiRecorderMidiProcessor* recorderAt (int track)
    {
        MidiRecorderMidiProcessor* found = nullptr;
        VirodadTest::pumpMessagesUntil ([&]
                                        { return (found = Virodad::findMidiRecorderProcessor (engine, track, 0)) != nullptr; },
                                        2000);
        return found;
    }
    // State of the first MIDI effect as the document holds it, as opposed to the processor's own
    // getStateRecord. A missing track or an empty chain gives a void var, whose properties read as
    // empty strings, so a polling loop can call this before the state has arrived.
    juce::var documentState (int track) const
    {
        const auto& tracks = shell->getStore().getState().tracks;
        if (track >= (int) tracks.size() || tracks[(size_t) track].midiEffects.empty())
            return {};
        return tracks[(size_t) track].midiEffects[0].state;
    }
    // Works for any intent with an owner and a slotIndex. The owner carries both the track's id
    // and its index, read from the current state, so the track must already exist. The shell
    // handles the intent before this returns, and refusals can be checked straight away.
    template <typename Intent>
    void send (int track)
    {
        Intent intent;
        intent.owner = Virodad::Rack::RackOwner::track (shell->getStore().getState().tracks[(size_t) track].trackId, track);
        intent.slotIndex = 0;
        shell->handleRackIntent (intent);
    }
    // Blocks as the engine runs them: a note held over two blocks of 100 ms at 120 BPM.
    static void playNote (MidiRecorderMidiProcessor& recorder, TransportInfo transport, int note = 60)
    {
        // The transport comes in by value, so setting mainPass here spares callers from doing it
        // and leaves their copy unchanged.
        transport.mainPass = true;
        recorder.setTransportInfo (transport);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // 4800 samples are 100 ms at the 48 kHz given to prepareToPlay, and 100 ms at 120 BPM are
        // 0.2 beats. The second block therefore starts at beatPosition + 0.2, and its note-off at
        // sample 0 makes the note 0.2 beats long.
        recorder.processMidi (midi, 120.0, transport.beatPosition, 4800);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        recorder.processMidi (midi, 120.0, transport.beatPosition + 0.2, 4800);
    }
    // Reads the path from the shell's project storage, so it can be called only while the shell
    // exists.
    juce::File backupFolder() const { return shell->getProjectStorage().getProjectFolder().getChildFile ("MIDI Recordings"); }
    // Looks at the folder itself and not at subfolders. A folder that has not been created yet
    // gives an empty array, so a count of 0 also covers the time before the first backup.
    static juce::Array<juce::File> midiFilesIn (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, false, "*.mid");
    }
};
} // namespace

// Follows a take across threads of control: the processor notices in processMidi that the
// transport stopped and only marks the end as pending; the shell's pass then ends the take and
// writes it to the document. No editor is created, so the result cannot depend on one.
TEST_F (MidiRecorderShell, AnOnPlayTakeEndedByTheTransportReachesTheDocumentWithNoEditorOpen)
{
    auto* recorder = addRecorderTrack ("Keys", juce::JSON::parse (R"({"recordMode":1})"));
    ASSERT_NE (recorder, nullptr);
    ASSERT_EQ (recorder->getStateRecord().recordMode, 1) << "the document's state reached the processor";
    recorder->prepareToPlay (48000.0);
    ASSERT_TRUE (recorder->beginRecording());

    TransportInfo rolling;
    rolling.playing = true;
    rolling.beatPosition = 8.0;
    playNote (*recorder, rolling);
    TransportInfo stopped;
    // A fresh TransportInfo is not playing; mainPass is set by hand because this block does not go
    // through playNote.
    stopped.mainPass = true;
    recorder->setTransportInfo (stopped);
    juce::MidiBuffer none;
    // playNote used two blocks of 0.2 beats from beat 8.0, so the next block starts at 8.4. It
    // carries no MIDI: the stopped transport alone has to end the take.
    recorder->processMidi (none, 120.0, 8.4, 480);
    ASSERT_TRUE (recorder->isEndPending());

    // Nothing but the shell's clock finishes the take.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return documentState (0)["takeData"].toString().isNotEmpty(); }, 3000));
    EXPECT_FALSE (recorder->isArmed());
    // The start beat is the transport's position when the take began, not 0, so the take can later
    // be placed where it was played.
    EXPECT_EQ ((double) documentState (0)["recordStartBeat"], 8.0);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Update MIDI effect");
    EXPECT_EQ (recorder->getTake()->size(), 1u);

    // The final backup of the recording, named after the track.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return midiFilesIn (backupFolder()).size() == 1; }, 3000));
    EXPECT_TRUE (midiFilesIn (backupFolder())[0].getFileName().startsWith ("Keys_"));
}

// Covers the way out that has no stop: the shell is destroyed with the recorder still armed, and
// the notes captured so far must still reach a file. The spaces around the track name check that
// the file name uses the trimmed form.
TEST_F (MidiRecorderShell, ClosingWhileRecordingWritesALastBackup)
{
    auto* recorder = addRecorderTrack ("  Lead  ");
    ASSERT_NE (recorder, nullptr);
    recorder->prepareToPlay (48000.0);
    ASSERT_TRUE (recorder->beginRecording());
    TransportInfo stopped;
    playNote (*recorder, stopped, 64);
    // Waiting here proves that the shell's pass has seen the armed recorder and given it a file.
    // Closing earlier would exercise a recording with no target yet.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !recorder->needsBackupTarget(); }, 3000))
        << "the pass chooses the recording's backup file";
    // Taken now because backupFolder reads through shell, which is null after the reset below.
    // TearDown resets it again, which does nothing on an empty pointer.
    const auto folder = backupFolder();
    EXPECT_EQ (midiFilesIn (folder).size(), 0) << "no backup before 15 s of capture";

    shell.reset(); // the recorder is still armed
    const auto files = midiFilesIn (folder);
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("Lead_")) << files[0].getFileName();
    juce::MidiFile midi;
    juce::FileInputStream in (files[0]);
    ASSERT_TRUE (midi.readFrom (in, true));
    const auto notes = Virodad::MidiRecorder::readMidiFileNotes (midi, 2.0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].note, 64);
}

// Notes in takeData are separated by semicolons, and their first three fields are pitch, start and
// length in ticks, 960 to a beat. Here 60 lasts 5280 / 960 = 5.5 beats from the start, and 64
// lasts one beat from beat 1. The longest-reaching note sets the clip's length, not the last one
// listed.
TEST_F (MidiRecorderShell, ATakeBecomesAPianoRollTrackAfterItsOwnInOneUndoStep)
{
    auto& store = shell->getStore();
    // The take as a loaded project holds it: its data text, start beat and name.
    auto* recorder = addRecorderTrack ("Keys", juce::JSON::parse (
                                                   R"({"name":"Riff","recordStartBeat":4,"takeData":"60,0,5280,100;64,960,960,90"})"));
    ASSERT_NE (recorder, nullptr);
    ASSERT_EQ (recorder->getTake()->size(), 2u) << recorder->getStateRecord().takeData;
    // A second track after the recorder's tells "inserted right after" apart from "added at the
    // end": the new track must take index 1 and push this one to index 2.
    const int other = addTrack (VirodadStore::TrackState::Type::Instrument);
    ASSERT_EQ (other, 1);
    const auto otherId = store.getState().tracks[1].trackId;
    const auto undoSteps = store.getUndoLabels().size();

    send<Virodad::Rack::SendMidiRecorderTakeToTrackIntent> (0);
    const auto& tracks = store.getState().tracks;
    ASSERT_EQ (tracks.size(), 3u);
    EXPECT_EQ (tracks[2].trackId, otherId) << "the new track goes right after the recorder's";
    const auto& made = tracks[1];
    EXPECT_EQ (made.name, "Riff");
    EXPECT_EQ (made.type, VirodadStore::TrackState::Type::Instrument);
    EXPECT_EQ (made.internalInstrumentId, "piano");
    // Contents are kept by id and not by track, so the clip has to be searched for by its track
    // index.
    const VirodadStore::ContentState* clip = nullptr;
    for (const auto& [id, c] : store.getState().contents)
        if (c.trackIndex == 1)
            clip = &c;
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->type, VirodadStore::ContentState::Type::Notes);
    // The clip starts at the take's recordStartBeat, so the notes sound where they were recorded.
    EXPECT_DOUBLE_EQ (clip->startBeat, 4.0);
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 8.0) << "5.5 beats rounded up to whole 4/4 bars";
    EXPECT_EQ (clip->name, "Riff");
    ASSERT_TRUE (clip->notesData.isArray());
    EXPECT_EQ (clip->notesData.size(), 2);
    // Exactly one more label shows that track, clip and notes were grouped. Label 0 is the newest
    // step.
    ASSERT_EQ (store.getUndoLabels().size(), undoSteps + 1);
    EXPECT_EQ (store.getUndoLabels()[0], "Create a pianoroll track");

    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (store.getState().tracks.size(), 2u);
    EXPECT_EQ (store.getState().tracks[1].trackId, otherId);
    for (const auto& [id, c] : store.getState().contents)
        EXPECT_NE (c.name, "Riff") << "the clip went with its track";

    // In 3/4 the same take fills two bars of three beats.
    store.dispatch (VirodadStore::SetTimeSignatureAction{3, 4, makeActionUndoInfo ("Time signature", true, false)});
    send<Virodad::Rack::SendMidiRecorderTakeToTrackIntent> (0);
    // The undo removed the clip this pointed to, so it is cleared before the new search. The
    // search goes by name because the undo check above showed that no "Riff" was left.
    clip = nullptr;
    for (const auto& [id, c] : store.getState().contents)
        if (c.name == "Riff")
            clip = &c;
    ASSERT_NE (clip, nullptr);
    // 5.5 beats round up to two bars of three, 6 beats; in 4/4 the same take needed 8.
    EXPECT_DOUBLE_EQ (clip->lengthBeats, 6.0);
    EXPECT_TRUE (messages.empty());
}

// A recorder with an empty take refuses both requests without touching the tracks. Each message
// carries the title of the action that was asked for, so the order of the two sends fixes the
// order expected.
TEST_F (MidiRecorderShell, RequestsWithNothingToActOnAreRefusedWithTheirMessage)
{
    auto& store = shell->getStore();
    auto* recorder = addRecorderTrack ("Keys");
    ASSERT_NE (recorder, nullptr);
    const auto tracksBefore = store.getState().tracks.size();

    send<Virodad::Rack::SendMidiRecorderTakeToTrackIntent> (0);
    send<Virodad::Rack::SaveMidiRecorderTakeIntent> (0);
    using Message = std::pair<juce::String, juce::String>;
    const std::vector<Message> expected{{"Create a pianoroll track", "There is nothing recorded in this slot."},
                                        {"Save MIDI Take As", "There is nothing recorded in this slot."}};
    EXPECT_EQ (messages, expected);
    EXPECT_EQ (store.getState().tracks.size(), tracksBefore);

    // The master chain holds no MIDI recorders: its requests are ignored.
    messages.clear();
    // Built by hand because send makes track owners only.
    Virodad::Rack::SendMidiRecorderTakeToTrackIntent master;
    master.owner = Virodad::Rack::RackOwner::master();
    shell->handleRackIntent (master);
    EXPECT_TRUE (messages.empty());
    EXPECT_EQ (store.getState().tracks.size(), tracksBefore);
}

// Checks the load in three situations: unreadable or noteless files leave the take alone, a good
// file replaces the take in processor and document, and an armed recorder refuses. The messages
// are cleared between the parts so that each comparison sees its own.
TEST_F (MidiRecorderShell, AFileOpensAsTheTakeOnlyWhileNotRecording)
{
    auto* recorder = addRecorderTrack ("Keys");
    ASSERT_NE (recorder, nullptr);
    const juce::File folder = home.getChildFile ("midi");
    folder.createDirectory();
    juce::String error;
    const auto withNotes = folder.getChildFile ("Groove.mid");
    const Virodad::MidiRecorder::Take groove{{60, 100, 1, 0.0, 1.0}, {62, 80, 1, 1.0, 0.5}};
    ASSERT_TRUE (Virodad::writeNotesClipToMidiFile (withNotes, "Groove", Virodad::MidiRecorder::notesToVar (groove, 0.0),
                                                    120.0, 4, 4, error))
        << error;
    // A file with tracks but no notes, and one that is no MIDI file at all.
    const auto empty = folder.getChildFile ("Empty.mid");
    {
        // The inner scope destroys the output stream, which flushes and closes the file before the
        // shell reads it. The tempo event makes the track non-empty, so the file parses correctly
        // and fails only for its lack of notes.
        juce::MidiFile file;
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        file.addTrack (track);
        file.setTicksPerQuarterNote (960);
        juce::FileOutputStream out (empty);
        ASSERT_TRUE (file.writeTo (out));
    }
    const auto text = folder.getChildFile ("Notes.mid");
    text.replaceWithText ("not a MIDI file");

    using Message = std::pair<juce::String, juce::String>;
    const juce::String title ("Open MIDI File");
    shell->loadMidiRecorderTakeFile (0, 0, text);
    shell->loadMidiRecorderTakeFile (0, 0, empty);
    EXPECT_EQ (messages, (std::vector<Message>{{title, "Could not read the MIDI file."}, {title, "The file contains no notes."}}));
    EXPECT_TRUE (recorder->getTake()->empty()) << "the take stays as it was";

    messages.clear();
    shell->loadMidiRecorderTakeFile (0, 0, withNotes);
    EXPECT_TRUE (messages.empty());
    ASSERT_EQ (recorder->getTake()->size(), 2u);
    EXPECT_EQ (recorder->getStateRecord().name, "Groove");
    EXPECT_EQ (documentState (0)["name"].toString(), "Groove");
    // The document and the processor must hold the same text, or saving the project would store a
    // different take from the one heard.
    EXPECT_EQ (documentState (0)["takeData"].toString(), recorder->getStateRecord().takeData);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Update MIDI effect");

    // Recording: refused before the chooser opens and again when a file comes back.
    recorder->prepareToPlay (48000.0);
    ASSERT_TRUE (recorder->beginRecording());
    messages.clear();
    // Two checks are needed because the chooser is asynchronous: a recording can start while it is
    // open. The direct load stands for the file coming back after that.
    send<Virodad::Rack::OpenMidiRecorderTakeIntent> (0);
    shell->loadMidiRecorderTakeFile (0, 0, withNotes);
    EXPECT_EQ (messages, (std::vector<Message>{{title, "Stop the recording before opening a file."},
                                               {title, "Stop the recording before opening a file."}}));
    EXPECT_TRUE (recorder->isArmed());
    recorder->clearTake();
}

// Writes a one-note take and reads it back. 960 ticks at 960 per quarter note come back as a
// length of 1.0 beat.
TEST_F (MidiRecorderShell, ASavedTakeIsAMidiFileWithTheProjectTempo)
{
    auto* recorder = addRecorderTrack ("Keys", juce::JSON::parse (R"({"name":"Riff","takeData":"60,0,960,100"})"));
    ASSERT_NE (recorder, nullptr);
    const auto target = home.getChildFile ("Saved.mid");
    shell->writeMidiRecorderTakeFile (0, 0, "Keys", target);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE (messages.empty()) << messages.front().second;
    juce::MidiFile midi;
    juce::FileInputStream in (target);
    ASSERT_TRUE (midi.readFrom (in, true));
    ASSERT_EQ (midi.getNumTracks(), 2);
    EXPECT_EQ (midi.getTimeFormat(), 960);
    const auto notes = Virodad::MidiRecorder::readMidiFileNotes (midi, 2.0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_DOUBLE_EQ (notes[0].length, 1.0);

    // A folder that cannot be written: the writer's own words.
    shell->writeMidiRecorderTakeFile (0, 0, "Keys", juce::File ("/proc/virodad-no/such.mid"));
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].first, "Save MIDI Take As");
    EXPECT_TRUE (messages[0].second.isNotEmpty());
}

// The saved file's tempo and meter are the project's, wherever the playhead stands.
TEST_F (MidiRecorderShell, ASavedTakeCarriesTheProjectTempoNotTheTempoAtThePlayhead)
{
    // The maps start at 100 BPM in 3/4 and change to 60 BPM in 7/8, and the playhead at beat 24
    // lies past both changes. Taking the values at the playhead would give a different tempo and a
    // different meter.
    auto* recorder = addRecorderTrack ("Keys", juce::JSON::parse (R"({"name":"Riff","takeData":"60,0,960,100"})"));
    ASSERT_NE (recorder, nullptr);
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::SetTempoMapAction{{{0.0, 100.0}, {8.0, 60.0}},
                                                    makeActionUndoInfo ("Edit tempo automation", true, false)});
    store.dispatch (VirodadStore::SetMeterMapAction{{Virodad::MeterPoint{0, 3, 4}, Virodad::MeterPoint{4, 7, 8}},
                                                    makeActionUndoInfo ("Edit meter", true, false)});
    store.dispatch (VirodadStore::SetPlayheadPositionAction{24.0, makeActionUndoInfo ("Move playhead", false, false)});
    // Waits until the engine itself has the new map. Otherwise a tempo wrongly read from the
    // engine could still be the old one, and the test would not be checking the case it sets up.
    VirodadTest::pumpMessagesUntil ([&] { return engine.getTempoMap().tempoAtBeat (24.0) < 61.0; }, 2000);

    const auto target = home.getChildFile ("Later.mid");
    shell->writeMidiRecorderTakeFile (0, 0, "Keys", target);
    ASSERT_TRUE (messages.empty()) << messages.front().second;
    juce::MidiFile midi;
    juce::FileInputStream in (target);
    ASSERT_TRUE (midi.readFrom (in, true));
    ASSERT_GE (midi.getNumTracks(), 1);
    // The loop keeps the last tempo and meter event of track 0. Starting from zeros makes a
    // missing event fail the checks below.
    int micros = 0, numerator = 0, denominator = 0;
    for (const auto* e : *midi.getTrack (0))
    {
        if (e->message.isTempoMetaEvent())
            micros = juce::roundToInt (e->message.getTempoSecondsPerQuarterNote() * 1.0e6);
        if (e->message.isTimeSignatureMetaEvent())
            e->message.getTimeSignatureInfo (numerator, denominator);
    }
    // 60,000,000 / 100 = 600000 microseconds per quarter note; the 60 BPM at the playhead would
    // give 1000000.
    EXPECT_EQ (micros, 600000); // 100 BPM, the tempo at the song's start
    EXPECT_EQ (numerator, 3);
    EXPECT_EQ (denominator, 4);
}

// Saving the take onto a file that exists asks first, with "Overwrite" on the button.
TEST_F (MidiRecorderShell, SavingOverAnExistingFileAsksWithOverwrite)
{
    auto* recorder = addRecorderTrack ("Keys", juce::JSON::parse (R"({"name":"Riff","takeData":"60,0,960,100"})"));
    ASSERT_NE (recorder, nullptr);
    const auto existing = home.getChildFile ("Old.mid");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    send<Virodad::Rack::SaveMidiRecorderTakeIntent> (0);

    juce::FileChooserDialogBox* chooser = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
                if ((chooser = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i))))
                    return true;
            return false;
        },
        3000));
    // The browser is looked up as the first child of the dialog's content. A different layout
    // yields null and stops the test at the assertion rather than crashing it.
    auto* browser = dynamic_cast<juce::FileBrowserComponent*> (chooser->getContentComponent() != nullptr
                                                                   ? chooser->getContentComponent()->getChildComponent (0)
                                                                   : nullptr);
    ASSERT_NE (browser, nullptr);
    // The typed name is resolved against the browser's root, so both together select the Old.mid
    // created above.
    browser->setRoot (home);
    browser->setFileName ("Old.mid");
    juce::TextButton* save = nullptr;
    for (auto* c : chooser->getContentComponent()->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && save == nullptr)
            save = b;
    ASSERT_NE (save, nullptr);
    // triggerClick posts the click instead of running it, so its effect shows only once messages
    // are pumped. The same holds for the cancel button below.
    save->triggerClick();

    using OkCancel = Virodad::ThemedDialog::detail::OkCancelDialogContent;
    std::vector<OkCancel*> asked;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            // Cleared on each poll, so no pointer survives from an earlier scan to a dialog that
            // may have closed. Content type and window name together pick out the overwrite
            // question.
            asked.clear();
            for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
                if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (auto* c = dynamic_cast<OkCancel*> (w->getContentComponent());
                        c != nullptr && w->getName() == "File Exists")
                        asked.push_back (c);
            return !asked.empty();
        },
        3000));
    EXPECT_EQ (asked.front()->okButton.getButtonText(), "Overwrite");
    asked.front()->cancelButton.triggerClick();
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (existing.loadFileAsString(), "old") << "written without the answer";
}
