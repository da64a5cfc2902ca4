#include "sync/StateStoreSync.h"

#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VirodadStore;

namespace
{
struct SyncRenderFixture : ::testing::Test
{
    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build{engine, 48000.0, 128};
    StateStoreSync sync{engine};
    AppState state = makeDefaultAppState (2);

    SyncRenderFixture()
    {
        state.tracks[0].armed = false;
        build.instrument (0, std::make_unique<VirodadTest::DcInstrument>());
        build.notes (0, {{60, 127, 0.0, 64.0}});
    }

    // The last left sample after enough blocks for every ramp to settle.
    float settledLeft()
    {
        const auto out = VirodadTest::renderBlocks (engine, 20);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                EXPECT_TRUE (std::isfinite (out.getSample (ch, i)));
        return out.getSample (0, out.getNumSamples() - 1);
    }
};
} // namespace

TEST_F (SyncRenderFixture, TrackAndMasterValuesFromTheStateAreHeard)
{
    state.tracks[0].volume = 0.5f;
    sync.syncToEngine (state);
    build.play();
    EXPECT_NEAR (settledLeft(), 0.5f * 0.70710678f, 1.0e-4f);

    state.project.masterVolume = 0.5f;
    sync.syncToEngine (state);
    EXPECT_NEAR (settledLeft(), 0.25f * 0.70710678f, 1.0e-4f);

    state.tracks[0].mute = true;
    sync.syncToEngine (state);
    EXPECT_NEAR (settledLeft(), 0.0f, 1.0e-6f);
}

TEST_F (SyncRenderFixture, AnEffectInsertedAndRemovedBySyncKeepsTheOutputFinite)
{
    sync.syncToEngine (state);
    build.play();
    const float dry = settledLeft();
    EXPECT_NEAR (dry, 0.70710678f, 1.0e-4f);

    EffectSlotState slot;
    slot.uid = "lim";
    slot.isInternal = true;
    slot.internalPluginId = "limiter";
    slot.mixLevel = 0.0f; // fully dry: the slot is in the chain but changes nothing
    state.tracks[0].effects = {slot};
    sync.syncToEngine (state);
    ASSERT_EQ (engine.getTrack (0)->effectSlots.size(), 1);
    EXPECT_NEAR (settledLeft(), dry, 1.0e-3f);

    state.tracks[0].effects.clear();
    sync.syncToEngine (state);
    EXPECT_NEAR (settledLeft(), dry, 1.0e-4f);
}
