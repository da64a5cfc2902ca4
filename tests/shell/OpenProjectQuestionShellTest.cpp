// "Open Project" and "New Project" from the File menu of the running window
// with unsaved changes: the question comes first, and No leaves the project
// as it is.

#include "shell/ProjectWindowFixture.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Shared by both tests below: the two unnamed namespaces in this source are one and the same, so
// the second block can use the class as well.
class OpenProjectQuestion : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

TEST_F (OpenProjectQuestion, AnEditedProjectAsksBeforeAnotherIsOpenedOrANewOneStarts)
{
    // A person's window: a test run opens its test project without asking.
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Draft", "global": {"bpm": 88.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 17,
  "tracks": [{"trackId": 16, "index": 0, "type": 1, "name": "Take", "contentIds": []}],
  "contents": []
})", false));
    auto& store = shell->getStore();
    // The rename leaves the project unsaved and also marks it: "Take 2" is not in the JSON above,
    // so a reload or a replacement would show in the name.
    VirodadStore::SetTrackNameAction rename;
    rename.trackIndex = 0;
    rename.name = "Take 2";
    rename.undo = VirodadStore::makeActionUndoInfo ("Rename track", true, false);
    store.dispatch (rename);
    ASSERT_TRUE (store.getState().isDirty);

    struct Case
    {
        const char* item;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"Open Project...", "Open Project", "Open project, are you sure? Any unsaved changes will be lost."},
        {"New Project", "Create New Project", "Create new project, are you sure? Any unsaved changes will be lost."},
    };
    // The second command is asked about only because the first answer was No: the project is still
    // there and still unsaved. A first case that lost the edit would spoil the second.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        chooseMenuItem (0, c.item);
        // Declared inside the loop so that each case starts from null and cannot take the
        // previous, closed question for its own.
        Virodad::ThemedDialog::detail::OkCancelDialogContent* question = nullptr;
        // The question is looked for among the top-level windows by the type of its content, and
        // hidden windows are skipped. The search is repeated while messages are pumped, since the
        // dialog need not be up when the menu call returns.
        ASSERT_TRUE (pumpMessagesUntil ([&]
        {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->isVisible())
                    if (auto* q = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                        question = q;
            return question != nullptr;
        }, 3000));
        EXPECT_EQ (question->getTopLevelComponent()->getName(), juce::String (c.title));
        EXPECT_EQ (question->message.getText(), juce::String (c.text));
        // False is the answer No. The pointer is not used after this, as the dialog may be gone
        // once messages run.
        question->finish (false);
        // Gives a replacement posted by mistake the time to happen before the state is checked.
        pumpMessages (20);
        EXPECT_EQ (store.getState().tracks.size(), 1u);
        EXPECT_EQ (store.getState().tracks[0].name, "Take 2");
        // No must not clear the flag either, or the changes would later be dropped without a
        // question.
        EXPECT_TRUE (store.getState().isDirty);
    }
}
} // namespace

namespace
{
// "Yes" discards, but only once the question has closed: the new project is
// not made inside the dialog's own answer.
TEST_F (OpenProjectQuestion, YesGoesOnOnlyAfterTheQuestionHasClosed)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Draft", "global": {"bpm": 88.0},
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

    chooseMenuItem (0, "New Project");
    Virodad::ThemedDialog::detail::OkCancelDialogContent* question = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)); w != nullptr && w->isVisible())
                if (auto* q = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                    question = q;
        return question != nullptr;
    }, 3000));
    // Ties the labels to the answers: finish (true), called below, stands for the button that
    // reads "Yes".
    EXPECT_EQ (question->okButton.getButtonText(), "Yes");
    EXPECT_EQ (question->cancelButton.getButtonText(), "No");
    question->finish (true);
    // No messages are pumped between the answer and these two checks, so they see the store just
    // as finish left it. A project replaced directly inside the answer would fail here.
    EXPECT_EQ (store.getState().tracks.size(), 1u) << "nothing is replaced while the answer is being handled";
    EXPECT_EQ (store.getState().tracks[0].name, "Take 2");
    // An empty track list counts as replaced too, and testing for it first keeps tracks[0] from
    // being read when there is none.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return store.getState().tracks.empty() || store.getState().tracks[0].name != "Take 2"; }, 3000))
        << "the new project follows once the dialog has gone";
}
} // namespace
