/*
 * Two tests share one scratch folder. The first writes a small project as JSON, loads it into an
 * engine, changes one plug-in parameter in the running instance, and follows that value and the
 * model's fields through the archive, the import and a second engine. The second calls the archive
 * writer directly and looks at what becomes of whatever already stands at the target path. Both
 * compile only when the build supplies the path of a VST3 instrument.
 */
#include "interchange/dawproject/DawProjectExport.h"
#include "interchange/dawproject/DawProjectImport.h"

#include "app/headless/HeadlessProjectLoad.h"
#include "engine/Track.h"
#include "support/RoutedProjects.h"
#include "sync/StateStoreProjectPersistence.h"

#include <gtest/gtest.h>

#if defined(VIRODAD_TEST_VST3_SYNTH)
// A project loaded as the program loads it, exported, imported into a new
// folder and loaded again: what the format carries comes back equal, and the
// warnings name exactly what it cannot carry.
namespace
{
using namespace VirodadTest::RoutedProjects;
using Virodad::HeadlessRender::EngineSet;

// Contents refer to tracks by `trackIndex`, and the track ids are out of order, so mixing up id
// and index would show. The bus at index 0 is dropped on export, so Synth, Loop and Bass move from
// indices 1, 2 and 3 to 0, 1 and 2; the checks after the import use the new numbers.
juce::String sourceProject()
{
    const juce::String synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName();
    // The raw literal is closed and reopened around the plug-in path. Backslashes in that path are
    // doubled because JSON would read a single one as the start of an escape.
    return R"({"version": 1, "projectTitle": "Round", "author": "Me", "comment": "Trip",
  "global": {"bpm": 140.0, "beatsPerBar": 3, "beatUnit": 4, "masterVolume": 0.8, "masterPan": 0.0},
  "tracks": [
    {"trackId": 9001, "index": 0, "type": 3, "name": "Group Bus", "volume": 1.0, "pan": 0.0, "contentIds": []},
    {"trackId": 77, "index": 1, "type": 0, "name": "Synth", "volume": 0.5, "pan": -0.5, "customColor": "ff336699",
     "instrumentPluginPath": ")"
           + synth.replace ("\\", "\\\\") + R"(", "contentIds": [501]},
    {"trackId": 5, "index": 2, "type": 1, "name": "Loop", "volume": 0.25, "pan": 0.5, "solo": false, "mute": true,
     "colorIndex": 3, "contentIds": [400]},
    {"trackId": 123456, "index": 3, "type": 0, "name": "Bass", "internalInstrumentId": "sub", "contentIds": []}
  ],
  "contents": [
    {"id": 501, "trackIndex": 1, "type": 0, "name": "Riff", "startBeat": 4.0, "lengthBeats": 8.0,
     "notesData": [{"note": 64, "start": 0.5, "duration": 1.5, "velocity": 127}, {"note": 67, "start": 2.0, "duration": 1.0, "velocity": 64}]},
    {"id": 400, "trackIndex": 2, "type": 1, "name": "Level", "startBeat": 2.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "sampleFilePath": "project:level.wav", "sampleRate": 44100.0}
  ]})";
}

class DawProjectRoundTrip : public ::testing::Test
{
protected:
    // This only supplies an unused name; `SetUp` makes a folder of it. It must stay declared
    // before `scratch`, which is initialised from it.
    juce::TemporaryFile scratchName;
    juce::File scratch = scratchName.getFile();
    void SetUp() override { scratch.createDirectory(); }
    // The contents have to go here, because the cleanup of `juce::TemporaryFile` does not empty a
    // folder.
    void TearDown() override { scratch.deleteRecursively(); }
};

