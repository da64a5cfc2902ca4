/*
 * Checks how a plug-in saved in a project comes back as an instance, against a mock format instead
 * of real plug-ins. Fixture tests hand a saved JSON entry to restorePluginFromJson and read the
 * instance, the description it filled in and the list of load issues; one covers the way back,
 * from instance to entry. Small text files play the plug-in files, their lines naming the types a
 * scan finds. The database tests go through createHostedPluginInstance instead and point the
 * shared plug-in catalog at a temporary folder while they run.
 */
#include "sync/PluginRestore.h"
#include "plugins/PluginCatalog.h"
#include "sync/PluginInstanceCreation.h"
#include "sync/StateMockFormat.h"

#include <gtest/gtest.h>

namespace
{
juce::var entry (const juce::String& name, int id, const juce::String& identifier, const juce::String& format)
{
    // The DynamicObject is reference-counted: the var returned below takes hold of it, so there is
    // no delete.
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", name);
    o->setProperty ("id", id);
    o->setProperty ("identifier", identifier);
    o->setProperty ("manufacturer", "Acme");
    if (format.isNotEmpty())
        o->setProperty ("format", format);
    o->setProperty ("state", "");
    return juce::var (o);
}

struct RestoreFixture : ::testing::Test
{
    RestoreFixture()
    {
        // The manager takes ownership, so mock stays usable through the raw pointer for as long as
        // formats lives and must not be deleted here.
        formats.addFormat (mock);
        // createTempFile only picks an unused name; this call makes the folder.
        folder.createDirectory();
    }
    ~RestoreFixture() override { folder.deleteRecursively(); }

    juce::File typesFile (const juce::String& fileName, const juce::String& text)
    {
        auto f = folder.getChildFile (fileName);
        f.replaceWithText (text);
        return f;
    }

    SyncTest::StateMockFormat* mock = new SyncTest::StateMockFormat();
    juce::AudioPluginFormatManager formats;
    juce::File folder = juce::File::createTempFile ("restore");
    ProjectPersistence::LoadIssueList issues;
    juce::PluginDescription described;
};
} // namespace

TEST_F (RestoreFixture, ASavedIdCreatesDirectlyWithoutAScan)
{
    // Id 5 is nonzero, so the entry alone is enough to create from, and the description is filled
    // from its fields.
    auto instance = restorePluginFromJson (entry ("Synth", 5, "/plugins/Synth.x", "StateMock"), formats, described,
                                           &issues, "Lead", "Instrument");
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (mock->scans.load(), 0);
    EXPECT_EQ (described.uniqueId, 5);
    EXPECT_EQ (described.manufacturerName, "Acme");
    EXPECT_TRUE (issues.empty());
}

TEST_F (RestoreFixture, IdZeroScansTheFileAndPicksTheTypeWithTheSavedName)
{
    const auto file = typesFile ("Pack.x", "First\nSecond\nThird\n");
    auto instance = restorePluginFromJson (entry ("Second", 0, file.getFullPathName(), "StateMock"), formats, described,
                                           &issues, "Lead", "Effect 1");
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (mock->scans.load(), 1);
    EXPECT_EQ (described.name, "Second");
    // The entry held 0, so this id comes from the scan.
    EXPECT_EQ (described.uniqueId, 77);

    // No type of that name: the first one.
    auto other = restorePluginFromJson (entry ("Absent", 0, file.getFullPathName(), "StateMock"), formats, described,
                                        &issues, "Lead", "Effect 1");
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (described.name, "First");
    EXPECT_TRUE (issues.empty());
}

TEST_F (RestoreFixture, AnotherFormatIsTriedWhenTheRequestedOneFindsNothing)
{
    formats.addFormat (new SyncTest::StateMockFormat (nullptr, "OtherMock"));
    // The first line ties the file to OtherMock, so the requested StateMock finds no type in it
    // and the search moves on.
    const auto file = typesFile ("Only.x", "format=OtherMock\nOnly\n");
    auto instance = restorePluginFromJson (entry ("Only", 0, file.getFullPathName(), "StateMock"), formats, described,
                                           &issues, "Lead", "Effect 1");
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (described.pluginFormatName, "OtherMock");
    EXPECT_TRUE (issues.empty());
}

