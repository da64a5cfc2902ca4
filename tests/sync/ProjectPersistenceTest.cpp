/*
 * Loads and saves whole projects through StateStoreProjectPersistence and compares the application
 * state, the engine's tracks and the written JSON. Most tests build an AppState, turn it into a
 * document, write it to a temporary folder and load it into an engine whose hosted plug-ins come
 * from a mock format. A load creates the plug-ins but hands their saved states back in a list, and
 * they take effect only when applyDeferredPluginStates runs, so a test must apply them before it
 * looks at plug-in states or saves again. Other tests cover malformed files, failed writes and a
 * process killed while saving.
 */
#include "store/json/ProjectJson.h"
#include "support/ChildRun.h"
#include "sync/StateMockFormat.h"
#include "sync/StateStoreProjectPersistence.h"
#include "sync/SyncTestSupport.h"

#include <gtest/gtest.h>

#include "Common/SafeJson.h"

#include <algorithm>
#include <csignal>
#include <random>
#include <unistd.h>

using namespace VirodadStore;
using Persistence = StateStoreProjectPersistence;

namespace
{

// Turns a saved plug-in state back into text, which works because the mock's states are plain
// strings. MemoryBlock reads JUCE's own form, with the byte count and a dot before the data; text
// without the dot leaves the block empty and gives an empty string.
juce::String base64Text (const juce::String& base64)
{
    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding (base64);
    return bytes.toString();
}

// GoogleTest builds a new fixture for each test, so folder, engine, plug-in format and lists start
// fresh every time. The engine is not prepared for playback here; a test that needs a sample rate
// calls prepareToPlay itself.
struct ProjectFixture : ::testing::Test
{
    ProjectFixture()
    {
        folder.createDirectory();
        // The manager takes ownership of the format, so the fixture never deletes `mock`; the
        // pointer stays usable for as long as `formats` lives.
        formats.addFormat (mock);
    }
    ~ProjectFixture() override { folder.deleteRecursively(); }

    // Three tracks: a hosted instrument, a chain of a built-in and a hosted
    // effect, and a bus; a note clip; the plug-in states under "plugins".
    juce::var fixtureDocument()
    {
        auto state = makeDefaultAppState (3);
        state.tracks[0].name = "Lead";
        state.tracks[0].instrumentPluginPath = "/plugins/Synth.x";
        state.tracks[0].instrumentPluginUniqueId = 5;
        state.tracks[1].name = "Keys";
        // One half is exact in a float, so it can go through JSON and the engine and still compare
        // equal as text.
        state.tracks[1].volume = 0.5f;
        state.tracks[1].effects = {SyncTest::builtInSlot ("fx1", "limiter"),
                                   SyncTest::hostedSlot ("fx2", "Echo", "/plugins/Echo.x")};
        // A whole limiter state, so the engine's copy read back after the load is the same.
        state.tracks[1].effects[0].internalState = juce::JSON::parse (
            R"({"enabled": true, "threshold": 0.25, "gain": 15.0, "ceiling": 0.0, "brickwall": false,
                "lookaheadMs": 1.5, "releaseMs": 100.0, "truePeak": true, "optoVersion": 2})");
        state.tracks[2].type = TrackState::Type::Bus;
        state.tracks[2].name = "Bus";

