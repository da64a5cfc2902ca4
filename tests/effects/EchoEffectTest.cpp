/*
 * Checks the echo effect at two levels: EchoState alone, built from JSON values, and
 * EchoEffectProcessor rendering impulses, silence and sines. The timing tests send one impulse
 * through firstEcho and judge the sample where sound returns. Each rendering test sets a state and
 * calls prepareToPlay before its first block, then feeds blocks of the prepared size, because
 * echoes and mode fades carry on from one block to the next.
 */
#include "TestSignals.h"
#include "support/realtime/RealtimeChecker.h"

#include "effects/processors/EchoEffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using EffectTest::object;

namespace
{
// The first sample index (after the impulse at 0) whose magnitude exceeds the floor.
int firstEcho (EchoEffectProcessor& p, int limit, int block = 4800)
{
    juce::AudioBuffer<float> b (2, block);
    // Whole blocks are searched, so the limit rounds up to a block end: with 100000 the last block
    // starts at 96000 and still finds an echo exactly there. A result of -1 means nothing came
    // back.
    for (int start = 0; start < limit; start += block)
    {
        b.clear();
        if (start == 0)
            b.setSample (0, 0, 1.0f), b.setSample (1, 0, 1.0f);
        p.setTempo (120.0);
        p.processBlock (b);
        // Sample 0 of the first block holds the impulse, so it can't count as an echo. Only the
        // left channel is scanned.
        for (int i = start == 0 ? 1 : 0; i < block; ++i)
            if (std::abs (b.getSample (0, i)) > 1e-6f)
                return start + i;
    }
    return -1;
}
} // namespace

TEST (EchoState, ReadsClampsAndComputesTimes)
{
    // Numbers out of range move to the nearest end (mode 5 to 2, division -3 to 0, feedback 2 to
    // 0.95), and a time given as text ends at 375 ms.
    const auto s = EchoState::fromVar (juce::JSON::parse (R"({"mode":5,"syncDivisionL":-3,"feedback":2,"timeL":"nan"})"));
    EXPECT_EQ (s.mode, 2);
    EXPECT_EQ (s.syncDivisionL, 0);
    EXPECT_FLOAT_EQ (s.values[2], 0.95f);
    EXPECT_FLOAT_EQ (s.values[0], 375.0f);
    const auto d = EchoState::fromVar (juce::var (3));
    EXPECT_EQ (juce::JSON::toString (d.toVar()), juce::JSON::toString (EchoState().toVar()));
    // The joined string pins the order of the keys as well as their names.
    EXPECT_EQ (EffectTest::keysOf (d.toVar()).joinIntoString (","),
               "enabled,mode,tempoSync,stereoLinked,pingPong,syncDivisionL,syncDivisionR,timeL,timeR,feedback,mix,"
               "lowCut,highCut,diffusion,drive,modulation,modRate,duck,duckRelease,presetName");
    auto sync = EchoState::fromVar (object ({{"tempoSync", true}, {"syncDivisionL", 0}}));
    // Division 0 lasts four beats, and a beat at 20 BPM is 3 s, hence 12 s.
    EXPECT_DOUBLE_EQ (sync.delayTimeSeconds (0, 20.0), 12.0);
    EXPECT_DOUBLE_EQ (EchoState::fromVar (object ({{"timeL", 9000.0}})).delayTimeSeconds (1, 120.0), 4.0)
        << "linked: the right channel uses the left time";
    EchoEffectProcessor p;
    p.setState (object ({{"mode", 7}}));
    EXPECT_EQ ((int)p.getState()["mode"], 2);
}

TEST (EchoEffect, SyncedDivisionsAt120BpmLandOnTheSample)
{
    // A beat at 120 BPM is 24000 samples at 48 kHz. Division 0 is four beats and each further one
    // halves the time.
    const int expected[6] = {96000, 48000, 24000, 12000, 6000, 3000};
    for (int division = 0; division < 6; ++division)
    {
        SCOPED_TRACE (division);
        EchoEffectProcessor p;
        p.setState (object ({{"tempoSync", true}, {"syncDivisionL", division}, {"mix", 1.0}, {"feedback", 0.0}}));
        p.prepareToPlay (48000.0, 4800);
        EXPECT_EQ (firstEcho (p, 100000), expected[division]);
    }
}

