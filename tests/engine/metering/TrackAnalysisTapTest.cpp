/*
 * Exercises the per-track tap that copies post-fader audio into rings, and the table of stereo
 * widths the mixdown applies just before it. Some tests push blocks by hand and read back the
 * ring, its write position and its last active position; others render a whole engine and look at
 * the same ring. A push lands only when the slot has a ring from ensureRings and the tap is
 * enabled, so the setup does both first. Positions are running frame counts, and a frame's place
 * in the ring is its count masked with 16383.
 */
#include "engine/metering/TrackAnalysisTap.h"
#include "engine/metering/TrackStereoWidthTable.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace VirodadTest;

TEST (TrackAnalysisTap, MonoBlockWritesBothSidesWithTheirGains)
{
    TrackAnalysisTap tap;
    tap.ensureRings (4);
    tap.setEnabled (1);
    const std::vector<float> mono{0.5f, -1.0f, 0.25f};
    // With no right pointer the left samples feed both sides, each with its own gain: frame 1 is
    // -1.0, so it lands as -0.5 on the left and -2.0 on the right.
    tap.push (3, mono.data(), nullptr, 3, 0.5f, 2.0f);

    const auto* ring = tap.ring (3);
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->writePosition.load(), 3u);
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
    // The ring holds 16384 frames, so frames 3616 to 19999 survive. Each ramp value is its own
    // frame number, which shows what sits in a slot: frame 19999 lands at 19999 - 16384 = 3615.
    tap.push (0, ramp.data(), ramp.data(), 20000, 1.0f, 1.0f);

    const auto* ring = tap.ring (0);
    EXPECT_EQ (ring->writePosition.load(), 20000u);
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
    tap.setActivityThreshold (0.0f);
    const std::vector<float> silent (8, 0.0f);
    std::vector<float> tick (8, 0.0f);
    tick[5] = 1.0e-6f;

    tap.push (0, silent.data(), nullptr, 8, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (0)->lastActivePosition.load(), 0u);
    tap.push (0, tick.data(), nullptr, 8, 1.0f, 1.0f);
    // One sample above the threshold marks the whole block, and the position stored is that
    // block's end, 8 + 8 = 16, not the sample's own place.
    EXPECT_EQ (tap.ring (0)->lastActivePosition.load(), 16u);
    tap.push (0, silent.data(), nullptr, 8, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (0)->lastActivePosition.load(), 16u);
}

TEST (TrackAnalysisTap, NoRingOrSwitchedOffDoesNothing)
{
    TrackAnalysisTap tap;
    tap.ensureRings (1);
    const std::vector<float> block (4, 1.0f);
    tap.push (0, block.data(), nullptr, 4, 1.0f, 1.0f);
    EXPECT_EQ (tap.ring (0)->writePosition.load(), 0u) << "switched off";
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

    // Four blocks went before, so these bring the total to 8 x 128 = 1024 frames, and frame 1000
    // comes from the last armed block.
    const auto counts = renderArmed (engine, 4, 128);
    EXPECT_TRUE (counts.clean()) << describe (counts);

    const auto* ring = engine.analysisTap.ring (0);
    EXPECT_EQ (ring->writePosition.load(), 8u * 128u);
    EXPECT_NEAR (ring->left[1000], 1.0f, 1e-6f);
    EXPECT_NEAR (ring->right[1000], 0.0f, 1e-6f);
}

TEST (TrackAnalysisTap, ReadersCopyTheNewestFramesRightAlignedWithoutAllocating)
{
    TrackAnalysisTap tap;
    EXPECT_FLOAT_EQ (tap.getActivityThreshold(), 0.0001f) << "-80 dBFS until set";
    // Only slots 0 to 127 exist, so a larger count stops there. A negative or smaller count later
    // leaves the existing rings in place.
    tap.ensureRings (200);
    for (int slot = 0; slot < 128; ++slot)
        ASSERT_NE (tap.ring (slot), nullptr);
    tap.ensureRings (-5);
    const auto* first = tap.ring (0);
    tap.ensureRings (3);
    EXPECT_EQ (tap.ring (0), first) << "a second call makes nothing new";

    tap.setEnabled (1);
    std::vector<float> ramp (1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float)(i + 1);
    tap.push (2, ramp.data(), ramp.data(), 1000, 1.0f, -1.0f);
    EXPECT_EQ (tap.writePosition (2), 1000u);
    EXPECT_EQ (tap.lastActivePosition (2), 1000u);
    EXPECT_EQ (tap.writePosition (-1), 0u);
    EXPECT_EQ (tap.lastActivePosition (128), 0u);

    // The value 7 marks samples that no read has touched. The buffers are made before the checker
    // is armed, so their own allocation is not counted.
    std::vector<float> left (20000, 7.0f), right (20000, 7.0f);
    {
        RealtimeChecker armed;
        // The result is the write position, not the number of frames copied. Only 1000 of the 4096
        // frames exist, so they fill the end of the buffers from index 4096 - 1000 = 3096, with
        // zeros in front.
        EXPECT_EQ (tap.readLatest (2, 4096, left.data(), right.data()), 1000u);
        EXPECT_TRUE (armed.counts().clean()) << describe (armed.counts());
    }
    EXPECT_FLOAT_EQ (left[3095], 0.0f);
    EXPECT_FLOAT_EQ (left[3096], 1.0f);
    EXPECT_FLOAT_EQ (left[4095], 1000.0f);
    EXPECT_FLOAT_EQ (right[4095], -1000.0f);
    EXPECT_FLOAT_EQ (left[4096], 7.0f) << "nothing beyond the frames asked for";

    // More than the ring holds: 16384 frames, across the wrap.
    std::vector<float> more (20000, 0.5f);
    tap.push (2, more.data(), more.data(), 20000, 1.0f, 1.0f);
    std::fill (left.begin(), left.end(), 7.0f);
    // The position is now 1000 + 20000 = 21000, but a read copies at most the ring's 16384 frames,
    // so index 16384 keeps its marker.
    EXPECT_EQ (tap.readLatest (2, 20000, left.data(), right.data()), 21000u);
    EXPECT_FLOAT_EQ (left[0], 0.5f);
    EXPECT_FLOAT_EQ (left[16383], 0.5f);
    EXPECT_FLOAT_EQ (left[16384], 7.0f);

    std::fill (left.begin(), left.end(), 7.0f);
    EXPECT_EQ (tap.readLatest (128, 16, left.data(), right.data()), 0u);
    EXPECT_EQ (tap.readLatest (-1, 16, left.data(), right.data()), 0u);
    EXPECT_FLOAT_EQ (left[0], 7.0f) << "a slot outside 0..127 leaves the buffers untouched";
    TrackAnalysisTap empty;
    EXPECT_EQ (empty.readLatest (0, 16, left.data(), right.data()), 0u);
    EXPECT_FLOAT_EQ (left[15], 0.0f) << "a slot without a ring reads as silence";
}

