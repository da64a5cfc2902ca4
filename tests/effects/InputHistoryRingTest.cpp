/*
 * Tests a ring buffer that keeps the latest input and the level matching that finds a gain making
 * two processor states equally loud. The ring tests write ramps, so the value of a sample read
 * back tells when it was written. The level tests send a probe signal through compressors made by
 * a factory and compare the measured dB.
 */
#include "effects/dsp/InputHistoryRing.h"
#include "effects/dsp/LevelMatch.h"
#include "effects/processors/CompressorEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Channel 0 rises and the others carry the same ramp negated, so swapped channels and misplaced
// samples both show.
void fillRamp (juce::AudioBuffer<float>& b, float start)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (c == 0 ? 1.0f : -1.0f) * (start + (float)i));
}
} // namespace

TEST (InputHistoryRing, HoldsASecondAndAQuarterAndReadsOnlyWhatWasWritten)
{
    InputHistoryRing h;
    h.prepare (48000.0, 1.0);
    // The ring is a quarter longer than the capture: 48000 * 1.25 = 60000.
    EXPECT_EQ (h.ringLength(), 60000);
    EXPECT_EQ (h.captureLength(), 48000);
    InputHistoryRing none;
    // A sample rate of zero leaves an empty ring instead of failing.
    none.prepare (0.0, 1.0);
    EXPECT_EQ (none.ringLength(), 0);

    juce::AudioBuffer<float> out;
    juce::AudioBuffer<float> b (2, 1000);
    // 47 blocks make 47000 samples, one block short of a full capture.
    for (int k = 0; k < 47; ++k)
    {
        fillRamp (b, (float)(k * 1000));
        h.write (b);
    }
    EXPECT_FALSE (h.readLatest (out, 48000)) << "47000 samples written";
    fillRamp (b, 47000.0f);
    h.write (b);
    ASSERT_TRUE (h.readLatest (out, 48000));
    EXPECT_EQ (out.getNumChannels(), 2);
    // Exactly 48000 samples are in now, so the oldest one read is the very first written.
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    EXPECT_EQ (out.getSample (1, 47999), -47999.0f);
    EXPECT_FALSE (h.readLatest (out, 48001)) << "longer than the capture length";
}

TEST (InputHistoryRing, WrapsKeepsTheTailOfLongBlocksAndFillsBothChannelsFromMono)
{
    InputHistoryRing h;
    h.prepare (8.0, 1.0); // capture 8, ring 10
    ASSERT_EQ (h.ringLength(), 10);
    juce::AudioBuffer<float> mono (1, 25);
    fillRamp (mono, 0.0f);
    h.write (mono);
    // Counts all samples handed in, not just the 10 the ring can hold.
    EXPECT_EQ (h.committed(), 25);
    juce::AudioBuffer<float> out;
    ASSERT_TRUE (h.readLatest (out, 8));
    for (int i = 0; i < 8; ++i)
    {
        // Samples 0 to 24 were written and the last 8 are wanted, which are 17 to 24.
        EXPECT_EQ (out.getSample (0, i), (float)(17 + i));
        EXPECT_EQ (out.getSample (1, i), (float)(17 + i)) << "mono goes to both channels";
    }
}

TEST (InputHistoryRing, AChannelCountChangeInvalidatesEarlierSamples)
{
    InputHistoryRing h;
    h.prepare (100.0, 1.0);
    juce::AudioBuffer<float> stereo (2, 100), four (4, 50);
    fillRamp (stereo, 0.0f);
    h.write (stereo);
    juce::AudioBuffer<float> out;
    ASSERT_TRUE (h.readLatest (out, 100));
    // Extra channels are made for the channel count of the last write, which is still two.
    h.allocateExtraChannels(); // still two in use: nothing new
    fillRamp (four, 0.0f);
    // The new channel count discards the 100 stereo samples, so only these 50 can be read.
    h.write (four);
    EXPECT_FALSE (h.readLatest (out, 100)) << "only 50 samples in the new layout";
    h.allocateExtraChannels(); // makes channels 2 and 3; they start from the next block
    h.write (four);
    // The allocation restarted the history, leaving 50 samples. Had the earlier four-channel block
    // still counted, 100 would be there and a read of 60 would succeed.
    EXPECT_FALSE (h.readLatest (out, 60));
    h.write (four);
    ASSERT_TRUE (h.readLatest (out, 100));
    EXPECT_EQ (out.getNumChannels(), 4);
}

