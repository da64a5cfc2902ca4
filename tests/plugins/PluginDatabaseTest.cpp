/*
 * Exercises the plug-in database on disk: rows and state are saved, loaded back, and listed or
 * looked up through PluginCatalog, which reads the same file. The DatabaseFolder tests each get a
 * folder of their own, so a test first writes the rows or raw text it needs. That folder is static
 * state of PluginCatalog, which the fixture sets before a test and clears after it. The
 * ScannerJson test needs no folder and checks how a JSON document is picked out of other text.
 */
#include "plugins/DatabaseFolderFixture.h"
#include "plugins/PluginCatalog.h"
#include "plugins/PluginDatabase.h"
#include "plugins/ScannerJson.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
using VirodadTest::DatabaseFolder;


// The format is CLAP whatever the path ends in, and fileOrIdentifier repeats the path. Tests that
// need other values overwrite them afterwards.
PluginInfo row (const juce::String& name, const juce::String& path, const juce::String& type)
{
    PluginInfo r;
    r.name = name;
    r.path = path;
    r.type = type;
    r.format = "CLAP";
    r.fileOrIdentifier = path;
    return r;
}
} // namespace

TEST_F (DatabaseFolder, SavedRowsReadBackAsTheyWere)
{
    auto full = row ("Synth", "/p/Synth.clap", "Instrument");
    full.typeOverride = "Effect";
    full.error = "e";
    full.manufacturer = "M";
    full.version = "1.2";
    full.category = "a|b";
    // Uids can be negative, so the sign has to survive the round trip.
    full.uid = -5;
    full.numInputs = 2;
    full.numOutputs = 4;
    full.scannerOutput = "{\"plugins\":[]}";
    // This is above the 32-bit range, so a size cut to 32 bits on the way would not compare equal.
    full.fileSize = 5000000000LL;
    full.fileDate = "2024-05-01T09:30:00.250+02:00";
    full.fileSignature = "12:x";
    full.lastScanDate = "d";
    full.screenshotPath = "/s.png";
    full.isFavourite = true;
    full.isBlacklisted = true;
    full.isNew = true; // never stored
    auto sparse = row ("Bare", "/p/Bare.vst3", "Crashed");
    sparse.format = {};
    sparse.fileOrIdentifier = {};

    PluginDatabaseState state;
    state.favouritesImportedToStars = true;
    ASSERT_TRUE (savePluginDatabase ({full, sparse}, state, "7:sig"));

    const auto text = PluginCatalog::databaseFile().loadFileAsString();
    // Every line ends in CRLF: once the pairs are taken out, no single line feed may be left.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
    EXPECT_TRUE (text.contains ("\"scannerSignature\": \"7:sig\""));
    EXPECT_FALSE (text.contains ("cacheStale"));
    // Optional keys of an empty value are left out.
    const auto parsed = juce::JSON::parse (text);
    const auto* stored = parsed["plugins"].getArray();
    ASSERT_NE (stored, nullptr);
    EXPECT_FALSE (stored->getReference (1).hasProperty ("format"));
    // The bare row sets neither uid nor numInputs, yet only numInputs is written. A reader has to
    // take a missing uid as unset.
    EXPECT_FALSE (stored->getReference (1).hasProperty ("uid"));
    EXPECT_TRUE (stored->getReference (1).hasProperty ("numInputs"));

    PluginRows rows;
    PluginDatabaseState loaded;
    ASSERT_TRUE (loadPluginDatabase (rows, loaded, "7:sig").loaded);
    ASSERT_EQ (rows.size(), 2u);
    // Without this reset the comparison would fail on isNew alone.
    full.isNew = false;
    EXPECT_EQ (rows[0], full);
    // The empty fileOrIdentifier comes back empty; it is not filled in from the path.
    EXPECT_EQ (rows[1], sparse);
    EXPECT_EQ (loaded.dbVersion, 3);
    EXPECT_TRUE (loaded.favouritesImportedToStars);
    EXPECT_FALSE (loaded.databaseStale);
    // No temporary file may stay beside the database after a save.
    EXPECT_FALSE (folder.findChildFiles (juce::File::findFiles, false, "*.tmp").size() > 0);
}

TEST_F (DatabaseFolder, StaleRules)
{
    struct Case
    {
        const char* text;
        const char* currentSignature;
        bool stale;
    };
    // The second case has version 2 instead of 3, and the third has stored signature a against
    // current b; either makes the database stale. In the fourth the stored signature is empty, so
    // there is nothing to compare and b does not count against it. The last one carries a stale
    // mark, gives its version as a string and has no signature.
    const Case cases[] = {
        {R"({"dbVersion":3,"scannerSignature":"a","plugins":[]})", "a", false},
        {R"({"dbVersion":2,"scannerSignature":"a","plugins":[]})", "a", true},
        {R"({"dbVersion":3,"scannerSignature":"a","plugins":[]})", "b", true},
        {R"({"dbVersion":3,"scannerSignature":"","plugins":[]})", "b", false},
        {R"({"dbVersion":"3","cacheStale":true,"plugins":[]})", "", true},
    };
    for (const auto& c : cases)
    {
        // Raw text reaches forms that a save need not produce, such as the version given as a
        // string.
        ASSERT_TRUE (PluginCatalog::writeDatabaseText (c.text));
        PluginRows rows;
        PluginDatabaseState state;
        loadPluginDatabase (rows, state, c.currentSignature);
        EXPECT_EQ (state.databaseStale, c.stale) << c.text;
    }
}