TEST_F (RestoreFixture, EachFailureRecordsExactlyOneIssue)
{
    struct Case
    {
        const char* what;
        juce::String name, identifier;
        juce::String title;
        juce::String details;
    };
    const auto emptyFile = typesFile ("Empty.x", "");
    // Details are compared whole, so the order of the labels and the line breaks are part of what
    // is fixed here. With neither name nor path to go by, the third case reports manufacturer and
    // error in place of identifier and format.
    const Case cases[] = {
        {"missing file", "Verb", "/nowhere/Verb.x", "Plugin file not found: Verb",
         "Track: Lead\nSlot: Effect 2\nPlugin: Verb\nIdentifier: /nowhere/Verb.x\nFormat: StateMock"},
        {"file without types", "Verb", emptyFile.getFullPathName(), "No plugin types found in file: Verb",
         "Track: Lead\nSlot: Effect 2\nPlugin: Verb\nIdentifier: " + emptyFile.getFullPathName() +
             "\nFormat: StateMock"},
        {"nothing named", "", "", "Failed to load plugin: (unknown)",
         "Track: Lead\nSlot: Effect 2\nPlugin: \nManufacturer: Acme\nError: refused by the test format"},
    };
    for (const auto& c : cases)
    {
        // The list is shared by the rounds; without clearing, the second case would still hold the
        // first one's issue.
        issues.clear();
        auto instance = restorePluginFromJson (entry (c.name, 0, c.identifier, "StateMock"), formats, described,
                                               &issues, "Lead", "Effect 2");
        EXPECT_EQ (instance, nullptr) << c.what;
        ASSERT_EQ (issues.size(), 1u) << c.what;
        EXPECT_EQ (issues[0].title, c.title) << c.what;
        EXPECT_EQ (issues[0].details, c.details) << c.what;
    }
}

TEST_F (RestoreFixture, AFailedCreateNamesTheError)
{
    const auto file = typesFile ("fail.x", "Broken\n");
    // Id 9 gives a direct try first; when that is refused, the file is scanned and its type tried
    // too, yet a single issue comes out.
    auto instance = restorePluginFromJson (entry ("Broken", 9, file.getFullPathName(), "StateMock"), formats, described,
                                           &issues, "Drums", "Instrument");
    EXPECT_EQ (instance, nullptr);
    ASSERT_EQ (issues.size(), 1u);
    EXPECT_EQ (issues[0].title, "Failed to load plugin: Broken");
    EXPECT_TRUE (issues[0].details.endsWith ("\nError: refused by the test format"));
    EXPECT_EQ (mock->created.load(), 2); // the direct try and the scanned one
}

TEST_F (RestoreFixture, TheFormatFollowsTheFileEndingWhenNotSaved)
{
    // Nothing can be created here: the file is missing and neither format is registered. The
    // description gets its format in spite of that failure, and that is what the test reads. The
    // ending counts in either letter case, and a null issue list is accepted.
    restorePluginFromJson (entry ("Thing", 0, "/nowhere/THING.CLAP", {}), formats, described, nullptr, "T", "S");
    EXPECT_EQ (described.pluginFormatName, "CLAP");
    restorePluginFromJson (entry ("Thing", 0, "/nowhere/thing.vst3", {}), formats, described, nullptr, "T", "S");
    EXPECT_EQ (described.pluginFormatName, "VST3");
}

TEST_F (RestoreFixture, EntriesCarryTheInstanceStateAndFillGapsFromIt)
{
    juce::PluginDescription d;
    d.name = "Synth";
    d.pluginFormatName = "StateMock";
    d.uniqueId = 12;
    SyncTest::StatePlugin plugin (d);
    plugin.state = "knobs";

    // Has only the path; name, id and format are the gaps that the instance must fill.
    juce::PluginDescription partial;
    partial.fileOrIdentifier = "/p/Synth.x";
    const auto e = pluginEntryToVar (&plugin, partial);
    EXPECT_EQ (e["name"].toString(), "Synth");
    EXPECT_EQ ((int)e["id"], 12);
    EXPECT_EQ (e["identifier"].toString(), "/p/Synth.x");
    EXPECT_EQ (e["format"].toString(), "StateMock");
    juce::MemoryBlock bytes;
    // The state is in JUCE's own base64 form, which starts with the byte count, so it must be read
    // back with MemoryBlock and not a standard decoder.
    ASSERT_TRUE (bytes.fromBase64Encoding (e["state"].toString()));
    EXPECT_EQ (bytes.toString(), "knobs");

    EXPECT_TRUE (pluginEntryToVar (nullptr, partial).isVoid());
    EXPECT_EQ (pluginEntryFromDescription (d, "QUJD")["state"].toString(), "QUJD");
}

