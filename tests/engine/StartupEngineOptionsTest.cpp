/*
 * Checks the start values of a HostAudioProcessor's startup options and that setPreEffectGainDb
 * stores a gain twice, in dB and as a linear factor.
 */
#include "engine/HostAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (PreEffectGain, StoresTheGainAndItsLinearFactor)
{
    struct Case
    {
        float db;
        float linear;
    };
    // Factors worked out as 10^(dB/20); -100 dB and below are silence.
    const Case cases[] = {{0.0f, 1.0f},           {-6.0f, 0.501187f}, {6.0f, 1.995262f}, {-20.0f, 0.1f},
                          {-99.0f, 1.122018e-5f}, {-100.0f, 0.0f},    {-140.0f, 0.0f}};
    HostAudioProcessor engine;
    for (const auto& c : cases)
    {
        engine.setPreEffectGainDb (c.db);
        EXPECT_FLOAT_EQ (engine.preEffectGainDb.load(), c.db);
        // The tolerance is a ten-thousandth of the factor: about 1.1e-9 at -99 dB, and 0 for the
        // silent cases, which must give exactly 0.
        EXPECT_NEAR (engine.preEffectGainLinear.load(), c.linear, c.linear * 1e-4f) << c.db;
    }
}

TEST (PreEffectGain, ANewEngineStartsWithTheOptionsOff)
{
    HostAudioProcessor engine;
    EXPECT_FLOAT_EQ (engine.preEffectGainLinear.load(), 1.0f);
    EXPECT_FALSE (engine.exitAfterPlay.load());
    EXPECT_EQ (engine.forcedMidiChannel.load(), 0);
}
} // namespace
