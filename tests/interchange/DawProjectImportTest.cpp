/*
 * Pins how a DAWproject document turns into the program's own project, at two depths. Some tests
 * build XML text from small helpers and look straight at the resulting var tree; the fixture-based
 * ones write a zip into a scratch folder, import it, then look at the files made, the saved
 * project and the warnings. One test goes a step further and opens the imported document as
 * application state. Where a full warning list is expected, its wording and order both count.
 * Tracks, clips and notes are looked up by index, so their order in the source XML matters to the
 * expectations.
 */
#include "interchange/dawproject/DawProjectArchive.h"
#include "interchange/dawproject/DawProjectImport.h"

#include "DawProjectTestArchives.h"
#include "store/TimelineLimits.h"
#include "store/json/ProjectJson.h"

#include <gtest/gtest.h>

// Hand-written documents in the published format, zipped here; ids and
// orders nothing like the program's own.
namespace
{
using namespace DawProjectTest;
using Virodad::parseDawProjectDocument;

// Wraps the fragments in a small Project and returns the imported tree. The transport text must
// bring its own Transport element, while structure and arrangement are just the inner content of
// theirs. The text is pasted in without escaping, so a caller has to pass well-formed XML.
juce::var parsed (const juce::String& structure, const juce::String& arrangement, const juce::String& transport = {},
                  juce::StringArray* warnings = nullptr)
{
    const auto xml = "<?xml version=\"1.0\"?><Project version=\"1.0\">" + transport + "<Structure>" + structure
                     + "</Structure><Arrangement>" + arrangement + "</Arrangement></Project>";
    auto r = parseDawProjectDocument (xml, {}, nullptr);
    // GoogleTest's fatal ASSERT macros need a function returning void, so this check cannot stop
    // the test. After a failed import the caller goes on with whatever project holds, which is why
    // several callers assert a size before they index.
    EXPECT_TRUE (r.ok) << r.error;
    if (warnings != nullptr)
        *warnings = r.warnings;
    return r.project;
}

// Builds a regular notes track whose name is "N" plus its id, so id "z1" is named "Nz1". The extra
// text lands inside the opening tag and therefore has to start with a space, as in " color=...".
juce::String track (const juce::String& id, const juce::String& channelBody, const juce::String& extra = {})
{
    return "<Track id=\"" + id + "\" name=\"N" + id + "\" contentType=\"notes\"" + extra + "><Channel role=\"regular\">"
           + channelBody + "</Channel></Track>";
}

TEST (DawProjectValues, VolumePanMuteAndColourTable)
{
    struct VolumeCase
    {
        const char* xml;
        double gain;
    };
    // A missing unit is read as linear, the unit name ignores case, and a missing value counts as
    // 1, so the DECIBEL row means 1 dB, or about 1.122. The gain is held to 0..2: linear 3 gives
    // 2.0 and -1 gives 0.0.
    const VolumeCase volumes[] = {
        {"<Volume value=\"-6\" unit=\"decibel\"/>", std::pow (10.0, -6.0 / 20.0)},
        {"<Volume value=\"3\" unit=\"linear\"/>", 2.0},
        {"<Volume value=\"0.5\"/>", 0.5},
        {"<Volume unit=\"DECIBEL\"/>", std::pow (10.0, 1.0 / 20.0)},
        {"<Volume value=\"-1\"/>", 0.0},
    };
    for (const auto& c : volumes)
    {
        const auto e = juce::parseXML (c.xml);
        EXPECT_NEAR (Virodad::readDawProjectVolume (e.get()), c.gain, 1.0e-9) << c.xml;
    }
    // No Volume element at all means unity gain, so a channel without one is neither silent nor an
    // error.
    EXPECT_EQ (Virodad::readDawProjectVolume (nullptr), 1.0);

    // Pan ends up in -1..1. Percent is divided by 100, so 50 gives 0.5, while normalized runs over
    // 0..1 and maps as 2v - 1, so 0.25 gives -0.5. A missing value is centre, and what falls
    // outside the range is clamped, as -300 percent is to -1.
    const std::pair<const char*, double> pans[] = {
        {"<Pan value=\"50\" unit=\"percent\"/>", 0.5}, {"<Pan value=\"0.25\" unit=\"normalized\"/>", -0.5},
        {"<Pan/>", 0.0},  {"<Pan value=\"3\"/>", 1.0}, {"<Pan value=\"-300\" unit=\"percent\"/>", -1.0}};
    for (const auto& [xml, pan] : pans)
    {
        const auto e = juce::parseXML (xml);
        EXPECT_NEAR (Virodad::readDawProjectPan (e.get()), pan, 1.0e-9) << xml;
    }

    // Surrounding spaces and case are ignored, and "1" counts as true. Any other word tried here,
    // such as "yes", reads as false and raises no error.
    const std::pair<const char*, bool> mutes[] = {
        {"<Mute value=\" TRUE \"/>", true}, {"<Mute value=\"1\"/>", true}, {"<Mute value=\"yes\"/>", false},
        {"<Mute value=\"0\"/>", false}};
    for (const auto& [xml, mute] : mutes)
    {
        const auto e = juce::parseXML (xml);
        EXPECT_EQ (Virodad::readDawProjectBool (e.get()), mute) << xml;
    }

    // The result is lower-case hex with alpha first. Six digits gain an opaque "ff" in front,
    // eight digits keep their own alpha with or without the '#', and the three-digit short form
    // gives an empty string.
    EXPECT_EQ (Virodad::convertDawProjectColour ("#A0B1C2"), "ffa0b1c2");
    EXPECT_EQ (Virodad::convertDawProjectColour (" 80A0B1C2 "), "80a0b1c2");
    EXPECT_EQ (Virodad::convertDawProjectColour ("#abc"), "");
}

TEST (DawProjectDocument, TransportClampsAndDefaults)
{
    struct Case
    {
        juce::String transport;
        double bpm;
        int numerator, denominator;
    };
    // Tempo is held to 20..999, so 10 becomes 20 and 5000 becomes 999. A numerator of -3 rises to
    // 1, and the denominator is held to 1..32, so 0 becomes 1 and 64 becomes 32. What is left out
    // falls back to 120 BPM and 4/4, field by field: the last row has no denominator and still
    // gets 4.
    const Case cases[] = {
        {"", 120.0, 4, 4},
        {"<Transport><Tempo value=\"10\"/><TimeSignature numerator=\"7\" denominator=\"0\"/></Transport>", 20.0, 7, 1},
        {"<Transport><Tempo value=\"140\"/><TimeSignature numerator=\"5\" denominator=\"64\"/></Transport>", 140.0, 5, 32},
        {"<Transport><Tempo value=\"5000\"/><TimeSignature numerator=\"-3\"/></Transport>", 999.0, 1, 4},
    };
    for (const auto& c : cases)
    {
        const auto project = parsed ({}, {}, c.transport);
        EXPECT_EQ ((double) project["global"]["bpm"], c.bpm) << c.transport;
        EXPECT_EQ ((int) project["global"]["beatsPerBar"], c.numerator) << c.transport;
        EXPECT_EQ ((int) project["global"]["beatUnit"], c.denominator) << c.transport;
    }
    // A missing Arrangement is just a warning, whereas a wrong root element or text that is not
    // XML fills the error string.
    const auto r = parseDawProjectDocument ("<Project/>", {}, nullptr);
    EXPECT_EQ (r.warnings, juce::StringArray ("No <Arrangement> found - imported tracks will be empty."));
    EXPECT_EQ (parseDawProjectDocument ("<Song/>", {}, nullptr).error, "project.xml root is <Song>, expected <Project>.");
    EXPECT_EQ (parseDawProjectDocument ("not xml", {}, nullptr).error, "project.xml could not be parsed as XML.");
}

TEST (DawProjectDocument, GroupsBecomeBussesAndTheMasterSetsTheMix)
{
    // Five Track elements go in and four tracks come out, because the master channel feeds the
    // global mix and makes no track of its own. The Folder is a plain wrapper here; the bus comes
    // from the Track g7 that holds the other three.
    const auto structure =
        "<Track id=\"m9\" name=\"Main\"><Channel role=\"master\"><Volume value=\"0.7\"/><Pan value=\"0.75\"/></Channel></Track>"
        "<Folder><Track id=\"g7\" name=\"\" color=\"#112233\"><Channel><Mute value=\"true\"/></Channel>"
        + track ("z1", "<Volume value=\"0.5\"/>", " color=\"#A0B1C2\"")
        + "<Track id=\"y2\" name=\"Keys\" contentType=\"audio notes\"/><Track id=\"x3\" contentType=\"audio\">"
          "<Channel solo=\"true\"/></Track></Track></Folder>";
    const auto project = parsed (structure, {});
    // The reference points into an array owned by project, so project has to stay alive as a named
    // local for as long as tracks is used.
    const auto& tracks = *project["tracks"].getArray();
    ASSERT_EQ (tracks.size(), 4);
    // An empty name attribute on a track with children is replaced by "Group". The bus comes
    // before its children in the list, which fixes the indexes used below.
    EXPECT_EQ (tracks[0]["name"].toString(), "Group");
    EXPECT_EQ ((int) tracks[0]["type"], 3);
    EXPECT_TRUE ((bool) tracks[0]["mute"]);
    EXPECT_FALSE ((bool) tracks[0]["armed"]);
    EXPECT_EQ (tracks[0]["customColor"].toString(), "ff112233");
    // The children are routed by the trackId the import gave the bus, not by the document's "g7",
    // so the two sides are compared with each other and not with a literal.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ ((juce::int64) tracks[i]["effectOutputBusTargets"][0], (juce::int64) tracks[0]["trackId"]) << i;
    EXPECT_EQ ((int) tracks[1]["type"], 0);
    EXPECT_EQ (tracks[1]["internalInstrumentId"].toString(), "piano");
    EXPECT_EQ ((double) tracks[1]["volume"], 0.5);
    EXPECT_EQ ((int) tracks[2]["type"], 0) << "audio and notes: an instrument track";
    EXPECT_EQ ((int) tracks[3]["type"], 1);
    EXPECT_EQ (tracks[3]["internalInstrumentId"].toString(), "");
    EXPECT_TRUE ((bool) tracks[3]["solo"]);
    EXPECT_EQ ((double) project["global"]["masterVolume"], 0.7);
    // The source says 0.75 without a unit, which is read as normalized: 2 * 0.75 - 1 = 0.5.
    EXPECT_EQ ((double) project["global"]["masterPan"], 0.5);
}

TEST (DawProjectDocument, ClipsNotesAndAutomation)
{
    // Both tracks declare a Volume with the id "v9" on purpose, to settle which of them an
    // automation lane aimed at that id reaches.
    const auto structure =
        track ("t-9", "<Volume id=\"v9\" value=\"1\"/><Pan id=\"p9\"/>")
        + "<Track id=\"a-2\" name=\"Loop\" contentType=\"audio\"><Channel><Volume id=\"v9\"/></Channel></Track>";
    // Six clips go in and two come out, Riff and Hit. The others each have a reason to be left
    // out: a nested Lanes, an Audio without a File, a Warp around the audio, and a track id that
    // does not exist.
    const auto arrangement = juce::String (
        "<Lanes timeUnit=\"beats\"><Lanes track=\"t-9\"><Clips>"
        "<Clip time=\"2\" name=\"Riff\"><Notes><Note time=\"1\" duration=\"6.5\" key=\"200\"/>"
        "<Note time=\"0\" duration=\"0\" key=\"60\" vel=\"0\"/></Notes></Clip>"
        "<Clip time=\"4\"><Lanes><Notes/></Lanes></Clip>"
        "</Clips></Lanes>"
        "<Lanes track=\"a-2\"><Clips><Clip time=\"8\" duration=\"2\" name=\"Hit\"><Audio sampleRate=\"48000\" duration=\"1.5\">"
        "<File path=\"audio/hit.wav\"/></Audio></Clip><Clip time=\"9\" name=\"Lost\"><Audio/></Clip>"
        "<Clip time=\"10\"><Warp><Audio><File path=\"audio/x.wav\"/></Audio></Warp></Clip></Clips></Lanes>"
        "<Clips track=\"nobody\"><Clip time=\"4\"/></Clips>"
        "<Points target=\"v9\" unit=\"decibel\"><RealPoint time=\"0\" value=\"0\"/><RealPoint time=\"-2\" value=\"60\" interpolation=\"hold\"/></Points>"
        "<Points><Target parameter=\"p9\"/><RealPoint time=\"1\" value=\"0\"/>"
        "<RealPoint time=\"2\" value=\"1\" interpolation=\"Hold\"/></Points>"
        "<Points target=\"nowhere\"/><Points target=\"nowhere\"/><Points/>"
        "<Points target=\"tempo1\"><RealPoint time=\"0\" value=\"10\"/><RealPoint time=\"4\" value=\"90\" interpolation=\"hold\"/></Points>"
        "<TempoAutomation target=\"tempo1\"><RealPoint time=\"8\" value=\"100\"/></TempoAutomation>"
        "</Lanes>");
    juce::StringArray warnings;
    const auto project = parsed (structure, arrangement, "<Transport><Tempo id=\"tempo1\" value=\"100\"/></Transport>",
                                 &warnings);
    // Equal messages are not merged, so the last text stands twice. Three lanes have no mapping,
    // two naming "nowhere" and one naming no target, yet two warnings come of them. The warped
    // clip at beat 10 is dropped without a message.
    EXPECT_EQ (warnings, juce::StringArray ({
                             "Clip-scoped automation at beat 4.00 was skipped (clip automation is not imported).",
                             "Audio clip 'Lost' had no file reference and was skipped.",
                             "Clip at beat 4.00 references an unknown track and was skipped.",
                             "An automation lane was not imported (parameter has no Virodad mapping).",
                             "An automation lane was not imported (parameter has no Virodad mapping).",
                         }));
    const auto& contents = *project["contents"].getArray();
    ASSERT_EQ (contents.size(), 2);
    // Riff has no duration, so its length comes from its notes: the first starts at 1 and lasts
    // 6.5, which ends at 7.5.
    EXPECT_EQ ((double) contents[0]["lengthBeats"], 7.5);
    const auto& notes = *contents[0]["notesData"].getArray();
    // Key 200 is clamped to 127, and a note without a vel attribute gets velocity 100. Notes keep
    // document order and are not sorted by time, so index 0 is the note at beat 1.
    EXPECT_EQ ((int) notes[0]["note"], 127);
    EXPECT_EQ ((int) notes[0]["velocity"], 100);
    // A stated velocity of 0 is raised to 1, unlike a missing one, and a zero duration becomes
    // 1/32 of a beat so that the note still has a length.
    EXPECT_EQ ((int) notes[1]["velocity"], 1);
    EXPECT_EQ ((double) notes[1]["duration"], 0.03125);
    // With no archive behind the text, the path is kept exactly as the File element gives it.
    EXPECT_EQ (contents[1]["sampleFilePath"].toString(), "audio/hit.wav");
    EXPECT_EQ ((double) contents[1]["sampleRate"], 48000.0);
    EXPECT_EQ ((int) contents[1]["trackIndex"], 1);

    // The volume id declared last (the audio track's) wins.
    const auto& tracks = *project["tracks"].getArray();
    // This lane is the pan one. It names its parameter through a Target child instead of a target
    // attribute, and both forms have to work.
    EXPECT_FALSE (tracks[0]["automationLanes"].isVoid());
    const auto volume = tracks[1]["automationLanes"][0];
    EXPECT_EQ (volume["parameterId"].toString(), "volume");
    // Volume automation is stored as half the gain, so 0 dB, a gain of 1, becomes 0.5. The 60 dB
    // point is far above the top gain of 2 and is clamped to 1.0.
    EXPECT_EQ ((double) volume["points"][0]["value"], 0.5);
    EXPECT_EQ ((double) volume["points"][1]["value"], 1.0);
    // The point was written at beat -2 and is moved to 0. It stays second, after the point that
    // was at 0 from the start.
    EXPECT_EQ ((double) volume["points"][1]["beatPosition"], 0.0);
    EXPECT_TRUE ((bool) volume["points"][1]["hold"]);
    const auto pan = tracks[0]["automationLanes"][0];
    EXPECT_EQ (pan["parameterId"].toString(), "pan");
    // A lane without a unit keeps its 0..1 value, so hard left is stored as 0.0 here and not as
    // the -1 used for a channel's pan.
    EXPECT_EQ ((double) pan["points"][0]["value"], 0.0);
    EXPECT_FALSE (pan["points"][1].getDynamicObject()->hasProperty ("hold")) << "a volume or pan point holds only on \"hold\"";

    const auto& tempo = *project["global"]["tempoPoints"].getArray();
    ASSERT_EQ (tempo.size(), 2) << "points under another element name are ignored";
    // The 20 BPM floor of the Transport tempo does not apply to tempo points, so 10 stays 10. A
    // point without interpolation="hold" ramps towards the next; a held one has no ramp property
    // at all, instead of one set to false.
    EXPECT_EQ ((double) tempo[0]["bpm"], 10.0);
    EXPECT_TRUE ((bool) tempo[0]["ramp"]);
    EXPECT_FALSE (tempo[1].getDynamicObject()->hasProperty ("ramp"));
}

// Times far past the timeline, as a hostile or damaged project.xml may give
// them: the imported project, opened the way the program opens it, has every
// clip, note, automation and tempo point on the timeline.
TEST (DawProjectDocument, FarTimesOpenOnTheTimeline)
{
    const auto structure = track ("n-4", "<Volume id=\"v4\" value=\"1\"/>");
    // 1e300 is huge but finite, so these clips are kept and moved, unlike the infinite and NaN
    // times tested further down, which drop their clip.
    const auto arrangement = juce::String (
        "<Lanes timeUnit=\"beats\"><Lanes track=\"n-4\"><Clips>"
        "<Clip time=\"1e300\" duration=\"4\" name=\"Far\"><Notes><Note time=\"0\" duration=\"1\" key=\"60\"/></Notes></Clip>"
        "<Clip time=\"2\" duration=\"1e300\" name=\"Long\"><Notes><Note time=\"1e300\" duration=\"1e300\" key=\"61\"/></Notes></Clip>"
        "</Clips></Lanes>"
        "<Points target=\"v4\"><RealPoint time=\"1e300\" value=\"0.5\"/><RealPoint time=\"4\" value=\"1\"/></Points>"
        "<Points target=\"tempo9\"><RealPoint time=\"0\" value=\"120\"/><RealPoint time=\"1e300\" value=\"90\"/></Points>"
        "</Lanes>");
    const auto document = parsed (structure, arrangement, "<Transport><Tempo id=\"tempo9\" value=\"120\"/></Transport>");
    // The limits are checked on the opened state and not on the imported tree, since opening is
    // the step whose result the program works with.
    const auto state = VirodadStore::appStateFromVar (document);
    constexpr double end = VirodadStore::maxTimelineBeats;

    // The count comes first: if far clips were dropped instead of brought back, the loop below
    // would pass without having checked them.
    ASSERT_EQ (state.contents.size(), 2u);
    for (const auto& [id, clip] : state.contents)
    {
        SCOPED_TRACE (clip.name);
        EXPECT_LE (clip.startBeat + clip.lengthBeats, end);
    }
    ASSERT_EQ (state.tracks.size(), 1u);
    ASSERT_EQ (state.tracks[0].automationLanes.size(), 1u);
    for (const auto& point : *state.tracks[0].automationLanes[0].points)
        EXPECT_LE (point.beatPosition, end);
    ASSERT_EQ (state.project.tempoPoints.size(), 2u);
    for (const auto& point : state.project.tempoPoints)
        EXPECT_LE (point.beat, end);
    // The point at 1e300 lands exactly on the last beat; it is neither removed nor moved to the
    // start.
    EXPECT_EQ (state.project.tempoPoints.back().beat, end);
}

// Gives each test its own scratch folder, with archives read from "in" and projects written to
// "Projects". GoogleTest builds a new fixture object per test, so files from one test cannot
// change the folder numbering in another.
class DawProjectArchiveImport : public ::testing::Test
{
protected:
    // The three members are initialised in the order they are declared, and each uses the one
    // before it, so the order must be kept. TemporaryFile supplies just a unique path, which is
    // then used as a folder.
    juce::TemporaryFile scratchName;
    juce::File scratch = scratchName.getFile();
    juce::File destination = scratch.getChildFile ("Projects");

