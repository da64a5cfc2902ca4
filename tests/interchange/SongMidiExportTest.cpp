/*
 * Checks MIDI export from a stored project document down to the bytes on disk. loadDocument()
 * builds the state, buildSongMidiFile() turns it into a tempo track followed by one track for each
 * project track with notes, and writtenAndReadBack() sends the result through a real file before
 * its events are compared. The later tests call the lower routines directly: channel choice,
 * overlap handling, loop unrolling and the failing write. Ticks are expected at 480 per quarter,
 * so a beat position times 480 gives the event time.
 */
#include "interchange/midi/MidiClipFile.h"
#include "interchange/midi/SongMidiExport.h"
#include "engine/beats/KitBeatsEngine.h"

#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

namespace
{
// A project document as a file holds it, with ids unlike the program's own.
VirodadStore::AppState loadDocument (const char* json)
{
    return VirodadStore::appStateFromVar (juce::JSON::parse (juce::String (json)));
}

// The ids do not match array positions, and content id 999 does not exist, so tracks and clips
// must be joined without trusting either. The tracks cover a name that needs trimming, an empty
// name with a looped clip, and a drum kit whose grid rows take their notes from drumTracks.
const char* songDocument = R"({
  "global": { "bpm": 140, "beatsPerBar": 4, "beatUnit": 4,
              "tempoPoints": [ { "beat": 0, "bpm": 140 }, { "beat": 16, "bpm": 90, "ramp": true } ],
              "meterPoints": [ { "bar": 0, "numerator": 4, "denominator": 4 }, { "bar": 2, "numerator": 3, "denominator": 4 } ] },
  "nextTrackId": 900, "nextContentId": 900,
  "tracks": [
    { "trackId": 701, "type": 0, "name": "  Bass ", "contentIds": [ 512, 999 ] },
    { "trackId": 702, "type": 0, "name": "", "contentIds": [ 513 ] },
    { "trackId": 703, "type": 2, "name": "Kit", "contentIds": [ 514 ],
      "beatsEngineState": { "drumTracks": [ { "midiNote": 36 }, { "midiNote": 38 } ] } }
  ],
  "contents": [
    { "id": 512, "trackIndex": 0, "type": 0, "startBeat": 16, "lengthBeats": 4,
      "notesData": [ { "note": 40, "start": 1, "duration": 0.5, "velocity": 90 } ] },
    { "id": 513, "trackIndex": 1, "type": 0, "startBeat": 0, "lengthBeats": 2, "loopLengthBeats": 1,
      "notesData": [ { "note": 64, "start": 0.5, "duration": 2, "velocity": 127 },
                     { "note": 65, "start": 1.5, "duration": 1, "velocity": 10 } ] },
    { "id": 514, "trackIndex": 2, "type": 3, "startBeat": 4, "lengthBeats": 2, "beatsNumSteps": 4,
      "beatsGridData": "1001|0100", "beatsVelocityData": "1.0,1.0,1.0,0.5|0.2,0.2,0.2,0.2" }
  ]
})";

// A flat copy of one note-on or note-off, so that tests can compare plain values without holding
// on to the sequence.
struct Event
{
    double tick;
    int channel, note, velocity;
    bool on;
};

// Keeps the order of the sequence. isNoteOn() is false for a note-on of velocity 0, so such an
// event is listed as an off.
std::vector<Event> notesOf (const juce::MidiMessageSequence& track)
{
    std::vector<Event> out;
    for (const auto* e : track)
        if (e->message.isNoteOnOrOff())
            out.push_back ({ e->message.getTimeStamp(), e->message.getChannel(), e->message.getNoteNumber(),
                             e->message.getVelocity(), e->message.isNoteOn() });
    return out;
}

juce::String trackName (const juce::MidiMessageSequence& track)
{
    for (const auto* e : track)
        if (e->message.isTrackNameEvent())
            return e->message.getTextFromTextMetaEvent();
    // An empty string means that the track holds no name event.
    return {};
}

// Written to disk and read back as any other program reads it.
juce::MidiFile writtenAndReadBack (const juce::MidiFile& file)
{
    // The temporary file is deleted when this object goes out of scope. The stream below is
    // declared later and therefore closed first, before the deletion.
    juce::TemporaryFile temp (".mid");
    juce::String error;
    EXPECT_TRUE (Virodad::writeMidiFile (file, temp.getFile(), error)) << error;
    juce::MidiFile back;
    juce::FileInputStream in (temp.getFile());
    // Reading leaves the time stamps in ticks, which is the unit the tests compare.
    EXPECT_TRUE (back.readFrom (in));
    return back;
}
} // namespace

