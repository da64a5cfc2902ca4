/*
 * Checks the path from audio blocks to the levels that are read back for display.
 * measureBlockLevels reduces a block to extremes, peak and mean square. EngineMeterBank takes such
 * levels for tracks, inputs, slots and the master between beginMeterBlock and publishMeterBlock,
 * and most readings here are taken after the publish. OutputTap and MonitorTap hand the samples
 * themselves to readers, and the engine tests run these pieces together. Expected decays follow
 * from a rate of 48 kHz and blocks of 512 samples.
 */
#include "engine/HostAudioProcessor.h"
#include "engine/metering/EngineMeterBank.h"
#include "engine/metering/OutputTaps.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

juce::AudioBuffer<float> constant (int channels, float value, int samples = block)
{
    juce::AudioBuffer<float> b (channels, samples);
    // Channels differ by a factor: 0.5 gives 0.5 on the left and 1.0 on the right, so swapped
    // sides are noticed.
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value * (float)(c + 1), samples);
    return b;
}

// One metered block: begin, the work, publish.
template <typename Work> void meterBlock (EngineMeterBank& bank, Work&& work)
{
    // Beginning the block sets the decay factors for this rate and length, so it has to come
    // before the work that uses them.
    bank.beginMeterBlock (rate, block);
    work();
    bank.publishMeterBlock();
}

// Block levels against one pass sample by sample: lengths around the lanes,
// mono read for both sides, each side's gain, the extremes wherever they fall.
TEST (BlockLevels, MatchOnePassOverTheSamples)
{
    struct Case
    {
        int channels, samples;
        float gainLeft, gainRight;
    };
    // The lengths lie below, at and just beyond multiples of eight, so whole groups as well as
    // leftovers of 1, 5 and 7 samples are covered. A gain of 0 silences one side.
    const Case cases[] = {{2, 1, 1.0f, 1.0f},   {2, 7, 0.5f, 2.0f}, {2, 8, 1.0f, 1.0f},   {1, 13, 0.25f, 1.0f},
                          {2, 512, 1.0f, 0.0f}, {2, 513, 0.7f, 0.3f}, {1, 511, 1.0f, 1.0f}};
    // The fixed seed repeats the same samples in each run, so a failure can be reproduced.
    juce::Random random (23);
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> b (c.channels, c.samples);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.samples; ++i)
                b.setSample (ch, i, random.nextFloat() * 1.6f - 0.9f);
        // Random samples stay between -0.9 and 0.7, so -1.5 is sure to be the minimum and also the
        // peak by magnitude. A loop that forgot the leftover samples would miss it.
        b.setSample (0, c.samples - 1, -1.5f); // the minimum in the tail
        const auto levels = measureBlockLevels (b, c.samples, c.gainLeft, c.gainRight);
        for (int side = 0; side < 2; ++side)
        {
            // For a mono buffer the index is held at 0, and both sides read the same channel with
            // their own gain.
            const float* data = b.getReadPointer (std::min (side, c.channels - 1));
            const float gain = side == 0 ? c.gainLeft : c.gainRight;
            float lo = 0.0f, hi = 0.0f, peak = 0.0f;
            double squares = 0.0;
            for (int i = 0; i < c.samples; ++i)
            {
                const float v = data[i] * gain;
                lo = std::min (lo, v);
                hi = std::max (hi, v);
                peak = std::max (peak, std::abs (v));
                squares += (double)v * v;
            }
            EXPECT_EQ (levels.minimum[(size_t)side], lo) << c.samples << " side " << side;
            EXPECT_EQ (levels.maximum[(size_t)side], hi) << c.samples << " side " << side;
            EXPECT_EQ (levels.peak[(size_t)side], peak) << c.samples << " side " << side;
            // Extremes and peak do not depend on the order of the samples and are compared
            // exactly. A sum does, through rounding, so the mean square gets a small tolerance.
            EXPECT_FLOAT_EQ (levels.meanSquare[(size_t)side], (float)(squares / c.samples))
                << c.samples << " side " << side;
        }
    }
}

