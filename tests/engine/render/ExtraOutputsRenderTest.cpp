/*
 * Renders a track whose instrument has two extra output groups and compares the master pair and a
 * second device pair with levels worked out by hand. The main output is panned hard left, so
 * whatever arrives on the other three channels comes from the groups. One test walks a table of
 * routes, the other expects clean counts from renderArmed with both groups routed.
 */
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// Output group 0 (0.1 on both channels) and group 1 (0.2) go where they are told.
struct RoutedGroups : MultiOutputInstrument
{
    std::array<std::vector<juce::int64>, 2> targets;
    const std::vector<juce::int64>& getOutputTargets (int group) override
    {
        // The method returns a reference, so a group out of range needs an empty list that
        // outlives the call.
        static const std::vector<juce::int64> none;
        return group >= 0 && group < 2 ? targets[(size_t)group] : none;
    }
};

struct ExtraOutputFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    RoutedGroups& instrument (std::vector<juce::int64> group0, std::vector<juce::int64> group1)
    {
        auto made = std::make_unique<RoutedGroups>();
        // The targets are filled in before the instrument moves into the track, so it is never in
        // place without its routes.
        made->targets = {std::move (group0), std::move (group1)};
        auto& instrument = build.instrument (0, std::move (made));
        build.notes (0, {{60, 127, 0.0, 64.0}});
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->pan = -1.0f; // the main output all on the left
        return instrument;
    }
};
} // namespace

TEST_F (ExtraOutputFixture, OutputGroupsReachTheMasterAndDeviceOutputsBesideTheMainOutput)
{
    struct Case
    {
        std::vector<juce::int64> group0, group1;
        // With group 1 in the master, the left is 1.0 + 0.2 = 1.2 and the right 0.2: the group
        // keeps both its channels although the track is panned left. Group 0 on device pair 1
        // shows up as 0.1 on channels 2 and 3 and adds nothing to the master.
        float left, right, third, fourth;
    } cases[] = {
        {{}, {}, 1.0f, 0.0f, 0.0f, 0.0f},                                              // no routes: main only
        {{}, {Virodad::RouteTargetId::master}, 1.2f, 0.2f, 0.0f, 0.0f},                // group 1 into the master
        {{Virodad::RouteTargetId::firstDeviceOutput - 1}, {}, 1.0f, 0.0f, 0.1f, 0.1f}, // group 0 to pair 1
    };
    for (const auto& c : cases)
    {
        // Each case builds its own engine, so no route or level of the case before can carry over.
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        auto made = std::make_unique<RoutedGroups>();
        made->targets = {c.group0, c.group1};
        b.instrument (0, std::move (made));
        b.notes (0, {{60, 127, 0.0, 64.0}});
        e.getTrack (0)->pan = -1.0f;
        e.publishEngineGraph();
        b.play();
        const auto out = renderBlocks (e, 4, block, 4);
        // Only the last of the 512 rendered samples is compared, so how the levels start does not
        // matter.
        const int last = out.getNumSamples() - 1;
        EXPECT_NEAR (out.getSample (0, last), c.left, 1e-5f);
        EXPECT_NEAR (out.getSample (1, last), c.right, 1e-5f);
        EXPECT_NEAR (out.getSample (2, last), c.third, 1e-5f);
        EXPECT_NEAR (out.getSample (3, last), c.fourth, 1e-5f);
    }
}

TEST_F (ExtraOutputFixture, OutputGroupRenderStaysRealtimeSafe)
{
    instrument ({Virodad::RouteTargetId::master}, {Virodad::RouteTargetId::firstDeviceOutput - 1});
    engine.publishEngineGraph();
    build.play();
    // Two blocks run before the counting starts, which keeps the work of the first blocks out of
    // the counts.
    renderBlocks (engine, 2, block, 4);

    const auto counts = renderArmed (engine, 8, block, 4);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}
