/*
 * Checks the MIDI import steps behind the dialog: analysis lists the tracks worth offering and
 * suggests an instrument for each, conversion turns ticks into beats and pairs note ends, and text
 * events become one line of lyrics. Many inputs are sequences built in ticks, 480 to the beat;
 * some are written to bytes and read back first, since the reader itself can pair or add events.
 * The later tests feed damaged bytes to the reader and check that results stay finite and in
 * range.
 */
#include "interchange/midi/MidiMetaText.h"
#include "interchange/midi/MidiNoteClip.h"
#include "interchange/midi/MidiTrackAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Virodad;

namespace
{
// Changes its own copy of the message, so a factory call can be wrapped in place. The stamp counts
// ticks, not seconds.
juce::MidiMessage at (juce::MidiMessage m, double tick)
{
    m.setTimeStamp (tick);
    return m;
}

// The standard meta types used here are 1 text, 3 track name, 4 instrument name and 5 lyric.
juce::MidiMessage text (int type, const juce::String& s, double tick)
{
    return at (juce::MidiMessage::textMetaEvent (type, s), tick);
}

// addEvent sorts by time and keeps equal times in the order given, so a test can rely on which of
// two tick-0 events comes first. It links no note-on to its note-off; that is left to the reader
// or the converter.
juce::MidiMessageSequence sequenceOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiMessageSequence s;
    for (const auto& m : messages)
        s.addEvent (m);
    return s;
}

// Written as bytes and read back as an import reads a file from disk.
struct ReadFile
{
    juce::MidiFile file;
    int format = -1;
};

// The input stream reads the output's memory without a copy, which works because both live until
// the return. Passing true makes the reader match note-ons with note-offs, and it may insert an
// off where a pitch repeats.
ReadFile throughBytes (const juce::MidiFile& file, int writeFormat)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (file.writeTo (out, writeFormat));
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    ReadFile r;
    EXPECT_TRUE (r.file.readFrom (in, true, &r.format));
    return r;
}

// At 480 ticks a quarter note, tick 240 is beat 0.5 and tick 1920 is beat 4.
juce::MidiFile ppqFile (std::initializer_list<juce::MidiMessageSequence> tracks, int ppq = 480)
{
    juce::MidiFile f;
    f.setTicksPerQuarterNote (ppq);
    for (const auto& t : tracks)
        f.addTrack (t);
    return f;
}

// The full choice of ids; the shorter lists in the tests show what is chosen when a better match
// is absent.
const juce::StringArray allInstruments { "piano", "synth", "drums", "analogdrums", "sub", "orchestra", "vocoder",
                                         "ambient", "water", "terrain", "sampler" };
} // namespace

TEST (MidiTrackAnalysis, SummaryOfOneTrack)
{
    // The first usable value wins: the empty name is skipped and Lead beats Other, program 81
    // beats 5, and bank 7 beats 9. Controller 0 carries the high bank byte, controller 32 the low
    // one.
    const auto track = sequenceOf ({ text (3, "", 0), text (3, "Lead", 0), text (4, "Saw", 0), text (3, "Other", 0),
                                     at (juce::MidiMessage::controllerEvent (3, 32, 5), 0),
                                     at (juce::MidiMessage::controllerEvent (3, 0, 7), 0),
                                     at (juce::MidiMessage::controllerEvent (3, 0, 9), 0),
                                     at (juce::MidiMessage::programChange (3, 81), 0),
                                     at (juce::MidiMessage::programChange (3, 5), 1),
                                     text (5, "@KMIDI header", 2),
                                     at (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 90), 10),
                                     at (juce::MidiMessage::noteOn (5, 61, (juce::uint8) 90), 11),
                                     at (juce::MidiMessage::noteOn (3, 62, (juce::uint8) 0), 12),
                                     at (juce::MidiMessage::noteOn (5, 61, (juce::uint8) 90), 13),
                                     at (juce::MidiMessage::noteOn (3, 63, (juce::uint8) 90), 14) });
    const auto infos = analyseMidiTracks (ppqFile ({ track }));
    ASSERT_EQ (infos.size(), 1u);
    const auto& i = infos[0];
    EXPECT_EQ (i.name, "Lead");
    EXPECT_EQ (i.instrumentName, "Saw");
    // Keys 60 and 63 on channel 3 and key 61 twice on channel 5 make four notes and a tie of two
    // each.
    EXPECT_EQ (i.noteCount, 4) << "velocity 0 is no note";
    EXPECT_EQ (i.program, 81);
    EXPECT_EQ (i.bankMsb, 7);
    EXPECT_EQ (i.bankLsb, 5);
    EXPECT_EQ (i.dominantChannel, 3) << "the lowest channel wins a tie";
    EXPECT_FALSE (i.hasLyrics) << "an at-sign text is a header";
    EXPECT_FALSE (i.isDrum);
}

