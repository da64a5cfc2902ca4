/*
 * Exercises the clip JSON reader and writer, the conversion of a notes clip into a step grid, and
 * the export of clips to MIDI files. Input is mostly written as JSON literals and passed through
 * parse; results are checked on the returned state, or read back from disk with JUCE's own MIDI
 * reader so the writer is not judged by itself. The reader is meant to accept hostile or
 * incomplete input, so many cases check a fallback or a limit, not an exact copy. The error tests
 * compare message texts and therefore depend on the current translation, which is global to the
 * process.
 */
#include "interchange/midi/ClipFileJson.h"

#include <gtest/gtest.h>

namespace
{
using Kind = VirodadStore::ContentState::Type;

// Malformed text yields a void var and no failure here, so a typing slip in a literal would show
// up later as a clip that was not recognised.
juce::var parse (const char* text) { return juce::JSON::parse (juce::String (text)); }

// Sets just the name, length and notes. A test that depends on another field has to set it on the
// returned clip.
VirodadStore::ContentState notesClip (double length, const char* notes)
{
    VirodadStore::ContentState clip;
    clip.name = "Groove";
    clip.lengthBeats = length;
    clip.notesData = parse (notes);
    return clip;
}
} // namespace

TEST (ClipFileJson, TheReaderFallsBackOrHoldsEveryField)
{
    struct Case
    {
        const char* json;
        bool isClip;
        Kind kind;
        const char* name;
        double length;
    };
    // A missing clipType reads as notes, but an unknown one ("audio") gives no clip at all. Type
    // and name are trimmed and the type ignores case; a length of 0.1 is raised to 0.25, while one
    // that is no number falls back to 4.0.
    const Case cases[] = {
        {R"({"clipType": "  Beats "})", true, Kind::Beats, "file", 4.0},
        {R"({"clipType": "audio"})", false, Kind::Notes, "", 0.0},
        {R"({"name": "  Lead ", "lengthBeats": 0.1})", true, Kind::Notes, "Lead", 0.25},
        {R"({"name": "", "lengthBeats": "nan"})", true, Kind::Notes, "file", 4.0},
        {R"([1, 2])", false, Kind::Notes, "", 0.0},
        {R"("text")", false, Kind::Notes, "", 0.0},
    };
    for (const auto& c : cases)
    {
        const auto clip = Virodad::clipFromJson (parse (c.json), "file");
        ASSERT_EQ (clip.has_value(), c.isClip) << c.json;
        // For rows that are not clips, the kind, name and length in the table are fillers and are
        // not compared.
        if (! clip)
            continue;
        EXPECT_EQ (clip->type, c.kind) << c.json;
        EXPECT_EQ (clip->name, c.name) << c.json;
        EXPECT_DOUBLE_EQ (clip->lengthBeats, c.length) << c.json;
        // None of the rows has a lengthIsManual key, so this checks the reader's default of true.
        EXPECT_TRUE (clip->lengthIsManual) << c.json;
    }
    // Negative offsets and loop lengths are raised to zero, and notesData of the wrong type still
    // comes out as an array, so code that walks the notes needs no type check of its own.
    const auto odd = Virodad::clipFromJson (parse (R"({"contentStartOffset": -3, "loopLengthBeats": -1, "notesData": 5})"), "f");
    ASSERT_TRUE (odd.has_value());
    EXPECT_DOUBLE_EQ (odd->contentStartOffset, 0.0);
    EXPECT_DOUBLE_EQ (odd->loopLengthBeats, 0.0);
    EXPECT_TRUE (odd->notesData.isArray());
}