TEST (SongMidiExport, TempoTrackTracksChannelsAndTicks)
{
    const auto state = loadDocument (songDocument);
    const auto file = writtenAndReadBack (Virodad::buildSongMidiFile (state, {}));

    EXPECT_EQ (file.getTimeFormat(), 480);
    // The tempo track and the three project tracks, each of which has at least one note.
    ASSERT_EQ (file.getNumTracks(), 4);

    const auto& tempo = *file.getTrack (0);
    EXPECT_EQ (trackName (tempo), "Tempo");
    std::vector<std::pair<double, int>> tempos, meters;
    for (const auto* e : tempo)
    {
        // Whole microseconds allow an exact comparison, where the seconds kept as doubles would
        // not.
        if (e->message.isTempoMetaEvent())
            tempos.push_back ({ e->message.getTimeStamp(), (int) std::lround (e->message.getTempoSecondsPerQuarterNote() * 1.0e6) });
        int num = 0, den = 0;
        if (e->message.isTimeSignatureMetaEvent())
        {
            e->message.getTimeSignatureInfo (num, den);
            // Packs the meter into one number: 4/4 is 404 and 3/4 is 304.
            meters.push_back ({ e->message.getTimeStamp(), num * 100 + den });
        }
    }
    // 428571.43 µs cut to 428571; a ramp is written as one step.
    EXPECT_EQ (tempos, (std::vector<std::pair<double, int>> { { 0.0, 428571 }, { 16 * 480.0, 666666 } }));
    // Bars count from 0: bar 2 after two bars of 4/4 is beat 8.
    EXPECT_EQ (meters, (std::vector<std::pair<double, int>> { { 0.0, 404 }, { 3840.0, 304 } }));

    const auto& bass = *file.getTrack (1);
    // The spaces around the stored name are gone.
    EXPECT_EQ (trackName (bass), "Bass");
    const auto bassNotes = notesOf (bass);
    ASSERT_EQ (bassNotes.size(), 2u);
    EXPECT_EQ (bassNotes[0].tick, 8160.0); // clip at 16, note at its beat 1
    EXPECT_EQ (bassNotes[0].channel, 1);
    EXPECT_EQ (bassNotes[0].velocity, 90);
    // The note lasts half a beat: (16 + 1.5) * 480 = 8400.
    EXPECT_EQ (bassNotes[1].tick, 8400.0);

    const auto& unnamed = *file.getTrack (2);
    // An empty name is replaced by the track's number, counted from 1 among the project tracks.
    EXPECT_EQ (trackName (unnamed), "Track 2");
    const auto loopNotes = notesOf (unnamed);
    // Loop of 1 beat over 2 beats: the note at 0.5 plays in both passes, cut
    // at each pass's end; the one at 1.5 is outside the window.
    const std::vector<std::tuple<double, int, bool>> expected { { 240.0, 64, true }, { 480.0, 64, false },
                                                                { 720.0, 64, true }, { 960.0, 64, false } };
    // ASSERT, because the loop below indexes loopNotes by the expected size.
    ASSERT_EQ (loopNotes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (loopNotes[i].tick, std::get<0> (expected[i]));
        EXPECT_EQ (loopNotes[i].note, std::get<1> (expected[i]));
        EXPECT_EQ (loopNotes[i].on, std::get<2> (expected[i]));
        EXPECT_EQ (loopNotes[i].channel, 2);
    }

    const auto& kit = *file.getTrack (3);
    EXPECT_EQ (trackName (kit), "Kit");
    std::vector<std::tuple<double, int, int>> ons;
    for (const auto& e : notesOf (kit))
        if (e.on)
        {
            // Drum tracks go to channel 10, whatever their place in the project.
            EXPECT_EQ (e.channel, 10);
            ons.push_back ({ e.tick, e.note, e.velocity });
        }
    // The clip starts at beat 4, tick 1920, and a step is a quarter beat, 120 ticks. Row one has
    // steps 0 and 3, row two has step 1, which gives 1920, 2280 and 2040. Velocities scale by 127
    // and round: 0.2 gives 25 and 0.5 gives 64. The four steps fill one beat of the two-beat clip
    // and are not repeated.
    const std::vector<std::tuple<double, int, int>> drumOns { { 1920.0, 36, 127 }, { 2040.0, 38, 25 }, { 2280.0, 36, 64 } };
    EXPECT_EQ (ons, drumOns);
}