TEST (MidiTrackAnalysis, FormatZeroSplitByChannelUnlessMpe)
{
    const auto twoChannels = sequenceOf ({ text (5, "la", 0), at (juce::MidiMessage::programChange (1, 33), 0),
                                           at (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0),
                                           at (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0),
                                           at (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), 240) });
    {
        const auto read = throughBytes (ppqFile ({ twoChannels }), 0);
        ASSERT_EQ (read.format, 0);
        const auto entries = listImportableMidiTracks (read.file, read.format);
        // One entry for each channel with notes, lowest first. A lyric event has no channel, so it
        // is credited to the first entry alone.
        ASSERT_EQ (entries.size(), 2u);
        EXPECT_EQ (entries[0].channel, 1);
        EXPECT_EQ (midiTrackDisplayName (entries[0]), "Electric Bass (finger)");
        EXPECT_TRUE (entries[0].hasLyrics);
        EXPECT_EQ (entries[1].channel, 10);
        EXPECT_TRUE (entries[1].isDrum);
        EXPECT_FALSE (entries[1].hasLyrics);
        EXPECT_EQ (entries[1].noteCount, 2);
        EXPECT_EQ (midiTrackDisplayName (entries[1]), "Drums");
        EXPECT_EQ (suggestInstrumentForTrack (entries[1], allInstruments, "piano").instrumentId, "drums");
        EXPECT_EQ (suggestInstrumentForTrack (entries[0], allInstruments, "piano").instrumentId, "sub");
    }
    {
        auto mpe = twoChannels;
        // Controllers 101 and 100 select registered parameter 6, the MPE configuration, and
        // controller 6 then sets 15 member channels, so their order matters. MPE spreads one
        // instrument's notes over several channels, and splitting would tear it apart; the track
        // stays whole, with channel 0.
        mpe.addEvent (at (juce::MidiMessage::controllerEvent (2, 101, 0), 0));
        mpe.addEvent (at (juce::MidiMessage::controllerEvent (2, 100, 6), 0));
        mpe.addEvent (at (juce::MidiMessage::controllerEvent (2, 6, 15), 0));
        const auto read = throughBytes (ppqFile ({ mpe }), 0);
        const auto entries = listImportableMidiTracks (read.file, read.format);
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_EQ (entries[0].channel, 0);
    }
    {
        const auto read = throughBytes (ppqFile ({ twoChannels }), 1);
        EXPECT_EQ (listImportableMidiTracks (read.file, read.format).size(), 1u) << "format 1 is never split";
    }
    {
        // A track without notes is not listed but still counts: the remaining entry keeps index 1,
        // its place in the file, by which conversion finds it.
        const auto named = sequenceOf ({ text (3, "Silent", 0) });
        const auto entries = listImportableMidiTracks (ppqFile ({ named, twoChannels }), 1);
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_EQ (entries[0].trackIndex, 1);
    }
    {
        MidiTrackInfo plain;
        plain.channel = 4;
        EXPECT_EQ (midiTrackDisplayName (plain), "Channel 4");
    }
}

