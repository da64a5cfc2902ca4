/*
 * Checks how BrowserDeviceFeed fills a BrowserPanel with devices, project samples and project
 * clips, and how it picks the notes folder. Device lists mix built-in entries with hosted plug-ins
 * read from PluginCatalog, which the tests point at a temporary folder holding a small JSON
 * database. That folder setting is static and shared by the whole process, so it is put back after
 * use. The project lists live in the feed and are pushed to whichever panel it currently points
 * at.
 */
#include "rack/BrowserDeviceFeed.h"

#include "browser/BrowserPanel.h"
#include "instruments/InternalInstrumentRegistry.h"
#include "plugins/PluginCatalog.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace Virodad::Rack;

namespace
{
// A plug-in catalogue of its own in a temporary folder, gone with the fixture.
struct Catalogue
{
    Catalogue()
    {
        folder.getFile().createDirectory();
        Virodad::PluginCatalog::setFolder (folder.getFile());
        Virodad::PluginCatalog::writeDatabaseText (
            R"({"dbVersion": 3, "plugins": [
                {"path": "/p/Arp Plug.clap", "name": "Arp Plug", "type": "MidiEffect"},
                {"path": "/p/Verb Plug.vst3", "name": "Verb Plug", "type": "Effect"},
                {"path": "/p/Keys Plug.vst3", "name": "Keys Plug", "type": "Instrument"}]})");
    }
    // Runs before the folder member is destroyed, so the catalogue has let go of the path by then.
    ~Catalogue() { Virodad::PluginCatalog::setFolder ({}); }
    juce::TemporaryFile folder;
};

// Reduces entries to their ids, in list order, so that membership can be checked with contains().
juce::StringArray idsOf (const std::vector<BrowserPanel::DeviceEntry>& list)
{
    juce::StringArray ids;
    for (const auto& e : list)
        ids.add (e.id);
    return ids;
}
} // namespace

TEST (BrowserDeviceFeed, HostedInstrumentsComeFirstAndHostedMidiEffectsLast)
{
    VirodadTest::TemporaryHome home;
    Catalogue catalogue;
    registerAllInternalInstruments();
    BrowserPanel panel;
    BrowserDeviceFeed feed;
    feed.refreshDeviceLists(); // no panel: nothing happens
    feed.panel = &panel;
    // Hosted instruments reach the feed through this callback, while hosted effects and MIDI
    // effects come from static functions that read the catalogue without it.
    feed.hostedInstruments = [] { return Virodad::PluginCatalog::findEntries ("Instrument"); };
    // Taken after the panel is built and compared as a difference, so rebuilds made during
    // construction do not count. Several lists change in one refresh, yet at most one more rebuild
    // is allowed.
    const int rebuildsBefore = panel.getRebuildCount();
    feed.refreshDeviceLists();
    EXPECT_LE (panel.getRebuildCount(), rebuildsBefore + 1) << "one tree rebuild for the whole refresh";

    // The feed's order (the panel sorts what it shows).
    const auto instruments = feed.instrumentDevices();
    // With at least two entries, front and back are different devices, so the next two checks
    // really show an order: hosted first, built-in last.
    ASSERT_GE (instruments.size(), 2u);
    EXPECT_EQ (instruments.front().id, "/p/Keys Plug.vst3");
    EXPECT_TRUE (instruments.back().id.startsWith ("internal-instrument:"));
    const auto effects = BrowserDeviceFeed::audioEffectDevices();
    EXPECT_EQ (effects.front().id, "/p/Verb Plug.vst3");
    EXPECT_EQ (effects.front().name, "Verb Plug");
    // MIDI effects run the other way round: built-in entries lead and the hosted one closes the
    // list.
    const auto midi = BrowserDeviceFeed::midiEffectDevices();
    EXPECT_TRUE (midi.front().id.startsWith ("internal-midi-effect:"));
    EXPECT_EQ (midi.back().id, "/p/Arp Plug.clap");

    // What the panel got: each kind in its own list, tapeecho nowhere.
    EXPECT_TRUE (idsOf (panel.getInstruments()).contains ("/p/Keys Plug.vst3"));
    const auto shownEffects = idsOf (panel.getEffects());
    EXPECT_TRUE (shownEffects.contains ("/p/Verb Plug.vst3"));
    EXPECT_TRUE (shownEffects.contains ("internal-effect:gain"));
    EXPECT_FALSE (shownEffects.contains ("/p/Arp Plug.clap"));
    EXPECT_FALSE (shownEffects.contains ("internal-effect:tapeecho"));
    EXPECT_TRUE (idsOf (panel.getMidiEffects()).contains ("/p/Arp Plug.clap"));
    EXPECT_FALSE (idsOf (panel.getMidiEffects()).contains ("/p/Verb Plug.vst3"));

    // The samples folder is made in the user's documents.
    EXPECT_TRUE (panel.getUserSamplesFolder().isDirectory());
    EXPECT_EQ (panel.getUserSamplesFolder().getFileName(), "Samples");
}