TEST (SongMidiExport, ConstantTempoAndTracksWithoutNotesLeftOut)
{
    // An audio track without clips and no point lists: only the tempo track is left, carrying the
    // global tempo and meter.
    const auto state = loadDocument (R"({ "global": { "bpm": 120, "beatsPerBar": 4, "beatUnit": 4 },
        "tracks": [ { "trackId": 5, "type": 1, "name": "Audio", "contentIds": [] } ] })");
    const auto file = Virodad::buildSongMidiFile (state, {});
    ASSERT_EQ (file.getNumTracks(), 1);
    int tempos = 0, meters = 0;
    for (const auto* e : *file.getTrack (0))
    {
        if (e->message.isTempoMetaEvent())
        {
            ++tempos;
            EXPECT_EQ (e->message.getTimeStamp(), 0.0);
            EXPECT_NEAR (e->message.getTempoSecondsPerQuarterNote(), 0.5, 1.0e-9);
        }
        meters += e->message.isTimeSignatureMetaEvent() ? 1 : 0;
    }
    // Without tempo or meter points there is exactly one event of each kind, not none.
    EXPECT_EQ (tempos, 1);
    EXPECT_EQ (meters, 1);
}

TEST (MidiClipFileRoutines, ChannelsSkipTen)
{
    // Leaving out channel 10 makes a cycle of 15. Index 9 goes to 11, index 15 is back at 1, and
    // 24 is 15 + 9 and so gives 11 again. A negative index gives 1.
    const std::vector<std::pair<int, int>> cases { { 0, 1 }, { 8, 9 }, { 9, 11 }, { 14, 16 }, { 15, 1 }, { -3, 1 }, { 24, 11 } };
    for (const auto& [index, channel] : cases)
        EXPECT_EQ (Virodad::midiChannelForTrack (index), channel) << index;
}

TEST (MidiClipFileRoutines, OverlappingNotesOfOnePitchAreResolvedAndValuesLimited)
{
    // Each note is pitch, start beat, end beat and velocity. The second 60 starts while the first
    // is still sounding, and channel 22 and the velocities 300 and 0 are outside the MIDI ranges.
    Virodad::MidiExportTrack track { "Lead", 22, { { 60, 0.0, 4.0, 300 }, { 60, 1.0, 2.0, 0 }, { 61, 0.5, 1.0, 64 } } };
    const auto file = Virodad::buildMidiFileFromTracks ({}, { track, { "Empty", 3, {} } }, 480);
    // The tempo track and "Lead"; the track without notes is left out.
    ASSERT_EQ (file.getNumTracks(), 2);
    const auto events = notesOf (*file.getTrack (1));
    // Running count of open notes at pitch 60. It would reach 2 if a new note-on came before the
    // off of the earlier note, even at the same tick, and would not end at 0 if an off were
    // missing or doubled.
    int sounding60 = 0, maxSounding60 = 0;
    for (const auto& e : events)
    {
        // A channel above 16 is limited to 16.
        EXPECT_EQ (e.channel, 16);
        if (e.on)
        {
            EXPECT_TRUE (e.velocity >= 1 && e.velocity <= 127);
        }
        if (e.note == 60)
        {
            sounding60 += e.on ? 1 : -1;
            maxSounding60 = std::max (maxSounding60, sounding60);
        }
    }
    EXPECT_EQ (maxSounding60, 1);
    EXPECT_EQ (sounding60, 0);
}