TEST (MidiTrackAnalysis, ImportNamesAndGeneralMidiNames)
{
    // For an unnamed track, false adds its number counted from 1, so index 2 gives Track 3, and
    // true uses the given base name alone. A track's own name wins even with true.
    MidiTrackInfo nameless;
    nameless.trackIndex = 2;
    EXPECT_EQ (midiTrackImportName (nameless, "demo", false), "demo - Track 3");
    EXPECT_EQ (midiTrackImportName (nameless, "demo", true), "demo");
    nameless.name = "Keys";
    EXPECT_EQ (midiTrackImportName (nameless, "demo", true), "Keys");

    // Programs count from 0 to 127; one step past either end gives an empty name.
    EXPECT_EQ (generalMidiProgramName (0), "Acoustic Grand Piano");
    EXPECT_EQ (generalMidiProgramName (7), "Clavi");
    EXPECT_EQ (generalMidiProgramName (80), "Lead 1 (square)");
    EXPECT_EQ (generalMidiProgramName (96), "FX 1 (rain)");
    EXPECT_EQ (generalMidiProgramName (127), "Gunshot");
    EXPECT_EQ (generalMidiProgramName (128), "");
    EXPECT_EQ (generalMidiProgramName (-1), "");
}

TEST (MidiTrackAnalysis, SuggestionTable)
{
    struct Case
    {
        const char* name;
        int program;
        bool drum;
        juce::StringArray available;
        const char* id;
        // How the id was found, as the rows show: 0 the fallback, 1 the drum flag, 2 a word in the
        // name, 3 the program.
        int source;
    };
    // Names match by whole words, so Subway is not sub, and drum outranks bass in Bass Drum. An
    // instrument that is not available is passed over: Drum Loop with just a piano on offer goes
    // on to program 0 and gets piano. Program 128 is out of range and counts as none.
    const Case cases[] = {
        { "Bass Drum", -1, false, allInstruments, "drums", 2 },
        { "Sub Bass", -1, false, allInstruments, "sub", 2 },
        { "Subway", -1, false, allInstruments, "fallback", 0 },
        { "Subway", 127, false, allInstruments, "ambient", 3 },
        { "Subway", 127, false, { "terrain", "synth" }, "terrain", 3 },
        { "Subway", 128, false, allInstruments, "fallback", 0 },
        { "Drum Loop", 0, false, { "piano" }, "piano", 3 },
        { "", -1, true, allInstruments, "drums", 1 },
        { "", -1, true, { "piano" }, "fallback", 0 },
        { "Choir", -1, false, allInstruments, "orchestra", 2 },
        { "Warm Pad", -1, false, { "water" }, "water", 2 },
        { "Gtr", -1, false, { "sampler" }, "sampler", 2 },
        { "Nothing", 33, false, allInstruments, "sub", 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiTrackInfo info;
        info.name = c.name;
        info.program = c.program;
        info.isDrum = c.drum;
        const auto s = suggestInstrumentForTrack (info, c.available, "fallback");
        EXPECT_EQ (s.instrumentId, juce::String (c.id));
        EXPECT_EQ (s.source, c.source);
    }
    MidiTrackInfo byInstrumentName;
    // With no track name set, the instrument name is searched, so Rhodes leads to piano.
    byInstrumentName.instrumentName = "Rhodes";
    EXPECT_EQ (suggestInstrumentForTrack (byInstrumentName, allInstruments, "x").instrumentId, "piano");
}

TEST (MidiTrackAnalysis, PresetMatchAndWords)
{
    // Brackets, plus signs and blanks separate words, and repeats are kept.
    EXPECT_EQ (splitIntoLowercaseWords ("Lead 8 (bass + lead)"), juce::StringArray ({ "lead", "8", "bass", "lead" }));
    // Words of the instrument's own name and the bare number are left out, so Electric Piano 1 for
    // Piano leaves electric, which one preset contains.
    EXPECT_EQ (matchPresetToProgramName ("Electric Piano 1", "Piano", { "Init", "Electric Dream", "Bright Keys" }),
               "Electric Dream");
    // Two presets now contain electric, and with no single match the answer is empty.
    EXPECT_EQ (matchPresetToProgramName ("Electric Piano 1", "Piano",
                                         { "Init", "Electric Dream", "Bright Keys", "Electric Glass" }),
               "");
    EXPECT_EQ (matchPresetToProgramName ("", "Piano", { "Electric" }), "");
    EXPECT_EQ (matchPresetToProgramName ("Piano 1", "Piano", { "Piano One" }), "") << "no wanted words";
    // Case is ignored in the comparison, and the preset comes back as spelled in the list.
    EXPECT_EQ (matchPresetToProgramName ("Electric Piano 1", "Piano", juce::StringArray ({ "init", "electric" })), "electric");
}

TEST (MidiNoteClip, LengthsSmpteAndVelocityZero)
{
    {
        const auto clip = convertMidiFileToNoteContent (ppqFile ({ sequenceOf ({ text (3, "x", 0) }) }), 2.0);
        EXPECT_EQ (clip.sequence.getNumEvents(), 0);
        EXPECT_EQ (clip.lengthBeats, 4.0);
    }
    // Length is rounded up to bars of 4 beats: 7680 / 480 = 16 stays 16, while one tick more gives
    // 20. The controller at tick 8000 lies past beat 16 and would make the first case 20 too, so
    // length comes from the notes alone.
    for (const auto& [offTick, length] : std::vector<std::pair<double, double>> { { 7680.0, 16.0 }, { 7681.0, 20.0 } })
    {
        const auto file = ppqFile ({ sequenceOf ({ at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0),
                                                   at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), offTick),
                                                   at (juce::MidiMessage::controllerEvent (1, 7, 100), 8000) }) });
        const auto clip = convertMidiFileToNoteContent (throughBytes (file, 1).file, 2.0);
        EXPECT_EQ (clip.lengthBeats, length);
        ASSERT_EQ (clip.sequence.getNumEvents(), 2) << "the velocity-0 note-on stays as the note's end";
        EXPECT_EQ (clip.sequence.getIndexOfMatchingKeyUp (0), 1);
    }
    {
        // 25 frames, 40 ticks per frame: 1000 ticks a second; a note at 2 s.
        juce::MidiFile smpte;
        smpte.setSmpteTimeFormat (25, 40);
        smpte.addTrack (sequenceOf ({ at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 2000),
                                      at (juce::MidiMessage::noteOff (1, 60), 2500) }));
        const auto read = throughBytes (smpte, 1);
        const auto clip = convertMidiFileToNoteContent (read.file, 2.0);
        ASSERT_EQ (clip.sequence.getNumEvents(), 2);
        // The argument 2.0 is beats per second, needed here because SMPTE ticks measure time: 2000
        // ticks are 2 s, so beat 4, and 2500 ticks are beat 5.
        EXPECT_NEAR (clip.sequence.getEventTime (0), 4.0, 1.0e-9);
        EXPECT_NEAR (clip.sequence.getEventTime (1), 5.0, 1.0e-9);
    }
}