    void SetUp() override { destination.createDirectory(); }
    // The whole tree goes here, before the members are destroyed, because TemporaryFile's own
    // cleanup is meant for a single file and not for a folder with content.
    void TearDown() override { scratch.deleteRecursively(); }

    // Makes one audio track with a four-beat clip per path, named c0, c1 and so on at beats 0, 4,
    // 8. The index of a path is thus the index of its clip when all of them are kept.
    static juce::String projectXml (const juce::StringArray& audioPaths)
    {
        juce::String clips;
        for (int i = 0; i < audioPaths.size(); ++i)
            clips << "<Clip time=\"" << i * 4 << "\" duration=\"4\" name=\"c" << i << "\"><Audio><File path=\""
                  << audioPaths[i] << "\"/></Audio></Clip>";
        return "<Project><Structure><Track id=\"au\" name=\"Audio\" contentType=\"audio\"/></Structure>"
               "<Arrangement><Lanes track=\"au\"><Clips>"
               + clips + "</Clips></Lanes></Arrangement></Project>";
    }

    // Every file under the scratch folder, so nothing outside the project is missed.
    juce::StringArray filesOutside (const juce::File& projectFolder) const
    {
        // The input folder, the project folder and its parent are expected to exist, so they are
        // left out of the result. What remains is anything the import put in the wrong place
        // within scratch.
        const auto input = scratch.getChildFile ("in");
        juce::StringArray out;
        for (const auto& f : scratch.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true))
            if (!f.isAChildOf (projectFolder) && f != projectFolder && f != destination && !f.isAChildOf (input)
                && f != input)
                out.add (f.getFullPathName());
        return out;
    }
};

