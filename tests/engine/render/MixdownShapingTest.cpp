#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// Left carries 1.0, right 0.0 before the fader: a DC instrument panned by
// its output pan to the left.
struct MixdownShapingFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    void leftOnlyTrack (int t)
    {
        build.instrument (t, std::make_unique<DcInstrument>());
        build.notes (t, {{60, 127, 0.0, 1000.0}});
        engine.getTrack (t)->instrumentOutputPan = -1.0f;
        engine.getTrack (t)->pan = -1.0f; // the fader passes the left side whole
    }
};
} // namespace

TEST_F (MixdownShapingFixture, StereoWidthRampsAcrossOneSegmentAndOneLeavesTheTrackAlone)
{
    leftOnlyTrack (0);
    build.graph();
    build.play();
    auto out = renderBlocks (engine, 2);
    EXPECT_NEAR (out.getSample (0, 200), 1.0f, 1e-5f);
    EXPECT_EQ (out.getSample (1, 200), 0.0f);

    // Width 0 is mono: mid 0.5 on the left input side; the fader's right gain is 0.
    engine.setTrackStereoWidth (0, 0.0f);
    out = renderBlocks (engine, 2);
    // First segment: w from 1 to 0, left = 0.5 + 0.5 w.
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1e-5f);
    EXPECT_NEAR (out.getSample (0, 64), 0.75f, 1e-5f);
    EXPECT_NEAR (out.getSample (0, 128 + 10), 0.5f, 1e-5f);

    engine.setTrackStereoWidth (0, 1.0f);
    renderBlocks (engine, 1);
    out = renderBlocks (engine, 1);
    EXPECT_NEAR (out.getSample (0, 10), 1.0f, 1e-5f);
    EXPECT_EQ (engine.getTrackStereoWidth (-1), 1.0f);
    EXPECT_EQ (engine.getTrackStereoWidth (128), 1.0f);
}

TEST_F (MixdownShapingFixture, SurroundSpeakerGainsRampFromTheLastSegmentsGains)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    build.notes (0, {{60, 127, 0.0, 1000.0}});
    engine.applyMasterLayout (1); // 5.1
    build.graph();
    build.play();

    renderBlocks (engine, 2);
    std::array<float, 6> before{};
    for (int ch = 0; ch < 6; ++ch)
        before[(size_t)ch] = engine.masterBus.getSample (ch, 100);

    // Turn the track to the right: every speaker moves linearly across the next segment.
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->surroundAzimuth = 90.0f;
    }
    renderBlocks (engine, 1);
    std::array<float, 6> start{}, middle{};
    for (int ch = 0; ch < 6; ++ch)
    {
        start[(size_t)ch] = engine.masterBus.getSample (ch, 0);
        middle[(size_t)ch] = engine.masterBus.getSample (ch, 64);
    }
    renderBlocks (engine, 1);

    float moved = 0.0f;
    for (int ch = 0; ch < 6; ++ch)
    {
        const float after = engine.masterBus.getSample (ch, 100);
        EXPECT_NEAR (start[(size_t)ch], before[(size_t)ch], 1e-5f) << ch;
        EXPECT_NEAR (middle[(size_t)ch], 0.5f * (before[(size_t)ch] + after), 1e-5f) << ch;
        EXPECT_NEAR (engine.masterBus.getSample (ch, 0), after, 1e-5f) << ch; // arrived, no further ramp
        moved = std::max (moved, std::abs (after - before[(size_t)ch]));
    }
    EXPECT_GT (moved, 0.1f);

    const auto counts = renderArmed (engine, 4, block, 6);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}
