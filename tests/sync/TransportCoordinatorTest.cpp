/*
 * Drives TransportCoordinator against a real engine and checks the beat a stop returns to and the
 * sample a seek lands on. Tests set the engine's transport fields directly, call the coordinator,
 * then read its result or the engine's fields. The fixture's 48 kHz and 120 bpm make the sums
 * easy: seconds times 48000 give samples, seconds times 2 give beats.
 */
#include "sync/TransportCoordinator.h"

#include <gtest/gtest.h>

namespace
{
struct TransportFixture : ::testing::Test
{
    TransportFixture()
    {
        engine.prepareToPlay (48000.0, 512);
        engine.setTempo (120.0); // 2 beats a second
    }
    ~TransportFixture() override { engine.releaseResources(); }

    HostAudioProcessor engine;
    VirodadStore::StateStore store;
    TransportCoordinator transport{engine, store};
};
} // namespace

TEST_F (TransportFixture, TheStopModeDecidesTheReturnBeat)
{
    struct Case
    {
        int mode;
        bool playing;
        double positionSeconds, playStartSeconds;
        double expected; // -1: none
    };
    // Staying put yields the current position, 8.75 s or beat 17.5, and a position before zero is
    // clamped to beat 0. Two-stage yields the play start, 2 s or beat 4, but nothing when stopped
    // or when the start is negative. The unknown mode 99 gives the two-stage result.
    const Case cases[] = {
        {HostAudioProcessor::stopReturnToStart, true, 8.75, 2.0, -1.0},
        {HostAudioProcessor::stopStayWhereStopped, true, 8.75, 2.0, 17.5},
        {HostAudioProcessor::stopStayWhereStopped, false, -1.0, 2.0, 0.0},
        {HostAudioProcessor::stopTwoStage, true, 8.75, 2.0, 4.0},
        {HostAudioProcessor::stopTwoStage, false, 8.75, 2.0, -1.0},
        {HostAudioProcessor::stopTwoStage, true, 8.75, -1.0, -1.0},
        {HostAudioProcessor::stopReturnToPlayStart, false, 8.75, 3.0, 6.0},
        {99, true, 8.75, 2.0, 4.0},
    };
    for (const auto& c : cases)
    {
        engine.stopMode = c.mode;
        engine.playing.store (c.playing);
        engine.positionSamples.store ((int64_t)std::llround (c.positionSeconds * 48000.0));
        engine.playStartSeconds.store (c.playStartSeconds);
        const auto beat = transport.stopReturnBeat();
        // An expected beat below zero marks "no beat"; otherwise the fallback of -100 makes a
        // missing beat fail the comparison.
        if (c.expected < 0.0)
            EXPECT_FALSE (beat.has_value()) << c.mode;
        else
            EXPECT_DOUBLE_EQ (beat.value_or (-100.0), c.expected) << c.mode;
    }
    engine.playing.store (false);
}

TEST_F (TransportFixture, SeeksRoundToTheNearestSampleAndJumpOnlyWhilePlaying)
{
    engine.transportDiscontinuity.store (false);
    transport.setPlayPositionSeconds (1.5);
    // 1.5 s times 48000 is 72000. Position and pending seek must agree, and no discontinuity is
    // raised because the engine is not playing.
    EXPECT_EQ (engine.positionSamples.load(), 72000);
    EXPECT_EQ (engine.pendingSeek.load(), 72000);
    EXPECT_FALSE (engine.transportDiscontinuity.load());

    engine.prepareToPlay (44100.0, 512);
    // At 44.1 kHz this is about 0.498 of a sample, just under half, so it rounds down to 0.
    transport.setPlayPositionSeconds (0.0000113);
    EXPECT_EQ (engine.positionSamples.load(), 0);
}