TEST_F (DawProjectArchiveImport, AFolderedArchiveOpensTwiceIntoNumberedFoldersWithItsMedia)
{
    const auto archive = scratch.getChildFile ("in/My Song.dawproject");
    archive.getParentDirectory().createDirectory();
    // Here project.xml sits one folder down, so "audio/kick.wav" has to be resolved from "Song/"
    // and not from the root of the archive.
    writeZip (archive, {{"Song/project.xml", textBytes (projectXml ({"audio/kick.wav", "/elsewhere/audio/kick.wav"}))},
                        {"Song/metadata.xml", textBytes ("<MetaData><Title> T </Title><Artist>A</Artist></MetaData>")},
                        {"Song/audio/kick.wav", wavBytes()}});
    const auto first = Virodad::importDawProject (archive, destination, {});
    ASSERT_TRUE (first.ok) << first.error;
    // The folder and the .kelv file take the archive's file name, not the title in metadata.xml.
    // On the second import just the folder gets a number, and the first project is left as it was.
    EXPECT_EQ (first.projectFile, destination.getChildFile ("My Song/My Song.kelv").getFullPathName());
    const auto second = Virodad::importDawProject (archive, destination, {});
    ASSERT_TRUE (second.ok) << second.error;
    EXPECT_EQ (second.projectFile, destination.getChildFile ("My Song (2)/My Song.kelv").getFullPathName());

    const auto text = juce::File (first.projectFile).loadFileAsString();
    // With every CRLF pair taken out, no lone '\n' may remain, so the two checks together require
    // CRLF line ends throughout.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const auto project = juce::JSON::parse (text);
    EXPECT_EQ (project["projectTitle"].toString(), "T");
    // The archive's own "Song" folder is kept below the project folder, hence "My Song/Song". The
    // title loses the spaces around it on its way from " T " to "T".
    const auto extracted = destination.getChildFile ("My Song/Song/audio/kick.wav").getFullPathName();
    EXPECT_EQ (project["contents"][0]["sampleFilePath"].toString(), extracted);
    EXPECT_EQ (project["contents"][1]["sampleFilePath"].toString(), extracted)
        << "an absolute path is answered by the archive's entry of that name, never the outside file";
    EXPECT_TRUE (first.warnings.isEmpty()) << first.warnings.joinIntoString ("\n");
}