// A plug-in the database knows is made from its entry, unique id included,
// also when the caller names no id.
TEST (PluginDatabaseCreation, TheEntryGivesTheUniqueIdWhenTheCallerNamesNone)
{
    const auto dbFolder = juce::File::createTempFile ("plugin-db");
    // The catalog folder is shared state: it is set before the database is written and reset at
    // the end, so later tests do not read this one.
    Virodad::PluginCatalog::setFolder (dbFolder);
    ASSERT_TRUE (Virodad::PluginCatalog::writeDatabaseText (
        R"({"dbVersion": 3, "plugins": [{"path": "/plugins/Verb.x", "name": "Verb", "type": "Effect",
            "format": "StateMock", "fileOrIdentifier": "/plugins/Verb.x", "manufacturer": "Acme", "uid": 4242}]})"));
    auto* mock = new SyncTest::StateMockFormat();
    juce::AudioPluginFormatManager formats;
    formats.addFormat (mock);
    // 0 means the caller names no id; 4242 agrees with the entry. Both must give the same plug-in.
    for (const int asked : {0, 4242})
    {
        juce::String error;
        auto instance = createHostedPluginInstance (formats, "/plugins/Verb.x", asked, error);
        ASSERT_NE (instance, nullptr) << error;
        juce::PluginDescription d;
        instance->fillInPluginDescription (d);
        EXPECT_EQ (d.uniqueId, 4242) << asked;
        EXPECT_EQ (d.deprecatedUid, 4242) << asked;
        EXPECT_EQ (d.manufacturerName, "Acme");
    }
    EXPECT_EQ (mock->scans.load(), 0); // never examined the file
    Virodad::PluginCatalog::setFolder ({});
    dbFolder.deleteRecursively();
}

// A project naming a plug-in file that is gone does not load whatever of
// that name lies in the working folder, unless the database holds it.
TEST (PluginDatabaseCreation, AMissingFileIsTakenFromTheWorkingFolderOnlyWhenTheDatabaseHoldsIt)
{
    const auto dbFolder = juce::File::createTempFile ("plugin-db");
    const auto work = juce::File::createTempFile ("plugin-work");
    work.createDirectory();
    const auto stray = work.getChildFile ("Moved.x");
    stray.replaceWithText ("Moved\n");
    // The working folder belongs to the whole process, so it is kept here and put back before work
    // is deleted.
    const auto before = juce::File::getCurrentWorkingDirectory();
    work.setAsCurrentWorkingDirectory();
    Virodad::PluginCatalog::setFolder (dbFolder);

    juce::AudioPluginFormatManager formats;
    formats.addFormat (new SyncTest::StateMockFormat());
    const juce::String gone = "/gone-away/Moved.x";

    // The same stray file lies in the working folder in both rounds, so the database entry alone
    // makes the difference.
    for (const bool listed : {false, true})
    {
        const auto entries = listed
                                 ? R"({"path": ")" + stray.getFullPathName() + R"(", "name": "Moved", "type": "Effect",
                       "format": "StateMock", "fileOrIdentifier": ")" +
                                       stray.getFullPathName() + R"(", "manufacturer": "Acme", "uid": 31})"
                                 : juce::String();
        ASSERT_TRUE (Virodad::PluginCatalog::writeDatabaseText (R"({"dbVersion": 3, "plugins": [)" + entries + "]}"));
        juce::String error;
        auto instance = createHostedPluginInstance (formats, gone, 0, error);
        if (!listed)
        {
            EXPECT_EQ (instance, nullptr);
            continue;
        }
        ASSERT_NE (instance, nullptr) << error;
        juce::PluginDescription d;
        instance->fillInPluginDescription (d);
        // The request and the entry share just the file name Moved.x; the instance reports the
        // path from the entry, not the one asked for.
        EXPECT_EQ (d.fileOrIdentifier, stray.getFullPathName());
        EXPECT_EQ (d.uniqueId, 31);
    }

    before.setAsCurrentWorkingDirectory();
    Virodad::PluginCatalog::setFolder ({});
    dbFolder.deleteRecursively();
    work.deleteRecursively();
}
