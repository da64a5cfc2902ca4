// Project files dropped on the running window: the first project file of the
// drop replaces the project, at once in a test run, after the shell's
// question otherwise; a project file that is gone opens nothing.

#include "shell/ProjectWindowFixture.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The only track is named after the title with " take" added, so "Upper" gives a first track
// called "Upper take". That lets firstTrack() tell which project is loaded.
juce::String projectTitled (const juce::String& title)
{
    return R"({"version": 1, "projectTitle": ")" + title + R"(", "global": {"bpm": 97.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 8, "nextTrackId": 44,
  "tracks": [{"trackId": 43, "index": 0, "type": 1, "name": ")" + title + R"( take", "contentIds": []}],
  "contents": []})";
}

// Matches by content type and not by title, so another OK/Cancel window would be found too. A test
// must close such windows before it relies on the result; null means none is open.
Virodad::ThemedDialog::detail::OkCancelDialogContent* openQuestion()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                return c;
    return nullptr;
}

class ProjectFileDrop : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::String writeProject (const juce::String& name, const juce::String& title)
    {
        const auto file = home.getChildFile (name);
        file.replaceWithText (projectTitled (title));
        return file.getFullPathName();
    }
    // The new name serves twice: it gives the project an unsaved change, and "Edited" stands in
    // neither file, so a first track still called "Edited" proves that nothing was loaded.
    void makeDirty()
    {
        VirodadStore::SetTrackNameAction rename;
        rename.trackIndex = 0;
        rename.name = "Edited";
        rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
        shell->getStore().dispatch (rename);
        ASSERT_TRUE (shell->getStore().getState().isDirty);
    }
    juce::String firstTrack() { return shell->getStore().getState().tracks[0].name; }
};

TEST_F (ProjectFileDrop, ATestRunOpensTheFirstProjectFileOfTheDropAtOnce)
{
    ASSERT_TRUE (openWindow (projectTitled ("Home")));
    const auto upper = writeProject ("B.KELV", "Upper");
    const auto lower = writeProject ("C.kelv", "Lower");
    const auto text = home.getChildFile ("A.txt");
    text.replaceWithText ("not a project");
    makeDirty();
    // The list starts with a text file, and the first project file has an upper-case extension.
    // "Upper take" can then only come up if the text file is passed over, case is ignored and the
    // order of the drop is kept.
    ASSERT_TRUE (shell->isInterestedInFileDrag ({text.getFullPathName(), upper, lower}));
    shell->filesDropped ({text.getFullPathName(), upper, lower}, 400, 300);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return firstTrack() == "Upper take"; }, 5000)) << firstTrack();
    EXPECT_EQ (openQuestion(), nullptr) << "a test run asks nothing";

    // The drop's project file is gone: nothing opens, not even the next one.
    makeDirty();
    // The second file does exist, so a fallback to it would show as "Lower take".
    shell->filesDropped ({home.getChildFile ("gone.kelv").getFullPathName(), lower}, 400, 300);
    pumpMessages (60);
    EXPECT_EQ (firstTrack(), "Edited");
}

TEST_F (ProjectFileDrop, OutsideATestRunTheShellAsksFirst)
{
    ASSERT_TRUE (openWindow (projectTitled ("Home"), false));
    // Anything opened at start-up has to be gone before the drop, as openQuestion() could take it
    // for the drop's question.
    pumpMessages (30); // the deferred start-up step and its dialogs
    DialogTest::closeAll();
    const auto other = writeProject ("Other.kelv", "Other");
    // "No" goes first, so the second pass also shows that a declined drop can be made again in the
    // same window.
    for (const bool yes : {false, true})
    {
        SCOPED_TRACE (yes ? "Yes" : "No");
        makeDirty();
        shell->filesDropped ({other}, 400, 300);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openQuestion() != nullptr; }, 3000));
        auto* question = openQuestion();
        EXPECT_EQ (question->getTopLevelComponent()->getName(), "Open Project");
        EXPECT_EQ (question->message.getText(), "Open project, are you sure? Any unsaved changes will be lost.");
        question->finish (yes);
        // After "No" there is no event to wait for; this fixed pump gives an unwanted load the
        // chance to start before the name is checked.
        pumpMessages (20);
        if (yes)
            EXPECT_TRUE (pumpMessagesUntil ([&] { return firstTrack() == "Other take"; }, 5000)) << firstTrack();
        else
            EXPECT_EQ (firstTrack(), "Edited");
    }
    DialogTest::closeAll();
}
} // namespace
