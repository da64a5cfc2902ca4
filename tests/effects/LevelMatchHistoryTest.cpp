/*
 * Appends blocks of known sample values to a history and reads back the newest ones, per channel,
 * oldest first. Values equal to their running position make a wrong offset or order show at once.
 */
#include "effects/dsp/LevelMatchHistory.h"

#include <gtest/gtest.h>

TEST (LevelMatchHistory, KeepsTheNewestInputOfEachChannel)
{
    LevelMatchHistory h;
    h.prepare (48000.0, 1.0);
    // The ring holds a quarter more than the second asked for: 48000 + 12000. A rate of 0 gives no
    // capacity.
    EXPECT_EQ (h.capacity(), 48000 + 12000);
    LevelMatchHistory none;
    none.prepare (0.0, 1.0);
    EXPECT_EQ (none.capacity(), 0);

    juce::AudioBuffer<float> mono (1, 100);
    for (int i = 0; i < 100; ++i)
        mono.setSample (0, i, (float)i);
    h.append (mono);
    EXPECT_EQ (h.newestPosition(), 100);
    float last[3]{};
    ASSERT_TRUE (h.copyNewest (1, last, 3)); // the last channel stands in for the missing second one
    EXPECT_EQ (last[0], 97.0f);
    EXPECT_EQ (last[2], 99.0f);
    float more[101]{};
    EXPECT_FALSE (h.copyNewest (0, more, 101)); // only 100 samples were seen
}

TEST (LevelMatchHistory, WrapsAroundItsRing)
{
    LevelMatchHistory h;
    h.prepare (8.0, 1.0); // 8 + 2 samples
    ASSERT_EQ (h.capacity(), 10);
    juce::AudioBuffer<float> b (2, 7);
    for (int block = 0; block < 3; ++block)
    {
        for (int i = 0; i < 7; ++i)
            b.setSample (0, i, (float)(block * 7 + i)), b.setSample (1, i, -(float)(block * 7 + i));
        h.append (b);
    }
    // Three blocks of 7 write 0 to 20 into 10 places, so 11 to 20 remain, across the wrap.
    float newest[10]{};
    ASSERT_TRUE (h.copyNewest (0, newest, 10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (newest[i], (float)(11 + i));
    ASSERT_TRUE (h.copyNewest (1, newest, 4));
    EXPECT_EQ (newest[3], -20.0f);
}
