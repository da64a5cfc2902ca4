/*
 * Sends the control-surface commands by name to a real shell window and reads the result from the
 * component, the shell or the store they act on. A command's reply carries its values under "data"
 * or a refusal under "error", and the tests check both. Some steps go through the main command set
 * or the shell's own toggles instead, to set up a state or to compare the two ways in. Where a
 * command changes a view and not the project, the undo labels taken before it must be the same
 * after it.
 */
#include "ShellMaker.h"
#include "widgets/CommandSet.h"
#include "editors/PianoRollComponent.h"
#include "editors/PianoRollContainer.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "store/StateStore.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "shell/ShellControlHost.h"
#include "browser/BrowserPanel.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

// The control-surface commands on the real window: panels, tabs, sizes, the
// tracks view and the browser's tree, each checked on the component it moves.
namespace
{
using VirodadTest::pumpMessages;

// A window is opened for each test, tall enough for the panel heights asked for below.
class ShellSurfaceCommands : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1400, 1000);
        pumpMessages (20);
    }
};

TEST_F (ShellSurfaceCommands, TheCommandsAreApplicationCommandsOfTheCategoryUi)
{
    juce::StringArray ui;
    for (const auto& info : shell->getMainCommands().getCommands())
        if (info.category == "UI")
            ui.add (info.id);
    // An exact count: adding or removing a command of this category means changing it here. The
    // ids below are a selection, not the full set.
    EXPECT_EQ (ui.size(), 14);
    for (const auto* id : {"ui.focusNextTrack", "ui.setActivePanel", "ui.setBottomTab", "ui.setBottomPanelHeight",
                           "ui.setTracksView", "ui.routing.connect", "ui.browser.next", "ui.browser.select"})
        EXPECT_TRUE (ui.contains (id)) << id;

    // run from the palette, without parameters, the tracks area becomes active
    shell->setActivePanel (1);
    // The browser was made active just before, so that the move to the tracks can be seen.
    shell->getMainCommands().execute ("ui.setActivePanel");
    EXPECT_EQ (shell->getActivePanelName(), "tracks");
    EXPECT_TRUE (ok (run ("ui.setActivePanel", R"({"panel": "browser"})")));
    EXPECT_EQ (shell->getActivePanelName(), "browser");
    // The panel name is matched by case here. "Browser" is not known, yet the command succeeds and
    // falls back to the tracks.
    EXPECT_TRUE (ok (run ("ui.setActivePanel", R"({"panel": "Browser"})")));
    EXPECT_EQ (shell->getActivePanelName(), "tracks");
    // the host snapshot reads the same panel
    EXPECT_EQ (shell->getControlHost()->getActivePanelName(), "tracks");
}

