// MIDI files through the doors a user takes: a file written byte by byte
// (not by any writer of ours or JUCE's) with its own resolution, tempo map
// and track order, opened with "--midi" and through the File menu's import;
// and clips exported by the shell read back by JUCE's reader.

#include "shell/ops/OpsShellFixture.h"
#include "app/StartupOptions.h"
#include "shell/ops/MidiFileImport.h"
#include "engine/beats/DrumkitLibrary.h"
#include "engine/beats/KitBeatsEngine.h"
#include "store/HarmonyTables.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

// Takes ints so that calls can mix hex and decimal without casts. Each value is narrowed to one
// byte, so anything above 255 would lose its high bits.
void put (Bytes& out, std::initializer_list<int> bytes)
{
    for (const auto b : bytes)
        out.push_back ((juce::uint8) b);
}

// The terminating zero ends the loop and is not written: chunk names and meta texts in a MIDI file
// carry no terminator.
void putText (Bytes& out, const char* text)
{
    for (const char* c = text; *c != 0; ++c)
        out.push_back ((juce::uint8) *c);
}

// Highest byte first, as MIDI headers store numbers: 6 becomes 00 00 00 06.
void put32 (Bytes& out, juce::uint32 v) { put (out, {(int) (v >> 24) & 0xff, (int) (v >> 16) & 0xff, (int) (v >> 8) & 0xff, (int) v & 0xff}); }

// A delta time as MIDI's variable-length quantity: seven bits per byte, high group first, with bit
// 0x80 set on each byte but the last. 480 is 3 * 128 + 96, so it becomes 0x83 0x60.
void putDelta (Bytes& out, juce::uint32 ticks)
{
    // The lowest group goes in before the loop tests anything, so a delta of 0 still yields its
    // one 0x00 byte.
    Bytes groups{(juce::uint8) (ticks & 0x7f)};
    while ((ticks >>= 7) != 0)
        groups.insert (groups.begin(), (juce::uint8) (0x80 | (ticks & 0x7f)));
    out.insert (out.end(), groups.begin(), groups.end());
}

// One track chunk from its event bytes; the end-of-track event is added.
Bytes chunk (Bytes events)
{
    // Works on its own copy, so the caller's bytes stay without the end event. It has to be added
    // before the size is taken below, as the chunk length counts these four bytes too.
    put (events, {0x00, 0xff, 0x2f, 0x00});
    Bytes out;
    putText (out, "MTrk");
    put32 (out, (juce::uint32) events.size());
    out.insert (out.end(), events.begin(), events.end());
    return out;
}

// The text length goes out as a single byte, so a text may have at most 127 characters; a longer
// one would need a length of several bytes, as putDelta makes them.
void putMeta (Bytes& out, juce::uint32 delta, int type, const char* text)
{
    putDelta (out, delta);
    put (out, {0xff, type, (int) std::strlen (text)});
    putText (out, text);
}

// Must stay below 256, because the file headers write it as a zero byte followed by this value.
// The hex deltas in the tracks rest on it as well: 0x60 is a quarter note, 0x30 an eighth, 0x18 a
// sixteenth.
constexpr int ppq = 96;

