/*
 * Checks the one-time sweep that moves old factory presets out of the user's folder into a backup.
 * runFactoryPresetSweep decides whether to sweep, judging by the folders, the digest list and a
 * marker file, and writes the marker and the log afterwards. It takes the sweep as a callable, so
 * the first tests pass a fake that counts its calls. sweepFactoryPresets does the work on the
 * files and is tested on a real temporary tree. Both fixtures build that tree anew for each test
 * and delete it at the end.
 */
#include "browser/FactoryPresetSweep.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

using namespace Virodad;

namespace
{
// Holds the three folders the sweep works on, all below one temporary root. The members depend on
// their order: root reads rootName and folders reads root, so moving one up would use a member
// before it is set.
class FactoryPresetSweep : public ::testing::Test
{
protected:
    juce::TemporaryFile rootName;
    juce::File root = rootName.getFile();
    FactoryPresetSweepFolders folders{root.getChildFile ("Presets"), root.getChildFile ("Installed"),
                                      root.getChildFile ("Backup/pre-2.0-migration")};
    int sweeps = 0;

    void SetUp() override
    {
        folders.userPresetsRoot.createDirectory();
        folders.installedPresetsRoot.createDirectory();
        // A list with nothing but a comment is enough here, since the deciding layer only needs
        // the file to exist; its content matters to the real sweep alone.
        folders.installedPresetsRoot.getChildFile ("factory_preset_hashes.txt").replaceWithText ("# digests\n");
    }
    // The root is a folder with content, which the temporary file's own clean-up would not remove.
    void TearDown() override { root.deleteRecursively(); }

    // Returns a fake sweep that touches no files and reports fixed counts. The four counts differ,
    // so two fields swapped in the log line or the marker would show. The lambda holds its own
    // copy of the lines but points at the fixture for the counter.
    FactoryPresetSweeper sweeper (bool ran, juce::StringArray lines = {})
    {
        return [this, ran, lines] (const FactoryPresetSweepFolders&)
        {
            ++sweeps;
            FactoryPresetSweepResult r;
            r.ran = ran;
            r.hashMatched = 3;
            r.factoryScope = 1;
            r.zezarEzozoMerged = 2;
            r.favoritesRemapped = 4;
            r.log = lines;
            return r;
        };
    }
};

TEST_F (FactoryPresetSweep, RunsOnceThenTheMarkerKeepsItAway)
{
    const auto first = runFactoryPresetSweep (folders, sweeper (true, {"moved Synth/Factory/A.json"}));
    // With the marker absent and both folders in place the fake runs once, and its result comes
    // back to the caller unchanged enough to print.
    EXPECT_TRUE (first.ran);
    EXPECT_EQ (sweeps, 1);
    EXPECT_EQ (factoryPresetSweepLogLine (first), "[MIGRATE] Pre-2.0 factory preset sweep: 3 hash-matched, 1 "
                                                  "factory-scope, 2 zezar-ezozo merged, 4 favorites remapped");

    const auto marker = folders.userPresetsRoot.getChildFile (".pre20_factory_preset_sweep");
    ASSERT_TRUE (marker.existsAsFile());
    const auto text = marker.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("Pre-2.0 factory preset sweep ran ")) << text;
    // The marker is written with CR LF line ends, while the log below has plain line feeds.
    EXPECT_TRUE (text.contains ("\r\nhashMatched=3 factoryScope=1 zezarEzozoMerged=2 favoritesRemapped=4\r\n")) << text;
    EXPECT_TRUE (text.endsWith (" - delete this marker file to re-run the (hash-gated, re-run-safe) sweep.\r\n"));
    const auto log = folders.backupRoot.getChildFile ("migration_log.txt").loadFileAsString();
    EXPECT_TRUE (log.startsWith ("== Factory preset sweep ")) << log;
    EXPECT_TRUE (log.endsWith ("\nmoved Synth/Factory/A.json\n")) << log;

    // Every later start: nothing runs, nothing is logged.
    const auto again = runFactoryPresetSweep (folders, sweeper (true));
    EXPECT_FALSE (again.ran);
    EXPECT_EQ (sweeps, 1);
    EXPECT_EQ (factoryPresetSweepLogLine (again), "");
}