// The extremes start at 0: a block on one side of zero spans from 0 to its
// far end, as the waveform history draws it.
TEST (BlockLevels, ExtremesOfAOneSidedBlockReachZero)
{
    struct Case
    {
        float value, gain, minimum, maximum;
    };
    // In the last case the negative gain turns the signal over: 0.5 times -2 is -1, so the
    // extremes must be taken after the gain.
    for (const auto& c : {Case{0.5f, 1.0f, 0.0f, 0.5f}, Case{-0.5f, 1.0f, -0.5f, 0.0f}, Case{0.5f, -2.0f, -1.0f, 0.0f}})
    {
        juce::AudioBuffer<float> b (1, 64);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), c.value, 64);
        const auto levels = measureBlockLevels (b, 64, c.gain, c.gain);
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_EQ (levels.minimum[(size_t)side], c.minimum) << c.value << " x " << c.gain;
            EXPECT_EQ (levels.maximum[(size_t)side], c.maximum) << c.value << " x " << c.gain;
        }
    }
}

// A held note of a DC instrument gives blocks of one sign: the waveform
// history of the track and of the master keeps the centre line inside each
// block's extremes (minimum 0, not the smallest sample).
TEST (BlockLevels, AOneSignedBlockReachesZeroInTheTrackAndMasterHistory)
{
    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build (engine, rate, 128);
    build.instrument (0, std::make_unique<VirodadTest::DcInstrument>());
    build.notes (0, {{60, 127, 0.0, 64.0}});
    build.graph();
    build.play();
    VirodadTest::renderBlocks (engine, 8);

    // Row 0 is the first track and row -1 the master.
    for (const int row : {0, -1})
    {
        std::vector<LevelHistoryEntry> out;
        engine.meterBank.readLevelHistory (row, 1, out);
        ASSERT_EQ (out.size(), 1u) << "row " << row;
        EXPECT_GT (out[0].maxLeft, 0.1f) << "row " << row;
        EXPECT_GT (out[0].maxRight, 0.1f) << "row " << row;
        // The comparison is exact because 0 is the starting value of the minimum, which a positive
        // block never replaces.
        EXPECT_EQ (out[0].minLeft, 0.0f) << "row " << row;
        EXPECT_EQ (out[0].minRight, 0.0f) << "row " << row;
    }

    // And the other sign: the maximum stays at zero.
    juce::AudioBuffer<float> negative (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (negative.getWritePointer (ch), -0.5f, 64);
    const auto levels = measureBlockLevels (negative, 64);
    EXPECT_EQ (levels.maximum[0], 0.0f);
    EXPECT_EQ (levels.minimum[1], -0.5f);
    EXPECT_EQ (levels.peak[0], 0.5f);
}

TEST (MeterBallistics, CoefficientsFollowRateAndBlock)
{
    EngineMeterBank bank;
    // Before the first block no rate is known, and a fixed factor stands in.
    EXPECT_FLOAT_EQ (bank.getPeakDecay(), 0.95f);
    bank.beginMeterBlock (rate, block);
    // 9600 samples are 0.2 seconds at 48 kHz, the time in which a peak falls to 1/e. The hold of
    // 240000 samples is five seconds.
    EXPECT_NEAR (bank.getPeakDecay(), std::exp (-512.0 / 9600.0), 1e-7);
    EXPECT_NEAR (bank.getPeakDecay(), 0.948, 5e-4);
    EXPECT_EQ (bank.getHoldLength(), 240000);
    // A rate of 0 would mean a division by zero in the exponent, so the fixed factor returns and
    // the hold length becomes 0.
    bank.beginMeterBlock (0.0, block);
    EXPECT_FLOAT_EQ (bank.getPeakDecay(), 0.95f);
    EXPECT_EQ (bank.getHoldLength(), 0);
}

TEST (MeterBallistics, ASilencedTrackDecaysItsPeakAndDropsItsPairsAtOnce)
{
    EngineMeterBank bank;
    const auto loud = constant (2, 0.5f);
    meterBlock (bank,
                [&]
                {
                    bank.meterTrackOutput (3, loud, block, 1.0f, 1.0f, false);
                    bank.setTrackPeakPair (3, 0, 0.3f, 0.4f);
                    bank.updateTrackSecondaryPeaks (3, 0.2f, 0.1f);
                });
    EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (3).first, 0.5f);
    EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (3).second, 1.0f);
    EXPECT_FLOAT_EQ (bank.getTrackPeakPair (3, 0).second, 0.4f);
    // The slow RMS smooths the mean square over 0.3 seconds and takes the root on reading.
    // Starting from 0, one block of 0.25 gives 0.0349 x 0.25 = 0.00873, whose root is 0.0934.
    const float slowFactor = (float)std::exp (-512.0 / (0.3 * rate));
    EXPECT_NEAR (bank.getTrackRmsSlow (3).first, std::sqrt ((1.0f - slowFactor) * 0.25f), 1e-6f);

    const float decay = bank.getPeakDecay();
    float expected = 0.5f;
    for (int i = 0; i < 3; ++i)
    {
        meterBlock (bank, [&] { bank.decayTrackMeters (3); });
        // The peak goes from 0.5 to 0.474, 0.449 and 0.426, while the pairs and secondary peaks
        // are at 0 after the first decayed block.
        expected *= decay;
        EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (3).first, expected);
        EXPECT_EQ (bank.getTrackPeakPair (3, 0).first, 0.0f);
        EXPECT_EQ (bank.getTrackSecondaryPeaks (3).first, 0.0f);
    }

    // A track that is not metered keeps its values across blocks.
    meterBlock (bank, [] {});
    EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (3).first, expected);
    // An index that was not written reads as 0 and does not fail.
    EXPECT_EQ (bank.getTrackMeterLevels (128).first, 0.0f);
}

