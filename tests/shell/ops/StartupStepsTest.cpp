/*
 * Checks the helpers used at program start: the version key, the search for the shipped song, the
 * choice of the user's copy of it and the crash messages. The helpers are called directly, without
 * a shell, and the file tests work inside a temporary folder that they delete at the end. The
 * search yields the shipped song, and the copy step then decides which file in the user's projects
 * folder to use without touching one that holds something else.
 */
#include "shell/ops/StartupSteps.h"
#include "platform/InstallPath.h"

#include <gtest/gtest.h>

namespace
{
namespace S = Virodad::StartupSteps;

TEST (StartupSteps, TheVersionKeyIsMajorAndMinor)
{
    const std::pair<const char*, const char*> cases[] = {{"1.4.2", "1.4"}, {"1.4", "1.4"}, {"7", "7"}, {"", ""}, {"2.0.0.9", "2.0"}};
    for (const auto& [version, key] : cases)
        EXPECT_EQ (S::firstSongVersionKey (version), key) << version;
}

TEST (StartupSteps, TheFirstFolderHoldingTheSongWins)
{
    // TemporaryFile only picks an unused name here. Creating the files below makes the folders,
    // and the whole tree is removed by hand at the end.
    const juce::TemporaryFile root;
    const auto a = root.getFile().getChildFile ("a"), b = root.getFile().getChildFile ("b"), c = root.getFile().getChildFile ("c");
    for (const auto& f : {b, c})
        ASSERT_TRUE (f.getChildFile ("Projects/FirstSong.kelv").create().wasOk());
    // Folder a has no song, while b and c both do, so the result shows that list order decides.
    EXPECT_EQ (S::findShippedFirstSong ({a, b, c}), b.getChildFile ("Projects/FirstSong.kelv"));
    // Finding nothing gives an empty File and no guess at a path.
    EXPECT_EQ (S::findShippedFirstSong ({a}), juce::File());
    root.getFile().deleteRecursively();
}

// The installation folder is searched after the one four levels up and before the working folder.
TEST (StartupSteps, TheInstallationFolderIsSearchedForTheSong)
{
    const juce::TemporaryFile root;
    const auto install = root.getFile().getChildFile ("install");
    const auto song = install.getChildFile ("Projects/FirstSong.kelv");
    ASSERT_TRUE (song.create().wasOk());
    // The setting outlives this test, so it is cleared right after the list is read and before the
    // ASSERT, which could otherwise return early and leave it set for later tests.
    Virodad::Platform::setInstallPathSetting (install.getFullPathName());
    const auto folders = S::firstSongSearchFolders();
    Virodad::Platform::setInstallPathSetting ({});
    ASSERT_EQ (folders.size(), 4);
    EXPECT_EQ (folders[1], install);
    EXPECT_EQ (folders[2], juce::File::getCurrentWorkingDirectory());
    // Only the first two folders are passed on, so whatever lies in the working folder cannot
    // affect the result.
    EXPECT_EQ (S::findShippedFirstSong ({folders[0], folders[1]}), song);
    Virodad::Platform::setInstallPathSetting ("relative/folder");
    EXPECT_EQ (S::firstSongSearchFolders().size(), 3) << "a relative text names no folder";
    Virodad::Platform::setInstallPathSetting ({});
    root.getFile().deleteRecursively();
}

TEST (StartupSteps, TheUsersCopyNeverOverwritesOtherContent)
{
    const juce::TemporaryFile root;
    // The shipped song and the projects folder are siblings under one root. The projects folder is
    // not created here, since making it is part of what is tested.
    const auto shipped = root.getFile().getChildFile ("install/Projects/FirstSong.kelv");
    ASSERT_TRUE (shipped.create().wasOk());
    ASSERT_TRUE (shipped.replaceWithText ("{\"song\": 1}"));
    const auto projects = root.getFile().getChildFile ("Virodad Projects");
    juce::String note;

    // A fresh folder is made and gets the plain name.
    auto choice = S::chooseFirstSongCopy (shipped, projects, "1.4", note);
    EXPECT_TRUE (choice.copied);
    EXPECT_EQ (choice.file, projects.getChildFile ("FirstSong.kelv"));
    EXPECT_TRUE (choice.file.hasIdenticalContentTo (shipped));
    EXPECT_TRUE (note.isEmpty());

    // An identical copy is used as it stands.
    const auto modified = choice.file.getLastModificationTime();
    choice = S::chooseFirstSongCopy (shipped, projects, "1.4", note);
    EXPECT_EQ (choice.file, projects.getChildFile ("FirstSong.kelv"));
    EXPECT_EQ (choice.file.getLastModificationTime(), modified);

    // The user's own edits keep their file: the version's name, then a numbered one.
    projects.getChildFile ("FirstSong.kelv").replaceWithText ("mine");
    // The plain name now holds other content, so the copy takes the version key into its name.
    choice = S::chooseFirstSongCopy (shipped, projects, "1.4", note);
    EXPECT_EQ (choice.file, projects.getChildFile ("FirstSong 1.4.kelv"));
    EXPECT_EQ (projects.getChildFile ("FirstSong.kelv").loadFileAsString(), "mine");
    projects.getChildFile ("FirstSong 1.4.kelv").replaceWithText ("mine too");
    choice = S::chooseFirstSongCopy (shipped, projects, "1.4", note);
    // With the version's name taken as well, numbering starts at (2).
    EXPECT_EQ (choice.file.getFileName(), "FirstSong 1.4 (2).kelv");
    EXPECT_TRUE (choice.copied);
    EXPECT_TRUE (choice.file.hasIdenticalContentTo (shipped));

    // No usable folder: the shipped song loads in place, without a project path.
    const auto blocked = root.getFile().getChildFile ("blocked");
    // A plain file stands where the parent folder would have to be, so the projects folder cannot
    // be made. An empty File, tried below, ends the same way.
    ASSERT_TRUE (blocked.replaceWithText ("a file in the way"));
    choice = S::chooseFirstSongCopy (shipped, blocked.getChildFile ("Projects"), "1.4", note);
    EXPECT_FALSE (choice.copied);
    EXPECT_EQ (choice.file, shipped);
    choice = S::chooseFirstSongCopy (shipped, juce::File(), "1.4", note);
    EXPECT_FALSE (choice.copied);
    EXPECT_EQ (choice.file, shipped);
    root.getFile().deleteRecursively();
}

TEST (StartupSteps, TheCrashOfferSaysWhereTheReportIs)
{
    const juce::File folder ("/home/u/Documents/Virodad_CrashLogs");
    const auto report = folder.getChildFile ("Virodad_Crash_1.log");
    // The offer gives the report's bare name and its folder on separate lines.
    EXPECT_EQ (S::crashOfferText (report, folder, "9:05:06  Play"),
               "The previous session ended unexpectedly. A crash report was saved so the problem can be found and fixed.\n\n"
               "Report: Virodad_Crash_1.log\nFolder: /home/u/Documents/Virodad_CrashLogs\n\n"
               "Last recorded action: 9:05:06  Play\n\n"
               "The report contains the stack, the build identity and the recent activity list - no project data and no file contents.");
    // Without a recorded action the whole line is left out, label included.
    EXPECT_FALSE (S::crashOfferText (report, folder, {}).contains ("Last recorded action"));
    // Here the full path is shown, so the user can find the file by hand.
    EXPECT_EQ (S::crashNotSentText (report),
               "The crash report could not be sent.\n\nIt is still saved at:\n/home/u/Documents/Virodad_CrashLogs/Virodad_Crash_1.log");
}
} // namespace