TEST_F (DatabaseFolder, ADamagedDatabaseIsSetAsideNotEmptied)
{
    // The text stops in the middle of a row, as after a write that was cut short, so it does not
    // parse.
    const juce::String damaged = "{\"dbVersion\":3,\"plugins\":[{\"path\":\"/p/A.clap\"";
    ASSERT_TRUE (PluginCatalog::writeDatabaseText (damaged));

    VirodadTest::CapturingLogger log;
    // Reading through the catalogue reports the damage but leaves the file where it is; the load
    // further down is what sets it aside.
    EXPECT_TRUE (PluginCatalog::listEntries ({}).empty());
    EXPECT_TRUE (PluginCatalog::listEntries ({}).empty());
    EXPECT_EQ (log.linesContaining ("cannot be read as a plug-in database").size(), 1); // reported once

    // The list starts with a row to show that a failed load clears what the caller passed in.
    PluginRows rows{row ("x", "/x", "Effect")};
    PluginDatabaseState state;
    const auto load = loadPluginDatabase (rows, state, {});
    EXPECT_FALSE (load.loaded);
    EXPECT_TRUE (rows.empty());
    ASSERT_TRUE (load.setAsideAs.existsAsFile());
    EXPECT_EQ (load.setAsideAs.loadFileAsString(), damaged);
    // The damaged file was moved and not copied, so the next save finds the name free and cannot
    // overwrite the old data.
    EXPECT_FALSE (PluginCatalog::databaseFile().exists());

    // The next save writes a fresh database and leaves the damaged copy alone.
    ASSERT_TRUE (savePluginDatabase ({row ("B", "/p/B.clap", "Effect")}, state, {}));
    EXPECT_EQ (load.setAsideAs.loadFileAsString(), damaged);
    EXPECT_EQ (PluginCatalog::listEntries ({}).size(), 1u);
}

TEST_F (DatabaseFolder, CatalogueFiltersByTypeWithOverrides)
{
    // The override decides the filter: this row, scanned as an Effect, is listed under Instrument
    // and no longer under Effect.
    auto overridden = row ("zeta", "/p/Z.clap", "Effect");
    overridden.typeOverride = "Instrument";
    // An override brings an Invalid row into the lists, though the lookup at the end of the test
    // still turns it away.
    auto invalidButOverridden = row ("Yak", "/p/Y.clap", "Invalid");
    invalidButOverridden.typeOverride = "Effect";
    auto pathless = row ("NoPath", "", "Effect");
    ASSERT_TRUE (savePluginDatabase ({overridden, row ("alpha", "/p/A.clap", "Effect"), invalidButOverridden,
                                      row ("Broken", "/p/B.clap", "Invalid"), pathless},
                                     {}, {}));

    const auto instruments = PluginCatalog::listEntries ("Instrument");
    ASSERT_EQ (instruments.size(), 1u);
    EXPECT_EQ (instruments[0].name, "zeta");
    // The type filter must match in case, although names are sorted without regard to it.
    EXPECT_TRUE (PluginCatalog::listEntries ("instrument").empty());

    const auto effects = PluginCatalog::listEntries ("Effect");
    ASSERT_EQ (effects.size(), 2u);
    EXPECT_EQ (effects[0].name, "alpha");
    EXPECT_EQ (effects[1].name, "Yak");

    const auto all = PluginCatalog::findEntries ({});
    // Five rows were saved. Broken drops out for its type and NoPath for its empty path, which
    // leaves three.
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all[2].name, "zeta"); // sorted ignoring case

    EXPECT_TRUE (PluginCatalog::findByIdentifier ("/p/Y.clap", 0).isEmpty()); // stored type Invalid: no load entry
    EXPECT_EQ (PluginCatalog::findByIdentifier ("/p/A.clap", 0).name, "alpha");
}

TEST_F (DatabaseFolder, LookUpByPathAndUid)
{
    auto a = row ("One", "/p/Multi.clap", "Effect");
    a.uid = 11;
    // The two paths differ only in case, so both rows answer to the same identifier and only the
    // uid tells them apart.
    auto b = row ("Two", "/P/MULTI.clap", "Effect");
    b.uid = 22;
    ASSERT_TRUE (savePluginDatabase ({a, b}, {}, {}));
    // A uid of 0 asks by path alone. With two rows for that path the answer would be ambiguous, so
    // it is empty; at the end of the test, with one row left, the same call finds it.
    EXPECT_TRUE (PluginCatalog::findByIdentifier ("/p/multi.clap", 0).isEmpty());
    EXPECT_EQ (PluginCatalog::findByIdentifier ("/p/multi.clap", 22).name, "Two");
    // An unknown uid finds nothing here, whereas the CLAP format falls back to the first plug-in
    // of the file when it creates an instance.
    EXPECT_TRUE (PluginCatalog::findByIdentifier ("/p/multi.clap", 33).isEmpty());
    EXPECT_EQ (PluginCatalog::findByIdentifier ("/p/Multi.clap", 11).format, "CLAP");

    // A write while loaded is seen at once, even within the same file time.
    ASSERT_TRUE (savePluginDatabase ({a}, {}, {}));
    EXPECT_EQ (PluginCatalog::findByIdentifier ("/p/multi.clap", 0).name, "One");
}