// Type 1 at 96 ticks per quarter. The conductor comes last: 90 BPM, 6/8,
// A minor, chord names "Am" and "Dm7", 120 BPM from beat 4. The keys come
// first on channel 2 (running status, note-offs as velocity 0), the drums
// second on channel 10.
juce::File writeHandMadeFile (const juce::File& file)
{
    Bytes keys;
    // Type 0x03 is the track name, which the File menu import turns into the name of the project
    // track.
    putMeta (keys, 0, 0x03, "Keys");
    // The status byte is spelled out here since running status cannot carry over from the meta
    // event before it. 0x91 is a note-on on channel 2, as the low four bits count from 0.
    put (keys, {0x00, 0x91, 60, 100});       // C4 at beat 0
    put (keys, {0x60, 60, 0});                // ... off at beat 1 (running status)
    put (keys, {0x30, 64, 90});               // E4 at beat 1.5
    // The status changes from 0x91 to 0x81, so it must be written again; from here on no event of
    // this track leaves it out.
    put (keys, {0x30, 0x81, 64, 0});          // ... off at beat 2 with a real note-off
    // The last event lies at tick 96 + 48 + 48 = 192. Adding 480 gives 672, and 672 / 96 is beat
    // 7.
    putDelta (keys, 5 * ppq);                 // G4 at beat 7 for two beats
    put (keys, {0x91, 67, 80});
    putDelta (keys, 2 * ppq);
    put (keys, {0x81, 67, 0});

    // Ticks here add up as 192 (kick), 216 (its end), then 216 + 216 = 432 (snare), and 432 / 96 =
    // 4.5. The pair 0x81 0x58 encodes 128 + 88 = 216.
    Bytes drums;
    putMeta (drums, 0, 0x03, "Kit");
    put (drums, {0x81, 0x40, 0x99, 36, 127}); // kick at beat 2 (a delta of 192)
    put (drums, {0x18, 0x89, 36, 0});         // a sixteenth long
    put (drums, {0x81, 0x58, 0x99, 38, 100}); // snare at beat 4.5 (216 ticks after the kick's end)
    put (drums, {0x18, 0x89, 38, 0});

    Bytes conductor;
    put (conductor, {0x00, 0xff, 0x51, 0x03, 0x0a, 0x2c, 0x2b}); // 666667 us: 90 BPM
    // The meter's lower number is stored as a power of two, so 3 means 2^3 = 8.
    put (conductor, {0x00, 0xff, 0x58, 0x04, 6, 3, 24, 8});      // 6/8
    // No sharps or flats, then 1 for minor; with 0 in its place the same signature would be C
    // major.
    put (conductor, {0x00, 0xff, 0x59, 0x02, 0, 1});             // A minor
    putMeta (conductor, 0, 0x01, "Am");
    // Deltas count from the event before, so this chord is at tick 192 (beat 2) and the tempo
    // change after it at 192 + 192 = 384 (beat 4).
    putMeta (conductor, 2 * ppq, 0x01, "Dm7");
    putDelta (conductor, 2 * ppq);
    put (conductor, {0xff, 0x51, 0x03, 0x07, 0xa1, 0x20});       // 500000 us: 120 BPM at beat 4

    Bytes bytes;
    putText (bytes, "MThd");
    put32 (bytes, 6);
    // Three two-byte fields: format 1, three tracks, 96 ticks per quarter. The track count has to
    // match the list written below.
    put (bytes, {0, 1, 0, 3, 0, ppq});
    for (auto* track : {&keys, &drums, &conductor})
    {
        const auto c = chunk (*track);
        bytes.insert (bytes.end(), c.begin(), c.end());
    }
    file.deleteFile();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

// A note reduced to what these tests compare, with start and duration in beats. Velocity is left
// out, so a changed velocity would not fail them.
struct Note
{
    int pitch;
    double start, duration;
};

// A value that is not an array gives an empty list, so the caller sees a wrong count rather than a
// crash. Sorting by start and then pitch makes the result independent of the order the store
// keeps.
std::vector<Note> notesOf (const juce::var& list)
{
    std::vector<Note> notes;
    if (const auto* a = list.getArray())
        for (const auto& n : *a)
            notes.push_back ({(int) n["note"], (double) n["start"], (double) n["duration"]});
    std::sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b)
               { return a.start != b.start ? a.start < b.start : a.pitch < b.pitch; });
    return notes;
}

// Takes the expected notes by value because it sorts them the same way as notesOf does; callers
// may list them in any order.
void expectNotes (const juce::var& list, std::vector<Note> expected, const char* where)
{
    const auto notes = notesOf (list);
    std::sort (expected.begin(), expected.end(), [] (const Note& a, const Note& b)
               { return a.start != b.start ? a.start < b.start : a.pitch < b.pitch; });
    // Keeps the loop from reading past the shorter list. ASSERT leaves only this helper, so the
    // calling test carries on after a mismatch.
    ASSERT_EQ (notes.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (notes[i].pitch, expected[i].pitch) << where << " note " << i;
        EXPECT_NEAR (notes[i].start, expected[i].start, 1.0e-9) << where << " note " << i;
        EXPECT_NEAR (notes[i].duration, expected[i].duration, 1.0e-9) << where << " note " << i;
    }
}

// The ticks written above divided by 96: 144 gives 1.5, 192 - 144 = 48 gives 0.5, and 672 gives 7.
const std::vector<Note> keysNotes{{60, 0.0, 1.0}, {64, 1.5, 0.5}, {67, 7.0, 2.0}};
const std::vector<Note> drumNotes{{36, 2.0, 0.25}, {38, 4.5, 0.25}};

