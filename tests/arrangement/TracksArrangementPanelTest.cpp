#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
TEST (TracksArrangementPanel, AutomationLaneShownOnlyForAnOpenLaneWithExactlyThatId)
{
    TracksArrangementPanel panel;
    panel.trackCount = 3;
    for (int i = 0; i < 2; ++i) // the lane list lags the count by one
        panel.trackLanes.push_back (std::make_unique<TrackLaneComponent>());
    panel.trackLanes[0]->automationLanes = {{"volume", false}, {"fx:2:cutoff", true}};
    panel.trackLanes[1]->automationLanes = {{"pan", true}};

    struct Case
    {
        int track;
        const char* id;
        bool shown;
    };
    const Case cases[]{
        {0, "fx:2:cutoff", true},
        {0, "volume", false},       // present but closed
        {0, "fx:2:Cutoff", false},  // exact ids only
        {0, "fx:2", false},
        {1, "pan", true},
        {1, "fx:2:cutoff", false},  // another track's lane
        {2, "pan", false},          // below the count, beyond the lane list
        {3, "pan", false},          // not below the count
        {-1, "pan", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (panel.isAutomationLaneShown (c.track, c.id), c.shown) << c.track << " " << c.id;

    panel.trackCount = 1; // lanes beyond the count are not asked
    EXPECT_FALSE (panel.isAutomationLaneShown (1, "pan"));
}
} // namespace