TEST (TrackAnalysisTap, AThresholdEqualToThePeakIsNotActivity)
{
    TrackAnalysisTap tap;
    tap.ensureRings (1);
    tap.setEnabled (1);
    // Activity needs a peak strictly above the threshold. A negative threshold is stored as 0;
    // kept as it is, it would let pure silence count.
    tap.setActivityThreshold (0.5f);
    const std::vector<float> half (8, 0.5f);
    tap.push (0, half.data(), nullptr, 8, 1.0f, 1.0f);
    EXPECT_EQ (tap.lastActivePosition (0), 0u);
    tap.setActivityThreshold (-3.0f);
    EXPECT_FLOAT_EQ (tap.getActivityThreshold(), 0.0f);
}

TEST (TrackStereoWidthTable, WidthsClampAndResetWithoutAllocating)
{
    TrackStereoWidthTable table;
    {
        RealtimeChecker armed;
        table.setWidth (3, 1.7f);
        table.setWidth (4, -0.2f);
        table.setWidth (5, 0.25f);
        // Slot 200 has no entry: the write is dropped and the read gives full width, as it does
        // for slot -1.
        table.setWidth (200, 0.0f);
        EXPECT_FLOAT_EQ (table.width (3), 1.0f);
        EXPECT_FLOAT_EQ (table.width (4), 0.0f);
        EXPECT_FLOAT_EQ (table.width (5), 0.25f);
        EXPECT_FLOAT_EQ (table.width (200), 1.0f);
        EXPECT_FLOAT_EQ (table.width (-1), 1.0f);
        EXPECT_TRUE (armed.counts().clean()) << describe (armed.counts());
    }
    // NaN compares false with everything, so limits alone may not catch it; the slot must still
    // read full width.
    table.setWidth (6, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (table.width (6), 1.0f);
    table.resetAll();
    EXPECT_FLOAT_EQ (table.width (5), 1.0f);
}

namespace
{
// Left at 1, right silent, so a narrowed image shows at once.
class LeftOnlyInstrument : public DcInstrument
{
public:
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer&) override
    {
        output.clear();
        juce::FloatVectorOperations::fill (output.getWritePointer (0), 1.0f, output.getNumSamples());
    }
};
} // namespace

TEST (TrackStereoWidthTable, TheMixdownRampsFromTheTablesCurrentWidthAndTheTapHearsTheNarrowedImage)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, 48000.0, 128);
    build.instrument (0, std::make_unique<LeftOnlyInstrument>());
    engine.analysisTap.ensureRings (1);
    engine.analysisTap.setEnabled (true);
    EXPECT_FLOAT_EQ (engine.stereoWidths.currentWidth (0), 1.0f);
    EXPECT_FLOAT_EQ (engine.stereoWidths.currentWidth (200), 1.0f);

    engine.stereoWidths.setWidth (0, 0.0f);
    renderBlocks (engine, 1);
    EXPECT_FLOAT_EQ (engine.stereoWidths.currentWidth (0), 0.0f) << "the block ends at the target";
    // The block before ramped from 1 to 0, so only this second one is narrow throughout. Ring
    // frame 200 falls inside it (128 to 255).
    const auto mono = renderBlocks (engine, 1);
    EXPECT_NEAR (mono.getSample (0, 64), mono.getSample (1, 64), 1e-6f);
    EXPECT_GT (std::abs (mono.getSample (0, 64)), 0.1f);
    const auto* ring = engine.analysisTap.ring (0);
    EXPECT_NEAR (ring->left[200], ring->right[200], 1e-6f) << "the width comes before the tap";

    engine.stereoWidths.resetAll();
    EXPECT_FLOAT_EQ (engine.stereoWidths.currentWidth (0), 0.0f) << "a reset moves targets only";
    renderBlocks (engine, 1);
    EXPECT_FLOAT_EQ (engine.stereoWidths.currentWidth (0), 1.0f);
    const auto wide = renderBlocks (engine, 1);
    EXPECT_NEAR (wide.getSample (1, 64), 0.0f, 1e-6f) << "full width: the right side silent again";
}
