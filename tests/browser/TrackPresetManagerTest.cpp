/*
 * Runs track preset listing, saving and describing against real files in temporary folders. The
 * listing tests write small presets, clear the entry cache and compare the order, category and
 * origin of what comes back. The save tests overwrite a preset and read the raw JSON to see which
 * keys and times were kept, stamped or refused. Folders are passed in explicitly, except where a
 * scoped presets root stands in for the installed one.
 */
#include "browser/TrackPresetManager.h"
#include "Common/FileNameChecks.h"
#include "effects/editors/InternalEffectPresetManager.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::TrackPresetManager;

// The name is pasted into the JSON as it is, so it must not hold quotes or backslashes. The empty
// second tag is there on purpose: a test expects it back.
void writePreset (const juce::File& file, const juce::String& name)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (R"({"format":"virodad-track-preset","version":1,"meta":{"name":")" + name
                          + R"(","tags":["a",""],"description":"d","trackType":"instrument"},"track":{"effects":[]}})");
}

TEST (TrackPresetManager, ListsFactoryThenUserWithCategoriesAndUserReplacingFactory)
{
    // TemporaryFile only picks an unused path; writePreset creates the folders below it.
    juce::TemporaryFile temp;
    const auto factory = temp.getFile().getChildFile ("factory");
    const auto user = temp.getFile().getChildFile ("user");
    // A leading "Factory" folder does not count towards the category, so this file and the user's
    // "Drums/Kit.json" share one place and the user's wins. The match is by path, as the names
    // inside, "Factory Kit" and "My Kit", differ.
    writePreset (factory.getChildFile ("Factory/Drums/Kit.json"), "Factory Kit");
    writePreset (factory.getChildFile ("Top.json"), "top");
    writePreset (user.getChildFile ("Drums/Kit.json"), "My Kit");
    writePreset (user.getChildFile ("Drums/Kits/Deep.json"), "Deep");
    user.getChildFile ("Drums/junk.json").replaceWithText ("{ not json");

    TrackPresetManager::clearEntryCache();
    const auto list = TrackPresetManager::listPresetsIn (factory, user);
    ASSERT_EQ (list.size(), 4u);
    // The preset without a category comes first, then "Drums", then "Drums/Kits". Case is ignored
    // within a category: by plain character codes a capital letter would sort ahead of "junk".
    EXPECT_EQ (list[0].name, "top");
    EXPECT_EQ (list[0].category, "");
    EXPECT_TRUE (list[0].isFactory);
    EXPECT_EQ (list[1].category, "Drums");
    EXPECT_EQ (list[1].name, "junk"); // not a preset: listed under its file name
    EXPECT_EQ (list[2].name, "My Kit");
    EXPECT_FALSE (list[2].isFactory);
    EXPECT_EQ (list[2].tags, juce::StringArray ({"a", ""}));
    EXPECT_EQ (list[3].category, "Drums/Kits");
}

TEST (TrackPresetManager, SavedPresetReadsBackWithoutPlaceKeysAndKeepsItsCreationTime)
{
    juce::TemporaryFile temp;
    const auto user = temp.getFile();
    // Reference counted: the juce::var built in the save call takes ownership, so nothing deletes
    // it here.
    auto* track = new juce::DynamicObject();
    track->setProperty ("internalInstrumentId", "synth");
    track->setProperty ("trackId", 12);
    track->setProperty ("mute", true);
    track->setProperty ("volume", 0.5);
    ASSERT_TRUE (TrackPresetManager::savePreset ("Lead", "Synths/Bright", {"x"}, "d", "instrument", juce::var (track), user));
    const auto file = user.getChildFile ("Synths/Bright/Lead.json");
    const auto back = TrackPresetManager::readTrackFromFile (file);
    EXPECT_EQ (back["internalInstrumentId"].toString(), "synth");
    // These two keys belong to the track's place in a project, not to its sound, and must not
    // survive a save.
    EXPECT_FALSE (back.hasProperty ("trackId"));
    EXPECT_FALSE (back.hasProperty ("mute"));
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    const auto created = juce::JSON::parse (file)["meta"]["createdAt"].toString();
    // Puts the two saves in different milliseconds. Without the pause a newly stamped creation
    // time could equal the old one and the check below would pass by chance.
    juce::Thread::sleep (5);
    ASSERT_TRUE (TrackPresetManager::savePreset ("Lead", "Synths/Bright", {}, "", "", back, user));
    EXPECT_EQ (juce::JSON::parse (file)["meta"]["createdAt"].toString(), created);
    // No temporary siblings are left behind.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A parent step is refused in the name and in the category alike, since either would lead out
    // of the user folder.
    EXPECT_FALSE (TrackPresetManager::savePreset ("../x", "", {}, "", "", back, user).wasOk());
    EXPECT_FALSE (TrackPresetManager::savePreset ("ok", "../up", {}, "", "", back, user).wasOk());
}