// Follows samples and clips through the feed: added before a panel exists, added twice, added with
// unusable paths, sent to a second panel and cleared.
TEST (BrowserDeviceFeed, ProjectListsNameEachExistingFileOnce)
{
    juce::TemporaryFile a (".wav"), b (".wav"), clip (".json");
    // A TemporaryFile just reserves a name. The files have to be written first, because the feed
    // drops paths that do not exist.
    ASSERT_TRUE (a.getFile().replaceWithText ("x") && b.getFile().replaceWithText ("y") && clip.getFile().replaceWithText ("{}"));
    BrowserPanel panel;
    BrowserDeviceFeed feed;
    feed.addProjectSample (a.getFile().getFullPathName()); // before the panel: kept, sent later
    feed.panel = &panel;
    struct Case
    {
        juce::String path;
        size_t listed;
    };
    // The listed column is the running total after each step. File a was already added above, so
    // adding it again gives 1; b makes it 2; then the repeat of a, the missing file, the empty
    // path and the relative path each leave it at 2.
    for (const auto& c : {Case{a.getFile().getFullPathName(), 1}, Case{b.getFile().getFullPathName(), 2},
                          Case{a.getFile().getFullPathName(), 2}, Case{"/no/such/file.wav", 2}, Case{"", 2},
                          Case{"relative.wav", 2}})
    {
        feed.addProjectSample (c.path);
        EXPECT_EQ (panel.getProjectSamplesModel()->samples.size(), c.listed) << c.path;
    }
    // The sample kept from before the panel existed stays first, so repeats do not reorder the
    // list.
    EXPECT_EQ (panel.getProjectSamplesModel()->samples[0], a.getFile());

    feed.addProjectClip ("7", "Verse", "notes", clip.getFile().getFullPathName());
    feed.addProjectClip ("8", "Verse again", "notes", clip.getFile().getFullPathName()); // the same archive file
    feed.addProjectClip ("9", "Gone", "beats", "/no/such/clip.json");
    // Clips are told apart by their file and not by their id: 8 points at the file of 7 and is
    // dropped, and 9 has no file. The first entry keeps its place, which is why id 7 survives.
    ASSERT_EQ (panel.getProjectClipsModel()->clips.size(), 1u);
    EXPECT_EQ (panel.getProjectClipsModel()->clips[0].clipId, "7");
    EXPECT_EQ (panel.getProjectClipsModel()->clips[0].clipType, "notes");

    // A second panel gets both lists again.
    BrowserPanel other;
    feed.panel = &other;
    // Changing the panel pointer sends nothing by itself in this test; this call hands the kept
    // lists over to the new panel.
    feed.republishProjectLists();
    EXPECT_EQ (other.getProjectSamplesModel()->samples.size(), 2u);
    EXPECT_EQ (other.getProjectClipsModel()->clips.size(), 1u);

    // Clearing has to empty both the panel's list and the feed's memory of known paths. If the
    // memory stayed, adding file a again below would be taken for a repeat and the list would
    // remain empty.
    feed.clearProjectSamples();
    feed.clearProjectClips();
    EXPECT_TRUE (other.getProjectSamplesModel()->samples.empty());
    EXPECT_TRUE (other.getProjectClipsModel()->clips.empty());
    feed.addProjectSample (a.getFile().getFullPathName());
    EXPECT_EQ (other.getProjectSamplesModel()->samples.size(), 1u) << "cleared sets take the path again";
}