        auto document = appStateToVar (state);
        auto* plugins = new juce::DynamicObject();
        auto* t0 = new juce::DynamicObject();
        // Entries under "plugins" are keyed by the track's index as text. The path repeats the one
        // in the track's own state above.
        t0->setProperty ("instrument", SyncTest::stateMockEntry ("Synth", "/plugins/Synth.x", "synth-state"));
        plugins->setProperty ("0", juce::var (t0));
        auto* t1 = new juce::DynamicObject();
        // The void first element holds the place of the built-in limiter, so that Echo's state
        // sits at index 1, the same as its slot in the chain.
        t1->setProperty ("effects", juce::Array<juce::var>{juce::var(), SyncTest::stateMockEntry (
                                                                            "Echo", "/plugins/Echo.x", "echo-state")});
        plugins->setProperty ("1", juce::var (t1));
        document.getDynamicObject()->setProperty ("plugins", juce::var (plugins));
        return document;
    }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    }

    // Both lists are emptied first, so counts after a second load concern that load alone. States
    // from an earlier load that were not applied by then are dropped. With `withDeferred` false
    // the load gets a null list.
    juce::Result load (const juce::File& file, HostAudioProcessor& into, AppState& state, bool withDeferred = true)
    {
        issues.clear();
        deferred.clear();
        return Persistence::loadProject (file, state, into, formats, &issues, {}, withDeferred ? &deferred : nullptr,
                                         true, true);
    }

    // createTempFile only picks an unused name; the constructor makes the folder and the
    // destructor removes it with everything in it.
    juce::File folder = juce::File::createTempFile ("project");
    SyncTest::StateMockFormat* mock = new SyncTest::StateMockFormat();
    juce::AudioPluginFormatManager formats;
    // Declared after `formats`, so the engine and the plug-in instances it holds are destroyed
    // before the format that made them.
    HostAudioProcessor engine;
    ProjectPersistence::LoadIssueList issues;
    std::vector<Persistence::DeferredPluginState> deferred;
};

// Gives null for an empty slot as well as for a plug-in of another class, so callers check the
// result before they use it.
SyncTest::StatePlugin* statePlugin (juce::AudioPluginInstance* p)
{
    return dynamic_cast<SyncTest::StatePlugin*> (p);
}
} // namespace

// The fixture's tracks listed in reverse, each keeping its "index" field and
// its saved plug-in states keyed by it: the list's order holds, and the states
// go with their tracks.
TEST_F (ProjectFixture, TracksListedAgainstTheirIndicesKeepTheListsOrderAndTheirPluginStates)
{
    auto input = fixtureDocument();
    // getArray points into the document's own array, so the reversal below changes `input` itself.
    // The list then reads Bus (index 2), Keys (index 1), Lead (index 0).
    auto* tracks = input["tracks"].getArray();
    ASSERT_NE (tracks, nullptr);
    std::reverse (tracks->begin(), tracks->end());
    const auto file = write ("reversed.kelv", juce::JSON::toString (input, true));

    AppState state;
    ASSERT_TRUE (load (file, engine, state).wasOk());
    ASSERT_EQ (state.tracks.size(), 3u);
    const char* const names[] = {"Bus", "Keys", "Lead"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (state.tracks[(size_t)i].name, names[i]);
        // The index is renumbered to the position: Bus was stored with 2 and now has 0.
        EXPECT_EQ (state.tracks[(size_t)i].index, i);
    }

    // The state saved under key "0" belongs to Lead, whose stored index is 0, and Lead is now at
    // position 2.
    auto* synth = statePlugin (engine.getTrack (2)->hostedInstrument);
    ASSERT_NE (synth, nullptr) << "the instrument is on the track listed last";
    EXPECT_EQ (engine.getTrack (0)->hostedInstrument, nullptr);
    ASSERT_EQ (engine.getTrack (1)->effectSlots.size(), 2);
    auto* echo = statePlugin (engine.getTrack (1)->effectSlots[1]->hostedPlugin);
    ASSERT_NE (echo, nullptr);
    EXPECT_NEAR (engine.getTrack (1)->volume, 0.5f, 1.0e-6f);

    Persistence::applyDeferredPluginStates (deferred);
    EXPECT_EQ (synth->state, "synth-state");
    EXPECT_EQ (echo->state, "echo-state");

    // Saved again, the file is in the program's own form: indices are positions.
    const auto saved = folder.getChildFile ("saved.kelv");
    ASSERT_TRUE (Persistence::saveProject (saved, state, engine, nullptr).wasOk());
    const auto reread = juce::JSON::parse (saved);
    EXPECT_EQ (static_cast<int> (reread["tracks"][2]["index"]), 2);
    // Lead's state was read from key "0" and is written under "2", its new position.
    EXPECT_EQ (base64Text (reread["plugins"]["2"]["instrument"]["state"]), "synth-state");
}