TEST (ClipFileJson, AClipWrittenAndReadBackIsTheSameClip)
{
    // Length, offset, loop length and lengthIsManual all differ from what the reader falls back to
    // (4.0, 0, 0 and true), so a field lost on the way cannot pass by accident.
    auto clip = notesClip (6.0, R"([{"note": 64, "velocity": 90, "start": 0.5, "duration": 1.0}])");
    clip.id = 99;
    clip.startBeat = 12.0;
    clip.contentStartOffset = 1.0;
    clip.loopLengthBeats = 2.0;
    clip.loopDisabled = true;
    clip.lengthIsManual = false;
    // The trip goes through text and not just the var tree, as it would with a file, so a value
    // that does not survive formatting and parsing is caught.
    const auto text = juce::JSON::toString (Virodad::clipToJson (clip), true);
    const auto back = Virodad::clipFromJson (parse (text.toRawUTF8()), "x");
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->name, clip.name);
    EXPECT_DOUBLE_EQ (back->lengthBeats, 6.0);
    EXPECT_FALSE (back->lengthIsManual);
    EXPECT_DOUBLE_EQ (back->contentStartOffset, 1.0);
    EXPECT_DOUBLE_EQ (back->loopLengthBeats, 2.0);
    EXPECT_TRUE (back->loopDisabled);
    EXPECT_EQ (juce::JSON::toString (back->notesData), juce::JSON::toString (clip.notesData));
    // The id 99 and start beat 12 set above must not come back: a clip read from a file gets a
    // fresh identity and position.
    EXPECT_EQ (back->id, 0) << "ids and places are the drop's";
    EXPECT_DOUBLE_EQ (back->startBeat, 0.0);

    VirodadStore::ContentState beats;
    beats.type = Kind::Beats;
    beats.beatsGridData = "1010|0101";
    beats.beatsNumSteps = 4;
    const auto beatsJson = Virodad::clipToJson (beats);
    EXPECT_EQ (beatsJson["clipType"].toString(), "beats");
    // Each kind writes its own payload; a beats clip carries the grid and no note list.
    EXPECT_FALSE (beatsJson.hasProperty ("notesData"));
    const auto beatsBack = Virodad::clipFromJson (beatsJson, "b");
    ASSERT_TRUE (beatsBack.has_value());
    EXPECT_EQ (beatsBack->beatsGridData, "1010|0101");
    EXPECT_EQ (beatsBack->beatsNumSteps, 4);
}

TEST (ClipFileJson, ReadClipFileReadsOnlyPlainFiles)
{
    const auto folder = juce::File::createTempFile ("clipfiles");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Bass Line.kelvclip");
    // With an empty name in the JSON, the file name without its extension takes over.
    file.replaceWithText (R"({"clipType": "notes", "name": ""})");
    const auto clip = Virodad::readClipFile (file);
    ASSERT_TRUE (clip.has_value());
    EXPECT_EQ (clip->name, "Bass Line");
    EXPECT_FALSE (Virodad::readClipFile (folder.getChildFile ("missing.kelvclip")).has_value());
    // An existing folder is rejected just like a missing file.
    EXPECT_FALSE (Virodad::readClipFile (folder).has_value());
    folder.getChildFile ("bad.kelvclip").replaceWithText ("{ not json");
    EXPECT_FALSE (Virodad::readClipFile (folder.getChildFile ("bad.kelvclip")).has_value());
    folder.deleteRecursively();
}

TEST (ClipFileJson, NotesBecomeSixteenthStepsOfABeatsClip)
{
    Virodad::DrumRowNotes map;
    // -1 marks a row with no note assigned; afterwards note 36 leads to row 0 and note 38 to row
    // 1.
    map.fill (-1);
    map[0] = 36;
    map[1] = 38;
    // Four steps to a beat, held between 4 and 64: 2 beats give 8, 0.5 would give 2 and is raised
    // to 4, 30 would give 120 and is cut to 64. The last two lengths are far beyond what an int
    // holds, so the limit has to act while the value is still floating point.
    const struct
    {
        double length;
        int steps;
    } lengths[] = {{2.0, 8}, {30.0, 64}, {0.5, 4}, {1.0e10, 64}, {1.0e300, 64}};
    for (const auto& c : lengths)
    {
        // Through the reader, as a clip file from outside arrives.
        auto json = Virodad::clipToJson (notesClip (c.length, "[]"));
        const auto read = Virodad::clipFromJson (json, "x");
        ASSERT_TRUE (read.has_value());
        const auto beats = Virodad::convertNotesClipToBeats (*read, map);
        EXPECT_EQ (beats.beatsNumSteps, c.steps) << c.length;
        // The clip length follows the limited step count and not the input: 30 beats become 64
        // steps, so 16 beats.
        EXPECT_DOUBLE_EQ (beats.lengthBeats, c.steps * 0.25) << c.length;
        EXPECT_EQ (beats.type, Kind::Beats);
        EXPECT_TRUE (beats.lengthIsManual);
    }

    // The 4-beat clip has 16 steps. Starts 0 and 0.1 share step 0, start 1.0 is step 4 and start
    // 2.5 is step 10. Start 20 would be step 80, past the end, and must be dropped, which is why
    // row 1 holds a single hit.
    const auto beats = Virodad::convertNotesClipToBeats (
        notesClip (4.0, R"([{"note": 36, "velocity": 64, "start": 0, "duration": 0.2},
                           {"note": 36, "velocity": 127, "start": 0.1, "duration": 0.2},
                           {"note": 38, "velocity": 100, "start": 1.0, "duration": 0.2},
                           {"note": 60, "velocity": 100, "start": 2.5, "duration": 0.2},
                           {"note": 38, "velocity": 100, "start": 20, "duration": 0.2}])"),
        map);
    const auto grid = juce::StringArray::fromTokens (beats.beatsGridData, "|", "");
    ASSERT_EQ (grid.size(), 24);
    EXPECT_EQ (grid[0], "1000000000000000");
    EXPECT_EQ (grid[1], "0000100000000000");
    EXPECT_EQ (grid[12], "0000000000100000") << "note 60 is not in the map: row 60 mod 24";
    const auto velocities = juce::StringArray::fromTokens (beats.beatsVelocityData, "|", "");
    // The louder note has velocity 127, stored as 127/127 = 1.000; the quieter one would give
    // about 0.504.
    EXPECT_TRUE (velocities[0].startsWith ("1.000,")) << "the louder of two notes on one step";
    EXPECT_TRUE (juce::StringArray::fromTokens (beats.beatsPanData, "|", "")[0].startsWith ("0.000,0.000"));
}