TEST_F (DawProjectArchiveImport, HostileArchivesEndInWarningsOrErrorsWithNothingOutsideTheFolder)
{
    scratch.getChildFile ("in").createDirectory();
    const auto archive = scratch.getChildFile ("in/Hostile.dawproject");
    // Four clips, four ways for media to fail: a link, a path that climbs out of the folder, an
    // absolute path and text under an audio name. The import still succeeds, with one warning per
    // file in clip order.
    const auto xml = projectXml ({"link.wav", "../escape.wav", "/tmp/absolute-escape.wav", "notes.wav"});
    writeZip (archive, {{"project.xml", textBytes (xml)},
                        {"link.wav", textBytes ("/etc/passwd")},
                        {"../escape.wav", wavBytes()},
                        {"/tmp/absolute-escape.wav", wavBytes()},
                        {"notes.wav", textBytes ("this is no audio")}},
              {"link.wav"});
    const auto result = Virodad::importDawProject (archive, destination, {});
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.warnings, juce::StringArray ({
                                    "Could not extract media 'link.wav' - that clip will be silent.",
                                    "Could not extract media '../escape.wav' - that clip will be silent.",
                                    "Could not extract media '/tmp/absolute-escape.wav' - that clip will be silent.",
                                    "Could not extract media 'notes.wav' (not an audio file) - that clip will be silent.",
                                }));
    const auto folder = destination.getChildFile ("Hostile");
    EXPECT_TRUE (filesOutside (folder).isEmpty()) << filesOutside (folder).joinIntoString ("\n");
    // This path lies outside scratch, where filesOutside does not look, so it needs a check of its
    // own.
    EXPECT_FALSE (juce::File ("/tmp/absolute-escape.wav").exists());
    // Folders are searched as well as files. A leftover empty media folder would fail the
    // extension check, so the project file has to be the one thing left.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
    {
        EXPECT_FALSE (f.isSymbolicLink()) << f.getFullPathName();
        EXPECT_TRUE (f.hasFileExtension ("kelv")) << f.getFullPathName();
    }

    struct Case
    {
        std::vector<Entry> entries;
        juce::String error;
    };
    // An empty project.xml, and one that is not valid UTF-8, are reported with the same words as a
    // missing one. The bytes C0 AF are not a legal UTF-8 sequence, and the length 21 is 9 + 2 + 10
    // bytes, without the literal's closing zero.
    const Case failures[] = {
        {{{"metadata.xml", textBytes ("<MetaData/>")}}, "The archive does not contain a project.xml."},
        {{{"project.xml", textBytes ("")}}, "The archive does not contain a project.xml."},
        {{{"project.xml", juce::MemoryBlock ("<Project>\xc0\xaf</Project>", 21)}},
         "The archive does not contain a project.xml."},
        {{{"project.xml", textBytes ("<Other/>")}}, "project.xml root is <Other>, expected <Project>."},
    };
    for (const auto& c : failures)
    {
        writeZip (archive, c.entries);
        const auto r = Virodad::importDawProject (archive, destination, {});
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.error, c.error);
        EXPECT_TRUE (r.projectFile.isEmpty());
    }
    // A project.xml stated larger than 256 MiB is refused before it is read.
    writeZip (archive, {{"project.xml", textBytes ("<Project/>")}}, {}, {{"project.xml", 300u * 1024 * 1024}});
    // The content is really 10 bytes, while the stated size is 300 * 1024 * 1024 = 314,572,800, so
    // the refusal must rest on the stated size.
    EXPECT_EQ (Virodad::importDawProject (archive, destination, {}).error,
               "The project.xml in the archive is larger than 256 MiB.");
    // One stated smaller than it is never yields more than it states.
    writeZip (archive, {{"project.xml", textBytes ("<Project><Arrangement/></Project>")}}, {}, {{"project.xml", 4u}});
    Virodad::DawProjectArchive lying;
    lying.open (archive);
    // The entry holds 33 bytes, states 4 and is read with a limit of 8. The check is an upper
    // bound, so an empty result passes too.
    EXPECT_LE (lying.readEntry ("project.xml", 8).getSize(), 8u);

    // The text starts with the two letters a zip starts with, so a look at those alone would not
    // be enough to turn it down.
    archive.replaceWithText ("PK but not a zip at all");
    EXPECT_EQ (Virodad::importDawProject (archive, destination, {}).error,
               "The file is not a readable .dawproject (ZIP) archive.");
    EXPECT_EQ (Virodad::importDawProject (scratch.getChildFile ("none.dawproject"), destination, {}).error,
               "File does not exist: " + scratch.getChildFile ("none.dawproject").getFullPathName());
    // The one folder belongs to the first import above, which succeeded; a failed one that had
    // made a folder would raise the count.
    EXPECT_EQ (destination.getNumberOfChildFiles (juce::File::findDirectories), 1) << "failed imports make no folder";
}