TEST_F (ProjectFixture, AFixtureLoadsWithItsPluginsAndSavesAgainUnchanged)
{
    const auto input = fixtureDocument();
    const auto file = write ("song.kelv", juce::JSON::toString (input, true));

    AppState state;
    ASSERT_TRUE (load (file, engine, state).wasOk());
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE (issues.empty()) << issues.front().title;
    ASSERT_EQ (state.tracks.size(), 3u);
    EXPECT_EQ (state.tracks[1].name, "Keys");

    auto* synth = statePlugin (engine.getTrack (0)->hostedInstrument);
    ASSERT_NE (synth, nullptr);
    ASSERT_EQ (engine.getTrack (1)->effectSlots.size(), 2);
    auto* echo = statePlugin (engine.getTrack (1)->effectSlots[1]->hostedPlugin);
    ASSERT_NE (echo, nullptr);
    EXPECT_FALSE (engine.getTrack (1)->effectSlots[1]->loadFailed);
    EXPECT_FALSE (engine.projectLoadInProgress.load());

    // The saved states wait for the caller, in restore order.
    ASSERT_EQ (deferred.size(), 2u);
    // The plug-in exists but has not received its state yet; that happens in the next call.
    EXPECT_EQ (synth->state, "default");
    Persistence::applyDeferredPluginStates (deferred);
    EXPECT_EQ (synth->state, "synth-state");
    EXPECT_EQ (echo->state, "echo-state");

    const auto first = folder.getChildFile ("first.kelv");
    ASSERT_TRUE (Persistence::saveProject (first, state, engine, nullptr).wasOk());
    // Parsed again so that the parts can be compared one by one. "plugins" is left out of the
    // textual comparison below and checked by its decoded states instead.
    const auto saved = juce::JSON::parse (first);

    // What the project keeps comes back as it went in.
    for (const auto* key : {"tracks", "global", "contents", "version", "automationValueSpace"})
        EXPECT_EQ (juce::JSON::toString (saved[key], true), juce::JSON::toString (input[key], true)) << key;
    EXPECT_EQ (base64Text (saved["plugins"]["0"]["instrument"]["state"]), "synth-state");
    // The limiter is built in and has no hosted state, but its place in the list is kept. The bus
    // has no plug-ins at all, so key "2" is absent.
    EXPECT_TRUE (saved["plugins"]["1"]["effects"][0].isVoid());
    EXPECT_EQ (base64Text (saved["plugins"]["1"]["effects"][1]["state"]), "echo-state");
    EXPECT_FALSE (saved["plugins"].hasProperty ("2"));

    // Loading the saved file and saving again gives the same bytes.
    HostAudioProcessor second;
    AppState again;
    ASSERT_TRUE (load (first, second, again).wasOk());
    // `load` has refilled the list for the second engine. The states go in before the save, so
    // that both engines hold the same ones when the two files are compared.
    Persistence::applyDeferredPluginStates (deferred);
    const auto secondFile = folder.getChildFile ("second.kelv");
    ASSERT_TRUE (Persistence::saveProject (secondFile, again, second, nullptr).wasOk());
    // Comparing the raw text also covers the order of properties and the formatting, which a
    // comparison of parsed values could miss.
    EXPECT_EQ (first.loadFileAsString(), secondFile.loadFileAsString());
}