TEST (ClipFileJson, AnExportAcrossATempoChangeKeepsEveryNoteAtItsTimeInSeconds)
{
    auto state = VirodadStore::makeDefaultAppState (2);
    // The tempo halves at beat 8, between the two clips' notes, so an export that ignored the
    // change would put note 67 at the wrong time.
    state.project.tempoPoints = {{0.0, 120.0}, {8.0, 60.0}};
    state.project.meterPoints = {{0, 4, 4}, {3, 3, 4}};
    // A clip has to be entered twice to exist in the state: in contents under its id, and in the
    // contentIds of its track.
    const auto addClip = [&] (juce::int64 id, int track, double start, const char* notes)
    {
        auto clip = notesClip (4.0, notes);
        clip.id = id;
        clip.trackIndex = track;
        clip.startBeat = start;
        state.contents[id] = clip;
        state.tracks[(size_t) track].contentIds.push_back (id);
    };
    addClip (1, 0, 4.0, R"([{"note": 60, "start": 0, "duration": 1}, {"note": 62, "start": 3, "duration": 1}])");
    addClip (2, 1, 12.0, R"([{"note": 67, "start": 1, "duration": 2}])");

    // The ids arrive out of order and with 2 repeated. The repeat counts once, and since two clips
    // remain there is no single clip name to offer.
    const auto built = Virodad::buildMidiExportFromClips (state, {2, 1, 2}, 960);
    ASSERT_EQ (built.exportedClipCount, 2);
    EXPECT_TRUE (built.singleClipName.isEmpty());
    // This is a name without a folder behind it, so writeMidiFile also has to create the
    // destination.
    const auto folder = juce::File::createTempFile ("midiexport");
    const auto target = folder.getChildFile ("two.mid");
    juce::String error;
    ASSERT_TRUE (Virodad::writeMidiFile (built.file, target, error)) << error;

    juce::FileInputStream in (target);
    juce::MidiFile read;
    ASSERT_TRUE (read.readFrom (in));
    // The conversion uses the tempo events stored in the file itself, so the note times match just
    // when the tempo change was written along with the notes.
    read.convertTimestampTicksToSeconds();
    const auto tempo = state.project.buildTempoMap();
    // The file starts at the earliest exported clip, beat 4, so expected times are measured from
    // there. The notes lie at beats 4 + 0, 4 + 3 and 12 + 1.
    const auto origin = tempo.beatToSeconds (4.0);
    std::vector<std::pair<int, double>> heard;
    for (int t = 0; t < read.getNumTracks(); ++t)
        for (const auto* e : *read.getTrack (t))
            if (e->message.isNoteOn())
                heard.emplace_back (e->message.getNoteNumber(), e->message.getTimeStamp());
    const std::vector<std::pair<int, double>> expected = {
        {60, tempo.beatToSeconds (4.0) - origin}, {62, tempo.beatToSeconds (7.0) - origin},
        {67, tempo.beatToSeconds (13.0) - origin}};
    ASSERT_EQ (heard.size(), expected.size());
    // Compared in file order, track by track, so the clip on track 0 must come first although its
    // id was passed second.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (heard[i].first, expected[i].first);
        EXPECT_NEAR (heard[i].second, expected[i].second, 1.0e-3) << "note " << heard[i].first;
    }
    // The meter change at bar 3 (beat 12) is in the conductor track, 8 beats after the first clip.
    bool meterAt8 = false;
    // built.file still counts in ticks, unlike the copy that was read back: 8 beats at 960 ticks
    // are 7680.
    for (const auto* e : *built.file.getTrack (0))
        meterAt8 |= e->message.isTimeSignatureMetaEvent() && std::abs (e->message.getTimeStamp() - 8.0 * 960) < 1.0;
    EXPECT_TRUE (meterAt8);
    folder.deleteRecursively();
}