// Puts one shell on an engine and a device manager that the fixture owns. They are declared before
// the shell, and the shell is not built in SetUp, so a test can first write the files the shell
// should find at its start.
class MidiFileDoors : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::vector<juce::String> messages;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        engine.prepareToPlay (48000.0, 512);
    }
    void TearDown() override
    {
        // The shell was built on engine and devices, so it goes first, before the base fixture's
        // tear-down and before those members are destroyed.
        shell.reset();
        ShellHomeFixture::TearDown();
    }
    // An empty path starts the shell without a MIDI file. The hook is set once makeShell has
    // returned, so `messages` holds what the shell reports from then on, each entry as "title:
    // text".
    void make (const juce::String& midi = {})
    {
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {}, {}, midi);
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.push_back (t + ": " + m); };
    }
    const VirodadStore::AppState& state() { return shell->getStore().getState(); }
    // Shared by the command line and the File menu tests, since both routes have to bring in the
    // same tempo, meter, key and chords from the hand-made file.
    void expectFrame()
    {
        const auto& project = state().project;
        ASSERT_EQ (project.tempoPoints.size(), 2u);
        // 60,000,000 / 666,667 lies a hair under 90, because the file can only store whole
        // microseconds; hence a tolerance instead of equality.
        EXPECT_NEAR (project.tempoPoints[0].bpm, 90.0, 0.01);
        EXPECT_DOUBLE_EQ (project.tempoPoints[0].beat, 0.0);
        EXPECT_NEAR (project.tempoPoints[1].bpm, 120.0, 0.01);
        EXPECT_DOUBLE_EQ (project.tempoPoints[1].beat, 4.0) << "tick 384 at 96 per quarter";
        EXPECT_EQ (project.beatsPerBar, 6);
        EXPECT_EQ (project.beatUnit, 8);
        // Roots count semitones up from C = 0, so A is 9 and the D of the second chord is 2.
        EXPECT_EQ (project.scaleRoot, 9);
        // Looked up by name, so the check survives a reordering of the scale table; the null test
        // must come before the index is read.
        const auto* minor = Virodad::Harmony::findScaleType ("minor");
        ASSERT_NE (minor, nullptr);
        EXPECT_EQ (project.scaleType, minor->intervalSetIndex);
        EXPECT_TRUE (project.harmonyScaleEvents.empty()) << "one key sets the project key only";
        ASSERT_EQ (project.harmonyChordEvents.size(), 2u);
        EXPECT_EQ (project.harmonyChordEvents[0].root, 9);
        EXPECT_EQ (project.harmonyChordEvents[0].qualityId, "min");
        EXPECT_DOUBLE_EQ (project.harmonyChordEvents[1].beat, 2.0);
        EXPECT_EQ (project.harmonyChordEvents[1].root, 2);
    }
};
} // namespace

TEST_F (MidiFileDoors, AHandWrittenFileOnTheCommandLineKeepsItsNotesAtTheirBeatsAndBringsItsFrame)
{
    // The file's name is part of the test: without its extension it becomes the name of the clip.
    const auto file = writeHandMadeFile (home.getChildFile ("Hand made.mid"));
    make (file.getFullPathName());
    // The streamed text is only evaluated when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE (messages.empty()) << messages.front();

    // Three tracks in the file, one in the project: this route merges the file into a single clip.
    ASSERT_EQ (state().tracks.size(), 1u);
    const auto clips = state().trackContents (0);
    ASSERT_EQ (clips.size(), 1u);
    EXPECT_EQ (clips[0]->name, "Hand made");
    EXPECT_DOUBLE_EQ (clips[0]->startBeat, 0.0);
    // G4 starts at beat 7 and lasts two, so 9 is the least the clip can hold. Only a lower bound
    // is checked, since the clip may be rounded up to a longer length.
    EXPECT_GE (clips[0]->lengthBeats, 9.0) << "up to the last note-off";
    auto all = keysNotes;
    all.insert (all.end(), drumNotes.begin(), drumNotes.end());
    expectNotes (clips[0]->notesData, all, "one clip of every track");
    expectFrame();

    // The notes sound where the file has them: beat 7 lies past the tempo change.
    const auto tempo = state().project.buildTempoMap();
    // Four beats at 90 BPM take 2.6667 s and three more at 120 BPM take 1.5 s, 4.1667 s together.
    // The rounded microseconds add about 0.0000013 s, well within the tolerance.
    EXPECT_NEAR (tempo.beatToSeconds (7.0), 4.0 * 60.0 / 90.0 + 3.0 * 0.5, 1.0e-5) << "666667 us a quarter";
}

