/*
 * Drives a KitBeatsEngine through its public calls and checks what it reports back: the active
 * kit, its rows, its pattern names and the JSON it stores. Kits go in with setKitList, become
 * active through loadKit, loadKitByName or a "kitName" in applyKitJson, and are read back with
 * getActiveKitEntry and toKitJson. Each test makes its own engine, but the tables run all their
 * steps on that one engine. A step therefore starts from what the steps before it left, and
 * reordering a table changes its expected values.
 */
#include "engine/beats/DrumkitLibrary.h"
#include "engine/beats/KitBeatsEngine.h"

#include "Common/VarDeepEquals.h"

#include <gtest/gtest.h>

namespace
{
// Every kit made here has exactly one drum, "Kick". The JSON test depends on that: loading "A"
// gives "numTracks" 1, and a state with two rows no longer matches its kit.
std::vector<DrumKitEntry> kitsNamed (std::initializer_list<const char*> names)
{
    std::vector<DrumKitEntry> kits;
    for (auto* name : names)
        kits.push_back ({name, juce::String ("/kits/") + name, {"Kick"}});
    return kits;
}

// Turns the null entry of an engine without a kit into text, so a table can compare both
// situations as plain strings.
juce::String activeName (const KitBeatsEngine& beats)
{
    const auto* kit = beats.getActiveKitEntry();
    return kit != nullptr ? kit->name : juce::String ("<none>");
}

// JUCE returns a void var for text it cannot parse, so a typing mistake in a literal reaches the
// engine as "not an object" and is not reported here.
juce::var parse (const char* json)
{
    return juce::JSON::parse (json);
}
} // namespace

TEST (KitBeatsEngine, LoadsKitsByNameAndIndex)
{
    KitBeatsEngine beats;
    EXPECT_EQ (beats.getActiveKitEntry(), nullptr);
    EXPECT_FALSE (beats.loadKitByName ("A"));
    // "B" is listed twice on purpose, at 1 and 3, for the duplicate check at the end.
    beats.setKitList (kitsNamed ({"A", "B", "909 kit", "B"}));
    EXPECT_EQ (beats.getKitNames(), juce::StringArray ({"A", "B", "909 kit", "B"}));
    EXPECT_EQ (activeName (beats), "<none>"); // a kit list alone loads nothing

    struct Step
    {
        const char* byName; // null: load by index
        int index;
        // Compared only for steps that load by name; a step by index is judged by the active kit
        // alone.
        bool loaded;
        const char* active;
    };
    // A load that fails must leave the active kit alone. After "TR-909" has made "909 kit" active,
    // six failing steps in a row still expect it, until index 1 loads "B". Index 4 is the first
    // one past this list of four.
    const Step steps[] = {
        {nullptr, 0, true, "A"},          {"B", 0, true, "B"},
        {"TR-909", 0, true, "909 kit"}, // older name of an installed kit
        {"b", 0, false, "909 kit"},     // names are compared exactly
        {" A", 0, false, "909 kit"},      {"", 0, false, "909 kit"},
        {"Missing", 0, false, "909 kit"}, {nullptr, 4, false, "909 kit"}, // outside the list
        {nullptr, -1, false, "909 kit"},  {nullptr, 1, true, "B"},
    };
    for (const auto& s : steps)
    {
        if (s.byName != nullptr)
            EXPECT_EQ (beats.loadKitByName (s.byName), s.loaded) << s.byName;
        else
            beats.loadKit (s.index);
        EXPECT_EQ (activeName (beats), s.active) << (s.byName != nullptr ? s.byName : "index");
    }
    // The first of two kits with one name is the one loaded.
    beats.loadKitByName ("B");
    // Addresses are compared because the names cannot tell entry 1 from entry 3.
    EXPECT_EQ (beats.getActiveKitEntry(), &beats.getKits()[1]);
    // This lookup ignores spaces around the name, unlike loadKitByName, which refused " A" above.
    // Case still counts in both.
    EXPECT_TRUE (beats.hasKitNamed (" 909 kit "));
    EXPECT_FALSE (beats.hasKitNamed ("909 Kit"));
}

TEST (KitBeatsEngine, ANewKitListKeepsTheActiveKitByName)
{
    KitBeatsEngine beats;
    beats.setKitList (kitsNamed ({"A", "B"}));
    beats.loadKitByName ("B");
    beats.setKitList (kitsNamed ({"B", "C"}));
    EXPECT_EQ (activeName (beats), "B");
    // "B" moved from index 1 to index 0, so the active entry has to be found again in the new
    // list; keeping the old index would give "C".
    EXPECT_EQ (beats.getActiveKitEntry(), &beats.getKits()[0]);
    // A list without the active kit keeps it, with its rows, at the end.
    beats.setKitList (kitsNamed ({"C"}));
    EXPECT_EQ (activeName (beats), "B");
    EXPECT_EQ (beats.getKitNames(), juce::StringArray ({"C", "B"}));
    EXPECT_EQ (beats.getActiveKitEntry(), &beats.getKits()[1]);
    // A fresh engine's list loads nothing.
    KitBeatsEngine fresh;
    fresh.setKitList (kitsNamed ({"C"}));
    EXPECT_EQ (activeName (fresh), "<none>");
}