TEST (EchoEffect, EveryModeEchoesAndAModeChangeCrossfadesOver30Ms)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        EchoEffectProcessor p;
        p.setState (object ({{"mode", mode}, {"timeL", 100.0}, {"mix", 1.0}, {"feedback", 0.3}}));
        p.prepareToPlay (48000.0, 4800);
        const int first = firstEcho (p, 48000);
        // This also catches the -1 of a mode that stays silent. The 100 ms time is 4800 samples;
        // the upper bound leaves a mode room to answer later.
        EXPECT_GT (first, 0);
        EXPECT_LT (first, 4800 * 2);
    }

    EchoEffectProcessor p;
    p.setState (object ({{"mode", 0}}));
    p.prepareToPlay (48000.0, 720);
    juce::AudioBuffer<float> b (2, 720);
    b.clear();
    p.processBlock (b);
    EXPECT_EQ (p.modeWeight (0), 1.0f);
    p.setState (object ({{"mode", 1}}));
    p.processBlock (b);
    // One block of 720 samples is half of the 1440-sample fade, so both weights stand at one half.
    EXPECT_NEAR (p.modeWeight (0), 0.5f, 1e-4f);
    EXPECT_NEAR (p.modeWeight (1), 0.5f, 1e-4f);
    p.processBlock (b);
    EXPECT_EQ (p.modeWeight (0), 0.0f) << "1440 samples = 30 ms";
    EXPECT_EQ (p.modeWeight (1), 1.0f);
}

TEST (EchoEffect, MonoPingPongSumsBothWetChannels)
{
    float peaks[2];
    for (const bool pingPong : {false, true})
    {
        EchoEffectProcessor p;
        p.setState (object ({{"timeL", 50.0}, {"mix", 1.0}, {"feedback", 0.0}, {"pingPong", pingPong}}));
        p.prepareToPlay (48000.0, 4800);
        juce::AudioBuffer<float> b (1, 4800);
        b.clear();
        b.setSample (0, 0, 1.0f);
        p.processBlock (b);
        // 50 ms at 48 kHz is sample 2400, where the single echo lands.
        peaks[pingPong ? 1 : 0] = b.getSample (0, 2400);
    }
    // Off: (wetL + wetR) / 2 with both lines fed; on: the left line gets the input, the right none.
    EXPECT_NEAR (peaks[0], 1.0f, 1e-5f);
    // With ping-pong the wet channels add without halving: 1 + 0 = 1. Halving here too would give
    // 0.5.
    EXPECT_NEAR (peaks[1], 1.0f, 1e-5f);
}

TEST (EchoEffect, AllModesRenderRealtimeSafeWithModulationDiffusionDriveAndTempoChanges)
{
    EchoEffectProcessor p;
    p.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> b (2, 128), mono (1, 128);
    long long t = 0;
    for (int mode = 0; mode < 3; ++mode)
    {
        p.setState (object ({{"mode", mode}, {"tempoSync", mode == 1}, {"feedback", 0.9}, {"diffusion", 0.7},
                             {"drive", 0.5}, {"modulation", 0.8}, {"duck", 0.5}, {"pingPong", mode == 2}}));
        VirodadTest::RealtimeCounts counts;
        {
            // Armed only around rendering, after setState, so the cost of setting a state isn't
            // counted. The tempo moves on every block, so synced times change while sound is in
            // the lines.
            VirodadTest::RealtimeChecker armed;
            for (int k = 0; k < 60; ++k, t += 128)
            {
                p.setTempo (90.0 + k);
                EffectTest::fillSine (b, 300.0, 48000.0, 0.5f, 0.0, t);
                p.processBlock (b);
            }
            EffectTest::fillSine (mono, 300.0, 48000.0, 0.5f, 0.0, t);
            p.processBlock (mono);
            // Copied out before the checker goes, so the expectations and their messages run
            // outside the watched scope.
            counts = armed.counts();
        }
        EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
        EXPECT_TRUE (EffectTest::allFinite (b));
    }
}