TEST (MeterBallistics, MasterChannelPeaksFollowTheLayout)
{
    struct Case
    {
        int bufferChannels, layoutChannels, expected;
    };
    // The channel count reported is the smaller of buffer and layout, so a layout of 6 on a buffer
    // of 2 must not lead to reads past the buffer.
    for (const auto& c : {Case{12, 12, 12}, Case{2, 2, 2}, Case{2, 6, 2}, Case{6, 2, 2}})
    {
        EngineMeterBank bank;
        const auto master = constant (c.bufferChannels, 0.05f);
        meterBlock (bank, [&] { bank.meterMaster (master, block, c.layoutChannels); });
        std::array<float, 12> peaks{};
        EXPECT_EQ (bank.readMasterChannelPeaks (peaks.data(), 12), c.expected);
        EXPECT_FLOAT_EQ (peaks[(size_t)c.expected - 1], 0.05f * (float)c.expected);
    }
}

TEST (MeterBallistics, InputClipsHoldUntilResetAndHeldPeaksExpire)
{
    EngineMeterBank bank;
    // Full scale on the first input counts as a clip; 0.5 on the second does not.
    const float loud[] = {1.0f, 0.5f};
    const float quiet[] = {0.1f, 0.1f};
    meterBlock (bank, [&] { bank.updateInputMeters (loud, 2); });
    for (int i = 0; i < 10; ++i)
        meterBlock (bank, [&] { bank.updateInputMeters (quiet, 2); });

    std::array<float, 4> decayed{}, held{};
    std::array<uint8_t, 4> clip{};
    ASSERT_EQ (bank.readInputMeters (decayed.data(), held.data(), clip.data(), 4), 2);
    EXPECT_EQ (clip[0], 1);
    EXPECT_EQ (clip[1], 0);
    EXPECT_EQ (held[0], 1.0f);
    // After ten quiet blocks the decaying peak is near 0.59, while the held one still shows 1.0.
    EXPECT_LT (decayed[0], 1.0f);

    // The request is carried out by the next block's update, so a block has to pass before the
    // flag is read. It also lets the held peak drop to the current level.
    bank.requestInputClipReset (0);
    meterBlock (bank, [&] { bank.updateInputMeters (quiet, 2); });
    bank.readInputMeters (decayed.data(), held.data(), clip.data(), 4);
    EXPECT_EQ (clip[0], 0);
    EXPECT_FLOAT_EQ (held[0], 0.1f);

    // After five seconds the held peak takes the current level.
    meterBlock (bank, [&] { bank.updateInputMeters (loud, 2); });
    // 470 blocks are 240640 samples, just over the hold of 240000.
    for (int i = 0; i < 470; ++i)
        meterBlock (bank, [&] { bank.updateInputMeters (quiet, 2); });
    // A null pointer leaves out that reading, so a caller can ask for the held peaks alone.
    bank.readInputMeters (nullptr, held.data(), nullptr, 4);
    EXPECT_FLOAT_EQ (held[1], 0.1f);

    // Fewer inputs: the rest is cleared.
    meterBlock (bank, [&] { bank.updateInputMeters (loud, 1); });
    EXPECT_EQ (bank.readInputMeters (decayed.data(), nullptr, nullptr, 4), 1);
    // With -1 the request names no single input, and the clip of input 0 is cleared as well.
    bank.requestInputClipReset (-1);
    meterBlock (bank, [&] { bank.updateInputMeters (quiet, 1); });
    bank.readInputMeters (nullptr, nullptr, clip.data(), 4);
    EXPECT_EQ (clip[0], 0);
}