TEST (KitBeatsEngine, PrepareKeepsOnlyPositiveValues)
{
    KitBeatsEngine beats;
    EXPECT_DOUBLE_EQ (beats.getSampleRate(), 44100.0);
    beats.prepare (48000.0, 256);
    // Neither value is positive, so both are dropped and the earlier 48000 and 256 stay.
    beats.prepare (0.0, -1);
    EXPECT_DOUBLE_EQ (beats.getSampleRate(), 48000.0);
    EXPECT_EQ (beats.getBlockSize(), 256);
}

TEST (KitBeatsEngine, KitJsonNamesTheActiveKitAndKeepsTheSettings)
{
    KitBeatsEngine beats;
    // Compared as one line of text, so the order of the keys and the way numbers are written count
    // too. With no kit loaded there is no "kitName" key at all.
    EXPECT_EQ (juce::JSON::toString (beats.toKitJson(), true),
               R"({"numTracks": 0, "outputGainDb": 0.0, "drumTracks": [], "drumOutputTargets": []})");
    beats.setKitList (kitsNamed ({"A", "B", "808 kit"}));
    beats.loadKit (0);
    // The long volume is 0.8f widened to a double. One drum gives one row and one list of output
    // targets.
    EXPECT_EQ (juce::JSON::toString (beats.toKitJson(), true),
               R"({"kitName": "A", "numTracks": 1, "outputGainDb": 0.0, "drumTracks": [{"volume": 0.800000011920929, )"
               R"("pan": 0.0, "pitch": 0.0, "solo": false, "mute": false, "name": "Kick", "category": "", )"
               R"("midiNote": -1}], "drumOutputTargets": [[-1]]})");

    struct Case
    {
        const char* state;
        const char* active;
        const char* written; // toKitJson afterwards
    };
    // A state replaces the stored settings and is not merged into them: after the "Gone" case, the
    // gain and the rows set by the first case are no longer written. Only the kit carries over
    // when a state does not name a usable one.
    const Case cases[] = {
        // Settings come back in their order, the name where it stood; two rows
        // over a kit of one drum are not the kit's own, so their (empty)
        // layers are stored with them.
        {R"({"numTracks": 2, "kitName": "B", "outputGainDb": -6, "drumTracks": [{"name": "K"}, {"name": "S"}]})", "B",
         R"({"numTracks": 2, "kitName": "B", "outputGainDb": -6, "drumTracks": [{"name": "K"}, {"name": "S"}],
             "drumSamples": [[], []]})"},
        // An unknown kit keeps the current one, and the state says which.
        {R"({"kitName": "Gone", "numTracks": 1})", "B", R"({"kitName": "B", "numTracks": 1})"},
        {R"({"kitName": "TR-808"})", "808 kit", R"({"kitName": "808 kit"})"},
        // Without a name the kit stays and goes first.
        {R"({"outputGainDb": -3})", "808 kit", R"({"kitName": "808 kit", "outputGainDb": -3})"},
        // Not an object: ignored.
        {R"([1, 2])", "808 kit", R"({"kitName": "808 kit", "outputGainDb": -3})"},
        {R"("kit")", "808 kit", R"({"kitName": "808 kit", "outputGainDb": -3})"},
    };
    for (const auto& c : cases)
    {
        beats.applyKitJson (parse (c.state));
        EXPECT_EQ (activeName (beats), c.active) << c.state;
        // Compares parsed values, so line breaks and spacing in the expected literals do not
        // matter.
        EXPECT_TRUE (Virodad::varDeepEquals (beats.toKitJson(), parse (c.written)))
            << c.state << " -> " << juce::JSON::toString (beats.toKitJson(), true);
    }
}

TEST (KitBeatsEngine, TheKitJsonIsACopyAndTheAppliedStateIsNotKept)
{
    KitBeatsEngine beats;
    auto state = parse (R"({"drumTracks": [{"name": "K"}]})");
    beats.applyKitJson (state);
    // Copies of a juce::var share the object they hold, so this edit would show up in the engine
    // if it had kept the applied state. The second edit checks the same for the var that toKitJson
    // hands out.
    state["drumTracks"][0].getDynamicObject()->setProperty ("name", "edited in the store");
    auto written = beats.toKitJson();
    written["drumTracks"][0].getDynamicObject()->setProperty ("name", "edited by a caller");
    EXPECT_EQ (beats.toKitJson()["drumTracks"][0]["name"].toString(), "K");
}