TEST (MidiNoteClip, OverlappingNotesFirstOpenedFirstClosedAndSelections)
{
    const auto track = sequenceOf ({ at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0),
                                     at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 240),
                                     at (juce::MidiMessage::noteOff (1, 60), 480),
                                     at (juce::MidiMessage::noteOff (1, 60), 960),
                                     at (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0),
                                     at (juce::MidiMessage::noteOff (10, 36), 120) });
    const auto file = ppqFile ({ track, track });
    const auto clip = convertMidiFileToNoteContent (file, 2.0);
    // Per track: on 0, on 0.5, off 1, off 2: the first on takes the off at 1.
    const auto& s = clip.sequence;
    // The same track is merged in twice, so events come doubled and their positions are not fixed.
    // Each key-60 pair is therefore checked by its times, in either allowed form.
    for (int i = 0; i < s.getNumEvents(); ++i)
        if (s.getEventPointer (i)->message.isNoteOn() && s.getEventPointer (i)->message.getNoteNumber() == 60)
        {
            const auto on = s.getEventTime (i);
            const auto off = s.getTimeOfMatchingKeyUp (i);
            EXPECT_TRUE ((on == 0.0 && off == 1.0) || (on == 0.5 && off == 2.0)) << on << " " << off;
        }

    // The channel left at its default takes the whole track, while 10 limits the entry to that
    // channel.
    MidiTrackInfo whole, drumsOfSecond;
    whole.trackIndex = 0;
    drumsOfSecond.trackIndex = 1;
    drumsOfSecond.channel = 10;
    const auto picked = convertMidiTracksToNoteContent (file, 2.0, { whole, drumsOfSecond, whole });
    // Track 0 gives its 6 events once though it is listed twice, and channel 10 of track 1 gives
    // 2.
    EXPECT_EQ (picked.sequence.getNumEvents(), 6 + 2) << "each event once however many entries match";
    EXPECT_TRUE (picked.lyrics.isEmpty());

    const auto onlyDrums = convertMidiTracksToNoteContent (file, 2.0, { drumsOfSecond });
    ASSERT_EQ (onlyDrums.sequence.getNumEvents(), 2);
    EXPECT_EQ (onlyDrums.sequence.getEventPointer (0)->message.getChannel(), 10);
}