// The load builds notes once, at its end: every track, the ones it emptied
// and the ones whose clips it replaced included, plays the new project's notes.
TEST_F (ProjectFixture, ALoadIntoAUsedEngineLeavesEachTrackTheNewProjectsNotes)
{
    // Builds a project text with one four-beat clip per pair, each holding a single note. A track
    // may appear in several pairs and then gets several clips.
    const auto project = [] (std::vector<std::pair<int, int>> clips) // (track, note) at beat 2
    {
        auto state = makeDefaultAppState (3);
        // At 120 beats per minute a beat lasts half a second, so a note at beat 2 is expected at
        // 1.0 seconds.
        state.project.bpm = 120.0;
        juce::int64 id = 1;
        for (const auto& [track, note] : clips)
        {
            ContentState clip;
            clip.id = id++;
            clip.trackIndex = track;
            clip.type = ContentState::Type::Notes;
            clip.startBeat = 0.0;
            clip.lengthBeats = 4.0;
            auto* n = new juce::DynamicObject();
            n->setProperty ("note", note);
            n->setProperty ("velocity", 100);
            n->setProperty ("start", 2.0);
            n->setProperty ("duration", 1.0);
            clip.notesData = juce::Array<juce::var>{juce::var (n)};
            // A clip is entered twice: in the project's map under its id, and as that id in its
            // track's list.
            state.contents[clip.id] = clip;
            state.tracks[(size_t)track].contentIds.push_back (clip.id);
        }
        state.nextContentId = id;
        return juce::JSON::toString (appStateToVar (state), true);
    };
    // Collects note number and time from the note list that playback reads, so the test sees what
    // would sound and not just the loaded state. A track with no published list gives an empty
    // result, the same as one with no notes.
    const auto noteOns = [this] (int track)
    {
        std::vector<std::pair<int, double>> found;
        if (const auto* notes = engine.getTrack (track)->playbackNotes.readForAudio())
            for (const auto& e : notes->events)
                if (e.message.isNoteOn())
                    found.emplace_back (e.message.getNoteNumber(), e.timeSeconds);
        return found;
    };

    AppState state;
    ASSERT_TRUE (load (write ("a.kelv", project ({{0, 60}, {1, 64}})), engine, state).wasOk());
    EXPECT_EQ (noteOns (0), (std::vector<std::pair<int, double>>{{60, 1.0}}));

    // The second project empties track 0, replaces note 64 with 67 on track 1 and gives the unused
    // track 2 two clips.
    ASSERT_TRUE (load (write ("b.kelv", project ({{1, 67}, {2, 72}, {2, 74}})), engine, state).wasOk());
    EXPECT_TRUE (noteOns (0).empty());
    EXPECT_EQ (noteOns (1), (std::vector<std::pair<int, double>>{{67, 1.0}}));
    auto third = noteOns (2);
    // Both notes start at 1.0 seconds, so their order is left open and sorted away.
    std::sort (third.begin(), third.end());
    EXPECT_EQ (third, (std::vector<std::pair<int, double>>{{72, 1.0}, {74, 1.0}}));
}

TEST_F (ProjectFixture, PluginsAreMadeOnTheMessageThreadWithTheEngineLockFree)
{
    // This format is given the engine's lock so that it can record whether the lock was held while
    // a plug-in was made. It goes into a manager of its own, so the fixture's format takes no
    // part.
    auto* probing = new SyncTest::StateMockFormat (&engine.getEngineLock(), "StateMock");
    juce::AudioPluginFormatManager own;
    own.addFormat (probing);
    const auto file = write ("song.kelv", juce::JSON::toString (fixtureDocument(), true));
    AppState state;
    ASSERT_TRUE (Persistence::loadProject (file, state, engine, own, &issues, {}, &deferred, true, true).wasOk());
    // Synth and Echo are the two; the limiter does not come from a plug-in format. The count also
    // gives the next checks their meaning, since both flags would stay false if nothing had been
    // made.
    EXPECT_EQ (probing->created.load(), 2);
    EXPECT_FALSE (probing->createdUnderEngineLock.load());
    EXPECT_FALSE (probing->createdOffMessageThread.load());
}

TEST_F (ProjectFixture, WithoutADeferredListRestoredPluginsKeepTheirDefaultState)
{
    const auto file = write ("song.kelv", juce::JSON::toString (fixtureDocument(), true));
    AppState state;
    ASSERT_TRUE (load (file, engine, state, false).wasOk());
    // The load succeeds, but with no list to carry it "synth-state" is not applied.
    EXPECT_EQ (statePlugin (engine.getTrack (0)->hostedInstrument)->state, "default");
}

