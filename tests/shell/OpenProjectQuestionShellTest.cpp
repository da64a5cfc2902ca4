// "Open Project" from the File menu of the running window with unsaved
// changes: the question comes first, and No leaves the project as it is.

#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class OpenProjectQuestion : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

TEST_F (OpenProjectQuestion, AnEditedProjectAsksBeforeAnotherIsOpened)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Draft", "global": {"bpm": 88.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 17,
  "tracks": [{"trackId": 16, "index": 0, "type": 1, "name": "Take", "contentIds": []}],
  "contents": []
})"));
    auto& store = shell->getStore();
    VirodadStore::SetTrackNameAction rename;
    rename.trackIndex = 0;
    rename.name = "Take 2";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    store.dispatch (rename);
    ASSERT_TRUE (store.getState().isDirty);

    chooseMenuItem (0, "Open Project...");
    Virodad::ThemedDialog::detail::OkCancelDialogContent* question = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                    question = c;
        return question != nullptr;
    }, 3000));
    EXPECT_EQ (question->getTopLevelComponent()->getName(), "Open Project");
    EXPECT_EQ (question->message.getText(), "Open project, are you sure? Any unsaved changes will be lost.");
    question->finish (false);
    pumpMessages (20);
    EXPECT_EQ (store.getState().tracks[0].name, "Take 2");
    EXPECT_TRUE (store.getState().isDirty);
}
} // namespace