// What failed is told in the program's language, by the stage that failed.
TEST (ClipFileJson, AClipThatCannotBeWrittenSaysWhyInTheUsersLanguage)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // The target's name is taken by a folder with something in it: nothing can be moved over it.
    const auto taken = folder.getFile().getChildFile ("take.mid");
    ASSERT_TRUE (taken.createDirectory());
    ASSERT_TRUE (taken.getChildFile ("inside.txt").replaceWithText ("x"));
    juce::String error;
    EXPECT_FALSE (Virodad::writeNotesClipToMidiFile (taken, "t", juce::JSON::parse ("[]"), 120, 4, 4, error));
    EXPECT_EQ (error, "Could not overwrite existing file.");
    EXPECT_TRUE (taken.getChildFile ("inside.txt").existsAsFile());

    // JUCE takes ownership of this object. From here on the messages are looked up in it, so the
    // English texts no longer apply.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"Clip has no note data to save.\" = \"Keine Noten.\"\n"
        "\"Could not create destination folder.\" = \"Kein Ordner.\"\n", false));
    EXPECT_FALSE (Virodad::writeNotesClipToMidiFile (folder.getFile().getChildFile ("x"), "c", juce::var ("no"), 120, 4, 4, error));
    EXPECT_EQ (error, "Keine Noten.");
    const auto blocked = folder.getFile().getChildFile ("plain-file");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    // "sub" would have to be created beneath a plain file, which fails at the folder stage before
    // anything is written.
    EXPECT_FALSE (Virodad::writeNotesClipToMidiFile (blocked.getChildFile ("sub/a.mid"), "c", juce::JSON::parse ("[]"), 120, 4, 4, error));
    EXPECT_EQ (error, "Kein Ordner.");
    // The mapping is global; clearing it brings back the English texts that other tests compare
    // against.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

TEST (ClipFileJson, OneClipGoesToAMidiFileWithItsTempoAndNoMutedNotes)
{
    const auto folder = juce::File::createTempFile ("clipmidi");
    juce::String error;
    EXPECT_FALSE (Virodad::writeNotesClipToMidiFile (folder.getChildFile ("x"), "c", juce::var ("no"), 120, 4, 4, error));
    EXPECT_EQ (error, "Clip has no note data to save.");
    // An extension that is not a MIDI one is replaced, so take.txt becomes take.mid, while .midi
    // further down is kept. The first note has no start, duration or velocity and must still be
    // written.
    ASSERT_TRUE (Virodad::writeNotesClipToMidiFile (folder.getChildFile ("take.txt"), "",
                                                parse (R"([{"note": 60}, {"note": 61, "muted": true}])"), 90, 3, 4, error));
    const auto written = folder.getChildFile ("take.mid");
    ASSERT_TRUE (written.existsAsFile());
    ASSERT_TRUE (Virodad::writeNotesClipToMidiFile (folder.getChildFile ("keep.midi"), "k", parse ("[]"), 90, 3, 4, error));
    EXPECT_TRUE (folder.getChildFile ("keep.midi").existsAsFile());

    juce::FileInputStream in (written);
    juce::MidiFile read;
    ASSERT_TRUE (read.readFrom (in));
    ASSERT_EQ (read.getNumTracks(), 2);
    int notes = 0;
    // Track 1 holds the notes, after the conductor track; the muted note 61 must not be in it.
    for (const auto* e : *read.getTrack (1))
        notes += e->message.isNoteOn() ? 1 : 0;
    EXPECT_EQ (notes, 1);
    juce::MidiMessageSequence tempos;
    read.findAllTempoEvents (tempos);
    ASSERT_EQ (tempos.getNumEvents(), 1);
    // 90 bpm is 60/90 s per quarter note, stored in the file as whole microseconds, hence the
    // small tolerance.
    EXPECT_NEAR (60.0 / tempos.getEventPointer (0)->message.getTempoSecondsPerQuarterNote(), 90.0, 0.01);
    folder.deleteRecursively();
}
