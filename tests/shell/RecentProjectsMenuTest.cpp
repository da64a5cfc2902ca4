// File › Recent Projects in the running window: a project opened from the
// File menu joins the list, the list is there again after a restart, an entry
// opens its project, a vanished file leaves the list with a message, and the
// list can be cleared.

#include "shell/ProjectWindowFixture.h"
#include "widgets/DialogTestWindows.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Recent", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 9,
  "tracks": [{"trackId": 7, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [11]}],
  "contents": [{"id": 11, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 2.0, "lengthBeats": 4.0,
                "notesData": [{"note": 64, "start": 0.0, "duration": 1.0, "velocity": 90}]}]
})";

class RecentProjectsMenu : public VirodadTest::ProjectWindowFixture
{
protected:
    // File › Open in a test-mode window opens this file.
    juce::File openedFile() const
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("appdriver.kelv");
    }
    juce::StringArray recent() { return menuTexts (0, "Recent Projects"); }
    bool loaded (const juce::File& file)
    {
        return pumpMessagesUntil ([&] { return shell->getStore().getState().filePath == file.getFullPathName(); }, 5000);
    }
    // The shell closed and a new one made, as a restart of the program makes it.
    void restart()
    {
        closeShell();
        VirodadTest::pumpMessages (10);
        shell = VirodadTest::makeShell (engine, devices, true).release();
        window.setContentOwned (shell, false);
        window.addKeyListener (shell);
        window.setBounds (0, 0, 1600, 1000);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return shell->isShowing(); }));
    }
};

TEST_F (RecentProjectsMenu, OpenedProjectsAreListedAcrossARestartOpenAgainAndLeaveWhenGoneOrCleared)
{
    ASSERT_TRUE (openWindow ({}));
    EXPECT_EQ (recent(), juce::StringArray ({"(No recent projects)"}));

    const auto file = openedFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (project));
    chooseMenuItem (0, "Open Project...");
    ASSERT_TRUE (loaded (file));
    EXPECT_EQ (recent(), juce::StringArray ({"appdriver.kelv", "Clear Recent Projects"}));

    restart();
    EXPECT_EQ (recent(), juce::StringArray ({"appdriver.kelv", "Clear Recent Projects"})) << "kept over the restart";
    EXPECT_TRUE (shell->getStore().getState().filePath.isEmpty());
    chooseMenuItem (0, "appdriver.kelv");
    ASSERT_TRUE (loaded (file)) << "the entry opens its project";
    ASSERT_NE (shell->getStore().getState().findContent (11), nullptr);

    // Gone from the disk: told so, and the entry leaves the list.
    restart();
    ASSERT_TRUE (file.deleteFile());
    chooseMenuItem (0, "appdriver.kelv");
    ASSERT_TRUE (pumpMessagesUntil ([] { return !DialogTest::openDialogs().empty(); }, 3000));
    EXPECT_EQ (DialogTest::openDialogs().back()->getName(), "File Not Found");
    DialogTest::closeAll();
    EXPECT_EQ (recent(), juce::StringArray ({"(No recent projects)"}));

    // Cleared from the menu, also for the next start.
    ASSERT_TRUE (file.replaceWithText (project));
    chooseMenuItem (0, "Open Project...");
    ASSERT_TRUE (loaded (file));
    chooseMenuItem (0, "Clear Recent Projects");
    EXPECT_EQ (recent(), juce::StringArray ({"(No recent projects)"}));
    restart();
    EXPECT_EQ (recent(), juce::StringArray ({"(No recent projects)"}));
}

TEST_F (RecentProjectsMenu, AStoredListIsReadAtStartWithoutMissingFilesAndAnOlderOneMovesIn)
{
    ASSERT_TRUE (openWindow ({}));
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto a = home.getChildFile ("a.kelv"), b = home.getChildFile ("b.kelv");
    ASSERT_TRUE (a.replaceWithText (project) && b.replaceWithText (project));
    // The older place, directly in Documents, as earlier versions wrote it.
    const auto older = documents.getChildFile ("Virodad_RecentProjects.json");
    const auto json = "[{\"path\": \"" + b.getFullPathName() + "\"}, \"" + home.getChildFile ("gone.kelv").getFullPathName()
                      + "\", \"" + a.getFullPathName() + "\", {\"cloudId\": \"c-1\", \"title\": \"Shared\"}]";
    ASSERT_TRUE (older.replaceWithText (json));
    restart();
    EXPECT_EQ (recent(), juce::StringArray ({"b.kelv", "a.kelv", "Clear Recent Projects"}));
    EXPECT_FALSE (older.exists());
    EXPECT_TRUE (documents.getChildFile ("Virodad").getChildFile ("Virodad_RecentProjects.json").existsAsFile());
}
} // namespace
