/*
 * Feeds device input, the test tone and the metronome through single blocks and checks what
 * reaches the outputs sample by sample. Most expectations follow from linear ramps of one block or
 * from a signal whose value at each sample is known beforehand. Input and output share one buffer,
 * so a test that compares the two keeps a copy of the input. Gains, tone phase and transport
 * position carry over from block to block, which makes the order of the renders within a test part
 * of what it checks.
 */
#include "engine/EffectStandIns.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

struct BlockInputsFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // One block with `level` on input 0 (channel 1 silent); returns the outputs.
    juce::AudioBuffer<float> blockWithInput (float level)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.clear();
        // The buffer is the device input on the way in and the output on the way out, so it is
        // filled afresh for each call.
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), level, block);
        juce::MidiBuffer midi;
        engine.processBlock (buffer, midi);
        return buffer;
    }

    // The expected tone at a sample counted from the tone's start. The phase is worked out in
    // double, so it stays exact for large sample numbers.
    static float tone (int64_t sample)
    {
        return 0.3f * (float)std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double)sample / rate);
    }
};

} // namespace

TEST_F (BlockInputsFixture, ListenedInputFadesInAndFollowsItsTrimWithARamp)
{
    build.graph();
    EXPECT_EQ (blockWithInput (1.0f).getMagnitude (0, block), 0.0f); // nobody listens

    // Bit 0 of the mask stands for input 0, the one blockWithInput fills.
    engine.publishInputListenMask (1u);
    auto out = blockWithInput (1.0f);
    // The monitor gain rises linearly from 0 over the first block, in both channels.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.0f);
    // Sample 64 of 128 is half way up the ramp, so the gain is 0.5. The right channel shows the
    // same although input 1 is silent.
    EXPECT_FLOAT_EQ (out.getSample (0, 64), 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (1, 64), 0.5f);
    out = blockWithInput (1.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 5), 1.0f);

    // -6.0206 dB is a gain of 0.5: reached over one block, then held.
    engine.publishInputTrimDb (0, -6.0206f);
    out = blockWithInput (1.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    // Half way from 1.0 to 0.5 the gain is 0.75.
    EXPECT_NEAR (out.getSample (0, 64), 0.75f, 1e-4f);
    out = blockWithInput (1.0f);
    EXPECT_NEAR (out.getSample (0, 100), 0.5f, 1e-4f);

    // The input history shows the trimmed level.
    std::vector<InputHistoryEntry> history;
    engine.meterBank.readInputHistory (0, 1, history);
    ASSERT_EQ (history.size(), 1u);
    EXPECT_NEAR (history[0].maximum, 0.5f, 1e-4f);

    // Listening stops: the monitor fades out over one block, then silence.
    engine.publishInputListenMask (0u);
    out = blockWithInput (1.0f);
    // The fade starts from the trimmed level: half of 0.5 is 0.25.
    EXPECT_NEAR (out.getSample (0, 64), 0.25f, 1e-4f);
    EXPECT_EQ (blockWithInput (1.0f).getMagnitude (0, block), 0.0f);
}

TEST_F (BlockInputsFixture, TestToneIsAContinuousSineInEveryChannel)
{
    build.graph();
    engine.startTestTone();
    const auto out = renderBlocks (engine, 3);
    // 127 and 128 lie on both sides of a block edge, and 383 is the last sample rendered. If the
    // phase began again with each block, sample 128 would be 0 instead of about 0.27.
    for (const int i : {0, 10, 127, 128, 200, 383})
    {
        EXPECT_NEAR (out.getSample (0, i), tone (i), 1e-5f) << i;
        EXPECT_NEAR (out.getSample (1, i), tone (i), 1e-5f) << i;
    }

    const auto counts = renderArmed (engine, 4, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);

    engine.stopTestTone();
    // The whole next block must be silent from its first sample, so there is no fade.
    EXPECT_EQ (renderBlocks (engine, 1).getMagnitude (0, block), 0.0f);
}

TEST_F (BlockInputsFixture, AlignedBusIsDelayedLikeTheMusicWhilePlaying)
{
    build.effect (0, std::make_unique<DelayEffect> (64));
    build.graph();
    // The rest of the test relies on this figure: it is how far the click has to be moved to stay
    // with the track.
    ASSERT_EQ (engine.getLatencyPlan().maxPathLatency, 64);

    // The first click of the song starts at sample 0 and sounds behind the
    // 64 samples of the track's latency, like the music.
    engine.metronomeEnabled.store (true);
    build.play();
    const auto out = renderBlocks (engine, 2);
    engine.metronomeEnabled.store (false);

    EXPECT_EQ (out.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, 64), 0.0f);
    EXPECT_GT (out.getMagnitude (0, 64, 64), 0.0f);
    EXPECT_GT (out.getMagnitude (1, 64, 64), 0.0f);
}