// Walks through the search order from the last choice to the first by adding one subfolder at a
// time: the fallback beside the program, then the working folder's Notes, then the Notes four
// levels above the program.
TEST (BrowserDeviceFeed, TheNotesFolderNeedsASubfolderToWin)
{
    juce::TemporaryFile root;
    // Four steps up from bin lead through d, c and b to a, so a/Notes is the folder the search can
    // reach from here.
    const auto program = root.getFile().getChildFile ("a/b/c/d/bin");
    const auto working = root.getFile().getChildFile ("work");
    ASSERT_TRUE (program.createDirectory() && working.createDirectory());
    const auto high = root.getFile().getChildFile ("a/Notes");
    ASSERT_TRUE (high.createDirectory());
    ASSERT_TRUE (high.getChildFile ("only a file.mid").replaceWithText ("x"));
    // Four levels up holds only files: the working folder's would be next, but it has none either.
    EXPECT_EQ (BrowserDeviceFeed::findNotesFolder (program, working), program.getChildFile ("Notes"));
    ASSERT_TRUE (working.getChildFile ("Notes/Drums").createDirectory());
    EXPECT_EQ (BrowserDeviceFeed::findNotesFolder (program, working), working.getChildFile ("Notes"));
    ASSERT_TRUE (high.getChildFile ("Keys").createDirectory());
    // Both candidates now have a subfolder, and the one above the program beats the working
    // folder's.
    EXPECT_EQ (BrowserDeviceFeed::findNotesFolder (program, working), high);
    root.getFile().deleteRecursively();
}

// A hosted device's entry carries the catalogue's own plug-in id, which a drop
// hands on to the slot (it tells apart plug-ins that share one file); its place
// in the list means nothing to the loader.
TEST (BrowserDeviceFeed, HostedEntriesCarryTheCataloguesPluginId)
{
    VirodadTest::TemporaryHome home;
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    Virodad::PluginCatalog::setFolder (folder.getFile());
    // The two Shell entries share one path, so uid is what separates them besides the name. The
    // other two give each remaining list an id to look for.
    Virodad::PluginCatalog::writeDatabaseText (
        R"({"dbVersion": 3, "plugins": [
            {"path": "/p/Shell.vst", "name": "Shell A", "type": "Effect", "uid": 1936744800},
            {"path": "/p/Shell.vst", "name": "Shell B", "type": "Effect", "uid": 1936744801},
            {"path": "/p/Seq.clap", "name": "Seq", "type": "MidiEffect", "uid": 77},
            {"path": "/p/Keys.vst3", "name": "Keys", "type": "Instrument", "uid": 4242}]})");
    BrowserPanel panel;
    BrowserDeviceFeed feed;
    feed.panel = &panel;
    feed.hostedInstruments = [] { return Virodad::PluginCatalog::findEntries ("Instrument"); };
    feed.refreshDeviceLists();

    // Returns the number of the first entry with that name, or -1 when there is none. No uid in
    // the database is -1, so a missing entry fails the comparison.
    auto numberOf = [] (const std::vector<BrowserPanel::DeviceEntry>& list, const juce::String& name) {
        for (const auto& e : list)
            if (e.name == name)
                return e.number;
        return -1;
    };
    EXPECT_EQ (numberOf (panel.getEffects(), "Shell A"), 1936744800);
    EXPECT_EQ (numberOf (panel.getEffects(), "Shell B"), 1936744801);
    EXPECT_EQ (numberOf (panel.getMidiEffects(), "Seq"), 77);
    EXPECT_EQ (numberOf (panel.getInstruments(), "Keys"), 4242);
    Virodad::PluginCatalog::setFolder ({});
}