// Devices matched against a test plug-in database.
TEST_F (DawProjectArchiveImport, DevicesMatchTheDatabaseOrABuiltInAndSayWhatWasDropped)
{
    const auto archive = scratch.getChildFile ("in/Devices.dawproject");
    archive.getParentDirectory().createDirectory();
    // Each device takes a different way out: matched but without its state file, a second
    // instrument, matched with a state that cannot be read, a note effect, and a built-in device.
    // The warnings follow this order.
    const juce::String devices =
        "<Devices><Vst3Plugin deviceRole=\"instrument\" deviceName=\"Serum (x64)\"><State path=\"plugins/missing.vstpreset\"/></Vst3Plugin>"
        "<Vst3Plugin deviceRole=\"instrument\" deviceName=\"Second\"/>"
        "<ClapPlugin deviceRole=\"audioFX\" deviceName=\"Pro-Q 3\"><Enabled value=\"false\"/><State path=\"eq.bin\"/></ClapPlugin>"
        "<Vst3Plugin deviceRole=\"noteFX\" deviceName=\"Arp\"/><BuiltinDevice name=\"Odd\"/></Devices>";
    const auto xml = "<Project><Structure><Track id=\"k\" name=\"Keys\" contentType=\"notes\"><Channel>" + devices
                     + "</Channel></Track><Track id=\"d\" contentType=\"notes\"><Channel><Devices>"
                       "<Vst3Plugin deviceRole=\"instrument\" deviceName=\"808 Drum Kit\"/>"
                       "<Vst3Plugin deviceRole=\"instrument\" deviceName=\"Nothing Like It\"/></Devices></Channel></Track>"
                       "</Structure><Arrangement/></Project>";
    writeZip (archive, {{"project.xml", textBytes (xml)}, {"eq.bin", textBytes ("x")}});
    // Nothing in this list resembles "808 Drum Kit", so the second track has to fall back to a
    // built-in instrument.
    std::vector<Virodad::PluginCandidate> candidates{{"Diva", "/p/Diva.vst3", "Instrument", 1},
                                                     {"Serum", "/p/Serum.vst3", "Instrument", 2},
                                                     {"ProQ3", "/p/FabFilter Pro-Q 3.vst3", "Effect", 3}};
    const auto result = Virodad::importDawProject (archive, destination, candidates);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_EQ (result.warnings, juce::StringArray ({
        "Instrument 'Serum (x64)' on track 'Keys' was matched but its saved state could not be read (loaded at default).",
        "Additional instrument 'Second' on track 'Keys' was not imported (one instrument per track).",
        "Effect 'Pro-Q 3' on track 'Keys' was matched but its saved state could not be read (loaded at default).",
        "MIDI effect 'Arp' on track 'Keys' was not imported.",
        "Device 'Odd' on track 'Keys' was not imported.",
        "Instrument '808 Drum Kit' on track '(unnamed)' had no exact match; loaded Virodad 'drums'.",
        "Additional instrument 'Nothing Like It' on track '(unnamed)' was not imported (one instrument per track).",
    })) << result.warnings.joinIntoString ("\n");
    const auto project = juce::JSON::parse (juce::File (result.projectFile));
    // Failing to read the saved state costs just the settings: the plug-in is still placed on the
    // track and loads at its defaults.
    EXPECT_EQ (project["tracks"][0]["instrumentPluginPath"].toString(), "/p/Serum.vst3");
    // Enabled="false" in the document turns into mute on the effect, so the sense is inverted.
    EXPECT_TRUE ((bool) project["tracks"][0]["effects"][0]["mute"]);
    // The plugins object is keyed by the track's index written as text, so "0" is the track Keys.
    EXPECT_EQ (project["plugins"]["0"]["effects"][0]["identifier"].toString(), "/p/FabFilter Pro-Q 3.vst3");
    EXPECT_EQ (project["tracks"][1]["internalInstrumentId"].toString(), "drums");
}

