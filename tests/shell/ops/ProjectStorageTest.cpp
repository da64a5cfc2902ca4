/*
 * Checks how a project storage makes, keeps, replaces and drops the time-named folder that holds a
 * project's files. A storage asks one callback for its root and, if given, another for the time,
 * so the tests use a throwaway root and a clock they control to predict or vary the folder names.
 * They call ensure() first, then change the folders on disk and watch what the next ensure(),
 * reset() or release() makes of them.
 */
#include "shell/ops/ProjectStorage.h"

#include <gtest/gtest.h>

namespace
{
// Names a random folder under the system's temp directory but does not create it; tests that need
// it there do so themselves. Declared before the storage, it is destroyed after it, so the folder
// is deleted only once the storage is gone.
struct TempRoot
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("storage-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ~TempRoot() { folder.deleteRecursively(); }
};

const juce::Time fixedTime (2024, 2, 5, 14, 7, 9); // months count from 0: 5 March
} // namespace

TEST (ProjectStorage, MakesTheThreeFoldersUnderANewTimeNamedFolder)
{
    TempRoot root;
    // Neither "deep" nor "er" exists yet, so ensure() has to create the missing parents as well.
    Virodad::ProjectStorage storage ([&] { return root.folder.getChildFile ("deep/er"); }, [] { return fixedTime; });
    EXPECT_EQ (storage.getBackupsFolder(), juce::File()) << "nothing before the first storage";
    ASSERT_TRUE (storage.ensure());
    EXPECT_EQ (storage.getProjectFolder().getFileName(), "2024-03-05_14_07_09_project");
    for (const auto* name : {"Samples", "Clips", "Backups"})
        EXPECT_TRUE (storage.getProjectFolder().getChildFile (name).isDirectory()) << name;

    // Same root and same clock give the same base name, and the first folder is still there, so
    // the second one gets "_2".
    Virodad::ProjectStorage second ([&] { return root.folder.getChildFile ("deep/er"); }, [] { return fixedTime; });
    ASSERT_TRUE (second.ensure());
    EXPECT_EQ (second.getProjectFolder().getFileName(), "2024-03-05_14_07_09_project_2");
}

TEST (ProjectStorage, ARootThatIsAFileLeavesNoStorage)
{
    TempRoot root;
    // Creates a file at the root's path, so no folder can be made below it.
    root.folder.create();
    Virodad::ProjectStorage storage ([&] { return root.folder; });
    EXPECT_FALSE (storage.ensure());
    EXPECT_FALSE (storage.isReady());
}

TEST (ProjectStorage, LostSubfoldersComeBackALostSamplesFolderMeansANewStorage)
{
    TempRoot root;
    Virodad::ProjectStorage storage ([&] { return root.folder; }, [] { return fixedTime; });
    ASSERT_TRUE (storage.ensure());
    const auto first = storage.getProjectFolder();
    first.getChildFile ("Clips").deleteRecursively();
    ASSERT_TRUE (storage.ensure());
    EXPECT_TRUE (first.getChildFile ("Clips").isDirectory());
    EXPECT_EQ (storage.getProjectFolder(), first);

    // Samples is the folder that decides: without it ensure() still succeeds but moves to another
    // project folder, so a path read earlier must not be reused after the call.
    first.getChildFile ("Samples").deleteRecursively();
    ASSERT_TRUE (storage.ensure());
    EXPECT_NE (storage.getProjectFolder(), first);
}

TEST (ProjectStorage, AnEmptyStorageGoesWhenReplacedOrReleasedOneWithFilesStays)
{
    TempRoot root;
    // Each reading moves the clock on by one second, the first to 14:07:10, so a replacement gets
    // a different name and the check on the old path means something.
    auto when = fixedTime;
    Virodad::ProjectStorage storage ([&] { return root.folder; },
                                     [&] { return when += juce::RelativeTime::seconds (1.0); });
    ASSERT_TRUE (storage.ensure());
    const auto empty = storage.getProjectFolder();
    ASSERT_TRUE (storage.reset());
    EXPECT_FALSE (empty.exists());

    // Read after reset(), which has already put a new folder in place of the empty one.
    const auto used = storage.getProjectFolder();
    ASSERT_TRUE (used.getChildFile ("Samples").getChildFile ("take.wav").replaceWithText ("x"));
    storage.release();
    EXPECT_TRUE (used.isDirectory());
    EXPECT_FALSE (storage.isReady());
}

TEST (ProjectStorage, UniqueNamesCountFromTwoAndNamesAreMadeLegal)
{
    TempRoot root;
    root.folder.createDirectory();
    const auto a = Virodad::ProjectStorage::uniqueFileIn (root.folder, "Rec: 1/2", "wav");
    EXPECT_EQ (a.getParentDirectory(), root.folder);
    EXPECT_FALSE (a.getFileName().containsAnyOf (":/"));
    // Writing the file takes the name, which makes the next call count on. The extension may come
    // with or without its dot.
    a.replaceWithText ("x");
    const auto b = Virodad::ProjectStorage::uniqueFileIn (root.folder, "Rec: 1/2", ".wav");
    EXPECT_EQ (b.getFileNameWithoutExtension(), a.getFileNameWithoutExtension() + "_2");
    b.replaceWithText ("x");
    EXPECT_EQ (Virodad::ProjectStorage::uniqueFileIn (root.folder, "Rec: 1/2", "wav").getFileNameWithoutExtension(),
               a.getFileNameWithoutExtension() + "_3");
}