TEST (MeterBallistics, SlotMetersBelongToTheirOwner)
{
    EngineMeterBank bank;
    meterBlock (bank,
                [&]
                {
                    // Slot values are stored with the key of their owner, and reading asks by row
                    // and key, not by slot number.
                    bank.updateSlotMeter (2, 3, 77, 0, 0.5f, 0.25f);
                    bank.smoothSlotMeter (2, 3, 77, 1.0f);
                    bank.updateSlotMeter (2, 16, 78, 0, 1.0f, 1.0f);
                    bank.updateSlotMeter (-1, 0, 79, 0, 0.7f, 0.0f);
                });
    auto r = bank.readSlotMeter (2, 77);
    EXPECT_EQ (r.value0, 0.5f);
    EXPECT_FLOAT_EQ (r.value2, 0.05f); // 5 % of the way
    // Slot 16 of row 2 had no room, so that update was counted and dropped, and key 78 is not
    // found below. Row -1 has slots of its own.
    EXPECT_EQ (bank.getSlotOverflowCount(), 1);
    EXPECT_EQ (bank.readSlotMeter (-1, 79).value0, 0.7f);
    EXPECT_EQ (bank.readSlotMeter (2, 78).ownerKey, 0u);

    meterBlock (bank,
                [&]
                {
                    bank.smoothSlotMeter (2, 3, 77, 0.0f);
                    bank.updateSlotMeter (2, 3, 77, 2, 0.0f, 0.0f);
                });
    r = bank.readSlotMeter (2, 77);
    // The smoothed value goes 5 % of the way to its target in each block: 0.05 towards 0 leaves
    // 0.0475.
    EXPECT_FLOAT_EQ (r.value2, 0.05f * 0.95f);
    // With 2 as the fourth argument a lower value does not replace the old one; the old one
    // decays, here from 0.5 to 0.474.
    EXPECT_FLOAT_EQ (r.value0, 0.5f * bank.getPeakDecay());

    // Key 80 takes over slot 3, and nothing of key 77 may show through: asking for it gives an
    // owner key of 0.
    meterBlock (bank, [&] { bank.updateSlotMeter (2, 3, 80, 1, 0.1f, 0.0f); });
    EXPECT_EQ (bank.readSlotMeter (2, 77).ownerKey, 0u);
    EXPECT_EQ (bank.readSlotMeter (2, 80).value0, 0.1f);
    meterBlock (bank, [&] { bank.smoothSlotMeter (2, 4, 81, 0.6f); });
    // Without this rule the first reading would be 5 % of 0.6, or 0.03, and the display would
    // creep up to the real value.
    EXPECT_EQ (bank.readSlotMeter (2, 81).value2, 0.6f); // a new owner takes the value
}

TEST (MeterBallistics, HistoryKeepsTheLastEntriesOldestFirst)
{
    EngineMeterBank bank;
    for (int i = 0; i < 300; ++i)
        bank.pushTrackHistory (5, (float)-i, (float)i, 0.0f, 0.0f);
    std::vector<LevelHistoryEntry> out;
    bank.readLevelHistory (5, 300, out);
    // The history holds 256 entries, so of 300 pushes the first 44 are overwritten and the oldest
    // one left is number 44.
    ASSERT_EQ (out.size(), 256u);
    EXPECT_EQ (out.front().maxLeft, 44.0f);
    EXPECT_EQ (out.back().maxLeft, 299.0f);

    bank.readLevelHistory (200, 10, out);
    // A row that does not exist still fills the requested length, whereas an unknown input further
    // down gives an empty list.
    EXPECT_EQ (out.size(), 10u);
    bank.pushInputHistory (1, -0.5f, 0.5f);
    std::vector<InputHistoryEntry> inputs;
    bank.readInputHistory (1, 2, inputs);
    ASSERT_EQ (inputs.size(), 2u);
    // Just one entry was pushed but two were asked for: the newest comes last, and the padding
    // stands before it.
    EXPECT_EQ (inputs[1].maximum, 0.5f);
    bank.readInputHistory (40, 2, inputs);
    EXPECT_TRUE (inputs.empty());
}