TEST_F (MidiFileDoors, TheFileMenusImportMakesATrackPerFileTrackInTheFilesOrderWithItsNotes)
{
    make();
    const auto file = writeHandMadeFile (home.getChildFile ("Hand made.mid"));
    shell->completeLoadMidiChoice (file);
    // Choosing the file only fills in the information text here; the tracks come with
    // importMidiWithOptions below, and the count of two after it shows that this step added none.
    ASSERT_TRUE (shell->getLastMidiImportInfo().contains ("Time format: 96\n")) << shell->getLastMidiImportInfo();
    EXPECT_TRUE (shell->getLastMidiImportInfo().contains ("Tempo: 90.00 BPM\n"));
    EXPECT_TRUE (shell->getLastMidiImportInfo().contains ("Track 0: \"Keys\" (3 notes)\n"));

    // What the dialog hands back when the user keeps every row and the file's tempo.
    Virodad::MidiReadFailure failure;
    // Filled in from the file's header and needed again by listImportableMidiTracks, so the
    // reading has to come first.
    int type = 0;
    const auto midi = Virodad::readMidiFileFromDisk (file, failure, &type);
    ASSERT_TRUE (midi.has_value());
    EXPECT_EQ (type, 1);
    MidiImportDialog::Result result;
    for (const auto& row : Virodad::listImportableMidiTracks (*midi, type))
        result.tracks.push_back ({row, 0, {}, {}, {}, 0});
    ASSERT_EQ (result.tracks.size(), 2u) << "the conductor has no notes";
    // Without this the file's tempo stays out of the project, and expectFrame would find no tempo
    // points.
    result.useMidiTempo = true;
    shell->importMidiWithOptions (file, result);

    ASSERT_EQ (state().tracks.size(), 2u);
    EXPECT_EQ (state().tracks[0].name, "Keys");
    EXPECT_EQ (state().tracks[1].name, "Kit");
    const auto& registry = InternalInstrumentRegistry::instance();
    const auto drumKit = registry.find (state().tracks[1].internalInstrumentId);
    // An id the registry does not know gives end(), which must not be dereferenced in the next
    // check.
    ASSERT_NE (drumKit, registry.end()) << state().tracks[1].internalInstrumentId;
    EXPECT_EQ (drumKit->second.category, "Drums") << "channel 10 is suggested a drum instrument";
    ASSERT_EQ (state().trackContents (0).size(), 1u);
    ASSERT_EQ (state().trackContents (1).size(), 1u);
    // The clip starts with the file, not with its first note: the kick keeps its start of 2.0
    // inside a clip placed at beat 0.
    EXPECT_DOUBLE_EQ (state().trackContents (1)[0]->startBeat, 0.0);
    expectNotes (state().trackContents (0)[0]->notesData, keysNotes, "keys");
    expectNotes (state().trackContents (1)[0]->notesData, drumNotes, "drums");
    expectFrame();
}

namespace
{
// A note as the exported file holds it: the index of its track in the file, JUCE's channel number
// counted from 1, and times in ticks.
struct HeardNote
{
    int track, channel, pitch;
    double tick, length;
};

// Every note of a file as JUCE reads it, in ticks, in track then time order.
std::vector<HeardNote> readBack (const juce::File& file, int& fileType, short& resolution, std::vector<double>& tempos)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // The `true` makes JUCE pair note-ons with their note-offs, and the noteOffObject test below
    // depends on that pairing.
    EXPECT_TRUE (in.openedOk() && midi.readFrom (in, true, &fileType));
    resolution = midi.getTimeFormat();
    std::vector<HeardNote> heard;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* e : *midi.getTrack (t))
        {
            // Tempos are appended from every track in reading order, so the caller passes in an
            // empty list.
            if (e->message.isTempoMetaEvent())
                tempos.push_back (60.0 / e->message.getTempoSecondsPerQuarterNote());
            // isNoteOn is false for a velocity of 0, so a note-off written in that way is not
            // counted as a note.
            if (e->message.isNoteOn() && e->noteOffObject != nullptr)
                heard.push_back ({t, e->message.getChannel(), e->message.getNoteNumber(), e->message.getTimeStamp(),
                                  e->noteOffObject->message.getTimeStamp() - e->message.getTimeStamp()});
        }
    return heard;
}
} // namespace