TEST_F (DawProjectRoundTrip, ExportedAndImportedAgainTheProjectIsEqual)
{
    const auto sourceFolder = scratch.getChildFile ("source");
    sourceFolder.createDirectory();
    writeLevelSample (sourceFolder);
    const auto sourceFile = sourceFolder.getChildFile ("song.kelv");
    sourceFile.replaceWithText (sourceProject());
    EngineSet source;
    ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (sourceFile, rate, source), "");
    auto* synth = source.engine.getTrack (1)->hostedInstrument;
    ASSERT_NE (synth, nullptr) << "the test synth loads from its path";
    // The value is set only in the running plug-in, and the project file on disk never holds it.
    // The last check of this test can therefore pass only if the live state is collected, archived
    // and restored.
    synth->getParameters()[0]->setValueNotifyingHost (0.3f);

    // What the shell prepares on the message thread: the state copy, the palette, the plug-in states.
    const auto pluginStates =
        VirodadStore::StateStoreProjectPersistence::buildProjectJson (source.state, source.engine, sourceFile, nullptr)["plugins"];
    // Entry i is opaque grey i * 0x111111. The last one, 11 * 0x111111 = 0xBBBBBB, stays within 24
    // bits and leaves the alpha alone. Loop has `colorIndex` 3, which gives ff333333, the custom
    // colour expected after the import.
    std::vector<juce::uint32> palette;
    for (int i = 0; i < 12; ++i)
        palette.push_back (0xff000000u | (juce::uint32) (i * 0x111111));
    const auto archive = scratch.getChildFile ("out/Round Trip.dawproject");
    const auto exported = Virodad::exportDawProject (source.state, palette, archive, pluginStates);
    ASSERT_TRUE (exported.ok) << exported.error;
    // The whole list is compared, so an extra warning, a missing one or another order fails too.
    EXPECT_EQ (exported.warnings,
               juce::StringArray ({"Bus track 'Group Bus' was not exported (bus routing has no v1 mapping).",
                                   "Internal instrument 'sub' on track 'Bass' has no dawproject equivalent (exported "
                                   "without an instrument)."}));

    juce::OwnedArray<juce::PluginDescription> types;
    juce::VST3PluginFormat().findAllTypesForFile (types, VIRODAD_TEST_VST3_SYNTH);
    ASSERT_EQ (types.size(), 1);
    // The first candidate is a decoy with another name, path and id. An importer that simply took
    // the first instrument would fail the path check on track 0.
    const std::vector<Virodad::PluginCandidate> database{
        {"Some Other Synth", "/nowhere/Other.vst3", "Instrument", 11},
        {types[0]->name, types[0]->fileOrIdentifier, "Instrument", types[0]->uniqueId}};
    const auto imported = Virodad::importDawProject (archive, scratch.getChildFile ("Projects"), database);
    ASSERT_TRUE (imported.ok) << imported.error;
    EXPECT_TRUE (imported.warnings.isEmpty()) << imported.warnings.joinIntoString ("\n");

    // A fresh engine and state, so nothing left over from `source` can satisfy the checks below.
    EngineSet back;
    ASSERT_EQ (Virodad::HeadlessRender::loadProjectHeadless (juce::File (imported.projectFile), rate, back), "");
    const auto& s = back.state;
    EXPECT_EQ (s.project.bpm, 140.0);
    EXPECT_EQ (s.project.beatsPerBar, 3);
    // 0.8 has no exact binary form, so the gains and pans are compared with a tolerance of a few
    // float steps, while 140.0 can be compared exactly.
    EXPECT_FLOAT_EQ (s.project.masterVolume, 0.8f);
    EXPECT_EQ (s.projectTitle, "Round");
    EXPECT_EQ (s.author, "Me");
    EXPECT_EQ (s.comment, "Trip");
    ASSERT_EQ (s.tracks.size(), 3u) << "the bus is dropped";
    const auto& a = s.tracks[0];
    const auto& b = s.tracks[1];
    const auto& c = s.tracks[2];
    EXPECT_EQ (a.name, "Synth");
    EXPECT_FLOAT_EQ (a.volume, 0.5f);
    EXPECT_FLOAT_EQ (a.pan, -0.5f);
    EXPECT_EQ (a.customColor, "ff336699");
    EXPECT_EQ (a.instrumentPluginPath, types[0]->fileOrIdentifier);
    EXPECT_EQ (b.name, "Loop");
    EXPECT_EQ ((int) b.type, 1);
    EXPECT_FLOAT_EQ (b.volume, 0.25f);
    EXPECT_FLOAT_EQ (b.pan, 0.5f);
    EXPECT_TRUE (b.mute);
    EXPECT_EQ (b.customColor, "ff333333") << "the palette colour travels as the track's colour";
    EXPECT_EQ (c.name, "Bass");

    const auto clips = s.trackContents (0);
    ASSERT_EQ (clips.size(), 1u);
    EXPECT_EQ (clips[0]->startBeat, 4.0);
    EXPECT_EQ (clips[0]->lengthBeats, 8.0);
    const auto& notes = *clips[0]->notesData.getArray();
    ASSERT_EQ (notes.size(), 2);
    EXPECT_EQ ((int) notes[0]["note"], 64);
    EXPECT_EQ ((double) notes[0]["start"], 0.5);
    EXPECT_EQ ((double) notes[0]["duration"], 1.5);
    EXPECT_EQ ((int) notes[0]["velocity"], 127);
    EXPECT_EQ ((int) notes[1]["velocity"], 64);
    const auto audio = s.trackContents (1);
    ASSERT_EQ (audio.size(), 1u);
    EXPECT_EQ (audio[0]->startBeat, 2.0);
    // The source folder still exists at this point, so a path leading back to it would load as
    // well. Only a location under the new project's folder shows that the audio travelled in the
    // archive.
    EXPECT_TRUE (juce::File (audio[0]->sampleFilePath).isAChildOf (juce::File (imported.projectFile).getParentDirectory()))
        << audio[0]->sampleFilePath;
    EXPECT_TRUE (back.engine.getTrack (1)->contents[0]->sampleLoaded);

    auto* restored = back.engine.getTrack (0)->hostedInstrument;
    ASSERT_NE (restored, nullptr);
    // The parameter has passed through the plug-in's own saved state, hence the small tolerance.
    EXPECT_NEAR (restored->getParameters()[0]->getValue(), 0.3f, 1.0e-4f);
}

