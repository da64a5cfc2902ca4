/*
 * Takes Reaper projects through the whole import: text on disk, mapping to a project document,
 * media copied beside it, then loading and rendering. The fixture builds a folder with a project,
 * two audio files and a text file, and importReaperProject writes a new project folder under
 * destination. Tests look at the result's warnings, the written JSON, the loaded engine state and
 * the rendered audio. At 120 bpm a second is two beats, which is how most expected positions
 * follow from the text. Further tests cover number reading, MIDI bytes and the rules for finding
 * and copying media.
 */
#include "Common/AudioFormats.h"
#include "interchange/rpp/ReaperImport.h"
#include "interchange/rpp/ReaperProjectMapping.h"

#include "app/headless/HeadlessProjectLoad.h"
#include "engine/Track.h"
#include "engine/export/SongExport.h"

#include "support/DecimalCommaLocale.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

// A ".rpp" written by hand from the documented text format, imported into a
// new folder, loaded through the ordinary loader and rendered headless.
namespace
{
constexpr double rate = 44100.0;

// Writes a mono 24-bit file of one steady level, so a rendered level tells which file is sounding.
void writeConstant (const juce::File& file, float level, double seconds)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> audio (1, (int) (seconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, level);
    juce::WavAudioFormat wav;
    // A juce file output stream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    // The writer takes over the released stream and completes the file when it is destroyed at the
    // end of the function.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Positions are in seconds. The two MARKER 5 lines form one region from 4 to 8 s. Colour 16777471
// is 16777216 + 255, with red in the low byte, and the meter value 262147 is 4 * 65536 + 3, which
// is 3/4. In a PT line the shape follows the value: 1 is square, 0 linear, 2 curved. The MIDI
// deltas are at 960 a quarter, so the notes start at ticks 0 and 960. The four WAVE items each
// test another media outcome: found, moved, not audio, missing.
const char* projectText = R"rpp(<REAPER_PROJECT 0.1 "6.80/linux-x86_64" 1700000000
  TEMPO 120 4 4
  SELECTION 1 3
  LOOP 1
  MASTER_VOLUME 0.9 0 -1 -1 1
  MARKER 1 2 "Verse" 0 0
  MARKER 2 0.5 "" 0 0
  MARKER 5 4 "Chorus" 1 16777471
  MARKER 5 8 "" 1
  <TEMPOENVEX
    ACT 1 -1
    PT 0 120 1
    PT 8 120 0 262147
    PT 12 90 1
  >
  <MASTERFXLIST
    <VST "VST: ReaEQ (Cockos)" reaeq.dll 0 ""
    >
  >
  <TRACK {0A1B}
    NAME "Keys"
    PEAKCOL 16777471
    VOLPAN 0.5 -0.25 -1 -1 1
    MUTESOLO 0 0 0
    REC 1 0 1 0 0 0 0
    <VOLENV2
      ACT 1 -1
      PT 0 1 1
      PT 2 2 2
    >
    <MUTEENV
      PT 0 1
    >
    <ITEM
      POSITION 0.5
      LENGTH 2
      NAME "Riff"
      <SOURCE MIDI
        HASDATA 1 960 QN
        E 0 90 3c 64
        E 480 80 3c 00
        E 480 90 40 50
        E 960 80 40 00
        E 0 b0 07 64
      >
    >
  >
  <TRACK
    ISBUS 1 1
    <ITEM
      POSITION 1
      LENGTH 0.5
      <SOURCE WAVE
        FILE "Media\level.wav"
      >
    >
    <ITEM
      POSITION 3
      LENGTH 0.5
      <SOURCE WAVE
        FILE "C:\Users\someone\Old Place\moved.wav"
      >
    >
    <ITEM
      POSITION 4
      LENGTH 0.5
      <SOURCE WAVE
        FILE "notes.txt"
      >
    >
    <ITEM
      POSITION 4.5
      LENGTH 0.5
      <SOURCE WAVE
        FILE "gone.wav"
      >
    >
  >
>
)rpp";

class ReaperImport : public ::testing::Test
{
protected:
    // The order of these members matters, as each one is initialised from those above it. The
    // unique name is used for a folder, which TearDown has to delete with its contents.
    juce::TemporaryFile scratchName;
    juce::File scratch = scratchName.getFile();
    juce::File rppFolder = scratch.getChildFile ("Old Song");
    juce::File destination = scratch.getChildFile ("Projects");

