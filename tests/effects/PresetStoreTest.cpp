/*
 * Tests how effect presets are found, read, written and compared, using real files in a temporary
 * home folder. The PresetStore tests share a fixture that redirects both the user's folder and the
 * installed one there, and then check listings, favourites and saved files against them. The
 * PresetRules tests need no fixture and cover the rules on categories, JSON contents and digest
 * lists. The last test covers the search for the installed folder, from a starting folder upwards.
 */
#include "effects/editors/InternalEffectPresetManager.h"
#include "effects/editors/PresetFileReading.h"
#include "effects/eq/PresetFile.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
class PresetStore : public ::testing::Test
{
protected:
    // The order of these members matters: the installed path is made from home, and root is set
    // from that path. They are destroyed in reverse, so the redirection ends before the home goes.
    VirodadTest::TemporaryHome home;
    juce::File installed = home.folder().getChildFile ("install/presets");
    Virodad::ScopedInstalledPresetsRoot root{installed};
    InternalEffectPresetManager manager{"reverb"};

    juce::File user (const juce::String& relative) const
    {
        // Asks the program's own function for the folder, so the tests hold no second copy of its
        // layout.
        return getInternalEffectPresetFolder (manager).getChildFile (relative);
    }
    static void put (const juce::File& f, const juce::String& text = "{}")
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
    }
    juce::StringArray listed() const
    {
        juce::StringArray out;
        // An entry without a category begins with a bare bar, as in "|Init". The suffix tells
        // which of two files with the same name was listed.
        for (const auto& e : listInternalEffectPresetFiles (manager))
            out.add (e.category + "|" + e.name +
                     (e.file.startsWith (installed.getFullPathName()) ? " (installed)" : ""));
        return out;
    }
};

TEST_F (PresetStore, ListsInstalledThenUserFilesInTheOneOrder)
{
    put (installed.getChildFile ("internal-reverb/Pads/Warm.json"));
    put (installed.getChildFile ("internal-reverb/Factory/Init.json"));
    put (installed.getChildFile ("internal-reverb/Factory/Basses/Sub.json"));
    put (user ("Pads/Warm.json"));
    // Differs from the line above only in case and must count as a preset of its own, so this test
    // needs a file system that tells the two apart.
    put (user ("Pads/warm.json"));
    put (user ("Init.json"));
    put (user ("acid/Zap.JSON"));
    put (user ("Bass/Deep.json"));
    put (user ("Top.json"));
    put (user ("notes.txt"));
    // Both Init presets lead, as their categories differ and neither hides the other. Next come
    // the presets without a category, then categories with capitals before small letters, so acid
    // is last. The user's Pads/Warm hides the installed one, .JSON counts as .json, and the text
    // file is left out.
    EXPECT_EQ (listed().joinIntoString (", "),
               "|Init, Factory|Init (installed), |Top, Bass|Deep, Factory/Basses|Sub (installed), Pads|Warm, "
               "Pads|warm, acid|Zap");
}

TEST_F (PresetStore, HasAnInitPresetWhenEitherFolderHoldsOne)
{
    put (user ("Pads/Warm.json"));
    EXPECT_FALSE (Virodad::hasInitPreset (manager));
    put (installed.getChildFile ("internal-reverb/Factory/Init.json"));
    EXPECT_TRUE (Virodad::hasInitPreset (manager));
    // The installed copy goes first, so the next true result can only come from the user's folder.
    installed.getChildFile ("internal-reverb/Factory/Init.json").deleteFile();
    put (user ("Init.json"));
    EXPECT_TRUE (Virodad::hasInitPreset (manager));
}

TEST_F (PresetStore, NoInstalledRootListsOnlyTheUsersPresets)
{
    // Overrides the fixture's root until the end of this test, and is destroyed before it.
    const Virodad::ScopedInstalledPresetsRoot none{juce::File()};
    put (user ("Mine.json"));
    EXPECT_EQ (listed().joinIntoString (", "), "|Mine");
    EXPECT_TRUE (listInternalEffectPresetFiles (InternalEffectPresetManager{"nothing"}).empty());
}

TEST (PresetRules, FactoryCategories)
{
    // The first part of the path must be exactly "Factory", case included. A longer word such as
    // "Factory2", or "Factory" further down the path, does not count.
    const std::pair<const char*, bool> cases[] = {
        {"Factory", true}, {"Factory/Basses", true}, {"Factory2", false}, {"factory", false},
        {"", false},       {"Pads/Factory", false},  {"Factory/", true}};
    for (const auto& [category, factory] : cases)
        EXPECT_EQ (Virodad::isFactoryPresetCategory (category), factory) << category;
}

TEST (PresetRules, DeviceStateAndMetadataStripping)
{
    const auto both = juce::JSON::parse (R"({"device":{"a":1},"modulators":[1]})");
    const auto deviceOnly = juce::JSON::parse (R"({"device":{"a":1}})");
    // With modulators beside it, the device part is taken out; an object holding only "device" is
    // returned whole.
    EXPECT_EQ (juce::JSON::toString (Virodad::presetStateForDevice (both), true), R"({"a": 1})");
    EXPECT_EQ (juce::JSON::toString (Virodad::presetStateForDevice (deviceOnly), true), R"({"device": {"a": 1}})");

    const auto state = juce::JSON::parse (
        R"({"presetName":"X","gain":0.5,"stateVersion":3,"bands":[{"presetName":"Y","f":2}],"inner":{"stateVersion":1,"k":true}})");
    // The name and version keys go at every depth, inside arrays and nested objects too, while the
    // other keys keep their order.
    EXPECT_EQ (Virodad::presetComparisonText (state), R"({"gain": 0.5, "bands": [{"f": 2}], "inner": {"k": true}})");
    const auto file = juce::JSON::parse (R"({"presetType":"virodad/reverb","presetVersion":1,"gain":0.5})");
    EXPECT_EQ (Virodad::presetFileComparisonText (file), R"({"gain": 0.5})");
    // A void value gives an empty text and not the word "null".
    EXPECT_EQ (Virodad::presetFileComparisonText ({}), "");
}