TEST_F (ProjectFixture, AnUnrestorablePluginMarksItsSlotAndTheLoadGoesOn)
{
    auto document = fixtureDocument();
    // Only the saved plug-in entry points to a path that does not exist; the track's own slot
    // still names "/plugins/Echo.x".
    document["plugins"]["1"]["effects"][1].getDynamicObject()->setProperty ("identifier", "/nowhere/Echo.x");
    const auto file = write ("song.kelv", juce::JSON::toString (document, true));
    AppState state;
    ASSERT_TRUE (load (file, engine, state).wasOk());
    auto* slot = engine.getTrack (1)->effectSlots[1];
    EXPECT_EQ (slot->hostedPlugin, nullptr);
    EXPECT_TRUE (slot->loadFailed);
    EXPECT_EQ (slot->loadError, "Plugin instance could not be restored.");
    // The description follows the track's slot and not the entry that failed, so the slot still
    // tells which plug-in belongs there.
    EXPECT_EQ (slot->description.fileOrIdentifier, "/plugins/Echo.x");
    ASSERT_EQ (issues.size(), 1u);
    EXPECT_EQ (issues[0].title, "Plugin file not found: Echo");
    // Only Synth's state is waiting, as Echo has no instance to receive one.
    EXPECT_EQ (deferred.size(), 1u);
}

TEST_F (ProjectFixture, LoadAdjustsSelectionsAndTakesLegacyColours)
{
    auto state = makeDefaultAppState (3);
    state.tracks[0].armed = false;
    state.tracks[2].armed = true;
    auto document = appStateToVar (state);
    // "color" is the older field; on loading, its value turns up in customColor.
    document["tracks"][1].getDynamicObject()->setProperty ("color", "FF00FF00");
    const auto file = write ("song.kelv", juce::JSON::toString (document, true));

    AppState loaded;
    ASSERT_TRUE (load (file, engine, loaded).wasOk());
    // Track 2 is the only armed track, and the selection follows it.
    EXPECT_EQ (loaded.editorView.selectedTrackIndices, std::vector<int>{2});
    EXPECT_EQ (loaded.tracks[1].customColor, "FF00FF00");
    EXPECT_TRUE (loaded.tracks[0].customColor.isEmpty());
}

TEST_F (ProjectFixture, AMissingSampleFileIsOneIssuePerClip)
{
    auto state = makeDefaultAppState (1);
    ContentState clip;
    // The id has to agree in four places: the clip, the map key, the track's list and
    // nextContentId, which lies one above it.
    clip.id = 40;
    clip.trackIndex = 0;
    clip.type = ContentState::Type::Sample;
    clip.name = "Loop";
    clip.sampleFilePath = "/nowhere/drums.wav";
    state.contents[40] = clip;
    state.tracks[0].contentIds = {40};
    state.nextContentId = 41;
    const auto file = write ("song.kelv", juce::JSON::toString (appStateToVar (state), true));

    AppState loaded;
    ASSERT_TRUE (load (file, engine, loaded).wasOk());
    ASSERT_EQ (issues.size(), 1u);
    // The title shows the file name alone, while the details carry the full path with the track
    // and clip that use it.
    EXPECT_EQ (issues[0].title, "Sample file not found or failed to load: drums.wav");
    EXPECT_EQ (issues[0].details, "Track: Track 1\nClip: Loop\nFile: /nowhere/drums.wav");
}