TEST (MidiClipFileRoutines, FailedWriteKeepsTheOldFile)
{
    // Only the unique name is wanted here; the next line makes a folder of it.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto target = folder.getFile().getChildFile ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("old"));

    // A folder where the parent should be: the parent cannot be made.
    const auto blocked = folder.getFile().getChildFile ("plain-file");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    juce::String error;
    // The parent "sub" would have to be made inside a plain file. The write fails at that step, so
    // an empty MidiFile is enough.
    EXPECT_FALSE (Virodad::writeMidiFile ({}, blocked.getChildFile ("sub/song.mid"), error));
    EXPECT_EQ (error, "Could not create destination folder.");

    // Both are locked: a write can replace a file through its folder even when the file itself is
    // read-only.
    ASSERT_TRUE (target.setReadOnly (true));
    ASSERT_TRUE (folder.getFile().setReadOnly (true));
    const bool written = Virodad::writeMidiFile (Virodad::buildMidiFileFromTracks ({}, {}, 480), target, error);
    // Access is restored before the checks, so that the clean-up at the end can delete the folder
    // and its file.
    folder.getFile().setReadOnly (false);
    target.setReadOnly (false);
    // Some accounts and systems can write in spite of the read-only flags. The checks apply only
    // where the write was refused.
    if (! written)
    {
        EXPECT_EQ (error, "Failed to write MIDI file.");
        EXPECT_EQ (target.loadFileAsString(), "old");
    }
    // The folder has content, so it needs a recursive delete.
    folder.getFile().deleteRecursively();
}

TEST (SongMidiExport, NameWithoutExtensionGetsMid)
{
    // Only names are compared; nothing is created in the temp folder. An extension that is already
    // there is kept, even one that is not a MIDI one.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_EQ (Virodad::ExportManager::withMidiExtension (folder.getChildFile ("tune")).getFileName(), "tune.mid");
    EXPECT_EQ (Virodad::ExportManager::withMidiExtension (folder.getChildFile ("tune.txt")).getFileName(), "tune.txt");
}

TEST (SongMidiExport, ADrumTrackPlaysTheNotesOfItsEnginesKitWhenItsStateKeepsNone)
{
    // Not const, because the stored drum rows are removed next. The grid with its two rows stays.
    auto state = loadDocument (songDocument);
    state.tracks[2].beatsEngineState = juce::var(); // a kit as loaded, no row edited
    KitBeatsEngine kit;
    DrumKitEntry entry;
    entry.name = "Pair";
    entry.drumNames = {"Kick", "Rim"};
    entry.midiNotes = {35, 37};
    // loadKit() takes an index into the list, so the list has to be set first.
    kit.setKitList ({entry});
    kit.loadKit (0);
    ASSERT_EQ (kit.getNumRows(), 2);

    // Exports with the given engine provider and collects the channel 10 note-ons from every
    // track, so it also works when the drum track is missing from the file.
    const auto drumNotes = [&] (const Virodad::BeatsEngineProvider& engines)
    {
        std::vector<int> notes;
        const auto file = writtenAndReadBack (Virodad::buildSongMidiFile (state, engines));
        for (int t = 0; t < file.getNumTracks(); ++t)
            for (const auto& e : notesOf (*file.getTrack (t)))
                if (e.on && e.channel == 10)
                    notes.push_back (e.note);
        return notes;
    };
    // The provider is asked by track index and returns null for tracks without an engine. Row one
    // plays 35 at steps 0 and 3, row two plays 37 at step 1, hence 35, 37, 35.
    EXPECT_EQ (drumNotes ([&] (int index) -> const BeatsEngine* { return index == 2 ? &kit : nullptr; }),
               (std::vector<int>{35, 37, 35}));
    EXPECT_TRUE (drumNotes ({}).empty()) << "without the engine the state names no notes";
}

