// Row layouts that reach the arrangement from the store (a loaded project, a
// command) are shown without the panel sending them back as height, collapse
// or master-collapse edits of its own.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Row 0 is expanded at 140 and row 1 is stored collapsed with a height of 90, so one load covers
// both kinds of layout. The track ids 71 and 33 differ from the row positions; the tests look up
// headers and state by position, 0 and 1.
constexpr const char* rowsProject = R"({
  "version": 1, "projectTitle": "Rows", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 90, "masterHeight": 120,
  "tracks": [
    {"trackId": 71, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub", "height": 140,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 33, "index": 1, "type": 1, "name": "Vox", "height": 90, "collapsed": true,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ArrangementAppliedLayout : public VirodadTest::ProjectWindowFixture
{
protected:
    // The action callback captures this, so it has to be unsubscribed before the fixture goes
    // away. The null check covers a test that ended before a shell existed.
    void TearDown() override
    {
        if (token != 0 && shell != nullptr)
            shell->getStore().unsubscribeFromActions (token);
        // A menu left open by a failed test is dismissed here, and the messages this posts are
        // handled while the window still exists, before the base class tears down.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (20);
        ProjectWindowFixture::TearDown();
    }

    // Records the row-layout actions dispatched from now on.
    void recordLayoutActions()
    {
        // Action types other than these four are ignored, so an empty list means no layout edit,
        // not that nothing was dispatched.
        token = shell->getStore().subscribeToActions ([this] (const VirodadStore::Action& a, const auto&, const auto&) {
            using namespace VirodadStore;
            if (std::holds_alternative<SetTrackHeightAction> (a))
                layoutActions.add ("height");
            else if (std::holds_alternative<SetTrackCollapsedAction> (a))
                layoutActions.add ("collapse");
            else if (std::holds_alternative<SetAllTracksCollapsedAction> (a))
                layoutActions.add ("collapse all");
            else if (std::holds_alternative<SetMasterCollapsedAction> (a))
                layoutActions.add ("master collapse");
        });
    }

    // Returns false if the header does not show within 5 s, the menu item does not appear within 3
    // s, or choosing it fails.
    bool chooseHeaderItem (int track, const juce::String& item)
    {
        auto& panel = shell->getArrangementPanel();
        if (! pumpMessagesUntil ([&] { return panel.getHeader (track) != nullptr && panel.getHeader (track)->isShowing(); }, 5000))
            return false;
        auto& header = *panel.getHeader (track);
        // A point just inside the bottom right corner: a header 200 wide and 140 high gives (194,
        // 136).
        const juce::Point<float> at (header.getWidth() - 6.0f, header.getHeight() - 4.0f);
        press (header, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::popupMenuClickModifier));
        release (header, at);
        return pumpMessagesUntil ([&] { return openMenuItem (item) != nullptr; }, 3000) && chooseOpenMenuItem (item);
    }

    const VirodadStore::AppState& state() { return shell->getStore().getState(); }

    // Zero means not subscribed.
    int token = 0;
    juce::StringArray layoutActions;
};

TEST_F (ArrangementAppliedLayout, ALoadedOrCommandedLayoutIsShownWithoutBeingSentBack)
{
    ASSERT_TRUE (openWindow ({}));
    // Subscribed before the project is opened, so that edits sent during the load are caught too.
    recordLayoutActions();
    const auto file = home.getChildFile ("rows.kelv");
    ASSERT_TRUE (file.replaceWithText (rowsProject));
    shell->openProjectFile (file);
    auto& panel = shell->getArrangementPanel();
    // Waits for both the store and the view, since the new path alone does not show that the rows
    // are on screen.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().filePath == file.getFullPathName() && panel.getHeader (1) != nullptr
                                                 && panel.getHeader (1)->isShowing(); }, 5000));
    // Gives a late edit time to arrive; without this the empty list below could be checked too
    // early.
    pumpMessages (30);
    EXPECT_EQ (panel.getHeader (0)->getHeight(), 140);
    EXPECT_LT (panel.getHeader (1)->getHeight(), 90) << "collapsed";
    EXPECT_EQ (layoutActions.joinIntoString (","), "") << "the loaded layout came back as edits";
    EXPECT_EQ (state().tracks[0].height, 140);
    EXPECT_TRUE (state().tracks[1].collapsed);

    // The command collapses every row; the rows collapsing send nothing of their own.
    ASSERT_TRUE (chooseHeaderItem (0, "Collapse all tracks"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[0].collapsed && state().project.masterCollapsed; }, 3000));
    pumpMessages (30);
    EXPECT_LT (panel.getHeader (0)->getHeight(), 90);
    // An echo from row 0 would make this "collapse all,collapse", one from the master row
    // "collapse all,master collapse".
    EXPECT_EQ (layoutActions.joinIntoString (","), "collapse all");
    EXPECT_EQ (state().tracks[0].height, 140) << "a collapsed row keeps its height";
}

// A store change that concerns one track leaves the other headers as they are.
TEST_F (ArrangementAppliedLayout, MutingOneTrackLeavesTheOtherHeaderUntouched)
{
    ASSERT_TRUE (openWindow (rowsProject));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return panel.getHeader (1) != nullptr && panel.getHeader (1)->isShowing(); }, 5000));
    pumpMessages (30);
    auto& lead = *panel.getHeader (0);
    // Read after the pump above, so that layouts from opening the window are already counted and
    // only those following the click can change it.
    const int layoutsBefore = panel.getHeader (1)->getLayoutCount();
    clickAt (lead.muteButton, lead.muteButton.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state().tracks[0].mute; }, 3000));
    pumpMessages (20);
    EXPECT_EQ (panel.getHeader (1)->getLayoutCount(), layoutsBefore) << "the Vox header was laid out again";
}
} // namespace