// A note held across a repeat of its pitch keeps its length, as MIDI readers pair it.
TEST (MidiNoteClip, OneTrackOverlapPairsFirstInFirstOut)
{
    const auto track = sequenceOf ({ at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0),
                                     at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 240),
                                     at (juce::MidiMessage::noteOff (1, 60), 480),
                                     at (juce::MidiMessage::noteOff (1, 60), 960) });
    const auto clip = convertMidiFileToNoteContent (ppqFile ({ track }), 2.0);
    const auto& s = clip.sequence;
    ASSERT_EQ (s.getNumEvents(), 4);
    // The first on takes the off at tick 480, beat 1, and the second the one at tick 960, beat 2.
    // Closing the latest note first would give 2.0 and 1.0.
    EXPECT_EQ (s.getTimeOfMatchingKeyUp (0), 1.0);
    EXPECT_EQ (s.getTimeOfMatchingKeyUp (1), 2.0);

    // Ons at beats 0 and 2, offs at 2.5 and 4: the first note lasts 2.5 beats, the second 2.
    const auto held = sequenceOf ({ at (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0),
                                    at (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 960),
                                    at (juce::MidiMessage::noteOff (1, 64), 1200),
                                    at (juce::MidiMessage::noteOff (1, 64), 1920) });
    // Read as the import reads a file: unpaired, so the reader adds no note-off at the repeat.
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE (ppqFile ({ held }).writeTo (bytes, 1));
    juce::MemoryInputStream in (bytes.getData(), bytes.getDataSize(), false);
    juce::MidiFile read;
    // throughBytes does not fit here because it reads with pairing on; with false the four events
    // arrive as written and the converter has to pair them.
    ASSERT_TRUE (read.readFrom (in, false));
    const auto heldClip = convertMidiFileToNoteContent (read, 2.0);
    ASSERT_EQ (heldClip.sequence.getNumEvents(), 4);
    EXPECT_EQ (heldClip.sequence.getTimeOfMatchingKeyUp (0) - heldClip.sequence.getEventTime (0), 2.5);
    EXPECT_EQ (heldClip.sequence.getTimeOfMatchingKeyUp (1) - heldClip.sequence.getEventTime (1), 2.0);
}