TEST_F (ProjectFixture, HostileFilesLoadAsFarAsTheyCanOrFailClearly)
{
    // A parser that recurses for each bracket without a limit could run out of stack here; the
    // nesting has to end as an ordinary parse error.
    const auto deep = juce::String::repeatedString ("[", 100000);
    const auto good = juce::JSON::toString (fixtureDocument(), true);
    // These tracks have nothing but a name, so every other field must get a default.
    juce::String manyTracks = "{\"version\":1,\"tracks\":[";
    for (int i = 0; i < 2000; ++i)
        manyTracks << (i > 0 ? "," : "") << "{\"name\":\"T" << i << "\"}";
    manyTracks << "]}";

    struct Case
    {
        const char* what;
        juce::String text;
        juce::String error; // empty: loads
    };
    // A missing or too new version stops the load, but "1" as text is accepted as a number. Once
    // the version passes, fields of the wrong type do not make the load fail. 1e999 is beyond the
    // range of a double, so it tests whether infinity gets through.
    const Case cases[] = {
        {"empty file", "", "Failed to parse JSON."},
        {"truncated", good.substring (0, good.length() / 2), "Failed to parse JSON."},
        {"deep nesting", deep, "Failed to parse JSON."},
        {"array root", "[1,2,3]", "Invalid project file: Missing version."},
        {"no version", "{\"tracks\":[]}", "Invalid project file: Missing version."},
        {"newer version", "{\"version\":2}",
         "This project uses file format version 2 but this software only supports up to version 1. Use 'Help -> "
         "Check for updates' to update your software."},
        {"version as text", "{\"version\":\"1\"}", {}},
        {"wrong types", "{\"version\":1,\"tracks\":\"many\",\"global\":7,\"contents\":{\"a\":1},\"plugins\":[1]}", {}},
        {"wrong plug-in types",
         "{\"version\":1,\"tracks\":[{\"name\":\"A\",\"instrumentPluginPath\":\"/p/S.x\"}],"
         "\"plugins\":{\"0\":{\"instrument\":5,\"effects\":\"x\",\"midiEffects\":{\"0\":1}}}}",
         {}},
        {"bad plug-in state",
         "{\"version\":1,\"tracks\":[{\"instrumentPluginPath\":\"/p/S.x\"}],"
         "\"plugins\":{\"0\":{\"instrument\":{\"name\":\"S\",\"id\":5,\"identifier\":\"/p/S.x\","
         "\"format\":\"StateMock\",\"state\":\"%%%not base64\"}}}}",
         {}},
        {"huge numbers",
         "{\"version\":1,\"global\":{\"bpm\":1e999,\"masterVolume\":-1e999},"
         "\"tracks\":[{\"volume\":1e999,\"pan\":-1e999}],\"nextContentId\":1e300}",
         {}},
        {"many tracks", manyTracks, {}},
    };

    for (const auto& c : cases)
    {
        const auto file = write ("hostile.kelv", c.text);
        AppState state;
        // A marker to show that a failed load leaves the caller's state as it was.
        state.projectTitle = "untouched";
        HostAudioProcessor fresh;
        const auto result = load (file, fresh, state);
        // Checked before the outcome is looked at, because the flag must be down after a failed
        // load as well as after a good one.
        EXPECT_FALSE (fresh.projectLoadInProgress.load()) << c.what;
        if (c.error.isNotEmpty())
        {
            ASSERT_TRUE (result.failed()) << c.what;
            EXPECT_EQ (result.getErrorMessage(), c.error) << c.what;
            EXPECT_EQ (state.projectTitle, "untouched") << c.what;
            continue;
        }
        ASSERT_TRUE (result.wasOk()) << c.what << ": " << result.getErrorMessage();
        // NaN and infinity both fail isfinite, so the oversized numbers must have been replaced or
        // limited by now.
        EXPECT_TRUE (std::isfinite (state.project.bpm)) << c.what;
        for (const auto& t : state.tracks)
            EXPECT_TRUE (std::isfinite (t.volume) && std::isfinite (t.pan)) << c.what;
    }

    AppState state;
    const auto missing = folder.getChildFile ("absent.kelv");
    EXPECT_EQ (load (missing, engine, state).getErrorMessage(), "File does not exist: " + missing.getFullPathName());
}