// The result is an index into the candidate list, or -1 for no match, so a caller has to test for
// -1 before indexing with it.
TEST (DawProjectMatching, NamesPassesAndGuesses)
{
    const std::vector<Virodad::PluginCandidate> list{{"Diva", "/a/Diva.vst3", "Instrument", 1},
                                                     {"Diva Legacy", "/a/DivaL.vst3", "Instrument", 2},
                                                     {"Vital Synth", "C:\\p\\Vital.vst3", "Instrument", 3},
                                                     {"Pro Q 3", "/a/pq.vst3", "Effect", 4}};
    EXPECT_EQ (Virodad::findPluginCandidate ("Diva", "Instrument", list), 0);
    // "Div" fits both "Diva" and "Diva Legacy" in part, and index 0 is the answer. Case and
    // punctuation do not stand in the way either, as "vital" and "Pro-Q 3" show below.
    EXPECT_EQ (Virodad::findPluginCandidate ("Div", "Instrument", list), 0);
    EXPECT_EQ (Virodad::findPluginCandidate ("vital", "Instrument", list), 2);
    EXPECT_EQ (Virodad::findPluginCandidate ("Pro-Q 3", "Effect", list), 3);
    // The same name finds index 3 as an Effect, so the category alone rules it out here.
    EXPECT_EQ (Virodad::findPluginCandidate ("Pro-Q 3", "Instrument", list), -1);
    // A blank name matches nothing, even with no category to narrow the search. Otherwise an
    // unnamed device could pick up some arbitrary plug-in.
    EXPECT_EQ (Virodad::findPluginCandidate ("  ", {}, list), -1);
    EXPECT_EQ (Virodad::normalisePluginName ("Serum (x64)"), "serum");
    // "Drum" has to outrank "Sub" and "Bass", as this name contains all three words. A name with
    // no known word gives an empty string, and no instrument is guessed.
    EXPECT_EQ (Virodad::guessBuiltinInstrument ("Sub Bass Drum"), "drums");
    EXPECT_EQ (Virodad::guessBuiltinInstrument ("Deep Bass"), "sub");
    EXPECT_EQ (Virodad::guessBuiltinInstrument ("Sampler One"), "sampler");
    EXPECT_EQ (Virodad::guessBuiltinInstrument ("Strings"), "");
}
} // namespace