TEST_F (FactoryPresetSweep, NothingRunsWithoutItsFolders)
{
    struct Case
    {
        const char* what;
        // Edits either the folders on disk or the paths in the copy it is given, which is why it
        // takes them by reference.
        std::function<void (FactoryPresetSweepFolders&)> change;
    };
    const Case cases[] = {
        {"no user presets folder", [] (auto& f) { f.userPresetsRoot.deleteRecursively(); }},
        {"a user presets file, not a folder", [] (auto& f)
         {
             f.userPresetsRoot.deleteRecursively();
             f.userPresetsRoot.replaceWithText ("x");
         }},
        {"no installed presets", [] (auto& f) { f.installedPresetsRoot = juce::File(); }},
        {"no digest list",
         [] (auto& f) { f.installedPresetsRoot.getChildFile ("factory_preset_hashes.txt").deleteFile(); }},
    };
    for (const auto& c : cases)
    {
        // Called by hand because each round ends by deleting the whole tree. In the first round it
        // repeats what the framework has already done, which changes nothing.
        SetUp();
        // A copy, so the case that blanks a path does not carry over into the next round. The
        // marker is then looked for under the unchanged folders.
        auto changed = folders;
        c.change (changed);
        EXPECT_FALSE (runFactoryPresetSweep (changed, sweeper (true)).ran) << c.what;
        EXPECT_EQ (sweeps, 0) << c.what;
        EXPECT_FALSE (factoryPresetSweepMarker (folders.userPresetsRoot).exists()) << c.what;
        root.deleteRecursively();
    }
}

TEST_F (FactoryPresetSweep, ASweepThatFoundNothingToDoLeavesNoMarker)
{
    // A sweep that reports it did not run leaves no marker, so the next start tries again, as the
    // second call here shows.
    EXPECT_FALSE (runFactoryPresetSweep (folders, sweeper (false)).ran);
    EXPECT_EQ (sweeps, 1);
    EXPECT_FALSE (factoryPresetSweepMarker (folders.userPresetsRoot).exists());
    EXPECT_FALSE (folders.backupRoot.exists());
    // A sweep that ran without moving anything writes the marker but no log.
    EXPECT_TRUE (runFactoryPresetSweep (folders, sweeper (true)).ran);
    EXPECT_TRUE (factoryPresetSweepMarker (folders.userPresetsRoot).existsAsFile());
    EXPECT_FALSE (folders.backupRoot.getChildFile ("migration_log.txt").exists());
}

TEST (FactoryPresetSweepAtStartUp, IsSafeAtEveryStartAndNeverRunsWithoutInstalledPresets)
{
    // These calls use the application's default folders and not the fixture's temporary ones.
    const auto folders = defaultFactoryPresetSweepFolders();
    EXPECT_EQ (folders.userPresetsRoot.getFileName(), "Presets");
    EXPECT_EQ (folders.backupRoot.getFileName(), "pre-2.0-migration");
    EXPECT_FALSE (runPre20FactoryPresetSweep().ran);
    EXPECT_FALSE (runPre20FactoryPresetSweep().ran);
}
} // namespace