TEST_F (PresetStore, FavouritesAreWrittenIntoAFolderMadeWhenMissing)
{
    // Starring an installed preset of a device the user never saved for.
    ASSERT_FALSE (getInternalEffectPresetFolder (manager).exists());
    const juce::StringArray stars{"/a/b.json", "/c/d.json"};
    EXPECT_TRUE (Virodad::writePresetFavourites (manager, stars));
    const auto file = user ("favorites.txt");
    // Lines are joined with CR LF and the last one has no line end.
    EXPECT_EQ (file.loadFileAsString(), "/a/b.json\r\n/c/d.json");
    EXPECT_EQ (Virodad::readPresetFavourites (manager), stars);
    EXPECT_TRUE (Virodad::writePresetFavourites (manager, {}));
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_TRUE (Virodad::readPresetFavourites (manager).isEmpty());
}

TEST_F (PresetStore, PresetFilesAreReplacedWholeWithCrLf)
{
    put (user ("Pads/Warm.json"), "old");
    // The returned string is the error message, so an empty one means success.
    EXPECT_EQ (Virodad::writePresetFile ("reverb", "Warm", "Pads", juce::JSON::parse (R"({"mix":0.25})")), "");
    const auto text = user ("Pads/Warm.json").loadFileAsString();
    EXPECT_TRUE (text.contains ("\"presetType\": \"virodad/reverb\",\r\n")) << text;
    // With every CR LF pair removed, a line feed that is left must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << text;
    EXPECT_EQ (user ("Pads").getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary left
    EXPECT_EQ (Virodad::readPresetFile (user ("Pads/Warm.json"))["mix"], juce::var (0.25));
    EXPECT_EQ (Virodad::presetFileFor (manager, "Warm", "Pads"), user ("Pads/Warm.json"));
    // An empty category means the device's preset folder itself.
    EXPECT_EQ (Virodad::presetFileFor (manager, "Warm", ""), user ("Warm.json"));
}

TEST (PresetRules, ReadingGivesVoidForAnythingThatIsNotAPreset)
{
    // This only reserves a name, so the first read meets a missing file. After it come cut-off
    // JSON, an empty file and a folder, and each must give void without an exception.
    juce::TemporaryFile temp;
    EXPECT_TRUE (Virodad::readPresetFile (temp.getFile()).isVoid());
    temp.getFile().replaceWithText ("{\"a\":");
    EXPECT_TRUE (Virodad::readPresetFile (temp.getFile()).isVoid());
    temp.getFile().replaceWithText ("");
    EXPECT_TRUE (Virodad::readPresetFile (temp.getFile()).isVoid());
    EXPECT_TRUE (Virodad::readPresetFile (temp.getFile().getParentDirectory()).isVoid());
}

TEST (PresetRules, DigestListKeepsOnlyWholeDigests)
{
    // Each digest is 64 characters long. The second one has capitals, to show that the result is
    // in lower case.
    const juce::String a (juce::String::repeatedString ("ab", 32)), b (juce::String::repeatedString ("C1", 32));
    // Only the digest padded with spaces and the one in capitals may survive. The line made of "#"
    // and 63 characters has the right length, so length alone is not enough to accept it, and the
    // last line is one character too long.
    const auto set = Virodad::parseFactoryPresetHashes ("# comment " + a + "\r\n  " + a + "  \n" + b + "\n\nshort\n#" +
                                                        a.substring (1) + "\n" + a + "0\n");
    EXPECT_EQ (set, (std::set<juce::String>{a, b.toLowerCase()}));
    EXPECT_TRUE (Virodad::parseFactoryPresetHashes ("").empty());
}

TEST (InstalledPresetsRoot, FoundBesideOrUpToEightFoldersAbove)
{
    juce::TemporaryFile name;
    const auto base = name.getFile();
    auto exe = base;
    // Builds d0 to d8 inside one another, so from d8 the folder d0 is eight levels up and base is
    // nine.
    for (int i = 0; i < 9; ++i)
        exe = exe.getChildFile ("d" + juce::String (i));
    exe.createDirectory();
    EXPECT_EQ (Virodad::findInstalledPresetsRoot (exe), juce::File());

    // Eight above: found. A "presets" folder with neither marker is passed by.
    exe.getParentDirectory().getChildFile ("presets/other").createDirectory();
    // An "internal-" folder marks this one as the presets root; further down a "tracks" folder
    // does the same.
    const auto eightUp = base.getChildFile ("d0/presets");
    eightUp.getChildFile ("internal-robot").createDirectory();
    EXPECT_EQ (Virodad::findInstalledPresetsRoot (exe), eightUp);
    // Nine above is past the search.
    eightUp.deleteRecursively();
    base.getChildFile ("presets/tracks").createDirectory();
    EXPECT_EQ (Virodad::findInstalledPresetsRoot (exe), juce::File());
    // The same folder is found from d0, only one level below it, so it was the distance that ruled
    // it out before.
    EXPECT_EQ (Virodad::findInstalledPresetsRoot (base.getChildFile ("d0")), base.getChildFile ("presets"));
    // The file-system root ends the walk.
    EXPECT_NO_THROW (Virodad::findInstalledPresetsRoot (juce::File ("/")));
    base.deleteRecursively();
}
} // namespace