TEST (MidiClipFileRoutines, NotesAreUnrolledPerLoopPassFromTheContentWindowAndCutAtEachPassEnd)
{
    using Virodad::MidiNoteEvent;
    // Deliberately not in time order, since the events are expected sorted by start. The gaps test
    // the defaults: 62 has no velocity and plays at 100, 71 also has no duration and lasts one
    // beat. The muted 70 must not appear at all.
    const auto notes = juce::JSON::parse (R"([ { "note": 64, "start": 1.5, "duration": 2, "velocity": 0 },
                                              { "note": 60, "start": 0.5, "duration": 0.01, "velocity": 300 },
                                              { "note": 62, "start": 0.5, "duration": 1 },
                                              { "note": 70, "start": 0.25, "muted": true },
                                              { "note": 71, "start": 0.1 } ])");
    // One window onto the same notes: offset into the content, clip length and loop length, all in
    // beats. A loop of 0 means none.
    struct Case
    {
        const char* what;
        double offset, length, loop;
        // In playing order; 60 and 62 share a start and keep their order from the list.
        std::vector<MidiNoteEvent> expected;
    };
    const std::vector<Case> cases{
        // No loop: one pass, notes cut at the clip's end; 0 velocity plays at 1, 300 at 127, short notes last 1/32.
        { "no loop", 0.0, 2.0, 0.0,
          { { 71, 0.1, 1.1, 100 }, { 60, 0.5, 0.53125, 127 }, { 62, 0.5, 1.5, 100 }, { 64, 1.5, 2.0, 1 } } },
        // A one-beat loop over three beats: only notes starting in the first beat, each pass cut at its end.
        { "looped", 0.0, 3.0, 1.0,
          { { 71, 0.1, 1.0, 100 }, { 60, 0.5, 0.53125, 127 }, { 62, 0.5, 1.0, 100 },
            { 71, 1.1, 2.0, 100 }, { 60, 1.5, 1.53125, 127 }, { 62, 1.5, 2.0, 100 },
            { 71, 2.1, 3.0, 100 }, { 60, 2.5, 2.53125, 127 }, { 62, 2.5, 3.0, 100 } } },
        // The content starts at beat 0.5: earlier notes are not heard, later ones move forward.
        { "offset", 0.5, 1.5, 0.0, { { 60, 0.0, 0.03125, 127 }, { 62, 0.0, 1.0, 100 }, { 64, 1.0, 1.5, 1 } } },
        // A loop shorter than a sixteenth is no loop.
        { "tiny loop", 0.0, 1.0, 0.05, { { 71, 0.1, 1.0, 100 }, { 60, 0.5, 0.53125, 127 }, { 62, 0.5, 1.0, 100 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto events = Virodad::noteEventsFromNotes (notes, c.offset, c.length, c.loop);
        // Stops before the loop indexes past the end of a shorter result.
        ASSERT_EQ (events.size(), c.expected.size());
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].pitch, c.expected[i].pitch) << i;
            // A tolerance is needed because later passes add the loop length to starts such as
            // 0.1, which have no exact binary form.
            EXPECT_NEAR (events[i].startBeat, c.expected[i].startBeat, 1.0e-9) << i;
            EXPECT_NEAR (events[i].endBeat, c.expected[i].endBeat, 1.0e-9) << i;
            EXPECT_EQ (events[i].velocity, c.expected[i].velocity) << i;
        }
    }
    // A var that is not an array gives no events instead of failing.
    EXPECT_TRUE (Virodad::noteEventsFromNotes (juce::var ("not notes"), 0.0, 4.0, 0.0).empty());
    // A note object without a number is middle C; an entry that is no object is a default note at 0 for one beat.
    const auto unnumbered = Virodad::noteEventsFromNotes (juce::JSON::parse (R"([ 64, { "start": 0.5, "duration": 1 } ])"),
                                                          0.0, 2.0, 0.0);
    ASSERT_EQ (unnumbered.size(), 2u);
    EXPECT_EQ (unnumbered[0].pitch, 60);
    EXPECT_NEAR (unnumbered[0].startBeat, 0.0, 1.0e-9);
    EXPECT_NEAR (unnumbered[0].endBeat, 1.0, 1.0e-9);
    // The default velocity applies to the entry that is no object as well.
    EXPECT_EQ (unnumbered[0].velocity, 100);
    EXPECT_EQ (unnumbered[1].pitch, 60);
    EXPECT_NEAR (unnumbered[1].startBeat, 0.5, 1.0e-9);

    // A clip whose loop is switched off plays its notes once, as the project plays it.
    VirodadStore::ContentState clip;
    // Two beats with a one-beat loop make two passes, so the note at 0.5 is heard twice. Setting
    // loopDisabled gives a single pass although loopLengthBeats keeps its value.
    clip.lengthBeats = 2.0;
    clip.loopLengthBeats = 1.0;
    std::vector<MidiNoteEvent> once, looped;
    Virodad::appendLoopedNoteEvent (looped, 50, 90, 0.5, 0.75, clip);
    clip.loopDisabled = true;
    Virodad::appendLoopedNoteEvent (once, 50, 90, 0.5, 0.75, clip);
    EXPECT_EQ (looped.size(), 2u);
    ASSERT_EQ (once.size(), 1u);
    EXPECT_DOUBLE_EQ (once[0].startBeat, 0.5);
}