    // moved.wav lies in a subfolder the project does not name, and gone.wav is not made at all.
    // The levels 0.5 and 0.25 keep the two audio files apart in the render.
    void SetUp() override
    {
        rppFolder.createDirectory();
        destination.createDirectory();
        writeConstant (rppFolder.getChildFile ("Media/level.wav"), 0.5f, 1.0);
        writeConstant (rppFolder.getChildFile ("Audio/Deep/moved.wav"), 0.25f, 1.0);
        rppFolder.getChildFile ("notes.txt").replaceWithText ("private words, no audio");
        rppFolder.getChildFile ("Song.rpp").replaceWithText (projectText);
    }
    void TearDown() override { scratch.deleteRecursively(); }
};

TEST_F (ReaperImport, TheImportedProjectLoadsAndRendersNotesAndSamplesWhereTheyWere)
{
    const auto result = Virodad::importReaperProject (rppFolder.getChildFile ("Song.rpp"), destination);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.projectFile, destination.getChildFile ("Song/Song.kelv"));
    // The comparison covers wording, counts and order, so a new or reworded warning in the
    // importer needs a change here too.
    EXPECT_EQ (result.warnings, juce::StringArray ({
        "1 region(s) were imported as markers at their start position.",
        "Effect 'VST: ReaEQ (Cockos)' on the master was not imported (v1 does not import FX chains).",
        "Folder track 'Track 2' routing was flattened (its child tracks were imported as top-level tracks).",
        "1 MIDI controller/pitch-bend/pressure event(s) were skipped (v1 imports notes only).",
        "1 envelope(s) other than track volume/pan were skipped.",
        "1 envelope point(s) with curved shapes were imported as linear.",
        "Linear tempo ramps were imported; Virodad interpolates ramps linearly in beats (Reaper: linearly in time), "
        "so positions inside a ramp may shift by a fraction of a beat. All tempo points are exact.",
        "Media 'notes.txt' is not an audio file and was not copied - that clip will be silent.",
        "Could not find media 'gone.wav' - that clip will be silent.",
    })) << result.warnings.joinIntoString ("\n");
    const auto copied = destination.getChildFile ("Song").findChildFiles (juce::File::findFiles, true);
    EXPECT_EQ (copied.size(), 3) << "the project file and the two audio files, never the text";

    const auto text = result.projectFile.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto document = juce::JSON::parse (text);
    // Markers are sorted by position: "Marker 2" at 0.5 s comes before "Verse" at 2 s and gets its
    // name from its id, as its own is empty. The region starts at beat 8 and is (8 - 4) * 2 = 8
    // beats long.
    const auto markers = *document["global"]["markers"].getArray();
    ASSERT_EQ (markers.size(), 3);
    EXPECT_EQ (markers[0]["name"].toString(), "Marker 2");
    EXPECT_EQ ((double) markers[0]["beat"], 1.0);
    EXPECT_EQ (markers[1]["name"].toString(), "Verse");
    EXPECT_EQ (markers[2]["comment"].toString(), "Region, 8.0 beats");
    EXPECT_EQ ((int) markers[2]["color"], (int) 0xffff0000u);
    const auto meters = *document["global"]["meterPoints"].getArray();
    ASSERT_EQ (meters.size(), 2);
    EXPECT_EQ ((int) meters[1]["bar"], 4) << "16 beats of 4/4 before the change at 8 s";
    EXPECT_EQ ((int) meters[1]["numerator"], 3);
    EXPECT_EQ ((int) meters[1]["denominator"], 4);
    // Three PT lines give three points, though just the second carries a meter. That one lies at 8
    // s, which is beat 16.
    const auto tempo = *document["global"]["tempoPoints"].getArray();
    ASSERT_EQ (tempo.size(), 3);
    EXPECT_FALSE (tempo[0].getDynamicObject()->hasProperty ("ramp")) << "a square point holds";
    EXPECT_TRUE ((bool) tempo[1]["ramp"]) << "a linear point ramps to the next";
    EXPECT_EQ ((double) tempo[1]["beat"], 16.0);
    // The selection from 1 to 3 s becomes beats 2 to 6.
    EXPECT_EQ ((double) document["global"]["loopStartBeat"], 2.0);
    EXPECT_EQ ((double) document["global"]["loopEndBeat"], 6.0);
    EXPECT_TRUE ((bool) document["global"]["isLoopingEnabled"]);
    EXPECT_EQ (document["tracks"][0]["customColor"].toString(), "ffff0000");
    const auto volume = document["tracks"][0]["automationLanes"][0];
    EXPECT_EQ ((double) volume["points"][0]["value"], 0.5);
    EXPECT_TRUE ((bool) volume["points"][0]["hold"]);

