/*
 * Checks how DrumkitLibrary turns folders on disk into DrumKitEntry values: which folders are
 * listed and in what order, what a kit document must hold, and how a kit's pattern files are
 * merged. The tests write kits below a scratch folder, or pass JSON text directly, and compare the
 * parsed entries with fixed lists. The user folder is passed to listKits after the installed one,
 * and its kit takes over the entry of the same name. The pattern test also needs a temporary home,
 * because one of the three pattern files belongs to the user and not to the kit folder.
 */
#include "editors/KitFolders.h"

#include "engine/beats/DrumkitLibrary.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the listing order, so one comparison checks both which kits are listed and where they
// stand.
juce::StringArray namesOf (const std::vector<DrumKitEntry>& kits)
{
    juce::StringArray names;
    for (const auto& kit : kits)
        names.add (kit.name);
    return names;
}
} // namespace

TEST (DrumkitLibrary, ListsTheKitFoldersOfBothPlacesUserKitsReplacingInstalledOnes)
{
    EditorsTest::ScratchFolder scratch;
    const auto installed = scratch.root.getChildFile ("installed");
    const auto user = scratch.root.getChildFile ("user");
    installed.createDirectory();
    user.createDirectory();

    // The folder names a, B, c and e give the expected order: B stands between a and c, whereas a
    // case-sensitive sort would put it first.
    EditorsTest::writeKit (installed, "a", "909 kit", 2);
    EditorsTest::writeKit (installed, "B", {}, 1);        // named after its folder
    EditorsTest::writeKit (installed, "c", "Max", 24);    // the most a kit may have
    EditorsTest::writeKit (installed, "d", "Huge", 25);   // too many drums: not listed
    EditorsTest::writeKit (installed, "e", "909 KIT", 1); // names differ in case: both listed
    installed.getChildFile ("f").createDirectory();       // no drumkit.json
    // The text breaks off after the key and does not parse. A broken document must drop its own
    // folder from the list and leave the others.
    EditorsTest::writeKit (installed, "g", "Broken", 1)
        .getChildFile ("drumkit.json")
        .replaceWithText ("{\"kitName\": ");
    installed.getChildFile ("loose.json").replaceWithText ("{}"); // files are not kits
    EditorsTest::writeKit (user, "mine", "909 kit", 3);
    EditorsTest::writeKit (user, "other", "User kit", 1);

    // A place that does not exist adds nothing and does not stop the listing. Of the seven
    // installed folders d, f and g drop out, "mine" replaces a, and "other" is appended, which
    // leaves five.
    const auto kits = DrumkitLibrary::listKits ({installed, user, scratch.root.getChildFile ("missing")});
    EXPECT_EQ (namesOf (kits), juce::StringArray ({"909 kit", "B", "Max", "909 KIT", "User kit"}));
    ASSERT_EQ (kits.size(), 5u);
    // The user's kit took the installed one's place.
    EXPECT_EQ (kits[0].folder, user.getChildFile ("mine").getFullPathName());
    // Three drums instead of the installed kit's two show that the whole entry was replaced, not
    // just its folder.
    EXPECT_EQ (kits[0].drumNames, juce::StringArray ({"D0", "D1", "D2"}));
    EXPECT_EQ (kits[2].drumNames.size(), 24);
}

TEST (DrumkitLibrary, WithoutKitsTheListHoldsTheEmptyKit)
{
    EditorsTest::ScratchFolder scratch;
    // One place is present but empty, the other does not exist; both count as having no kits, and
    // the caller still gets an entry it can index.
    const auto kits = DrumkitLibrary::listKits ({scratch.root, scratch.root.getChildFile ("missing")});
    ASSERT_EQ (kits.size(), 1u);
    EXPECT_EQ (kits[0].name, "Empty Kit");
    EXPECT_TRUE (kits[0].folder.isEmpty());
    EXPECT_EQ (kits[0].drumNames, juce::StringArray ({"Track 1"}));
    // Its one row carries the row defaults; it has no sends, layers or patterns.
    EXPECT_EQ (kits[0].categories, juce::StringArray ({"percussion"}));
    EXPECT_EQ (kits[0].volumes, std::vector<float> ({0.8f}));
    EXPECT_EQ (kits[0].pans, std::vector<float> ({0.0f}));
    EXPECT_EQ (kits[0].pitches, std::vector<float> ({0.0f}));
    EXPECT_EQ (kits[0].midiNotes, std::vector<int> ({-1}));
    EXPECT_TRUE (kits[0].ambienceSends.empty());
    EXPECT_TRUE (kits[0].delaySends.empty());
    EXPECT_TRUE (kits[0].layers.empty());
    EXPECT_TRUE (kits[0].patterns.empty());
}

