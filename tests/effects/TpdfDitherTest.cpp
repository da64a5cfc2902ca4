/*
 * Checks the size of the dither noise, the sample range it is added to and its dependence on the
 * seed. Buffers start cleared, so whatever is in them after apply is the noise itself.
 */
#include "effects/dsp/TpdfDither.h"

#include <gtest/gtest.h>

namespace
{
TEST (TpdfDither, AmplitudeIsOneLsbOfTheLimitedBitDepth)
{
    // The amplitude is 1 / 2^(bits - 1), with bits held to 8..32: 4 counts as 8 and gives 1/128,
    // 40 counts as 32 and gives 1/2^31.
    struct Case
    {
        int bits;
        float amplitude;
    } cases[] = {{16, 1.0f / 32768.0f}, {24, 1.0f / 8388608.0f}, {4, 1.0f / 128.0f}, {40, 1.0f / 2147483648.0f}};
    for (const auto& c : cases)
        EXPECT_EQ (TpdfDither (c.bits, 1).getAmplitude(), c.amplitude) << c.bits;
}

TEST (TpdfDither, NoiseStaysWithinOneLsbAndOnlyInTheRange)
{
    TpdfDither dither (16, 1);
    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    // 900 + 500 runs past 1000, so only samples 900 to 999 get noise.
    dither.apply (buffer, 900, 500); // cut at the buffer's end
    dither.apply (buffer, -1, 10);   // ignored
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (buffer.getMagnitude (ch, 0, 900), 0.0f);
        peak = std::max (peak, buffer.getMagnitude (ch, 900, 100));
    }
    EXPECT_GT (peak, 0.0f);
    EXPECT_LE (peak, 1.0f / 32768.0f);

    juce::AudioBuffer<float> none (0, 0);
    // A buffer without channels or samples has to be accepted without any access to it.
    dither.apply (none, 0, 10);
}
TEST (TpdfDither, TheSameSeedGivesTheSameNoiseAndAnotherSeedOther)
{
    auto noise = [] (juce::int64 seed)
    {
        // A new generator for each call starts from the seed alone; a shared one would carry on
        // its sequence and make the two runs with seed 7 differ.
        TpdfDither dither (16, seed);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        dither.apply (buffer, 0, 256);
        return buffer;
    };
    const auto a = noise (7), b = noise (7), c = noise (8);
    bool differs = false;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
            differs = differs || a.getSample (ch, i) != c.getSample (ch, i);
        }
    EXPECT_TRUE (differs);
}
} // namespace