    Virodad::HeadlessRender::EngineSet set;
    ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (result.projectFile, rate, set), "");
    const auto& s = set.state;
    ASSERT_EQ (s.tracks.size(), 2u);
    EXPECT_EQ (s.tracks[0].name, "Keys");
    EXPECT_EQ ((int) s.tracks[0].type, 0);
    EXPECT_FLOAT_EQ (s.tracks[0].volume, 0.5f);
    EXPECT_FLOAT_EQ (s.tracks[0].pan, -0.25f);
    EXPECT_EQ (s.tracks[1].name, "Track 2");
    EXPECT_FLOAT_EQ (s.project.masterVolume, 0.9f);
    ASSERT_GE (s.project.tempoPoints.size(), 3u);

    // The notes play where Reaper played them: 0.5 s and 1.0 s, on the sample.
    auto* keys = set.engine.getTrack (0);
    // Time stamps here are in seconds. The item starts at 0.5 s and the second note 960 ticks, one
    // quarter or 0.5 s, later; multiplied by the rate, that is frames 22050 and 44100.
    std::vector<double> onsets;
    for (int i = 0; i < keys->notesCopy.getNumEvents(); ++i)
        if (keys->notesCopy.getEventPointer (i)->message.isNoteOn())
            onsets.push_back (keys->notesCopy.getEventPointer (i)->message.getTimeStamp());
    ASSERT_EQ (onsets.size(), 2u);
    EXPECT_EQ (juce::roundToInt (onsets[0] * rate), 22050);
    EXPECT_EQ (juce::roundToInt (onsets[1] * rate), 44100);

    // The samples sound from 1 s and 3 s for half a second each, at their levels.
    VirodadTest::SongExportArgs request;
    request.file = scratch.getChildFile ("render.wav");
    request.startSeconds = 0.0;
    request.endSeconds = 5.0;
    // With 32 bits and no dither, silence can be compared with exactly 0.0f below.
    request.bitDepth = 32;
    request.dither = false;
    // Soloing the sample track keeps the notes of "Keys" out of the measured levels.
    request.soloTrackIndex = 1;
    juce::String error;
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (set.engine, request, error)) << error;
    juce::AudioFormatManager formats;
    Virodad::registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (request.file));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const auto level = [&audio] (int from, int count) { return audio.getMagnitude (0, from, count); };
    // The windows stay clear of the clip edges: 64 frames short of the start at 44100, and 2000
    // frames past the start and past the end at 66150. The second silent window ends at frame
    // 112250, before the next clip at 132300.
    EXPECT_EQ (level (0, 44100 - 64), 0.0f);
    EXPECT_GT (level (44100 + 2000, 10000), 0.1f);
    EXPECT_EQ (level (66150 + 2000, 44100), 0.0f);
    // Both values are taken 0.25 s into their clips. Their ratio, 0.25 / 0.5, does not depend on
    // the track or master gain that both share.
    const float first = audio.getSample (0, 44100 + 11025);
    const float second = audio.getSample (0, 3 * 44100 + 11025);
    EXPECT_NEAR (second / first, 0.5f, 0.01f) << "the moved file was found below the project folder";
    EXPECT_EQ (level (4 * 44100, 44100), 0.0f) << "the text and the missing file stay silent";
}

TEST_F (ReaperImport, FoldersAndFailures)
{
    const auto rpp = rppFolder.getChildFile ("Song.rpp");
    ASSERT_TRUE (Virodad::importReaperProject (rpp, destination).ok);
    // A second import must leave the first one alone: the folder gets a number while the project
    // file keeps its name.
    const auto again = Virodad::importReaperProject (rpp, destination);
    ASSERT_TRUE (again.ok);
    EXPECT_EQ (again.projectFile, destination.getChildFile ("Song (2)/Song.kelv"));

    const auto empty = rppFolder.getChildFile ("empty.rpp");
    empty.create();
    EXPECT_EQ (Virodad::importReaperProject (empty, destination).error, "The file is empty or could not be read.");
    EXPECT_EQ (Virodad::importReaperProject (rppFolder.getChildFile ("none.rpp"), destination).error,
               "File not found: " + rppFolder.getChildFile ("none.rpp").getFullPathName());
    const auto wrong = rppFolder.getChildFile ("wrong.rpp");
    wrong.replaceWithText ("<OTHER\n>\n");
    EXPECT_EQ (Virodad::importReaperProject (wrong, destination).error, "Root chunk is <OTHER>, expected <REAPER_PROJECT>.");
    // The mapping works on text alone. A project without a TEMPO line gets 120 bpm and no warning.
    const auto bare = Virodad::mapReaperProject ("<REAPER_PROJECT\n>\n", "T");
    ASSERT_TRUE (bare.ok);
    EXPECT_TRUE (bare.warnings.isEmpty());
    EXPECT_EQ ((double) bare.project["global"]["bpm"], 120.0);
    EXPECT_EQ (bare.project["tracks"].size(), 0);
}