TEST_F (ProjectFixture, SavedTrackEntriesCarryColoursAndNoSlotStates)
{
    auto state = makeDefaultAppState (5);
    // A six-digit colour is kept, and an eight-digit one loses its two leading alpha digits.
    // "12345" has five digits and is no valid colour, so the palette decides: index 14 wraps round
    // to entry 2.
    state.tracks[0].customColor = "00FF00";
    state.tracks[1].customColor = "8000FF00";
    state.tracks[2].customColor = "12345";
    state.tracks[2].colorIndex = 14;
    state.tracks[3].colorIndex = -3;
    state.tracks[4].instrumentPluginStateBase64 = "QUJD";
    state.tracks[4].effects = {SyncTest::builtInSlot ("fx", "limiter")};
    state.tracks[4].effects[0].pluginStateBase64 = "QUJD";
    Persistence::Palette palette{};
    // Entry i is opaque with blue 0x10 * (i + 1), so the saved colour reveals the entry used: 0x30
    // is entry 2 and 0x10 is entry 0.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = 0xff000000u | (juce::uint32) (0x10 * (i + 1));

    const auto document = Persistence::buildProjectJson (state, engine, folder.getChildFile ("x.kelv"), &palette);
    const auto& tracks = *document["tracks"].getArray();
    EXPECT_EQ (tracks[0]["color"].toString(), "00FF00");
    EXPECT_EQ (tracks[1]["color"].toString(), "00FF00");
    EXPECT_EQ (tracks[2]["color"].toString(), "000030"); // palette entry 2
    EXPECT_EQ (tracks[3]["color"].toString(), "000010"); // negative index: entry 0
    const auto text = juce::JSON::toString (document["tracks"], true);
    EXPECT_FALSE (text.contains ("instrumentPluginStateBase64"));
    // The search is case-sensitive, and the instrument's key has a capital P, so neither check
    // covers the other.
    EXPECT_FALSE (text.contains ("pluginStateBase64"));
}

