#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
TEST (TracksArrangementPanel, AutomationLaneShownOnlyForAnOpenLaneWithExactlyThatId)
{
    TracksArrangementPanel panel;
    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (2));
    panel.getLane (0)->automationLanes = {{"volume", false}, {"fx:2:cutoff", true}};
    panel.getLane (1)->automationLanes = {{"pan", true}};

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
        {2, "pan", false},          // beyond the rows
        {-1, "pan", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (panel.isAutomationLaneShown (c.track, c.id), c.shown) << c.track << " " << c.id;

    panel.setTrackRows (std::vector<TracksArrangementPanel::TrackRow> (1)); // the second row went
    EXPECT_FALSE (panel.isAutomationLaneShown (1, "pan"));
}
} // namespace