TEST (MeterBallistics, MovingATrackCarriesItsMeters)
{
    EngineMeterBank bank;
    const auto loud = constant (2, 0.25f);
    meterBlock (bank, [&] { bank.meterTrackOutput (1, loud, block, 1.0f, 1.0f, false); });
    meterBlock (bank,
                [&]
                {
                    bank.meterTrackOutput (2, constant (2, 0.125f), block, 1.0f, 1.0f, false);
                    bank.countTrackMidiActivity (1);
                });
    // A move shifts the rows in between, as in a list: track 1 goes to 4, and track 2 with its
    // 0.125 moves up to 1. The MIDI activity travels along.
    bank.moveTrackMeters (1, 4);
    EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (4).first, 0.25f); // not metered in the second block: kept
    EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (1).first, 0.125f);
    EXPECT_EQ (bank.getTrackMidiActivity (4), 1);
    EXPECT_EQ (bank.getTrackMidiActivity (1), 0);
}

TEST (OutputTap, ReadersCatchUpAndSurviveResets)
{
    OutputTap tap;
    juce::AudioBuffer<float> b (1, 10000);
    // A sample's value is its frame number in the whole stream, so a value read back tells where
    // the reader stands.
    for (int i = 0; i < 4; ++i)
    {
        for (int s = 0; s < 10000; ++s)
            b.setSample (0, s, (float)(i * 10000 + s));
        tap.write (b, 10000);
    }
    ASSERT_EQ (tap.totalFrames(), 40000);

    std::vector<float> l (40000), r (40000);
    int64_t position = 0;
    // The tap keeps the last 32768 frames. A reader at 0 has fallen behind and is moved on to
    // frame 7232, the oldest one still held.
    EXPECT_EQ (tap.read (position, l.data(), r.data(), 40000), 32768);
    EXPECT_EQ (l[0], 40000.0f - 32768.0f);
    EXPECT_EQ (r[0], l[0]); // mono: channel 0 on both sides
    EXPECT_EQ (position, 40000);

    // A position beyond the end, as a reader may hold after the tap was reset, is pulled back to
    // the current total and yields no frames.
    position = 50000;
    EXPECT_EQ (tap.read (position, l.data(), r.data(), 10), 0);
    EXPECT_EQ (position, 40000);
    EXPECT_EQ (tap.read (position, nullptr, r.data(), 10), 0);
}

TEST (MonitorTap, AFullFifoDropsTheBlock)
{
    MonitorTap tap;
    const auto b = constant (2, 0.5f, 4096);
    // While the tap is disabled a push leaves nothing behind, so enabling it later does not bring
    // up old audio.
    tap.push (b);
    std::array<float, 8> out{};
    EXPECT_EQ (tap.pop (out.data(), 4), 0); // disabled

    tap.enabled = true;
    for (int i = 0; i < 5; ++i)
        tap.push (b);
    std::vector<float> all (2 * 20000);
    const int got = tap.pop (all.data(), 20000);
    // The two bounds leave exactly 16383 frames, one less than four blocks of 4096. What does not
    // fit of the 20480 pushed frames is lost, and the writer does not wait for the reader.
    EXPECT_LT (got, 16384);
    EXPECT_GE (got, 4 * 4096 - 1);
    EXPECT_EQ (all[0], 0.5f);
    EXPECT_EQ (all[1], 1.0f);
}

