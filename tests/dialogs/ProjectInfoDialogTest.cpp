/*
 * Checks the project info form against a real store: texts loaded from the state, edits written
 * back, and the two ways of leaving it. The helper first dispatches a metadata action, so a form
 * built afterwards has something to show. Edits stay in the editors until the form is applied,
 * directly or by Return in the title. Clicks and key presses are followed by a short message pump
 * before the state is read.
 */
#include "dialogs/ProjectInfoDialog.h"
#include "store/Action.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using VirodadStore::StateStore;

void setMetadata (StateStore& store, const char* title, const char* author, const char* genre, const char* comment)
{
    VirodadStore::SetProjectMetadataAction action;
    action.projectTitle = title;
    action.author = author;
    action.genre = genre;
    action.comment = comment;
    action.undo = VirodadStore::makeActionUndoInfo ("Set project info", true, false);
    store.dispatch (action);
}

bool pressReturn (juce::TextEditor& editor)
{
    // Calls the editor's handler directly, so no window or keyboard focus is needed. The result
    // tells whether the editor consumed the key.
    return editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

TEST (ProjectInfoForm, ShowsTheProjectsTextsAndWritesAllFourBackAsOneUndoStep)
{
    StateStore store;
    setMetadata (store, "Night", "Ann", "Ambient", "first");
    ProjectInfoContentComponent form (store);
    EXPECT_EQ (form.getWidth(), 500);
    EXPECT_EQ (form.getHeight(), 350);
    EXPECT_EQ (form.titleEditor().getText(), "Night");
    EXPECT_EQ (form.authorEditor().getText(), "Ann");
    EXPECT_EQ (form.genreEditor().getText(), "Ambient");
    EXPECT_EQ (form.commentEditor().getText(), "first");
    EXPECT_EQ (form.titleEditor().getComponentID(), "TitleEditor");
    EXPECT_EQ (form.commentEditor().getComponentID(), "CommentEditor");

    // Only two fields are edited; author and comment must come back unchanged from what the form
    // loaded.
    form.titleEditor().setText ("  Day ");
    form.genreEditor().setText ("Techno");
    form.applyProjectInfo();
    const auto& s = store.getState();
    EXPECT_EQ (s.projectTitle, "  Day "); // as typed
    EXPECT_EQ (s.author, "Ann");
    EXPECT_EQ (s.genre, "Techno");
    EXPECT_EQ (s.comment, "first");

    // One entry is from setMetadata and one from applying the form. An action per field would
    // leave more, and the single undo below would not bring back title and genre together.
    EXPECT_EQ (store.getUndoHistory().size(), 2u);
    store.dispatch (VirodadStore::UndoAction{});
    EXPECT_EQ (store.getState().projectTitle, "Night");
    EXPECT_EQ (store.getState().genre, "Ambient");
}

TEST (ProjectInfoForm, ReturnAppliesExceptInTheCommentAndCancelChangesNothing)
{
    StateStore store;
    {
        ProjectInfoContentComponent form (store);
        EXPECT_EQ (form.titleEditor().getText(), ""); // a new project
        form.commentEditor().setText ("line");
        form.commentEditor().moveCaretToEnd();
        EXPECT_TRUE (pressReturn (form.commentEditor()));
        EXPECT_EQ (form.commentEditor().getText(), "line\n");
        // An apply that was posted rather than run at once would land during this pump, so the
        // check after it covers both.
        VirodadTest::pumpMessages (20);
        EXPECT_EQ (store.getState().comment, ""); // not applied
        form.cancelButton().triggerClick();
        VirodadTest::pumpMessages (20);
        EXPECT_EQ (store.getState().comment, "");
    }
    ProjectInfoContentComponent form (store);
    form.titleEditor().setText ("Typed");
    pressReturn (form.titleEditor());
    VirodadTest::pumpMessages (20);
    EXPECT_EQ (store.getState().projectTitle, "Typed");
    EXPECT_EQ (store.getState().comment, "");
}

} // namespace
