/*
 * Builds the load-errors dialog from hand-made issue lists and checks its selection, details text
 * and table height without opening a window.
 */
#include "shell/ProjectLoadErrorsDialog.h"

#include <gtest/gtest.h>

namespace
{
// Each issue is a title and its details; the details differ, so the text shown tells which row is
// selected.
ProjectPersistence::LoadIssueList threeIssues()
{
    return {{"Plugin file not found: Verb", "Track: A\nSlot: Effect 1"},
            {"Failed to load plugin: Synth", "Track: B"},
            {"Sample file not found or failed to load: a.wav", "Track: C\nClip: Loop\nFile: /x/a.wav"}};
}
} // namespace

TEST (ProjectLoadErrorsDialog, TheFirstIssueIsSelectedAndSelectionShowsDetails)
{
    ProjectLoadErrorsDialog dialog (threeIssues());
    EXPECT_EQ (dialog.getNumRows(), 3);
    EXPECT_EQ (dialog.getTable().getSelectedRow(), 0);
    EXPECT_EQ (dialog.getDetailsView().getText(), "Track: A\nSlot: Effect 1");
    dialog.getTable().selectRow (2);
    EXPECT_EQ (dialog.getDetailsView().getText(), "Track: C\nClip: Loop\nFile: /x/a.wav");
}

TEST (ProjectLoadErrorsDialog, NoIssuesShowNothing)
{
    // With no rows there is nothing to select, and -1 is the table's answer for that.
    ProjectLoadErrorsDialog dialog ({});
    EXPECT_EQ (dialog.getNumRows(), 0);
    EXPECT_EQ (dialog.getTable().getSelectedRow(), -1);
    EXPECT_TRUE (dialog.getDetailsView().getText().isEmpty());
}

TEST (ProjectLoadErrorsDialog, TheTableTakesHalfTheInnerHeightUpTo200)
{
    // Height 320 leaves 300 inside, half of which is 150; 620 leaves 600, whose half of 300 is cut
    // to 200.
    ProjectLoadErrorsDialog dialog (threeIssues());
    dialog.setSize (650, 320); // inner 300
    EXPECT_EQ (dialog.getTable().getHeight(), 150);
    dialog.setSize (650, 620); // inner 600
    EXPECT_EQ (dialog.getTable().getHeight(), 200);
}