TEST (EngineMeters, TheMasterIsMeteredAndTappedWithoutAllocating)
{
    HostAudioProcessor engine;
    // Preparing sizes the buffers, which allocates, and so it happens before the checker starts.
    engine.prepareToPlay (rate, block);
    juce::FloatVectorOperations::fill (engine.masterBus.getWritePointer (0), 0.5f, block);
    juce::FloatVectorOperations::fill (engine.masterBus.getWritePointer (1), 0.25f, block);
    engine.monitorTap.enabled = true;
    const auto loud = constant (2, 0.5f);
    const float inputs[] = {0.5f, 0.7f};

    {
        VirodadTest::RealtimeChecker checker;
        for (int i = 0; i < 4; ++i)
        {
            engine.meterBank.beginMeterBlock (rate, block);
            engine.meterBank.updateInputMeters (inputs, 2);
            engine.meterBank.meterTrackOutput (0, loud, block, 1.0f, 0.5f, false);
            engine.meterBank.decayTrackMeters (1);
            engine.meterBank.updateSlotMeter (0, 0, 1, 1, 0.5f, 0.5f);
            engine.meterAndTapMaster (block);
            engine.pushMonitorTap (engine.masterBus);
            engine.meterBank.publishMeterBlock();
        }
        EXPECT_TRUE (checker.counts().clean());
    }

    EXPECT_FLOAT_EQ (engine.getMasterMeterLevels().first, 0.5f);
    EXPECT_FLOAT_EQ (engine.getMasterMeterLevels().second, 0.25f);
    // The right channel of the block holds 1.0, and the track's right gain of 0.5 brings it to
    // 0.5.
    EXPECT_FLOAT_EQ (engine.getTrackMeterLevels (0).second, 0.5f);
    std::array<float, 16> l{}, r{};
    // Four blocks make 2048 frames, so reading starts at 2032 and takes the last 16.
    int64_t position = 4 * block - 16;
    EXPECT_EQ (engine.readOutputTap (position, l.data(), r.data(), 16), 16);
    EXPECT_EQ (r[15], 0.25f);
}
} // namespace

namespace
{
// A block's snapshot copies only the tracks written so far; whatever was
// written last, at any index and by any writer, is read through blocks that
// leave it alone, and a track moved past every written one carries its levels.
TEST (MeterBallistics, ReadingsLastAcrossBlocksAtEveryWrittenIndex)
{
    // Rows are written in rising order, 0, 9, 40 and 70, by four different methods, and each write
    // must extend the range that later blocks copy.
    EngineMeterBank bank;
    const auto loud = constant (2, 0.25f);
    meterBlock (bank, [&] { bank.meterTrackOutput (0, loud, block, 1.0f, 1.0f, false); });
    // Written once each, in later blocks, above the tracks written before.
    meterBlock (bank, [&] { bank.updateTrackPeaks (9, 0.5f, 0.375f); });
    meterBlock (bank, [&] { bank.updateSlotMeter (40, 2, 7, 0, 0.75f, 0.0f); });
    meterBlock (bank, [&] { bank.setTrackPeakPair (70, 1, 0.125f, 0.0625f); });
    for (int quiet = 0; quiet < 6; ++quiet) // more blocks than there are snapshots
    {
        meterBlock (bank, [&] { bank.decayTrackMeters (100); }); // an empty track slot, decayed as the render does
        // These rows are neither metered nor decayed in the quiet blocks, so the exact written
        // value has to last.
        EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (0).first, 0.25f) << quiet;
        EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (9).first, 0.5f) << quiet;
        EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (9).second, 0.375f) << quiet;
        EXPECT_FLOAT_EQ (bank.readSlotMeter (40, 7).value0, 0.75f) << quiet;
        EXPECT_FLOAT_EQ (bank.getTrackPeakPair (70, 1).second, 0.0625f) << quiet;
        EXPECT_EQ (bank.getTrackMeterLevels (100).first, 0.0f) << quiet; // never written
    }

    // Row 120 lies above the written rows, so the move itself has to extend the copied range. The
    // rows between shift down by one, and row 9 receives the empty row 10.
    bank.moveTrackMeters (9, 120);
    for (int quiet = 0; quiet < 6; ++quiet)
    {
        meterBlock (bank, [] {});
        EXPECT_FLOAT_EQ (bank.getTrackMeterLevels (120).first, 0.5f) << quiet;
        EXPECT_EQ (bank.getTrackMeterLevels (9).first, 0.0f) << quiet;
    }
}
} // namespace