TEST_F (DatabaseFolder, CategoriesAndPresetsComeFromTheScannerOutput)
{
    auto r = row ("Synth", "/p/S.vst3", "Instrument");
    // The wanted object comes after a log line and a smaller object that has a lone brace inside a
    // string and no plugins key. In the array, the number and the entry with another name must be
    // passed over, so that only the entry named like the row is used.
    r.scannerOutput = "loading...\n{\"note\": \"a { brace\"}\n"
                      "{\"plugins\": [7, {\"name\": \"Other\"}, {\"name\": \"Synth\", \"category\": \" Keys|Pads \","
                      " \"manufacturerName\": \"Acme \", \"presets\": [{\"index\": 3, \"name\": \"Warm\"}, {}]}]}";
    ASSERT_TRUE (savePluginDatabase ({r}, {}, {}));
    const auto entries = PluginCatalog::findEntries ("Instrument");
    ASSERT_EQ (entries.size(), 1u);
    // The category is split at the bar and its pieces are trimmed, then the trimmed manufacturer
    // is added at the end.
    EXPECT_EQ (entries[0].categories, juce::StringArray ("Keys", "Pads", "Acme"));
    ASSERT_EQ (entries[0].presets.size(), 2u);
    EXPECT_EQ (entries[0].presets[0].index, 3);
    EXPECT_EQ (entries[0].presets[0].name, "Warm");
    // A preset object without a name is kept as an entry, not dropped.
    EXPECT_EQ (entries[0].presets[1].name, "");
}

TEST_F (DatabaseFolder, MarkerComesAndGoes)
{
    EXPECT_FALSE (PluginCatalog::isScanIncomplete());
    PluginCatalog::setScanIncomplete (true);
    // Setting and clearing are each done twice, as a repeat must change nothing. The exact text
    // check below would also notice a second line added to the marker.
    PluginCatalog::setScanIncomplete (true);
    EXPECT_TRUE (PluginCatalog::isScanIncomplete());
    EXPECT_EQ (PluginCatalog::scanIncompleteMarkerFile().loadFileAsString(),
               "A plugin scan was interrupted. The next launch resumes it.\r\n");
    PluginCatalog::setScanIncomplete (false);
    PluginCatalog::setScanIncomplete (false);
    EXPECT_FALSE (PluginCatalog::isScanIncomplete());
}

TEST (ScannerJson, FindsTheDocumentAmongOtherText)
{
    struct Case
    {
        const char* text;
        const char* expectedKey; // nullptr: no document
    };
    // An object counts as the document if it has a key such as plugins, error or bundlePath; an
    // object with other keys is skipped and the search goes on. Braces inside strings do not
    // count, and an escaped quote does not end a string. A document that is never closed gives
    // void, not a partial result.
    const Case cases[] = {
        {"log line\n{\"plugins\": []}", "plugins"},
        {"{\"x\": \"}{\"} {\"error\": \"bad \\\" } \"}", "error"},
        {"{\"other\": 1} {\"bundlePath\": \"/b\"}", "bundlePath"},
        {"{\"outer\": {\"plugins\": []}}", "plugins"}, // the inner object, tried after the outer one fails
        {"no braces at all", nullptr},
        {"{\"plugins\": [", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases)
    {
        const auto document = extractScannerJson (c.text);
        if (c.expectedKey == nullptr)
            EXPECT_TRUE (document.isVoid()) << c.text;
        else
            EXPECT_TRUE (document.hasProperty (c.expectedKey)) << c.text;
    }
    // The value is one escaped backslash, so the quote after it closes the string. Read as an
    // escaped quote, it would carry the string past the closing brace. The 2 is the position of
    // the opening brace, after "ab".
    EXPECT_EQ (cutBalancedJsonObject ("ab{\"k\": \"\\\\\"}cd", 2), "{\"k\": \"\\\\\"}");
    EXPECT_EQ (cutBalancedJsonObject ("{", 0), "");
    // A long run of unclosed braces ends quickly: a bounded number of tries.
    const auto start = juce::Time::getMillisecondCounter();
    // Scanning to the end of the text from each of the 200000 braces would take about 20 billion
    // steps.
    EXPECT_TRUE (extractScannerJson (juce::String::repeatedString ("{", 200000)).isVoid());
    // The counter is unsigned, so the difference stays right even if it wraps round in between.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
    // The position has to be on an opening brace; anything else gives an empty string.
    EXPECT_EQ (cutBalancedJsonObject ("x", 0), "");
}