TEST (MidiNoteClip, LyricsTable)
{
    struct Case
    {
        const char* name;
        std::vector<juce::String> syllables;
        const char* expected;
    };
    // A blank, slash or backslash at the end of a syllable closes the word, shown as a bar; other
    // syllables are joined by a blank. Hel has no such mark and lo has one, which gives Hel lo |
    // world. Marks before the first word or after the last leave no bar.
    const Case cases[] = {
        { "word ends", { "Hel", "lo ", "world" }, "Hel lo | world" },
        { "header and lone slash", { "@KMIDI KARAOKE FILE", "One", "/", "two\\", "three" }, "One | two | three" },
        { "leading slash stays", { "/New", "line" }, "/New line" },
        { "no separators at the ends", { "/", "a ", " ", "b/", "/" }, "a | b" },
        { "hyphen dropped", { "hap -", "py" }, "hap py" },
        { "line breaks are blanks", { "\r\nla\tla " }, "la la" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<MidiTextEvent> events;
        for (size_t i = 0; i < c.syllables.size(); ++i)
            events.push_back ({ (double) i, 0, (int) i, c.syllables[i] });
        EXPECT_EQ (buildLyricsText (events), juce::String (c.expected));
    }
    // The pair is the cleaned text and whether a word ends there. A lone slash has no text but
    // ends the word before it; an at-sign line is dropped without ending one.
    EXPECT_EQ (cleanLyricSyllable ("/"), std::make_pair (juce::String(), true));
    EXPECT_EQ (cleanLyricSyllable ("@T title"), std::make_pair (juce::String(), false));
}

TEST (MidiNoteClip, LyricEventsWinOverTextEventsAcrossTracks)
{
    const auto first = sequenceOf ({ text (1, "Title", 0), text (1, "ignored", 10),
                                     at (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0),
                                     at (juce::MidiMessage::noteOff (1, 60), 480) });
    // Ticks decide the order: a at tick 5 comes before sing at 20 although it is given later.
    // These lyric events are enough for the type-1 texts in the other track to be ignored.
    const auto second = sequenceOf ({ text (5, "sing ", 20), text (5, "a", 5) });
    const auto clip = convertMidiFileWithLyrics (throughBytes (ppqFile ({ first, second }), 1).file, 2.0);
    EXPECT_EQ (clip.lyrics, "a sing");
    EXPECT_EQ (clip.sequence.getNumEvents(), 2);

    // Without lyric events the plain texts are used, title included.
    EXPECT_EQ (extractMidiLyricsText (ppqFile ({ first })), "Title ignored");

    // Type 5 in track 1; eventIndex is the place in the time-sorted sequence, hence 0 for a. A
    // track index past the end gives an empty list.
    const auto events = collectTrackTextEvents (ppqFile ({ first, second }), 5, 1);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].text, "a");
    EXPECT_EQ (events[0].eventIndex, 0);
    EXPECT_EQ (events[1].eventIndex, 1);
    EXPECT_TRUE (collectTrackTextEvents (ppqFile ({ first }), 5, 7).empty());
}

// Hostile files as bytes: lying chunk sizes, many empty tracks, running
// status without a status byte. Reading either fails or gives a file the
// analysis and conversion handle.
TEST (MidiImportHostile, LyingHeadersAndChunks)
{
    // Takes ints because constants above 127 in a list of signed char would be a narrowing error.
    const auto bytes = [] (std::initializer_list<int> values)
    {
        juce::MemoryBlock b;
        for (auto v : values)
        {
            const auto c = (char) v;
            b.append (&c, 1);
        }
        return b;
    };
    const std::vector<juce::MemoryBlock> files = {
        // 65535 tracks announced, one present, its length far past the end.
        bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0xff, 0xff, 1, 0xe0, 'M', 'T', 'r', 'k', 0x7f, 0xff, 0xff, 0xff, 0, 0x90, 60, 100 }),
        // A delta time of endless continuation bytes.
        bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xe0, 'M', 'T', 'r', 'k', 0, 0, 0, 8, 0xff, 0xff, 0xff, 0xff, 0xff,
                 0xff, 0xff, 0xff }),
        // Data bytes before any status byte, then a meta event longer than the track.
        bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 'M', 'T', 'r', 'k', 0, 0, 0, 9, 0, 60, 100, 0, 0xff, 0x05, 0x7f, 'a',
                 'b' }),
    };
    for (const auto& file : files)
    {
        juce::MemoryInputStream in (file, false);
        juce::MidiFile midi;
        int format = -1;
        if (! midi.readFrom (in, true, &format))
            continue;
        const auto entries = listImportableMidiTracks (midi, format);
        // Conversion looks tracks up by this index, so it must stay below the number of tracks
        // actually read, whatever the header announced.
        for (const auto& e : entries)
            EXPECT_LT (e.trackIndex, midi.getNumTracks());
        const auto clip = convertMidiFileWithLyrics (midi, 2.0);
        EXPECT_GE (clip.lengthBeats, 4.0);
        EXPECT_TRUE (std::isfinite (clip.lengthBeats));
        // Event times are worked out from the file's time format, so a damaged header must not let
        // infinity or NaN into them.
        for (const auto* e : clip.sequence)
            EXPECT_TRUE (std::isfinite (e->message.getTimeStamp()));
    }
}