TEST_F (DawProjectRoundTrip, AnArchiveIsReplacedOnlyWhenCompleteAndAFailureLeavesTheOldOneAlone)
{
    // The payload is one byte held in memory, so no media file has to exist on disk.
    const std::vector<Virodad::DawProjectMediaEntry> media{{{}, "plugins/x.vstpreset", juce::MemoryBlock ("x", 1)}};
    const auto target = scratch.getChildFile ("song.dawproject");
    target.replaceWithText ("older archive");
    ASSERT_EQ (Virodad::writeDawProjectArchive (target, "<Project/>", "<MetaData/>", media), "");
    juce::ZipFile zip (target);
    // Two XML documents and one media entry make three. The older plain text would open as a ZIP
    // without entries, so the count also proves the replacement.
    EXPECT_EQ (zip.getNumEntries(), 3);

    // A folder under the target's name is never replaced (that would remove what it holds).
    const auto blocked = scratch.getChildFile ("blocked.dawproject");
    blocked.createDirectory();
    blocked.getChildFile ("keep.txt").replaceWithText ("kept");
    EXPECT_EQ (Virodad::writeDawProjectArchive (blocked, "<Project/>", {}, media),
               "Could not open output file: " + blocked.getFullPathName());
    EXPECT_EQ (blocked.getChildFile ("keep.txt").loadFileAsString(), "kept");
    // Linux lets nobody create folders under /proc, so this target fails even when the tests run
    // as root.
    EXPECT_EQ (Virodad::writeDawProjectArchive (juce::File ("/proc/none/old.dawproject"), "<Project/>", {}, media),
               "Could not open output file: /proc/none/old.dawproject");
    // The search is not recursive and skips folders, so it should find `song.dawproject` alone. A
    // temporary file left by any of the three calls above in the scratch folder would raise the
    // count.
    EXPECT_EQ (scratch.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary left beside them";

    // A target in a folder that does not exist yet.
    EXPECT_EQ (Virodad::writeDawProjectArchive (scratch.getChildFile ("new/deeper/a.dawproject"), "<Project/>", {}, {}), "");
    EXPECT_TRUE (scratch.getChildFile ("new/deeper/a.dawproject").existsAsFile());
}

} // namespace
#endif
