#include "browser/FactoryPresetSweep.h"

#include <gtest/gtest.h>

namespace
{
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
        folders.installedPresetsRoot.getChildFile ("factory_preset_hashes.txt").replaceWithText ("# digests\n");
    }
    void TearDown() override { root.deleteRecursively(); }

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
            r.messages = lines;
            return r;
        };
    }
};

TEST_F (FactoryPresetSweep, RunsOnceThenTheMarkerKeepsItAway)
{
    const auto first = runFactoryPresetSweep (folders, sweeper (true, {"moved Synth/Factory/A.json"}));
    EXPECT_TRUE (first.ran);
    EXPECT_EQ (sweeps, 1);
    EXPECT_EQ (factoryPresetSweepLogLine (first), "[MIGRATE] Pre-2.0 factory preset sweep: 3 hash-matched, 1 "
                                                  "factory-scope, 2 zezar-ezozo merged, 4 favorites remapped");

    const auto marker = folders.userPresetsRoot.getChildFile (".pre20_factory_preset_sweep");
    ASSERT_TRUE (marker.existsAsFile());
    const auto text = marker.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("Pre-2.0 factory preset sweep ran ")) << text;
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
        SetUp();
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
    const auto folders = defaultFactoryPresetSweepFolders();
    EXPECT_EQ (folders.userPresetsRoot.getFileName(), "Presets");
    EXPECT_EQ (folders.backupRoot.getFileName(), "pre-2.0-migration");
    EXPECT_FALSE (runFactoryPresetSweep().ran);
    EXPECT_FALSE (runFactoryPresetSweep().ran);
}
} // namespace