// Only a creation time written as text is carried over; anything else gets today's.
TEST (TrackPresetManager, OverwrittenPresetKeepsOnlyATextCreationTime)
{
    juce::TemporaryFile temp;
    const auto user = temp.getFile();
    // The stored value is raw JSON, quotes included: "\"\"" is an empty text, 12345 a number and
    // the last case an array.
    struct Case { const char* stored; bool kept; };
    for (const auto& c : {Case {"\"2020-01-02T03:04:05.000+01:00\"", true}, Case {"12345", false},
                          Case {"\"\"", false}, Case {"[\"2020\"]", false}})
    {
        const auto file = user.getChildFile ("Old.json");
        file.getParentDirectory().createDirectory();
        // Rewritten for each case, as the save below replaces the file of the case before.
        file.replaceWithText (juce::String (R"({"format":"virodad-track-preset","version":1,"meta":{"name":"Old","createdAt":)")
                              + c.stored + R"(},"track":{}})");
        ASSERT_TRUE (TrackPresetManager::savePreset ("Old", "", {}, "", "", juce::JSON::parse ("{}"), user));
        const auto created = juce::JSON::parse (file)["meta"]["createdAt"];
        SCOPED_TRACE (c.stored);
        EXPECT_TRUE (created.isString());
        // A dropped time is replaced by the very stamp used for "modifiedAt", so both must come
        // from one reading of the clock.
        if (c.kept)
            EXPECT_EQ (created.toString(), "2020-01-02T03:04:05.000+01:00");
        else
            EXPECT_EQ (created.toString(), juce::JSON::parse (file)["meta"]["modifiedAt"].toString());
    }
}

TEST (TrackPresetManager, DevicesOfAPresetInChainOrder)
{
    // Covers the name fallbacks. An empty name gives way to the plugin id "arp", and the plain
    // name "Effect" on an internal device to "delay". The empty object still yields a row, called
    // "Effect". With the instrument first that makes 1 + 1 + 3 = 5 rows.
    const auto track = juce::JSON::parse (R"({"instrumentPluginPath":"/x/Big Synth.clap",
        "midiEffects":[{"name":"","internalPluginId":"arp"}],
        "effects":[{"name":"Effect","isInternal":true,"internalPluginId":"delay"},{"pluginPath":"/p/Verb.vst3"},{}]})");
    const auto rows = TrackPresetManager::describeDevices (track);
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_EQ (rows[0].first, "inst");
    EXPECT_EQ (rows[1], std::make_pair (juce::String ("midi-fx"), juce::String ("arp")));
    EXPECT_EQ (rows[2], std::make_pair (juce::String ("int-fx"), juce::String ("delay")));
    EXPECT_EQ (rows[3].first, "fx");
    EXPECT_EQ (rows[4].second, "Effect");
    EXPECT_TRUE (TrackPresetManager::describeDevices ({}).empty());
}
} // namespace