TEST (DrumkitLibrary, KitDocumentsThatAreNotKitsLeaveTheEntryAlone)
{
    struct Case
    {
        const char* text;
        bool read;
        const char* name;
        int drums;
    };
    // Valid JSON is not enough: the top level must be an object, so an array or a bare string is
    // refused. An object without usable instruments is still a kit, with no drums and the folder's
    // name.
    const Case cases[] = {
        {"{\"kitName\": \"K\", \"instruments\": [{\"name\": \"Kick\"}, {}]}", true, "K", 2},
        {"{\"instruments\": \"none\"}", true, "folder", 0}, // a kit without rows
        {"{}", true, "folder", 0},
        {"[1, 2]", false, "", 0},
        {"\"kit\"", false, "", 0},
        {"", false, "", 0},
        {"{\"kitName\": \"K\"", false, "", 0},
    };
    for (const auto& c : cases)
    {
        DrumKitEntry entry;
        // The marker shows that a refused document leaves the entry as it was; filling in the name
        // before the text is accepted would overwrite it.
        entry.name = "untouched";
        EXPECT_EQ (DrumkitLibrary::readKitDocument (c.text, "folder", entry), c.read) << c.text;
        EXPECT_EQ (entry.name, c.read ? juce::String (c.name) : juce::String ("untouched")) << c.text;
        EXPECT_EQ (entry.drumNames.size(), c.drums) << c.text;
    }
    DrumKitEntry entry;
    // A row without a name becomes "Track", with no number, unlike the "Track 1" of the empty kit.
    ASSERT_TRUE (DrumkitLibrary::readKitDocument ("{\"instruments\": [{\"name\": \"Kick\"}, {}]}", "f", entry));
    EXPECT_EQ (entry.drumNames, juce::StringArray ({"Kick", "Track"}));
}

// A listed kit holds its patterns: its own "patterns.json", then its
// "patterns_user.json" and the user's pattern file for the kit's name, each
// replacing a pattern of the same name (ignoring case) in its place.
TEST (DrumkitLibrary, ListedKitsHoldThePatternsOfTheirFilesAndTheUsersOwn)
{
    VirodadTest::TemporaryHome home;
    EditorsTest::ScratchFolder scratch;
    const auto installed = scratch.root.getChildFile ("installed");
    installed.createDirectory();
    // The drums are named D0 and D1, and the step strings in the pattern files use these names as
    // keys.
    const auto kit = EditorsTest::writeKit (installed, "nine", "909 kit", 2);
    kit.getChildFile ("patterns.json")
        .replaceWithText (R"({"patterns": [{"name": "Groove A", "steps": {"D0": "1000100010001000"}},
                                           {"name": "Fill", "steps": {"D1": "1111"}},
                                           {"name": "Half", "length": 8, "steps": {"D0": "10"}}]})");
    kit.getChildFile ("patterns_user.json")
        .replaceWithText (R"({"patterns": [{"name": "FILL", "steps": {"D1": "1010101010101"}}, {"name": "Kit own"}]})");
    // The user's file is found by the kit's name, not its folder "nine". Its parent folder is
    // created first, because writing the text does not create it.
    const auto userFile = DrumkitLibrary::userPatternsFile ("909 kit");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (userFile.replaceWithText (R"({"patterns": [{"name": "groove a", "steps": {"D0": "11"}, "velocities": {"D0": "0.5,"}},
                                                            {"name": "Mine", "steps": {"D1": "1"}}]})"));
    EditorsTest::writeKit (installed, "plain", "Plain", 1); // no pattern files

    const auto kits = DrumkitLibrary::listKits ({installed});
    ASSERT_EQ (kits.size(), 2u);
    // The two kits are picked by name, so this test does not depend on their order in the list.
    const auto& nine = kits[0].name == "909 kit" ? kits[0] : kits[1];
    const auto& plain = kits[0].name == "909 kit" ? kits[1] : kits[0];
    juce::StringArray names;
    for (const auto& p : nine.patterns)
        names.add (p.name + ":" + juce::String (p.length));
    // Replacements keep the place and take the new spelling; new names go to the end. Without a
    // "length" the step text decides: 2 digits give 4, 13 give 16 and 1 gives 4, while a pattern
    // without steps gets 32.
    EXPECT_EQ (names, juce::StringArray ({"groove a:4", "FILL:16", "Half:8", "Kit own:32", "Mine:4"}));
    EXPECT_EQ (nine.patterns[0].velocities.at ("D0"), "0.5,");
    EXPECT_EQ (nine.patterns[1].steps.at ("D1"), "1010101010101");
    EXPECT_TRUE (plain.patterns.empty());
}