TEST_F (MidiFileDoors, ExportedClipsReadBackByJuceAtTheirTicksAndComeBackAsTheSameNotes)
{
    make();
    const int keys = shell->addInstrumentTrackForImport();
    // The store knows the track at once, but the engine may only get it while messages run, hence
    // the wait before going on.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (keys) != nullptr; }, 2000));
    // The change at beat 16 falls after the start of both clips, so the export has to carry two
    // tempos: the one in force at beat 4, where the first clip starts, and this later one.
    shell->getStore().dispatch (VirodadStore::SetTempoMapAction{
        {{0.0, 100.0}, {16.0, 140.0}}, VirodadStore::makeActionUndoInfo ("Edit tempo automation", true, false)});

    // Two clips on the keys track, the later one first in the selection.
    const auto clipAt = [&] (double start, const char* notes)
    {
        // The id is drawn from the store before the clip is created, so the notes and the
        // selection can name the clip without searching for it. Note starts count from the clip's
        // own start.
        VirodadStore::CreateContentAction create;
        create.trackIndex = keys;
        create.startBeat = start;
        create.lengthBeats = 8.0;
        create.name = "Riff";
        create.contentId = shell->getStore().nextEntityId();
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        const auto id = create.contentId;
        shell->getStore().dispatch (VirodadStore::SetContentNotesAction{
            id, juce::JSON::parse (notes), VirodadStore::makeActionUndoInfo ("Edit notes", true, true)});
        return id;
    };
    // Created and selected ahead of the earlier clip, so an export that followed the selection's
    // order would put note 72 first and fail below.
    const auto late = clipAt (12.0, R"([{"note": 72, "velocity": 64, "start": 1, "duration": 0.5}])");
    const auto early = clipAt (4.0, R"([{"note": 60, "velocity": 100, "start": 0, "duration": 1},
                                         {"note": 67, "velocity": 90, "start": 2.25, "duration": 0.75}])");
    shell->getStore().dispatch (VirodadStore::SelectContentsAction{{late, early},
                                                                   VirodadStore::makeActionUndoInfo ("Select", false, false)});

    // The command exports the selection; the chooser's answer has no extension.
    shell->completeExportClipsAsMidi (shell->collectClipIdsForMidiExport (0), home.getChildFile ("out").getChildFile ("riffs"));
    // The test neither creates the "out" folder nor gives an extension; the export has to supply
    // both.
    const auto written = home.getChildFile ("out").getChildFile ("riffs.mid");
    ASSERT_TRUE (written.existsAsFile()) << (messages.empty() ? juce::String() : messages.front());
    int type = 0;
    short resolution = 0;
    std::vector<double> tempos;
    const auto heard = readBack (written, type, resolution, tempos);
    EXPECT_EQ (type, 1);
    EXPECT_EQ (resolution, 960);
    ASSERT_EQ (tempos.size(), 2u) << "the tempo at the first clip and the change after it";
    EXPECT_NEAR (tempos[0], 100.0, 0.01);
    EXPECT_NEAR (tempos[1], 140.0, 0.01);
    ASSERT_EQ (heard.size(), 3u);
    // Ticks count from beat 4, the earlier clip's start. Note 72 sounds at beat 12 + 1 = 13, which
    // is 9 beats on, or 9 * 960 = 8640.
    const std::vector<std::pair<int, double>> expected{{60, 0.0}, {67, 2.25 * 960}, {72, 9.0 * 960}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (heard[i].track, 1) << "one MIDI track per project track, after the conductor";
        EXPECT_EQ (heard[i].channel, 1);
        EXPECT_EQ (heard[i].pitch, expected[i].first);
        EXPECT_DOUBLE_EQ (heard[i].tick, expected[i].second) << "beats from the earliest clip's start";
    }
    EXPECT_DOUBLE_EQ (heard[1].length, 0.75 * 960);

    // Imported back onto a new track at the first clip's beat, the notes land where they were.
    shell->importMidiFileAsClip (written, 1, 4.0);
    // Index 1 was one past the only track, so the import had to add a track for the clip.
    ASSERT_EQ (state().tracks.size(), 2u);
    const auto back = state().trackContents (1);
    ASSERT_EQ (back.size(), 1u);
    EXPECT_DOUBLE_EQ (back[0]->startBeat, 4.0);
    // Two clips went out and one comes back, so note 72 now counts from beat 4 as well and starts
    // at 9.0 rather than 1.0.
    expectNotes (back[0]->notesData, {{60, 0.0, 1.0}, {67, 2.25, 0.75}, {72, 9.0, 0.5}}, "round trip");
}