namespace
{
// Adds helpers that name a file by its path relative to one of the three roots, for tests that run
// the real sweep.
class FactoryPresetSweepFixture : public FactoryPresetSweep
{
protected:
    juce::File user (const juce::String& r) const { return folders.userPresetsRoot.getChildFile (r); }
    juce::File installed (const juce::String& r) const { return folders.installedPresetsRoot.getChildFile (r); }
    // The backup repeats the user's folder structure below a Presets folder of its own, so a moved
    // file keeps its relative path.
    juce::File backup (const juce::String& r) const { return folders.backupRoot.getChildFile ("Presets").getChildFile (r); }
    static void put (const juce::File& f, const juce::String& text)
    {
        f.getParentDirectory().createDirectory();
        // The null line ending keeps the text byte for byte. The default would turn line feeds
        // into CR LF, and the tests that depend on exact line ends could not tell the two apart.
        f.replaceWithText (text, false, false, nullptr);
    }
    static juce::String digestOf (const juce::String& text)
    {
        // Hashes the UTF-8 bytes, so the length must be the byte count and not the number of
        // characters.
        return juce::SHA256 (text.toRawUTF8(), text.getNumBytesAsUTF8()).toHexString();
    }
    void listDigests (const juce::StringArray& lines)
    {
        installed ("factory_preset_hashes.txt").replaceWithText (lines.joinIntoString ("\n"));
    }
};

TEST_F (FactoryPresetSweepFixture, MovesOldFactoryCopiesAndKeepsTheUsersOwn)
{
    const juce::String factoryText = "{\n  \"mix\": 0.5\n}\n";
    // The digest is listed in capitals to show that the comparison ignores case.
    listDigests ({"# digests", digestOf (factoryText).toUpperCase()});
    put (user ("internal-reverb/Pads/Mine.json"), "{\"mix\": 0.7}");
    put (user ("internal-reverb/Pads/Copied.json"), factoryText.replace ("\n", "\r\n")); // CR LF: same digest
    // Below a Factory folder the content does not matter: this file matches no digest and is moved
    // all the same, and so is one in a deeper folder.
    put (user ("internal-reverb/Factory/Edited.json"), "{\"mix\": 0.9}");
    put (user ("internal-reverb/Factory/Deep/More.json"), "x");
    put (user ("internal-reverb/.presets_installed"), "");
    put (user ("internal-reverb/Empty/.keep-nothing"), "");
    // Writing a file and deleting it again leaves its folder behind, empty.
    user ("internal-reverb/Empty/.keep-nothing").deleteFile(); // a category the user made and left empty
    user ("internal-synth/Mine").createDirectory();
    put (user ("internal-synth/Kept/.hidden"), ""); // only a hidden file: not empty

    const auto r = sweepFactoryPresets (folders);
    EXPECT_TRUE (r.ran);
    EXPECT_EQ (r.hashMatched, 1);
    // Edited.json, More.json and .presets_installed. Copied.json lies outside Factory and counts
    // as a digest match instead.
    EXPECT_EQ (r.factoryScope, 3);
    EXPECT_TRUE (user ("internal-reverb/Pads/Mine.json").existsAsFile());
    EXPECT_FALSE (user ("internal-reverb/Pads/Copied.json").exists());
    EXPECT_TRUE (backup ("internal-reverb/Pads/Copied.json").existsAsFile());
    EXPECT_TRUE (backup ("internal-reverb/Factory/Edited.json").existsAsFile());
    EXPECT_TRUE (backup ("internal-reverb/Factory/Deep/More.json").existsAsFile());
    EXPECT_TRUE (backup ("internal-reverb/.presets_installed").existsAsFile());
    EXPECT_TRUE (r.log.contains ("moved internal-reverb/Pads/Copied.json")) << r.log.joinIntoString ("|");
    // Every empty folder goes, those the sweep emptied and those the user left
    // empty, with a parent that only held them; the root stays.
    EXPECT_FALSE (user ("internal-reverb/Factory").exists());
    // Pads stays because Mine.json is still in it.
    EXPECT_TRUE (user ("internal-reverb/Pads").isDirectory());
    EXPECT_FALSE (user ("internal-reverb/Empty").exists());
    EXPECT_FALSE (user ("internal-synth/Mine").exists());
    EXPECT_TRUE (user ("internal-synth/Kept/.hidden").existsAsFile());
    EXPECT_TRUE (folders.userPresetsRoot.isDirectory());

    // Again: only files that still match, under new names.
    put (user ("internal-reverb/Factory/Edited.json"), "again");
    const auto again = sweepFactoryPresets (folders);
    EXPECT_EQ (again.factoryScope, 1);
    // The first sweep already put an Edited.json into the backup. The second copy gets a number,
    // so an earlier backup is not overwritten.
    EXPECT_TRUE (backup ("internal-reverb/Factory/Edited (2).json").existsAsFile());
}

TEST_F (FactoryPresetSweepFixture, DigestsOnlyFilesUpToEightMebibytes)
{
    // One letter is one byte in UTF-8, so this text is exactly 8388608 bytes long and the second
    // file one byte more. Both digests are listed, which leaves the size as the only reason to
    // treat the files differently.
    const auto big = juce::String::repeatedString ("a", 8 * 1024 * 1024);
    listDigests ({digestOf (big), digestOf (big + "a")});
    put (user ("internal-sampler/Kits/Exact.json"), big);
    put (user ("internal-sampler/Kits/OneMore.json"), big + "a");
    const auto r = sweepFactoryPresets (folders);
    EXPECT_EQ (r.hashMatched, 1);
    EXPECT_FALSE (user ("internal-sampler/Kits/Exact.json").exists());
    EXPECT_TRUE (user ("internal-sampler/Kits/OneMore.json").existsAsFile());
    EXPECT_EQ (factoryPresetDigest (user ("missing.json")), "");
}

TEST_F (FactoryPresetSweepFixture, MergesTheOldInstrumentFolderAndRepointsFavourites)
{
    // One entry of the full 64 digits is needed for the sweep to run at all; this test is about
    // merging and favourites, not about digest matches.
    listDigests ({juce::String::repeatedString ("0", 64)});
    put (user ("internal-zezar-ezozo/Lead.json"), "old lead");
    put (user ("internal-zezar-ezozo/Pads/Soft.json"), "soft");
    put (user ("internal-verezureviv/Lead.json"), "new lead");
    // Takes the name the collision below would use in the backup, so the old Lead.json has to
    // become "Lead (2).json".
    put (backup ("internal-zezar-ezozo/Lead.json"), "an earlier backup");
    put (installed ("internal-synth/Factory/Bass/Sub.json"), "{}");
    const auto sep = juce::File::getSeparatorString();
    // Four favourites, of which only the first may change. Its preset exists among the installed
    // ones; Gone.json has no installed counterpart; the third climbs out of the Factory folder
    // through its ".." parts; the last lies outside the presets altogether.
    const auto oldSub = user ("internal-synth/Factory").getFullPathName() + sep + "Bass" + sep + "Sub.json";
    const auto oldGone = user ("internal-synth/Factory").getFullPathName() + sep + "Gone.json";
    const auto escape = user ("internal-synth/Factory").getFullPathName() + sep + ".." + sep + ".." + sep + "x.json";
    put (user ("x.json"), "");
    const juce::StringArray stars{oldSub, oldGone, escape, "/elsewhere.json"};
    put (user ("internal-synth/favorites.txt"), stars.joinIntoString ("\r\n"));

    const auto r = sweepFactoryPresets (folders);
    // Both files count, the one moved across and the one that collided. On a collision the file
    // already in the new folder wins and the old one goes to the backup.
    EXPECT_EQ (r.zezarEzozoMerged, 2);
    EXPECT_EQ (user ("internal-verezureviv/Lead.json").loadFileAsString(), "new lead");
    EXPECT_EQ (user ("internal-verezureviv/Pads/Soft.json").loadFileAsString(), "soft");
    EXPECT_EQ (backup ("internal-zezar-ezozo/Lead (2).json").loadFileAsString(), "old lead");
    EXPECT_TRUE (r.log.contains ("zezar-ezozo collision, backed up internal-zezar-ezozo/Lead.json"));
    EXPECT_TRUE (r.log.contains ("merged internal-zezar-ezozo/Pads/Soft.json -> internal-verezureviv/Pads/Soft.json"));
    EXPECT_FALSE (user ("internal-zezar-ezozo").exists());

    EXPECT_EQ (r.favoritesRemapped, 1);
    const juce::StringArray expected{installed ("internal-synth/Factory/Bass/Sub.json").getFullPathName(), oldGone,
                                     escape, "/elsewhere.json"};
    // Entries keep their order and their CR LF ends, and those not repointed stay as they were
    // written.
    EXPECT_EQ (user ("internal-synth/favorites.txt").loadFileAsString(), expected.joinIntoString ("\r\n"));
}

TEST_F (FactoryPresetSweepFixture, WithoutWholeDigestsNothingMoves)
{
    // Neither line is a whole digest, so the list counts as empty. The sweep then refuses to run,
    // even for a file below Factory that needs no digest to be moved.
    listDigests ({"# only a comment", "abc"});
    put (user ("internal-reverb/Factory/A.json"), "x");
    EXPECT_FALSE (sweepFactoryPresets (folders).ran);
    EXPECT_TRUE (user ("internal-reverb/Factory/A.json").existsAsFile());
    // The list file exists, so the deciding layer does call the real sweep; it is the sweep's own
    // refusal that keeps the marker from being written.
    EXPECT_FALSE (runFactoryPresetSweep (folders, sweepFactoryPresets).ran);
    EXPECT_FALSE (factoryPresetSweepMarker (folders.userPresetsRoot).exists());
}

TEST_F (FactoryPresetSweepFixture, LinkedFoldersAreNotWalked)
{
    listDigests ({juce::String::repeatedString ("0", 64)});
    put (root.getChildFile ("outside/Factory/Keep.json"), "x");
    user ("internal-reverb").createDirectory();
    // Called on the target, with the link to create as the argument. Had the sweep followed the
    // link, Keep.json would lie in a Factory folder and be moved.
    ASSERT_TRUE (root.getChildFile ("outside").createSymbolicLink (user ("internal-reverb/Linked"), true));
    sweepFactoryPresets (folders);
    EXPECT_TRUE (root.getChildFile ("outside/Factory/Keep.json").existsAsFile());
}
} // namespace
