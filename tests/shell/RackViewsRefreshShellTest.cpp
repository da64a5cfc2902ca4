#include "ShellMaker.h"

#include "engine/Track.h"
#include "rack/RackTabComponent.h"
#include "widgets/UiFrameClock.h"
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

namespace
{
// The rack's live readings come with the meters task: on every divided frame
// while the rack shows, on every eighth run while it is hidden.
TEST_F (RackViewsRefresh, LiveReadingsFollowTheFrameDividerAndAHiddenRackCatchesUpEveryEighthRun)
{
    ASSERT_TRUE (openDemoWindow());
    auto& store = shell->getStore();
    auto& tabs = shell->getBottomTabs();
    auto& rack = shell->getRackTab();
    int instrumentTrack = -1;
    for (int t = 0; t < (int) store.getState().tracks.size() && instrumentTrack < 0; ++t)
        if (store.getState().tracks[(size_t) t].type == VirodadStore::TrackState::Type::Instrument && engine.getTrack (t) != nullptr)
            instrumentTrack = t;
    ASSERT_GE (instrumentTrack, 0);
    VirodadStore::SelectTracksAction select;
    select.primaryTrackIndex = instrumentTrack;
    select.selectedTrackIndices = {instrumentTrack};
    select.undo = VirodadStore::makeActionUndoInfo ("Select track", false, false);
    store.dispatch (select);
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return rack.getViewModel().instrument.has_value(); }));

    // Runs of the clock driven by hand, 50 ms apart; each run offers a new
    // reading and counts the runs whose reading the rack took.
    auto& clock = shell->getFrameClock();
    auto& reported = engine.getTrack (instrumentTrack)->reportedInstrumentGain;
    double now = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    float reading = 0.1f;
    const auto refreshesOver = [&] (int runs)
    {
        int taken = 0;
        for (int i = 0; i < runs; ++i)
        {
            reading += 0.01f;
            reported.store (reading);
            now += 50.0;
            clock.tick (now);
            if (rack.getViewModel().instrument.has_value() && rack.getViewModel().instrument->engineValueA == reading)
                ++taken;
        }
        return taken;
    };
    clock.tick (now); // every task due from here on

    const int dividerBefore = Virodad::animationDivider.load();
    Virodad::animationDivider.store (3);
    EXPECT_EQ (refreshesOver (9), 3) << "shown, divider 3";
    Virodad::animationDivider.store (1);
    EXPECT_EQ (refreshesOver (6), 6) << "shown, no divider";

    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    VirodadTest::pumpMessages (5);
    EXPECT_EQ (refreshesOver (16), 2) << "hidden";
    Virodad::animationDivider.store (dividerBefore);
}
} // namespace