TEST_F (MidiFileDoors, ABeatsClipIsExportedOnChannelTenWithTheNotesOfItsTracksKit)
{
    // A kit of the user's whose rows play notes 36 and 38, chosen for the track as the kit menu does.
    const auto kitFolder = DrumkitLibrary::userKitsFolder().getChildFile ("Two Drums");
    // The kit is put on disk before make(), so it is already there when the shell starts.
    ASSERT_TRUE (kitFolder.createDirectory().wasOk());
    kitFolder.getChildFile ("drumkit.json")
        .replaceWithText (R"({"kitName": "Two Drums", "instruments": [{"name": "Kick", "note": 36}, {"name": "Snare", "note": 38}]})");
    make();
    VirodadStore::AddTrackAction add;
    add.trackType = (int) VirodadStore::TrackState::Type::Drums;
    add.insertIndex = -1;
    add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
    shell->getStore().dispatch (add);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (0) != nullptr; }, 2000));
    shell->getStore().dispatch (VirodadStore::LoadBeatsKitAction{0, "Two Drums", VirodadStore::makeActionUndoInfo ("Load kit", true, false)});
    // Looks the engine up afresh on each call, as the track or its beats engine may be missing or
    // replaced while the kit loads. The cast gives null for any other kind of beats engine.
    const auto kit = [&]
    { return engine.getTrack (0) != nullptr ? dynamic_cast<const KitBeatsEngine*> (engine.getTrack (0)->beatsEngine) : nullptr; };
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&]
                                                 { return kit() != nullptr && kit()->getActiveKitEntry() != nullptr
                                                          && kit()->getActiveKitEntry()->name == "Two Drums"; },
                                                 2000));
    // Confirms that the loaded kit maps row 1 to 38 before the export is judged by that number.
    ASSERT_EQ (kit()->getRowInfo (1).midiNote, 38);

    shell->handleAddBeatsContentAtBeat (0, 0.0, 0.0);
    const auto clips = state().trackContents (0);
    ASSERT_EQ (clips.size(), 1u);
    const auto id = clips[0]->id;
    // Four steps make a beat, so steps 0, 4 and 8 are beats 0, 1 and 2, which is ticks 0, 960 and
    // 1920 in the file.
    for (const auto& [row, step] : std::vector<std::pair<int, int>>{{0, 0}, {1, 4}, {0, 8}})
        shell->getStore().dispatch (VirodadStore::SetBeatsStepAction{
            id, row, step, true, 1.0f, 0.0f, VirodadStore::makeActionUndoInfo ("Edit beats", true, false)});
    const int rowNotes[] = {36, 38};

    const auto target = home.getChildFile ("beat.mid");
    juce::String error;
    ASSERT_TRUE (shell->writeClipsToMidiFile (target, {id}, error)) << error;
    int type = 0;
    short resolution = 0;
    std::vector<double> tempos;
    const auto heard = readBack (target, type, resolution, tempos);
    ASSERT_EQ (heard.size(), 3u);
    const std::vector<std::pair<int, double>> expected{{rowNotes[0], 0.0}, {rowNotes[1], 960.0}, {rowNotes[0], 1920.0}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (heard[i].channel, 10);
        EXPECT_EQ (heard[i].pitch, expected[i].first);
        EXPECT_DOUBLE_EQ (heard[i].tick, expected[i].second);
        EXPECT_DOUBLE_EQ (heard[i].length, 240.0) << "a sixteenth per step";
    }
}