namespace
{

// Past the version's own name the copy goes to the next free numbered name,
// even when an earlier numbered one holds the same song.
TEST (StartupSteps, TheNumberedCopyTakesTheNextFreeName)
{
    const juce::TemporaryFile root;
    const auto shipped = root.getFile().getChildFile ("install/Projects/FirstSong.kelv");
    ASSERT_TRUE (shipped.create().wasOk());
    ASSERT_TRUE (shipped.replaceWithText ("{\"song\": 1}"));
    const auto projects = root.getFile().getChildFile ("Virodad Projects");
    ASSERT_TRUE (projects.createDirectory().wasOk());
    // Occupies the plain name and the version's name with foreign content, so the choice has to go
    // on to the numbered names.
    ASSERT_TRUE (projects.getChildFile ("FirstSong.kelv").replaceWithText ("mine"));
    ASSERT_TRUE (projects.getChildFile ("FirstSong 1.4.kelv").replaceWithText ("mine too"));
    // The (2) file is identical to the shipped song, yet it is passed over and a fresh copy goes
    // to (3).
    ASSERT_TRUE (shipped.copyFileTo (projects.getChildFile ("FirstSong 1.4 (2).kelv")));
    juce::String note;
    const auto choice = Virodad::StartupSteps::chooseFirstSongCopy (shipped, projects, "1.4", note);
    EXPECT_TRUE (choice.copied);
    EXPECT_EQ (choice.file.getFileName(), "FirstSong 1.4 (3).kelv");
    EXPECT_TRUE (choice.file.hasIdenticalContentTo (shipped));
    root.getFile().deleteRecursively();
}
} // namespace