// Numbers in a project are plain decimals, whatever locale the program runs
// under: no hexadecimal, no infinities, and a comma ends the number.
TEST_F (ReaperImport, NumbersReadAsPlainDecimalsUnderEveryLocale)
{
    // Reading stops at the first character that cannot continue a decimal: "2,5" gives 2, "0x10"
    // gives 0, "3e" gives 3. "1e999" is too large for a double and gives 0, and a marker at -2 s
    // is held at 0.
    const struct
    {
        const char* name;
        const char* position;
        double seconds;
    } cases[] = {
        {"Plain", "1.5", 1.5},      {"Comma", "2,5", 2.0},         {"Hex", "0x10", 0.0},
        {"HexFloat", "0x1p3", 0.0}, {"Infinite", "inf", 0.0},      {"NotANumber", "nan", 0.0},
        {"Signed", "+0.75e1", 7.5}, {"Point", ".25", 0.25},        {"Trailing", "4.5s", 4.5},
        {"BareExponent", "3e", 3.0}, {"Huge", "1e999", 0.0},      {"Negative", "-2", 0.0},
    };
    juce::String text = "<REAPER_PROJECT 0.1 \"6.0\" 0\n  TEMPO 1.2e2 4 4\n";
    int id = 1;
    for (const auto& c : cases)
        text << "  MARKER " << id++ << " " << c.position << " \"" << c.name << "\" 0\n";
    text << ">\n";
    const auto rpp = rppFolder.getChildFile ("Numbers.rpp");
    rpp.replaceWithText (text);

    // An ASSERT that fails in here leaves the lambda, not the test. Each call imports into a
    // folder of its own, so the second run reads a freshly written document.
    const auto check = [&] (const juce::String& locale)
    {
        const auto result = Virodad::importReaperProject (rpp, destination);
        ASSERT_TRUE (result.ok) << result.error;
        const auto document = juce::JSON::parse (result.projectFile.loadFileAsString());
        EXPECT_EQ ((double) document["global"]["bpm"], 120.0) << locale;
        const auto* markers = document["global"]["markers"].getArray();
        ASSERT_NE (markers, nullptr) << locale;
        for (const auto& c : cases)
        {
            // Markers are looked up by name because sorting by position changes their order, and
            // several of them share position 0.
            const auto* found = std::find_if (markers->begin(), markers->end(),
                                              [&] (const juce::var& m) { return m["name"].toString() == c.name; });
            ASSERT_NE (found, markers->end()) << c.name;
            EXPECT_EQ ((double) (*found)["beat"], c.seconds * 2.0) << c.name << " \"" << c.position << "\" " << locale;
        }
    };
    check ("in the program's locale");
    // Built after the first check, so that one runs under the program's own locale. If the locale
    // cannot be made, the test is marked as skipped, but the first check has been done.
    const VirodadTest::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    check ("under a decimal comma");
}

// MIDI event bytes are whole hexadecimal numbers: one written with more digits than a byte has clamps
// to 127 instead of reading as its last digits; the status keeps its low byte for the kind and channel.
TEST_F (ReaperImport, MidiEventBytesWithExtraDigitsClampInsteadOfWrapping)
{
    // "100003e" gives 127, where its last two digits alone would give 62. Leading zeros do no
    // harm: the long "42" is still 66. The pitch that starts with twenty f digits exceeds 64 bits
    // and must clamp as well. Status "1000092" keeps 0x92, a note-on that the 82 below it ends.
    const struct
    {
        const char* status;
        const char* pitch;
        const char* velocity;
        const char* off;
        int note, noteVelocity;
    } cases[] = {
        {"90", "3c", "64", "80", 60, 100},
        {"90", "100003e", "64", "80", 127, 100},
        {"91", "40", "1000050", "81", 64, 127},
        {"1000092", "41", "40", "82", 65, 64},
        {"93", "0000000000000000000042", "7f", "83", 66, 127},
        {"94", "ffffffffffffffffffff43", "01", "84", 127, 1},
    };
    juce::String text = "<REAPER_PROJECT 0.1 \"6.0\" 0\n  TEMPO 120 4 4\n  <TRACK\n    NAME \"Keys\"\n"
                        "    <ITEM\n      POSITION 0\n      LENGTH 8\n      <SOURCE MIDI\n        HASDATA 1 960 QN\n";
    // Each note lasts 480 ticks and the next starts as it ends, so the notes come out in table
    // order and can be compared by index. All six take 2880 ticks, 1.5 s, well inside the item's 8
    // s.
    for (const auto& c : cases)
        text << "        E 0 " << c.status << " " << c.pitch << " " << c.velocity << "\n"
             << "        E 480 " << c.off << " " << c.pitch << " 00\n";
    text << "      >\n    >\n  >\n>\n";
    const auto rpp = rppFolder.getChildFile ("Bytes.rpp");
    rpp.replaceWithText (text);

    const auto result = Virodad::importReaperProject (rpp, destination);
    ASSERT_TRUE (result.ok) << result.error;
    // The note-off repeats the same pitch text, so both ends of a note have to clamp alike to be
    // paired.
    EXPECT_FALSE (result.warnings.joinIntoString ("\n").containsIgnoreCase ("unterminated")) << "each note-off found its note";
    const auto document = juce::JSON::parse (result.projectFile.loadFileAsString());
    const auto* notes = document["contents"][0]["notesData"].getArray();
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->size(), (int) std::size (cases));
    for (int i = 0; i < notes->size(); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ ((int) (*notes)[i]["note"], c.note) << c.status << " " << c.pitch << " " << c.velocity;
        EXPECT_EQ ((int) (*notes)[i]["velocity"], c.noteVelocity) << c.status << " " << c.pitch << " " << c.velocity;
    }
}