namespace
{
// An arrangement timed in seconds comes in at the beats the project's tempo
// map gives those seconds: the tempo, and its automation where there is some.
TEST (DawProjectDocument, SecondsAreReadThroughTheTempoMap)
{
    const auto structure = track ("k", "") + "<Track id=\"au\" name=\"Loop\" contentType=\"audio\"/>";
    const auto arrangement = juce::String (
        "<Lanes timeUnit=\"seconds\"><Lanes track=\"k\"><Clips>"
        "<Clip time=\"2\" duration=\"1\" name=\"Riff\"><Notes><Note time=\"0.5\" duration=\"0.25\" key=\"60\"/></Notes></Clip>"
        "</Clips><Clips timeUnit=\"beats\"><Clip time=\"16\" duration=\"3\" name=\"Beats\"><Notes/></Clip></Clips></Lanes>"
        "<Lanes track=\"au\"><Clips><Clip time=\"1\" duration=\"2\" name=\"Hit\"><Audio sampleRate=\"48000\" channels=\"2\" duration=\"2\">"
        "<File path=\"audio/hit.wav\"/></Audio></Clip></Clips></Lanes></Lanes>");
    const auto project = parsed (structure, arrangement, "<Transport><Tempo value=\"120\" unit=\"bpm\"/></Transport>");
    const auto& contents = *project["contents"].getArray();
    ASSERT_EQ (contents.size(), 3);
    // At 120 BPM a second is two beats, so the clip at 2 s starts at beat 4 and its 1 s lasts 2
    // beats. The note takes the unit from the outer Lanes: 0.5 s and 0.25 s become 1.0 and 0.5,
    // counted from the start of the clip.
    EXPECT_DOUBLE_EQ ((double) contents[0]["startBeat"], 4.0);
    EXPECT_DOUBLE_EQ ((double) contents[0]["lengthBeats"], 2.0);
    const auto note = contents[0]["notesData"][0];
    EXPECT_DOUBLE_EQ ((double) note["start"], 1.0);
    EXPECT_DOUBLE_EQ ((double) note["duration"], 0.5);
    EXPECT_DOUBLE_EQ ((double) contents[1]["startBeat"], 16.0) << "a timeline in beats inside one in seconds";
    EXPECT_DOUBLE_EQ ((double) contents[1]["lengthBeats"], 3.0);
    EXPECT_DOUBLE_EQ ((double) contents[2]["startBeat"], 2.0);
    EXPECT_DOUBLE_EQ ((double) contents[2]["lengthBeats"], 4.0);

    // 120 BPM for four beats (two seconds), then 60: second 3 is beat 5.
    const auto changing = parsed (
        track ("k", ""),
        "<Lanes timeUnit=\"seconds\"><Lanes track=\"k\"><Clips><Clip time=\"3\" duration=\"2\" name=\"Late\"><Notes/></Clip>"
        "</Clips></Lanes></Lanes><Points target=\"t\" timeUnit=\"beats\"><RealPoint time=\"0\" value=\"120\" interpolation=\"hold\"/>"
        "<RealPoint time=\"4\" value=\"60\" interpolation=\"hold\"/></Points>",
        "<Transport><Tempo id=\"t\" value=\"120\" unit=\"bpm\"/></Transport>");
    const auto& late = *changing["contents"].getArray();
    ASSERT_EQ (late.size(), 1);
    // Two seconds at 120 give 4 beats and the third second at 60 gives one more, so 5. The
    // Transport tempo alone would have given 6. The 2 s length falls wholly in the slower part and
    // makes 2 beats.
    EXPECT_NEAR ((double) late[0]["startBeat"], 5.0, 1.0e-9);
    EXPECT_NEAR ((double) late[0]["lengthBeats"], 2.0, 1.0e-9);
}

// A time that is no finite number places nothing: the clip is left out and
// named, and the document holds no null where a number belongs.
TEST (DawProjectDocument, ClipsWithTimesThatAreNoNumbersAreSkippedByName)
{
    // Not each of these is written as infinite. 1e400 is too large for a double, and 1e308 + 1e308
    // overflows when the end is worked out. LongNote has no duration, so its length would come
    // from such a note end. In BadNote a single bad note costs the whole clip.
    const char* clips[] = {
        "<Clip time=\"0\" duration=\"inf\" name=\"Endless\"><Notes/></Clip>",
        "<Clip time=\"nan\" duration=\"4\" name=\"Nowhere\"><Notes/></Clip>",
        "<Clip time=\"1e400\" duration=\"4\" name=\"Far\"><Notes/></Clip>",
        "<Clip time=\"1e308\" duration=\"1e308\" name=\"Overflow\"><Notes/></Clip>",
        "<Clip time=\"0\" duration=\"4\" name=\"BadNote\"><Notes><Note time=\"inf\" duration=\"1\" key=\"60\"/></Notes></Clip>",
        "<Clip time=\"0\" name=\"LongNote\"><Notes><Note time=\"1e308\" duration=\"1e308\" key=\"60\"/></Notes></Clip>",
        "<Clip time=\"0\" duration=\"-inf\" name=\"Back\"><Audio><File path=\"a.wav\"/></Audio></Clip>",
    };
    for (const auto* clip : clips)
    {
        juce::StringArray warnings;
        // The sound clip after the bad one shows that the import carries on and drops nothing more
        // than the clip it names.
        const auto project = parsed (track ("k", ""),
                                     "<Lanes track=\"k\"><Clips>" + juce::String (clip)
                                         + "<Clip time=\"8\" duration=\"4\" name=\"Fine\"><Notes/></Clip></Clips></Lanes>",
                                     {}, &warnings);
        // The name is read from the clip's own XML, so a new row needs no expected text beside it.
        // It is held as a copy, because the parsed element is gone at the end of this statement.
        const auto name = juce::XmlDocument::parse (clip)->getStringAttribute ("name");
        ASSERT_EQ (warnings.size(), 1) << clip;
        EXPECT_TRUE (warnings[0].contains ("'" + name + "'")) << warnings[0];
        EXPECT_TRUE (warnings[0].contains ("not a finite number")) << warnings[0];
        const auto& contents = *project["contents"].getArray();
        ASSERT_EQ (contents.size(), 1) << clip;
        EXPECT_EQ (contents[0]["name"].toString(), "Fine");
        // JSON has no way to write infinity or NaN as a number, so a null in the text would show
        // that such a value had got through.
        EXPECT_FALSE (juce::JSON::toString (project).contains ("null")) << clip;
    }
}

// A project.xml of thirty thousand nested elements (an archive of a few
// kilobytes) overflowed the import thread's stack inside the XML parser.
TEST (DawProjectDocument, NestingPastTheLimitIsRefusedBeforeParsing)
{
    // The tags are left open on purpose. A parser that reached the end of this text would report
    // broken XML, so the nesting message below shows that the depth was checked first.
    juce::String deep ("<Project version=\"1.0\"><Structure>");
    for (int i = 0; i < 30000; ++i)
        deep << "<Track>";
    const auto refused = parseDawProjectDocument (deep, {}, nullptr);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.error, "project.xml nests its elements more than 1000 levels deep and was not read.");

    // With Project and Structure this comes to 202 levels, well under the 1000 allowed, and shows
    // that ordinary nesting is still accepted.
    juce::String shallow ("<Project version=\"1.0\"><Structure>");
    for (int i = 0; i < 200; ++i)
        shallow << "<Track>";
    for (int i = 0; i < 200; ++i)
        shallow << "</Track>";
    shallow << "</Structure></Project>";
    EXPECT_TRUE (parseDawProjectDocument (shallow, {}, nullptr).ok);
}
} // namespace
