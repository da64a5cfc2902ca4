#include "ShellMaker.h"

#include "rack/RackTabComponent.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using RackViewsRefresh = VirodadTest::DemoShellWindowFixture;

// After a state change the rack tab is rebuilt only while it shows; hidden,
// it catches up on the UI clock's slower pass.
TEST_F (RackViewsRefresh, AStateChangeRebuildsTheRackOnlyWhileItShows)
{
    ASSERT_TRUE (openDemoWindow());
    auto& store = shell->getStore();
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = 1;
    select.selectedTrackIndices = {1};
    select.undo = VirodadStore::makeActionUndoInfo ("Select track", false, false);
    store.dispatch (select);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().hasRack; }));
    const auto shownTitle = rack.getViewModel().title;
    ASSERT_TRUE (shownTitle.isNotEmpty());

    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    VirodadTest::pumpMessages (30);
    store.dispatch (VirodadStore::SetTrackNameAction{1, "Renamed Once", VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
    shell->refreshRackViews (store.getState());
    EXPECT_EQ (rack.getViewModel().title, shownTitle) << "hidden: not rebuilt by the state's refresh";

    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    store.dispatch (VirodadStore::SetTrackNameAction{1, "Renamed Twice", VirodadStore::makeActionUndoInfo ("Rename track", true, false)});
    shell->refreshRackViews (store.getState());
    EXPECT_TRUE (rack.getViewModel().title.contains ("Renamed Twice")) << rack.getViewModel().title;
}
} // namespace
