// A user who hid the bottom panel still sees what they ask for: opening a clip
// shows the panel with its editor, and a tab whose window closes comes back
// into a panel that is shown again.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "shell/ShellTabStrip.h"
#include "widgets/CommandSet.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/PianoRollContainer.h"
#include "shell/FloatingPluginWindow.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// One track with one clip, id 77, which covers beats 6 to 10. The double click below aims at beat
// 7, inside it.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Hidden Panel", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 90, "nextTrackId": 40,
  "tracks": [
    {"trackId": 33, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [77]}],
  "contents": [
    {"id": 77, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 6.0, "lengthBeats": 4.0,
     "lengthIsManual": true,
     "notesData": [{"note": 62, "start": 0.0, "duration": 1.0, "velocity": 100},
                   {"note": 65, "start": 1.0, "duration": 1.0, "velocity": 90}]}]
})";

// Every test starts with this project open in a window. If opening fails, the ASSERT in SetUp
// keeps the test body from running.
class HiddenBottomPanel : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }

    // Expects a visible panel, since the command is a toggle and would show a hidden one. It
    // checks the shell's own flag and also that the tabs are really off screen, because the two
    // could disagree.
    void hidePanelFromTheViewMenu()
    {
        ASSERT_TRUE (shell->isBottomPanelVisible());
        ASSERT_TRUE (shell->getMainCommands().execute ("view.toggleContext").succeeded);
        pumpMessages (10);
        ASSERT_FALSE (shell->isBottomPanelVisible());
        ASSERT_FALSE (shell->getBottomTabs().isShowing());
    }

    // A popped-out tab is a desktop window of its own, so it is searched for among the desktop's
    // components by name. Null means that no such window is open.
    static Virodad::FloatingPluginWindow* tabWindow (const juce::String& name)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<Virodad::FloatingPluginWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == name)
                return w;
        return nullptr;
    }
};

TEST_F (HiddenBottomPanel, OpeningAClipShowsThePanelWithItsEditor)
{
    auto& bottom = shell->getBottomTabs();
    // Starts from another tab, so "Content" being current at the end proves that opening the clip
    // switched to it.
    bottom.setCurrentTabIndex (bottom.indexOfTab ("Mixer"));
    hidePanelFromTheViewMenu();

    auto* lane = shell->getArrangementPanel().getLane (0);
    ASSERT_NE (lane, nullptr);
    const auto ppb = shell->getArrangementPanel().getPixelsPerBeat();
    // x is 7 beats times the pixels per beat, one beat past the clip's left edge, and y is the
    // middle of the lane.
    doubleClickAt (*lane, {(float) (7.0 * ppb), lane->getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 77; }, 5000));
    pumpMessages (20);
    screenshot ("hidden_panel_clip_opened");

    EXPECT_TRUE (shell->isBottomPanelVisible());
    EXPECT_TRUE (bottom.isShowing());
    EXPECT_EQ (bottom.getCurrentTabName(), "Content");
    EXPECT_TRUE (shell->getPianoRoll().isShowing());
}

TEST_F (HiddenBottomPanel, ATabWhoseWindowClosesDocksIntoAShownPanel)
{
    auto& bottom = shell->getBottomTabs();
    // Popped out while the panel is still visible, which hiding it through the helper requires.
    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    auto* window = tabWindow ("Mixer");
    ASSERT_NE (window, nullptr);
    hidePanelFromTheViewMenu();

    window->closeButtonPressed();
    // The window is looked up by name each time, because the pointer may no longer be valid once
    // it has closed.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tabWindow ("Mixer") == nullptr; }, 2000));
    pumpMessages (10);
    screenshot ("hidden_panel_tab_docked");

    EXPECT_GE (bottom.indexOfTab ("Mixer"), 0);
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());
    EXPECT_TRUE (shell->isBottomPanelVisible()) << "the docked tab is not left in a hidden panel";
    EXPECT_TRUE (bottom.isShowing());
}

// The counterpart of the test above: the command closes the tab instead of docking it. The tab
// ends up neither in a window nor in the strip (index -1), so there is nothing to show the panel
// for.
TEST_F (HiddenBottomPanel, ClosingAPoppedOutTabLeavesTheHiddenPanelHidden)
{
    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    hidePanelFromTheViewMenu();
    ASSERT_TRUE (shell->getMainCommands().execute ("view.toggleMixerTab").succeeded);
    pumpMessages (10);
    EXPECT_EQ (tabWindow ("Mixer"), nullptr);
    EXPECT_EQ (shell->getBottomTabs().indexOfTab ("Mixer"), -1);
    EXPECT_FALSE (shell->isBottomPanelVisible());
    // Clears the tab's closed state only after the checks, as doing so earlier would change what
    // they look at.
    shell->setBottomTabClosed ("Mixer", false);
}
} // namespace
