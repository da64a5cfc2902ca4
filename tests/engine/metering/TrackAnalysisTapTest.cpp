#include "engine/metering/TrackAnalysisTap.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VirodadTest;

TEST (TrackAnalysisTap, MonoBlockWritesBothSidesWithTheirGains)
{
    TrackAnalysisTap tap;
    tap.ensureRings (4);
    tap.setEnabled (1);
    const std::vector<float> mono{0.5f, -1.0f, 0.25f};
    tap.push (3, mono.data(), nullptr, 3, 0.5f, 2.0f);

    const auto* ring = tap.ring (3);
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->writeCount.load(), 3);
    EXPECT_FLOAT_EQ (ring->left[1], -0.5f);
    EXPECT_FLOAT_EQ (ring->right[1], -2.0f);
    EXPECT_FLOAT_EQ (ring->right[2], 0.5f);
}

TEST (TrackAnalysisTap, LongBlockWrapsAndKeepsItsLastFrames)
{
    TrackAnalysisTap tap;
    tap.ensureRings (1);
    tap.setEnabled (1);
    std::vector<float> ramp (20000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float)i;
    tap.push (0, ramp.data(), ramp.data(), 20000, 1.0f, 1.0f);

    const auto* ring = tap.ring (0);
    EXPECT_EQ (ring->writeCount.load(), 20000);
    EXPECT_FLOAT_EQ (ring->left[(size_t)(19999 & 16383)], 19999.0f);
    EXPECT_FLOAT_EQ (ring->left[0], 16384.0f) << "frame 16384 overwrote frame 0";
    EXPECT_FLOAT_EQ (ring->left[3615], 19999.0f) << "the newest frame sits just below the oldest kept one";
    EXPECT_FLOAT_EQ (ring->left[3616], 3616.0f);
}

TEST (TrackAnalysisTap, OnlyBlocksAboveTheThresholdCountAsLoud)
{
    TrackAnalysisTap tap;
    tap.ensureRings (1);
    tap.setEnabled (1);
    tap.setThreshold (0.0f);
    const std::vector<float> silent (8, 0.0f);
    std::vector<float> tick (8, 0.0f);
    tick[5] = 1.0e-6f;

    tap.push (0, silent.data(), nullptr, 8, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (0)->lastLoudWriteCount.load(), 0);
    tap.push (0, tick.data(), nullptr, 8, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (0)->lastLoudWriteCount.load(), 16);
    tap.push (0, silent.data(), nullptr, 8, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (0)->lastLoudWriteCount.load(), 16);
}

TEST (TrackAnalysisTap, NoRingOrSwitchedOffDoesNothing)
{
    TrackAnalysisTap tap;
    tap.ensureRings (1);
    const std::vector<float> block (4, 1.0f);
    tap.push (0, block.data(), nullptr, 4, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (0)->writeCount.load(), 0) << "switched off";
    tap.setEnabled (1);
    tap.push (1, block.data(), nullptr, 4, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (1), nullptr);
    tap.push (200, block.data(), nullptr, 4, 1.0f, 1.0f);
}

TEST (TrackAnalysisTap, TheMixdownFeedsItPostFaderWithoutAllocating)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, 48000.0, 128);
    build.instrument (0, std::make_unique<DcInstrument>());
    engine.getTrack (0)->pan = -1.0f; // all left, gain 1
    engine.analysisTap.ensureRings (1);
    engine.analysisTap.setEnabled (1);
    engine.sendTrackNote (0, 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8)127));
    renderBlocks (engine, 4);

    const auto counts = renderArmed (engine, 4, 128);
    EXPECT_TRUE (counts.clean()) << describe (counts);

    const auto* ring = engine.analysisTap.ring (0);
    EXPECT_EQ (ring->writeCount.load(), 8 * 128);
    EXPECT_NEAR (ring->left[1000], 1.0f, 1e-6f);
    EXPECT_NEAR (ring->right[1000], 0.0f, 1e-6f);
}
