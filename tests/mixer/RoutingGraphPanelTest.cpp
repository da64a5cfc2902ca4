/*
 * Checks that the routing panel passes intents to its callback in order, and drops them while no
 * callback is set.
 */
#include "mixer/RoutingGraphPanel.h"

#include <gtest/gtest.h>

TEST (MixerIntents, RoutingGraphPanelHandsEveryIntentToItsPresenterAndDropsThemWhileDetached)
{
    RoutingGraphPanel panel;
    panel.sendIntent (Virodad::Mixer::RoutingStatusMessageIntent{"dropped"});
    std::vector<size_t> seen;
    panel.intents.callback = [&seen] (const Virodad::Mixer::Intent& intent) { seen.push_back (intent.index()); };
    panel.sendIntent (Virodad::Mixer::RoutingMasterNodeSelectedIntent{});
    panel.sendIntent (Virodad::Mixer::SetTrackVolumeIntent{1, 1.5f});
    ASSERT_EQ (seen.size(), 2u);
    // These are positions of the alternatives in the Intent variant; adding or moving one ahead of
    // them shifts the numbers.
    EXPECT_EQ (seen[0], 29u);
    EXPECT_EQ (seen[1], 43u);
    panel.intents.callback = nullptr;
    panel.sendIntent (Virodad::Mixer::SetTrackVolumeIntent{3, 0.0f});
    EXPECT_EQ (seen.size(), 2u);
}