namespace
{
// The factory track presets are the "tracks" folder of the installed presets
// root, the same root the device presets come from: a root recognised by its
// device folders alone still gives its "tracks" folder.
TEST (TrackPresetManager, FactoryPresetsComeFromTheInstalledPresetsRoot)
{
    juce::TemporaryFile temp;
    const auto installed = temp.getFile().getChildFile ("presets");
    ASSERT_TRUE (installed.getChildFile ("internal-delay").createDirectory());
    writePreset (installed.getChildFile ("tracks/Keys/Rhodes.json"), "Rhodes");
    const Virodad::ScopedInstalledPresetsRoot root (installed);

    EXPECT_EQ (TrackPresetManager::getFactoryPresetsFolder(), installed.getChildFile ("tracks"));
    TrackPresetManager::clearEntryCache();
    // This call names no user folder, so the test looks for its own entry instead of relying on a
    // count or a position.
    const auto list = TrackPresetManager::listPresets();
    const auto found = std::find_if (list.begin(), list.end(), [] (const auto& e) { return e.name == "Rhodes"; });
    ASSERT_NE (found, list.end());
    EXPECT_EQ (found->category, "Keys");
    EXPECT_TRUE (found->isFactory);

    // Overrides the root above until the test ends. Locals are destroyed in reverse order, so this
    // one is undone first.
    const Virodad::ScopedInstalledPresetsRoot none{juce::File()};
    EXPECT_EQ (TrackPresetManager::getFactoryPresetsFolder(), juce::File()) << "no installed presets, no factory folder";
}

// A bad name or category says which and why, and writes nothing; saving over a
// preset keeps its "createdAt" and stamps a new "modifiedAt".
TEST (TrackPresetManager, RefusedNamesSayWhyAndAResaveStampsANewModificationTime)
{
    juce::TemporaryFile temp;
    const auto user = temp.getFile();
    const auto track = juce::JSON::parse ("{}");
    struct Case
    {
        const char *name, *category, *prefix;
        juce::String expectedDetail;
    };
    // The expected reason comes from the validators themselves, so the test pins the prefix and
    // the hand-over of the reason, not its wording. The check for a non-empty detail keeps a bare
    // prefix from passing.
    for (const auto& c : {Case{"a:b", "", "Invalid preset name: ",
                               Virodad::describeNameProblem (Virodad::validateFileNameComponent ("a:b"))},
                          Case{"ok", "Bass//Deep", "Invalid preset category: ",
                               Virodad::describeNameProblem (Virodad::validateCategoryPath ("Bass//Deep"))}})
    {
        const auto result = TrackPresetManager::savePreset (c.name, c.category, {}, "", "", track, user);
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (c.expectedDetail.isNotEmpty());
        EXPECT_EQ (result.getErrorMessage(), c.prefix + c.expectedDetail);
    }
    EXPECT_FALSE (user.exists()) << "nothing written on a refused name";

    const auto file = user.getChildFile ("Pad.json");
    const juce::String stored = "2020-01-02T03:04:05.000+01:00";
    file.getParentDirectory().createDirectory();
    file.replaceWithText (R"({"format":"virodad-track-preset","version":1,"meta":{"name":"Pad","createdAt":")" + stored
                          + R"(","modifiedAt":")" + stored + R"("},"track":{}})");
    ASSERT_TRUE (TrackPresetManager::savePreset ("Pad", "", {}, "", "", track, user));
    const auto meta = juce::JSON::parse (file)["meta"];
    EXPECT_EQ (meta["createdAt"].toString(), stored);
    const auto modified = meta["modifiedAt"].toString();
    EXPECT_NE (modified, stored);
    // Compared as times, because texts with different zone offsets do not sort by time. An
    // unreadable stamp parses to time zero and fails here too.
    EXPECT_GE (juce::Time::fromISO8601 (modified).toMilliseconds(), juce::Time::fromISO8601 (stored).toMilliseconds());
}
} // namespace