TEST (MidiImportHostile, NotesWithATopBitDataByteAreLeftOut)
{
    // Channel 16, key 0xff on and off around a good note 60.
    const unsigned char bytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xe0, 'M', 'T', 'r', 'k', 0, 0, 0, 21,
                                    0, 0x9f, 0xff, 0x40, 0, 0x90, 60, 100, 0x83, 0x60, 0x8f, 0xff, 0, 0, 0x80, 60, 0,
                                    0, 0xff, 0x2f, 0 };
    juce::MemoryInputStream in (bytes, sizeof (bytes), false);
    juce::MidiFile midi;
    int format = -1;
    ASSERT_TRUE (midi.readFrom (in, true, &format));
    const auto clip = convertMidiFileWithLyrics (midi, 2.0);
    // The on and off of note 60 remain; the bad key, above the highest MIDI note 127, is gone on
    // both sides, so the good pair sits at indexes 0 and 1.
    ASSERT_EQ (clip.sequence.getNumEvents(), 2);
    EXPECT_EQ (clip.sequence.getEventPointer (0)->message.getNoteNumber(), 60);
    EXPECT_EQ (clip.sequence.getIndexOfMatchingKeyUp (0), 1);
    EXPECT_EQ (clip.lengthBeats, 4.0);
}

TEST (MidiMetaText, TextIsReadInsideTheEventsOwnBytesAndDamagedUtf8AsLatin1)
{
    // A raw message is 0xff, the meta type, a declared length and the text. A length beyond the
    // bytes present is cut to what is there. Text that is not valid UTF-8 is read one byte per
    // character, so a cut-off 0xc3 becomes a character of its own.
    const struct
    {
        std::vector<juce::uint8> raw;
        juce::String text;
    } cases[] = {
        {{0xff, 0x03, 0x04, 'B', 'a', 's', 's'}, "Bass"},
        {{0xff, 0x03, 0x03, 'C', 0xc3, 0xa9}, juce::String::fromUTF8 ("C\xc3\xa9")},      // UTF-8
        {{0xff, 0x03, 0x04, 'C', 'a', 'f', 0xe9}, juce::String::fromUTF8 ("Caf\xc3\xa9")}, // Latin-1
        {{0xff, 0x03, 0x03, 'A', 'b', 0xc3}, juce::String::fromUTF8 ("Ab\xc3\x83")},       // cut-off sequence
        {{0xff, 0x03, 0x09, 'A', 'b'}, "Ab"},                                            // declared longer than it is
        {{0xff, 0x03, 0x00}, ""},
    };
    for (const auto& c : cases)
    {
        const juce::MidiMessage m (c.raw.data(), (int) c.raw.size());
        SCOPED_TRACE (c.text);
        EXPECT_EQ (Virodad::midiMetaEventText (m), c.text);
    }
    // A note-on has no meta text, so its key and velocity must not be read as letters.
    EXPECT_EQ (Virodad::midiMetaEventText (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90)), "");
}