namespace
{
// Five notes of one pitch, the second of no length (its note-off on the tick
// of its note-on, after it), and one of another pitch between them.
juce::File writeZeroLengthNoteFile (const juce::File& file)
{
    // Status 0x90 is channel 1. The deltas place the events at ticks 0, 96, 192, 192, 288, 336,
    // 384, 480, 576, 768, 768 and 768.
    Bytes keys;
    putMeta (keys, 0, 0x03, "Blips");
    put (keys, {0x00, 0x90, 62, 100}); // D4 at beat 0
    put (keys, {0x60, 0x80, 62, 0});   // ... off at beat 1
    put (keys, {0x60, 0x90, 62, 90});  // D4 at beat 2
    // If this note-off were dropped or taken as coming before its note-on, the note at beat 2
    // would stay open until a later D4 event.
    put (keys, {0x00, 0x80, 62, 0});   // ... off on the same tick
    put (keys, {0x60, 0x90, 62, 80});  // D4 at beat 3
    put (keys, {0x30, 0x90, 62, 0});   // ... off at beat 3.5 (a note-on of velocity 0)
    put (keys, {0x30, 0x90, 64, 70});  // E4 at beat 4
    put (keys, {0x60, 0x80, 64, 0});   // ... off at beat 5
    put (keys, {0x60, 0x90, 62, 60});  // D4 at beat 6
    putDelta (keys, 2 * ppq);          // ... two beats long
    put (keys, {0x80, 62, 0});
    // Three events share tick 768, and their order counts: the first note-off ends the note from
    // beat 6, this note-on follows, and the last note-off belongs to it alone.
    put (keys, {0x00, 0x90, 62, 50});  // and one more of no length at beat 8, the track's last event
    put (keys, {0x00, 0x80, 62, 0});

    Bytes bytes;
    putText (bytes, "MThd");
    put32 (bytes, 6);
    // Format 0 with a single track, unlike the three-track file above.
    put (bytes, {0, 0, 0, 1, 0, ppq});
    const auto c = chunk (keys);
    bytes.insert (bytes.end(), c.begin(), c.end());
    file.deleteFile();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

// A note of no length keeps the shortest length a clip holds.
const std::vector<Note> blipNotes{{62, 0.0, 1.0}, {62, 2.0, 0.03125}, {62, 3.0, 0.5}, {64, 4.0, 1.0},
                                  {62, 6.0, 2.0}, {62, 8.0, 0.03125}};
} // namespace

TEST_F (MidiFileDoors, ANoteOffOnTheTickOfItsOwnNoteOnEndsThatNoteOnTheCommandLine)
{
    const auto file = writeZeroLengthNoteFile (home.getChildFile ("Blips.mid"));

    // "--midi" on the command line.
    make (file.getFullPathName());
    EXPECT_TRUE (messages.empty()) << messages.front();
    ASSERT_EQ (state().trackContents (0).size(), 1u);
    // The two notes of no length are expected at 0.03125 beats, that is 1/32 of a beat, or 3 ticks
    // at 96 per quarter.
    expectNotes (state().trackContents (0)[0]->notesData, blipNotes, "--midi");
}

TEST_F (MidiFileDoors, ANoteOffOnTheTickOfItsOwnNoteOnEndsThatNoteThroughTheFileMenu)
{
    const auto file = writeZeroLengthNoteFile (home.getChildFile ("Blips.mid"));
    make();
    shell->completeLoadMidiChoice (file);
    // The count of 6 includes both notes of no length, so they are not lost before the import
    // itself.
    EXPECT_TRUE (shell->getLastMidiImportInfo().contains ("Track 0: \"Blips\" (6 notes)\n")) << shell->getLastMidiImportInfo();
    Virodad::MidiReadFailure failure;
    int type = 0;
    const auto midi = Virodad::readMidiFileFromDisk (file, failure, &type);
    ASSERT_TRUE (midi.has_value());
    MidiImportDialog::Result result;
    for (const auto& row : Virodad::listImportableMidiTracks (*midi, type))
        result.tracks.push_back ({row, 0, {}, {}, {}, 0});
    ASSERT_EQ (result.tracks.size(), 1u);
    shell->importMidiWithOptions (file, result);
    ASSERT_EQ (state().tracks.size(), 1u);
    ASSERT_EQ (state().trackContents (0).size(), 1u);
    // Compared with the same list as the command line test, so the two routes cannot drift apart
    // in how they end such notes.
    expectNotes (state().trackContents (0)[0]->notesData, blipNotes, "File menu");
}