namespace
{
// Plays its modulator input (channel 0) on every channel.
class CarrierInstrument : public DcInstrument
{
public:
    // With this true and a source set on the track, the engine hands the input over through
    // setModulatorInput.
    bool usesModulatorInput() override { return true; }
    // Only the pointer is kept. It may be null, and render then leaves the output as it is.
    void setModulatorInput (const juce::AudioBuffer<float>* source) override { input = source; }
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer&) override
    {
        // Counted before the null check, so the count covers calls without a source too.
        ++renders;
        if (input == nullptr)
            return;
        // Reads the source from its index 0, so the sound is right only if the engine passes a
        // buffer that begins at the segment's own first sample.
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            output.copyFrom (ch, 0, *input, 0, 0, std::min (output.getNumSamples(), input->getNumSamples()));
    }
    const juce::AudioBuffer<float>* input = nullptr;
};
} // namespace

TEST_F (BlockInputsFixture, ModulatorInputReadsItsDeviceInputFromEachSegmentsOwnFirstSample)
{
    auto& carrier = build.instrument (0, std::make_unique<CarrierInstrument>());
    engine.publishInputChannelTable ({"In 1", "In 2"}, {0, 1});
    // Device input 2 is channel 1 of the buffer, the channel filled with the ramp below.
    engine.getTrack (0)->instrumentSidechainSourceId = -1001; // device input 2
    build.graph();
    ASSERT_EQ (engine.getTrack (0)->instrumentSidechainIndex, 129);

    // The loop wraps at sample 1000, inside the eighth block (104 samples in).
    engine.loopEnabled.store (true);
    engine.loopState.setLoopRange (0.0, 1000.0 / rate);
    build.play();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);
    for (int b = 0; b < 8; ++b)
    {
        buffer.clear();
        // Each sample has its own value, 0.0001 above the one before, so a shift by a single
        // sample exceeds the tolerance of 1e-6.
        for (int i = 0; i < block; ++i)
            buffer.setSample (1, i, (float)(b * block + i) / 10000.0f);
        juce::AudioBuffer<float> in;
        // processBlock overwrites the buffer, so the input is copied first to compare with.
        in.makeCopyOf (buffer);
        engine.processBlock (buffer, midi);
        // 103 and 104 are the last sample before the wrap and the first after it, as 7 x 128 + 104
        // = 1000. A second segment that read from the block's start would show the value of sample
        // 0 at 104.
        for (const int i : {0, 50, 103, 104, 105, 127})
            EXPECT_NEAR (buffer.getSample (0, i), centre * in.getSample (1, i), 1e-6f) << b << " " << i;
    }
    // Seven whole blocks and one split in two make nine calls.
    EXPECT_GE (carrier.renders, 9);
    // 8 x 128 - 1000 = 24 samples past the loop start.
    EXPECT_EQ (engine.positionSamples.load(), 24);
    // The track holds no notes, yet it must not be put to sleep while it is fed by an input.
    EXPECT_EQ (engine.idleSkippedTracks.load(), 0);
}

TEST_F (BlockInputsFixture, MasterAndAlignedBusStartAtTheMastersOutputChannel)
{
    build.graph();
    engine.startTestTone();
    engine.masterOutputChannel.store (2);
    auto out = renderBlocks (engine, 1, block, 4);
    EXPECT_EQ (out.getMagnitude (0, 0, block), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, block), 0.0f);
    EXPECT_NEAR (out.getSample (2, 10), tone (10), 1e-5f);
    EXPECT_NEAR (out.getSample (3, 10), tone (10), 1e-5f);

    // A channel the device does not have falls back to the first.
    engine.masterOutputChannel.store (4);
    out = renderBlocks (engine, 1, block, 4);
    // The tone runs on from the previous render, so sample 10 of this block is its sample 138.
    EXPECT_NEAR (out.getSample (0, 10), tone (block + 10), 1e-5f);
    EXPECT_EQ (out.getMagnitude (2, 0, block), 0.0f);
}
