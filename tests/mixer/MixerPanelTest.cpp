#include "mixer/MixerPanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
template <typename Panel>
void forwardsEveryIntentInOrder()
{
    Panel panel;
    panel.sendIntent (Virodad::Mixer::SetTrackVolumeIntent{0, 0.5f}); // nobody attached: dropped
    std::vector<Virodad::Mixer::SetTrackVolumeIntent> seen;
    panel.intents.callback = [&seen] (const Virodad::Mixer::Intent& intent)
    { seen.push_back (std::get<Virodad::Mixer::SetTrackVolumeIntent> (intent)); };
    panel.sendIntent (Virodad::Mixer::SetTrackVolumeIntent{2, 0.25f});
    panel.sendIntent (Virodad::Mixer::SetTrackVolumeIntent{1, 1.5f});
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0].trackIndex, 2);
    EXPECT_EQ (seen[0].gain, 0.25f);
    EXPECT_EQ (seen[1].trackIndex, 1);
    panel.intents.callback = nullptr; // the presenter detached
    panel.sendIntent (Virodad::Mixer::SetTrackVolumeIntent{3, 0.0f});
    EXPECT_EQ (seen.size(), 2u);
}

TEST (MixerIntents, MixerPanelHandsEveryIntentToItsPresenterAndDropsThemWhileDetached)
{
    forwardsEveryIntentInOrder<MixerPanel>();
}

TEST (MixerIntents, RoutingGraphPanelDoesTheSame)
{
    forwardsEveryIntentInOrder<RoutingGraphPanel>();
}
} // namespace