TEST (LevelMatch, ProbeSignalIsMinus18DbAndQuietCapturesAreReplaced)
{
    juce::AudioBuffer<float> probe;
    LevelMatch::makeProbeSignal (probe, 48000.0);
    EXPECT_EQ (probe.getNumChannels(), 2);
    EXPECT_EQ (probe.getNumSamples(), 48000);
    EXPECT_NEAR (LevelMatch::rmsLevelDb (probe, 0), -18.0f, 0.01f);

    juce::AudioBuffer<float> quiet (2, 4800);
    quiet.clear();
    quiet.setSample (0, 10, 0.001f);
    // Filled in by chooseProbeSignal when it swaps the capture for its own probe, whose rate may
    // differ.
    double rate = 0.0;
    juce::AudioBuffer<float> chosen;
    LevelMatch::chooseProbeSignal (chosen, std::move (quiet), true, rate);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (chosen.getNumSamples(), 48000);

    // A constant 0.5 is about -6 dB, loud enough for the capture to be kept at its own length.
    juce::AudioBuffer<float> loud (2, 4800);
    loud.clear();
    for (int i = 0; i < 4800; ++i)
        loud.setSample (0, i, 0.5f), loud.setSample (1, i, -0.5f);
    LevelMatch::chooseProbeSignal (chosen, std::move (loud), true, rate);
    EXPECT_EQ (chosen.getNumSamples(), 4800);
    // Measuring from sample 4800 of 4800 leaves nothing, which gives the floor of -60 dB instead
    // of a division by zero.
    EXPECT_EQ (LevelMatch::rmsLevelDb (chosen, 4800), -60.0f) << "nothing to measure";
}

TEST (LevelMatch, CompressorEngineSwitchGainIsATenthOfADbAndMatchesTheLevel)
{
    juce::AudioBuffer<float> probe;
    LevelMatch::makeProbeSignal (probe, 48000.0);
    const LevelMatch::ProcessorFactory factory = [] { return std::make_unique<CompressorEffectProcessor>(); };
    // Only mode and gain vary. Both modes share the same peak reduction, so the level difference
    // comes from the engine.
    auto stateOf = [] (int mode, float gainDb)
    {
        CompressorState s;
        s.mode = mode;
        s.gainDb = gainDb;
        s.peakReduction = 0.6f;
        return s.toVar();
    };
    const auto reference = stateOf (0, 10.0f);
    // The callback turns each gain tried into a mode 1 state, whose level is matched to the mode 0
    // reference.
    const float matched = LevelMatch::findLevelMatchedGainDb (
        factory, reference, [&] (float g) { return stateOf (1, g); }, 10.0f, probe, 48000.0);
    EXPECT_GE (matched, 0.0f);
    EXPECT_LE (matched, 40.0f);
    // The gain is a multiple of 0.1, so ten times it must be a whole number.
    EXPECT_FLOAT_EQ (matched * 10.0f, std::round (matched * 10.0f));
    const float want = LevelMatch::measureProcessedLevelDb (factory, reference, probe, 48000.0);
    const float got = LevelMatch::measureProcessedLevelDb (factory, stateOf (1, matched), probe, 48000.0);
    EXPECT_NEAR (got, want, 0.5f);

    // Without a callback there is nothing to search, and the given gain comes back rounded to a
    // tenth.
    EXPECT_FLOAT_EQ (LevelMatch::findLevelMatchedGainDb (factory, reference, {}, 12.34f, probe, 48000.0), 12.3f);
    // An empty factory makes no processor, so the result is again the floor.
    EXPECT_FLOAT_EQ (LevelMatch::measureProcessedLevelDb ({}, reference, probe, 48000.0), -60.0f);
}