// Panels go by number in this test: 0 is the tracks, 1 the browser, 2 the bottom panel. A toggle
// that hides the active panel gives the focus to panel 0, while hiding some other panel leaves the
// focus where it was.
TEST_F (ShellSurfaceCommands, HidingAPanelHandsItsFocusToTheTracks)
{
    // The toggles are relative, so both panels are first brought to a known, visible state;
    // otherwise the first toggle below might show a panel instead of hiding it.
    if (!shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    if (!shell->isBottomPanelVisible())
        shell->toggleBottomPanelVisible();
    // Hidden while the tracks have the focus: it stays there.
    shell->setActivePanel (0);
    shell->toggleBrowserVisible();
    EXPECT_EQ (shell->getActivePanelName(), "tracks");
    // Shown again, the browser takes it; hidden while it has it, the tracks get it back.
    shell->toggleBrowserVisible();
    EXPECT_EQ (shell->getActivePanelName(), "browser");
    shell->toggleBrowserVisible();
    EXPECT_EQ (shell->getActivePanelName(), "tracks");

    shell->setActivePanel (2);
    shell->toggleBottomPanelVisible();
    EXPECT_EQ (shell->getActivePanelName(), "tracks");
    shell->toggleBottomPanelVisible();
    EXPECT_EQ (shell->getActivePanelName(), "tracks") << "showing the bottom panel does not take the focus";
    // The focus is in the browser while the bottom panel goes, so there is nothing to hand over.
    shell->setActivePanel (1);
    shell->toggleBottomPanelVisible();
    EXPECT_EQ (shell->getActivePanelName(), "browser");

    // Shown or hidden for a purpose of the caller's (a tab, a lesson), the panel leaves the focus alone.
    for (const int panel : {2, 1, 0})
        for (const bool visible : {false, true})
        {
            SCOPED_TRACE (juce::String (panel) + (visible ? " shown" : " hidden"));
            shell->setActivePanel (panel);
            // The setter differs from the toggle: with panel 2 active and visible false, the
            // bottom panel is hidden and still counts as the active one.
            shell->setBottomPanelVisible (visible);
            EXPECT_EQ (shell->isBottomPanelVisible(), visible);
            EXPECT_EQ (shell->getActivePanel(), panel);
        }
}

TEST_F (ShellSurfaceCommands, ABottomTabIsDockedSelectedAndMadeActive)
{
    auto& bottom = shell->getBottomTabs();
    // Popping a tab out takes it off the strip, hence the index of -1. The command must dock it
    // again before it can select it.
    ASSERT_TRUE (bottom.popOut ("Mixer"));
    ASSERT_EQ (bottom.indexOfTab ("Mixer"), -1);
    EXPECT_TRUE (shell->isTabPoppedOut ("Mixer"));

    ASSERT_TRUE (ok (run ("ui.setBottomTab", R"({"name": "Mixer"})")));
    EXPECT_FALSE (shell->isTabPoppedOut ("Mixer"));
    EXPECT_EQ (bottom.getCurrentTabName(), "Mixer");
    EXPECT_EQ (shell->getActivePanelName(), "bottom");

    // Moved away from the bottom panel, so that the refused command's effect on the focus can be
    // told from the earlier one's.
    shell->setActivePanel (0);
    const auto reply = run ("ui.setBottomTab", R"({"name": "Drums"})");
    EXPECT_EQ (reply["error"]["message"].toString(), "unknown bottom tab: Drums");
    EXPECT_EQ (shell->getActivePanelName(), "bottom") << "made active before the check";
    EXPECT_EQ (bottom.getCurrentTabName(), "Mixer");

    ASSERT_TRUE (ok (run ("ui.setBottomTab", R"({"name": "Content"})")));
    EXPECT_EQ (bottom.getCurrentTabName(), "Content");

    // A tab the user closed comes back, selected.
    ASSERT_TRUE (shell->getMainCommands().execute ("view.toggleInputsTab").succeeded);
    // A closed tab is a different state from one popped out into its own window, and the command
    // has to undo this one too.
    ASSERT_TRUE (shell->isBottomTabClosed ("Inputs"));
    const auto reopened = run ("ui.setBottomTab", R"({"name": "Inputs"})");
    ASSERT_TRUE (ok (reopened)) << juce::JSON::toString (reopened);
    EXPECT_FALSE (shell->isBottomTabClosed ("Inputs"));
    EXPECT_EQ (bottom.getCurrentTabName(), "Inputs");
}

TEST_F (ShellSurfaceCommands, TheBottomPanelIsShownAndSized)
{
    auto& bottom = shell->getBottomTabs();
    auto& tracks = shell->getArrangementPanel();
    // Hidden first, so the height command has to show the panel as well as size it.
    if (shell->isBottomPanelVisible())
        shell->toggleBottomPanelVisible();
    ASSERT_FALSE (bottom.isVisible());

    ASSERT_TRUE (ok (run ("ui.setBottomPanelHeight", R"({"height": 300})")));
    EXPECT_TRUE (shell->isBottomPanelVisible());
    EXPECT_TRUE (bottom.isVisible());
    // A height given as a number is that of the whole strip, tab bar included. The two named sizes
    // below are content heights to which the tab bar's depth is added.
    EXPECT_EQ (bottom.getHeight(), 300);

    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    // The word is read without its blanks and in either case.
    ASSERT_TRUE (ok (run ("ui.setBottomPanelHeight", R"({"height": " FIT "})")));
    EXPECT_EQ (bottom.getHeight(), 493 + bottom.getTabBarDepth());
    ASSERT_TRUE (ok (run ("ui.setBottomPanelHeight", R"({"height": "natural"})")));
    EXPECT_EQ (bottom.getHeight(), 438 + bottom.getTabBarDepth());

    // The two areas split one fixed height, so what the tracks gain the bottom panel loses.
    const auto shared = bottom.getHeight() + tracks.getHeight();
    // Given both, tracksHeight wins over height: the tracks get 200 and the bottom panel the
    // shared height less 200.
    ASSERT_TRUE (ok (run ("ui.setBottomPanelHeight", R"({"tracksHeight": 200, "height": "natural"})")));
    EXPECT_EQ (tracks.getHeight(), 200);
    EXPECT_EQ (bottom.getHeight() + tracks.getHeight(), shared);

    // Text that merely begins with a number is refused as a whole, not read as 20.
    const auto refused = run ("ui.setBottomPanelHeight", R"({"height": "20px"})");
    EXPECT_EQ (refused["error"]["message"].toString(), R"(height must be a number, "natural" or "fit": 20px)");
    EXPECT_EQ (tracks.getHeight(), 200) << "a refused size changes nothing";
}

// A view the user scrolled away from a followed playhead is reported as such until the follow starts again.
TEST_F (ShellSurfaceCommands, AViewScrolledAwayFromTheFollowedPlayheadIsReportedSuspended)
{
    auto& tracks = shell->getArrangementPanel();
    // At 80 pixels a beat, a width of 900 shows at most 11.25 beats, which leaves lanes outside
    // the view to scroll to.
    tracks.setSize (900, 400);
    tracks.setPixelsPerBeat (80.0);
    tracks.setFollowMode (1);
    auto suspended = [&] { return (bool) run ("ui.getViewState")["data"]["followPlayheadSuspended"]; };
    EXPECT_FALSE (suspended());
    tracks.scrollToFollowPlayhead (1.0);
    auto& view = tracks.getLanesViewport();
    // Stands for the user's own scroll, 200 pixels or 2.5 beats to the right, made between two
    // follow steps. The step at beat 1.5 then finds the view somewhere else than the follow had
    // left it.
    view.setViewPosition (view.getViewPositionX() + 200, view.getViewPositionY());
    ASSERT_GT (view.getViewPositionX(), 0) << "the lanes must be wider than the view";
    tracks.scrollToFollowPlayhead (1.5);
    EXPECT_TRUE (suspended());
    // Turning the follow off and on again is what lifts the suspension.
    tracks.setFollowMode (0);
    tracks.setFollowMode (1);
    EXPECT_FALSE (suspended());
}

TEST_F (ShellSurfaceCommands, TheTracksAreaShowsRoutingOrTheLanes)
{
    using View = TracksArrangementPanel::TrackAreaView;
    auto& tracks = shell->getArrangementPanel();
    // Calls the panel's callback directly, which moves the routing view to a window of its own.
    // The command then has a popped-out view to bring back.
    tracks.onOpenInWindow();
    ASSERT_TRUE (shell->isTabPoppedOut ("Routing"));
    // Unlike the panel name of ui.setActivePanel, this name is accepted with a capital; the view
    // state reports it in lower case.
    ASSERT_TRUE (ok (run ("ui.setTracksView", R"({"name": "Routing"})")));
    EXPECT_FALSE (shell->isTabPoppedOut ("Routing")) << "docked back first";
    EXPECT_EQ (tracks.getViewMode(), View::Routing);
    EXPECT_TRUE (shell->isRoutingViewShown());
    EXPECT_EQ (run ("ui.getViewState")["data"]["tracksView"].toString(), "routing");

    // "lanes" is accepted for the view that the view state reports as "tracks".
    ASSERT_TRUE (ok (run ("ui.setTracksView", R"({"name": "lanes"})")));
    EXPECT_EQ (tracks.getViewMode(), View::Tracks);
    EXPECT_EQ (run ("ui.getViewState")["data"]["tracksView"].toString(), "tracks");
    EXPECT_TRUE (shell->getArrangementPanel().isShowing());
}

TEST_F (ShellSurfaceCommands, TrackFocusSelectsThroughTheStore)
{
    // Runs just when the window starts without tracks: there is nothing to focus, and the command
    // says so.
    if (shell->getStore().getState().tracks.empty())
    {
        EXPECT_EQ (run ("ui.focusNextTrack")["error"]["code"].toString(), "NO_TRACKS");
    }
    // With three tracks or more, index 1 is neither the first nor the last, so a step to it is not
    // hidden by the limit at either end.
    while (shell->getStore().getState().tracks.size() < 3)
        ASSERT_TRUE (ok (run ("track.create", R"({"type": "audio"})")));
    const auto count = static_cast<int> (shell->getStore().getState().tracks.size());
    // As many steps back as there are tracks reach index 0 from any selection, and the surplus
    // ones succeed without wrapping round.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE (ok (run ("ui.focusPrevTrack")));
    EXPECT_EQ (shell->getStore().getState().editorView.selectedTrackIndices, std::vector<int> {0});
    ASSERT_TRUE (ok (run ("ui.focusNextTrack")));
    EXPECT_EQ (shell->getStore().getState().editorView.selectedTrackIndices, std::vector<int> {1});
    // More steps than are needed. With three tracks, five steps from index 1 stop at 2, so the
    // focus does not wrap to the first track.
    for (int i = 0; i < count + 2; ++i)
        run ("ui.focusNextTrack");
    EXPECT_EQ (shell->getStore().getState().editorView.selectedTrackIndices, std::vector<int> {count - 1});
}

// Folding every track is a view setting: the command changes the lanes but leaves the undo history alone.
TEST_F (ShellSurfaceCommands, CollapseAllFoldsTheTracksWithoutAnUndoStep)
{
    while (shell->getStore().getState().tracks.size() < 2)
        ASSERT_TRUE (ok (run ("track.create", R"({"type": "audio"})")));
    shell->setActivePanel (0);
    // Taken after the tracks are made, so their own steps are in both lists compared.
    const auto labels = shell->getStore().getUndoLabels();
    shell->getMainCommands().execute ("view.collapseAll");
    for (const auto& t : shell->getStore().getState().tracks)
        EXPECT_TRUE (t.collapsed);
    EXPECT_EQ (shell->getStore().getUndoLabels(), labels);
    // The same command unfolds the tracks once they are folded.
    shell->getMainCommands().execute ("view.collapseAll");
    for (const auto& t : shell->getStore().getState().tracks)
        EXPECT_FALSE (t.collapsed);
    EXPECT_EQ (shell->getStore().getUndoLabels(), labels);
}

TEST_F (ShellSurfaceCommands, TheBrowserTreeWalksAsWithTheArrowKeys)
{
    if (! shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    auto& tree = shell->getBrowserPanel().getTree();
    ASSERT_GT (tree.getNumRowsInTree(), 1);
    // Starts with no selection, from which the first "next" has to pick a row by itself.
    tree.clearSelectedItems();

    ASSERT_TRUE (ok (run ("ui.browser.next")));
    auto* first = tree.getSelectedItem (0);
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (tree.hasKeyboardFocus (true));
    ASSERT_TRUE (ok (run ("ui.browser.next")));
    // Neighbours are compared by row number, which counts the rows now visible in the tree.
    EXPECT_EQ (tree.getSelectedItem (0)->getRowNumberInTree(), first->getRowNumberInTree() + 1);
    ASSERT_TRUE (ok (run ("ui.browser.prev")));
    EXPECT_EQ (tree.getSelectedItem (0), first);

    // Return on a folder opens it, as the user's press does
    ASSERT_TRUE (first->mightContainSubItems());
    const bool wasOpen = first->isOpen();
    ASSERT_TRUE (ok (run ("ui.browser.select")));
    // Compared with the earlier state and not with "open", since select toggles the folder and it
    // may have been open already.
    EXPECT_NE (first->isOpen(), wasOpen);

    // Hidden, the tree cannot be walked: the command refuses and does not show the browser. The
    // toggle command shows it and puts the keys back in the tree.
    shell->toggleBrowserVisible();
    EXPECT_EQ (run ("ui.browser.next")["error"]["code"].toString(), "BROWSER_HIDDEN");
    EXPECT_TRUE (ok (run ("ui.browser.toggle")));
    EXPECT_TRUE (shell->isBrowserVisible());
    EXPECT_TRUE (tree.hasKeyboardFocus (true));
}
} // namespace

namespace
{
// The region the roll's grid shows, in beats.
juce::Range<double> visibleBeats (Virodad::PianoRollContainer& container)
{
    // The viewport's width includes the piano keyboard, so that is taken off before the pixels are
    // turned into beats. For example, at 50 pixels a beat, a view position of 100 and 400 pixels
    // beside the keyboard give beats 2 to 10.
    auto& viewport = container.getViewport();
    const auto ppb = container.getRoll().pixelsPerBeat();
    const auto start = viewport.getViewPositionX() / ppb;
    return {start, start + (viewport.getWidth() - Virodad::PianoRollComponent::keyboardWidth) / ppb};
}

TEST_F (ShellSurfaceCommands, ThePianoRollIsPutInAKnownViewForACapture)
{
    auto reply = run ("track.create", R"({"type": "instrument"})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    // The new track is the last one, so its index is the count less one.
    const auto track = static_cast<int> (shell->getStore().getState().tracks.size()) - 1;
    reply = run ("content.create", R"({"trackIndex": )" + juce::String (track) + R"(, "type": "notes", "lengthBeats": 16})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    const auto id = juce::String (static_cast<juce::int64> (reply["data"]["contentId"]));
    // The notes reach from beat 4 to beat 8, the end of the second one. Four beats at half the
    // width make eight beats shown, and centred on beat 6 they run from 2 to 10.
    ASSERT_TRUE (ok (run ("content.notes.set", R"({"contentId": )" + id + R"(, "notes": [
        {"note": 60, "start": 4, "duration": 1}, {"note": 67, "start": 7, "duration": 1}]})")));
    ASSERT_TRUE (ok (run ("content.select", R"({"contentId": )" + id + "}")));
    ASSERT_TRUE (ok (run ("ui.setBottomTab", R"({"name": "Content"})")));
    // Lets the window lay out the newly selected tab; the view can be measured only with the roll
    // on screen.
    pumpMessages (20);
    auto& roll = shell->getPianoRoll();
    ASSERT_TRUE (roll.isShowing());

    // Taken after the clip and its notes are made, so that what follows is measured against a
    // history that already holds those edits.
    const auto edits = shell->getStore().getUndoLabels();
    // the notes' four beats fill half the width, centred
    reply = run ("ui.pianoRoll.focusNotes", R"({"contentId": )" + id + "}");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    ASSERT_EQ (roll.getEditedNotes().size(), 2u);
    auto shown = visibleBeats (roll);
    EXPECT_NEAR (shown.getStart(), 2.0, 0.1);
    EXPECT_NEAR (shown.getLength(), 8.0, 0.1);

    // A tool other than the expected one, so that the change back to multiTool is seen to come
    // from prepare.
    roll.getRoll().setTool (Virodad::PianoRollComponent::eraseTool);
    reply = run ("ui.pianoRoll.prepare", R"({"startBeat": 1, "endBeat": 5})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    EXPECT_EQ (roll.getRoll().getTool(), Virodad::PianoRollComponent::multiTool);
    // Here the given beats fill the whole width, with no margin: 1 to 5 shows four beats.
    shown = visibleBeats (roll);
    EXPECT_NEAR (shown.getStart(), 1.0, 0.1);
    EXPECT_NEAR (shown.getLength(), 4.0, 0.1);
    EXPECT_EQ (shell->getStore().getUndoLabels(), edits) << "views only: no undo step";

    EXPECT_EQ (run ("ui.pianoRoll.focusNotes", R"({"contentId": 999999})")["error"]["code"].toString(), "INVALID_CONTENT");
}
} // namespace