TEST (KitBeatsEngine, TheChangeCallbackRunsWhenAStateSetsRows)
{
    KitBeatsEngine beats;
    beats.setKitList (kitsNamed ({"A", "B"}));
    int changes = 0;
    beats.onChange = [&] { ++changes; };
    // Loading a kit by name or setting zero rows does not call back. A row count above zero does,
    // and so does any "drumTracks" array, even an empty one; an object in its place does not.
    const std::pair<const char*, int> cases[] = {
        {R"({"kitName": "B"})", 0},   {R"({"numTracks": 0})", 0},   {R"({"numTracks": 3})", 1},
        {R"({"drumTracks": []})", 1}, {R"({"drumTracks": {}})", 0}, {R"(7)", 0},
    };
    for (const auto& [state, expected] : cases)
    {
        // Cleared for every case, so each expected number counts that state alone.
        changes = 0;
        beats.applyKitJson (parse (state));
        EXPECT_EQ (changes, expected) << state;
    }
}

TEST (KitBeatsEngine, StoredRowsReadWithTheirDefaultsIntoTheTextsAndTheRendersValues)
{
    // Volume and mute start away from their defaults, so the checks below can tell a value that
    // was reset from one that was never written.
    DrumRowParams params;
    params.volume.store (0.1f);
    params.mute.store (true);
    // The texts come back in the returned row, while the values are written into params. The note
    // is in both, limited from 300 to 127.
    const auto row = DrumRow::fromJson (parse (R"({"name": "Ride", "pan": -0.5, "midiNote": 300, "solo": true})"), params);
    EXPECT_EQ (row.name, "Ride");
    EXPECT_EQ (row.category, "");
    EXPECT_EQ (row.midiNote, 127);
    EXPECT_FLOAT_EQ (params.volume.load(), 0.8f) << "a missing key takes its default";
    EXPECT_FLOAT_EQ (params.pan.load(), -0.5f);
    EXPECT_FLOAT_EQ (params.pitch.load(), 0.0f);
    EXPECT_FALSE (params.mute.load());
    EXPECT_TRUE (params.solo.load());
    EXPECT_EQ (params.midiNote.load(), 127);

    // A var that is no object gives a row of defaults, and the solo set by the row before is
    // cleared as well.
    const auto fallback = DrumRow::fromJson (juce::var (3), params);
    EXPECT_EQ (fallback.name, "Track");
    EXPECT_EQ (fallback.midiNote, -1);
    EXPECT_FALSE (params.solo.load());
}

// A smaller kit drops the samples of the rows it does not reach; their
// values stay as they were.
TEST (KitBeatsEngine, RowsPastASmallerKitKeepTheirValues)
{
    KitBeatsEngine beats;
    std::vector<DrumKitEntry> kits{{"Big", "/kits/Big", {"Kick", "Snare"}}, {"Small", "/kits/Small", {"Kick"}}};
    kits[0].categories = {"kick", "snare"};
    beats.setKitList (kits);
    beats.loadKit (0);
    ASSERT_EQ (beats.getNumRows(), 2);
    beats.setRowValue (1, "volume", 0.3f);
    beats.setRowValue (1, "mute", 1.0f);

    beats.loadKit (1);
    EXPECT_EQ (beats.getNumRows(), 1);
    // Row 1 is now past the row count but can still be read, with the name and category it had
    // under "Big".
    EXPECT_EQ (beats.getRowInfo (1).name, "Snare");
    EXPECT_EQ (beats.getRowInfo (1).category, "snare");
    EXPECT_FLOAT_EQ (beats.getRowParams (1).volume.load(), 0.3f);
    EXPECT_TRUE (beats.getRowParams (1).mute.load());
}

// A pattern without a name: the kit list calls it "Pattern", the engine's
// own reading of the kit folder leaves it nameless.
TEST (KitBeatsEngine, ANamelessPatternIsNamelessInTheEngineAndPatternInTheKitList)
{
    // createTempFile only picks an unused name and creates nothing, so the path is free to become
    // a folder.
    const auto folder = juce::File::createTempFile ("kit");
    folder.createDirectory();
    folder.getChildFile ("patterns.json")
        .replaceWithText (R"({"patterns": [{"steps": {"Kick": "1000"}}, {"name": "Beat", "steps": {"Kick": "1"}}]})");
    std::vector<DrumPattern> listed;
    DrumkitLibrary::loadPatternFile (folder.getChildFile ("patterns.json"), listed, false);
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_EQ (listed[0].name, "Pattern");

    KitBeatsEngine beats;
    // This kit's path is the real folder, so loadKit finds the patterns.json written above.
    beats.setKitList ({{"Folder kit", folder.getFullPathName(), {"Kick"}}});
    beats.loadKit (0);
    EXPECT_EQ (beats.getPatternNames(), juce::StringArray ({"", "Beat"}));
    folder.deleteRecursively();
}