TEST_F (ProjectFixture, ASaveThatCannotWriteLeavesThePreviousFile)
{
    const auto target = folder.getChildFile ("keep.kelv");
    target.replaceWithText ("previous");
    const auto blocked = folder.getChildFile ("blocked");
    blocked.createDirectory();
    // Without write permission on the folder no new file can be created in it, neither the project
    // nor a temporary one.
    blocked.setReadOnly (true);
    const auto inBlocked = blocked.getChildFile ("song.kelv");

    const auto state = makeDefaultAppState (1);
    const auto result = Persistence::saveProject (inBlocked, state, engine, nullptr);
    // Restored before the checks, since a failing ASSERT leaves the test at once and the fixture
    // still has to delete this folder.
    blocked.setReadOnly (false);
    // Root is not bound by the permission bits, so the write may succeed there and the failure is
    // expected only for other users.
    if (::geteuid() != 0)
    {
        ASSERT_TRUE (result.failed());
        EXPECT_EQ (result.getErrorMessage(), "Failed to write to file: " + inBlocked.getFullPathName());
    }
    // The parent folder does not exist, and saving reports that as a failed write instead of
    // creating it.
    const auto noFolder = folder.getChildFile ("gone").getChildFile ("song.kelv");
    EXPECT_EQ (Persistence::saveProject (noFolder, state, engine, nullptr).getErrorMessage(),
               "Failed to write to file: " + noFolder.getFullPathName());
    EXPECT_EQ (target.loadFileAsString(), "previous");
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

// Run in a child process by the test below: saves two projects of different
// sizes to the target in turn until it is killed.
TEST (ProjectSaveChild, SavesUntilKilled)
{
    // The variable is the switch for the endless loop below. In a normal run of the whole suite it
    // is unset, and the test skips itself.
    const auto target = juce::SystemStats::getEnvironmentVariable ("VIRODAD_TEST_SAVE_TARGET", {});
    if (target.isEmpty())
        GTEST_SKIP() << "only as a child of ASaveKilledAtAnyPointLeavesAReadableProject";
    HostAudioProcessor engine;
    const auto small = makeDefaultAppState (2);
    const auto large = makeDefaultAppState (120);
    // Even rounds save 2 tracks and odd rounds 120, so each save replaces a file of a very
    // different length and a partly replaced file would be noticed.
    for (int i = 0;; ++i)
        Persistence::saveProject (juce::File (target), (i % 2) != 0 ? large : small, engine, nullptr);
}

TEST_F (ProjectFixture, ASaveKilledAtAnyPointLeavesAReadableProject)
{
    const auto target = folder.getChildFile ("killed.kelv");
    // One complete save comes first, so there is a readable file even if the child is killed
    // before it finishes its own first save.
    ASSERT_TRUE (Persistence::saveProject (target, makeDefaultAppState (1), engine, nullptr).wasOk());
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    juce::StringPairArray env;
    env.set ("VIRODAD_TEST_SAVE_TARGET", target.getFullPathName());

    // The fixed seed gives the same series of delays in every run of the test.
    std::mt19937 random (2112);
    for (int run = 0; run < 25; ++run)
    {
        const auto pid = VirodadTest::startChild ({self, "--gtest_filter=ProjectSaveChild.SavesUntilKilled"}, {}, env);
        // The pid must be positive before it reaches kill, where 0 or -1 would address whole
        // groups of processes.
        ASSERT_GT (pid, 0);
        // The remainder runs from 0 to 249, so the child lives between 150 and 399 milliseconds.
        juce::Thread::sleep (150 + (int)(random() % 250));
        ::kill (pid, SIGKILL);
        const auto exit = VirodadTest::waitChild (pid, 5000);
        // The child must have ended by the signal. If it had exited by itself, for instance by
        // skipping, the run would prove nothing about interrupted saves.
        EXPECT_FALSE (exit.exited) << "run " << run;

        juce::var parsed;
        ASSERT_TRUE (Virodad::parseJsonSafely (target.loadFileAsString(), parsed).wasOk()) << "run " << run;
        ASSERT_TRUE (parsed.hasProperty ("version")) << "run " << run;
        const auto tracks = parsed["tracks"].size();
        // One track is the parent's first save; 2 and 120 are the child's two projects. Any other
        // number would mean a file that nobody saved as a whole.
        EXPECT_TRUE (tracks == 1 || tracks == 2 || tracks == 120) << "run " << run << ": " << tracks;
    }
}

TEST_F (ProjectFixture, ASavedMidiEffectIsRestoredPreparedAndSavedAgain)
{
    // Comes before the load, so that the plug-in created during it can be set up with the engine's
    // sample rate, which is checked below.
    engine.prepareToPlay (48000.0, 256);
    auto state = makeDefaultAppState (1);
    VirodadStore::MidiEffectSlotState arp;
    arp.uid = "m1";
    arp.name = "Arp";
    arp.pluginPath = "/plugins/Arp.x";
    state.tracks[0].midiEffects = {arp};
    auto document = appStateToVar (state);
    auto* plugins = new juce::DynamicObject();
    auto* t0 = new juce::DynamicObject();
    t0->setProperty ("midiEffects",
                     juce::Array<juce::var>{SyncTest::stateMockEntry ("Arp", "/plugins/Arp.x", "steps")});
    plugins->setProperty ("0", juce::var (t0));
    document.getDynamicObject()->setProperty ("plugins", juce::var (plugins));
    const auto file = write ("midi.kelv", juce::JSON::toString (document, true));

    AppState loaded;
    ASSERT_TRUE (load (file, engine, loaded).wasOk());
    ASSERT_EQ (engine.getTrack (0)->midiEffectSlots.size(), 1);
    auto* slot = engine.getTrack (0)->midiEffectSlots[0];
    auto* plugin = statePlugin (slot->hostedPlugin);
    ASSERT_NE (plugin, nullptr);
    EXPECT_FALSE (slot->loadFailed);
    EXPECT_EQ (slot->description.fileOrIdentifier, "/plugins/Arp.x");
    EXPECT_EQ (plugin->getSampleRate(), 48000.0); // prepared for the engine
    Persistence::applyDeferredPluginStates (deferred);
    EXPECT_EQ (plugin->state, "steps");

    // Builds the document in memory without writing a file. The state applied just before must
    // come back out of the plug-in at the same place in the list.
    const auto saved = Persistence::buildProjectJson (loaded, engine, file, nullptr);
    EXPECT_EQ (base64Text (saved["plugins"]["0"]["midiEffects"][0]["state"]), "steps");
    // Ends what prepareToPlay began, while the engine and its plug-in still exist.
    engine.releaseResources();
}