TEST_F (ReaperImport, TheMediaSearchFollowsNoLinks)
{
    const auto outside = scratch.getChildFile ("outside");
    writeConstant (outside.getChildFile ("hidden.wav"), 0.5f, 0.1);
    // hidden.wav can be reached from the project folder through this link alone, so an empty
    // result shows that the search did not go through it.
    ASSERT_TRUE (outside.createSymbolicLink (rppFolder.getChildFile ("link"), true));
    EXPECT_EQ (Virodad::resolveReaperMedia ("D:\\x\\hidden.wav", rppFolder), juce::File());
    EXPECT_EQ (Virodad::resolveReaperMedia ("Media\\level.wav", rppFolder), rppFolder.getChildFile ("Media/level.wav"));
    // Nothing exists at this absolute path, so the file name is searched for in the subfolders.
    EXPECT_EQ (Virodad::resolveReaperMedia ("/stale/moved.wav", rppFolder), rppFolder.getChildFile ("Audio/Deep/moved.wav"));
}

// An absolute path names the file as written; only other paths read a backslash as a separator.
TEST_F (ReaperImport, AnAbsolutePathIsLookedUpAsWritten)
{
    // Here the backslash is part of the file name. The file lies outside the project folder, so a
    // search by name below that folder could not find it either.
    const auto odd = scratch.getChildFile ("elsewhere").getChildFile ("take\\one.wav");
    writeConstant (odd, 0.5f, 0.1);
    ASSERT_TRUE (odd.existsAsFile());
    EXPECT_EQ (Virodad::resolveReaperMedia (odd.getFullPathName(), rppFolder), odd);
}
} // namespace

// Media that is no regular file (a device that never ends, a FIFO that never
// answers) is neither read nor copied: the clip is silent and says so.
TEST_F (ReaperImport, MediaThatIsNoRegularFileIsNotCopied)
{
    const auto fifo = rppFolder.getChildFile ("pipe.wav");
    // Opening a FIFO for reading waits for a writer, and none comes here: an import that opened it
    // would hang.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto rpp = rppFolder.getChildFile ("Devices.rpp");
    rpp.replaceWithText ("<REAPER_PROJECT 0.1\n  <TRACK\n    <ITEM\n      POSITION 0\n      LENGTH 1\n      <SOURCE WAVE\n"
                         "        FILE \"/dev/zero\"\n      >\n    >\n    <ITEM\n      POSITION 2\n      LENGTH 1\n"
                         "      <SOURCE WAVE\n        FILE \"pipe.wav\"\n      >\n    >\n  >\n>\n");
    const auto result = Virodad::importReaperProject (rpp, destination);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_TRUE (result.warnings.contains (
        "Media '/dev/zero' is not a regular file of a sample's size and was not copied - that clip will be silent."))
        << result.warnings.joinIntoString ("\n");
    EXPECT_TRUE (result.warnings.contains (
        "Media 'pipe.wav' is not a regular file of a sample's size and was not copied - that clip will be silent."))
        << result.warnings.joinIntoString ("\n");
    // A copy of either source would show up as a second file in the new project folder.
    const auto written = result.projectFile.getParentDirectory().findChildFiles (juce::File::findFiles, true);
    ASSERT_EQ (written.size(), 1);
    EXPECT_EQ (written[0], result.projectFile);
}
