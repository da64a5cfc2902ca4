/*
 * Checks the delay-tap renderer at three levels: one interpolated tap, a range of taps, and a
 * whole block with groups and a crossfade between two tap sets. A tap with offset d reads four
 * neighbouring ring samples, the first d behind the write position, and weights each. Whole blocks
 * run on a DelayTapState, which carries fade position and group masks from one call to the next,
 * so the order of calls matters. The last test compares the range renderer bit for bit with a
 * plain sample-by-sample sum.
 */
#include "Common/DelayTaps.h"

#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Virodad;

namespace
{
// Records what each group saw and halves it, so the output shows it passed.
struct HalvingGroups final : DelayTapGroupProcessor
{
    int processed[2][DelayTapTable::groupCount]{};
    int resets[2][DelayTapTable::groupCount]{};
    void processGroup (int ch, int g, float* s, int n) noexcept override
    {
        ++processed[ch][g];
        for (int i = 0; i < n; ++i)
            s[i] *= 0.5f;
    }
    void resetGroup (int ch, int g) noexcept override { ++resets[ch][g]; }
};

// Puts tap i alone in group i. Groups past the last tap end where the previous one ends, so they
// are empty: offsets {11, 21} give ends 1, 2, 2 and so on, while {11} leaves group 1 with nothing
// to play.
DelayTapTable oneTapPerGroup (std::initializer_list<int> offsets)
{
    DelayTapTable t;
    for (const int o : offsets)
        t.taps[(size_t)t.count++] = {o, {0.0f, 1.0f, 0.0f, 0.0f}}; // reads offset - 1 behind
    for (int g = 0; g < DelayTapTable::groupCount; ++g)
        t.groupEnds[(size_t)g] = std::min (t.count, g + 1);
    return t;
}
} // namespace

TEST (DelayTaps, EachTapReadsItsDelayBehindTheWritePositionWrappingTheBuffer)
{
    std::vector<float> buffer (100);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = (float)i;
    DelayTapTable table;
    table.taps[0] = {11, {0.25f, 0.25f, 0.25f, 0.25f}};
    table.count = 1;
    float out[8];
    // The first read is at 50 - 11 = 39 and moves on one sample per output. out starts
    // uninitialised and is reused below without clearing, so the range has to overwrite it, not
    // add to it.
    renderDelayTapRange (table, 0, 1, buffer.data(), 100, 100, 50, out, 8);
    EXPECT_FLOAT_EQ (out[0], 39 + 1.5f) << "mean of samples 39..42";
    EXPECT_FLOAT_EQ (out[7], 46 + 1.5f);

    // Here 5 - 11 = -6 wraps to 94; seven samples later the read has come round to 1.
    renderDelayTapRange (table, 0, 1, buffer.data(), 100, 100, 5, out, 8);
    EXPECT_FLOAT_EQ (out[0], (94 + 95 + 96 + 97) / 4.0f) << "wrapped to the end of the buffer";
    EXPECT_FLOAT_EQ (out[7], (1 + 2 + 3 + 4) / 4.0f) << "and back to its start";

    // With 9 samples filled, the reads 11 and 10 behind are silent, and those 9 and 8 behind
    // (samples 41 and 42) still count.
    renderDelayTapRange (table, 0, 1, buffer.data(), 100, 9, 50, out, 8);
    EXPECT_FLOAT_EQ (out[0], 0.25f * (41 + 42)) << "samples from before the reset are silence";
}

TEST (DelayTaps, OneTapsReadAddsToTheBlockAndWrapsEachReadAtTheRingsEnd)
{
    std::vector<float> ring (10);
    // Powers of two keep the sums exact and make a read from the wrong place change the result.
    // From index 7 the reads are 7, 8, 9 and 0: 128 + 2 * 256 + 4 * 512 + 8 * 1 = 2696.
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float)(1 << i);
    const std::array<float, 4> weights{1.0f, 2.0f, 4.0f, 8.0f};
    struct Case
    {
        int start, count;
        std::vector<int> firstReads; // ring index of w0's read, per output sample
    };
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}},
        {5, 6, {5, 6, 7, 8, 9, 0}},  // the last reads run over the end
        {-3, 3, {7, 8, 9}},          // a start before 0 counts back from the end
        {23, 2, {3, 4}},             // and one past the end wraps
    };
    for (const auto& c : cases)
    {
        // Starting from 100 instead of 0 tells adding to the block apart from overwriting it.
        std::vector<float> out ((size_t)c.count, 100.0f);
        accumulateInterpolatedTap (out.data(), c.count, ring.data(), (int)ring.size(), c.start, weights);
        for (int k = 0; k < c.count; ++k)
        {
            float expected = 100.0f;
            for (int j = 0; j < 4; ++j)
                expected += weights[(size_t)j] * ring[(size_t)((c.firstReads[(size_t)k] + j) % 10)];
            EXPECT_FLOAT_EQ (out[(size_t)k], expected) << "start " << c.start << ", sample " << k;
        }
    }
}

TEST (DelayTaps, GroupsPassTheirProcessorCrossfadeAndResetWhenTheyFallSilent)
{
    std::vector<float> left (64), right (64, 0.0f);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = (float)i;
    HalvingGroups groups;
    DelayTapState state;
    state.buffers = {left.data(), right.data()};
    state.filled = 64;
    state.groupProcessor = &groups;
    state.previous[0] = oneTapPerGroup ({11, 21});
    state.current[0] = oneTapPerGroup ({11});
    state.crossfadePosition = 0.0f;
    state.crossfadeIncrement = 0.25f;
    // One bit per group that was sounding, for each channel: 3 marks groups 0 and 1 on the left as
    // active before the first block.
    state.groupMask = {3, 0};

    // The write position is 40, so offsets 11 and 21 with their weight on the second read give
    // samples 30 and 20. Sample 1 comes out as 0.5 * 31 + 0.5 * 21 * 0.75 = 23.375. Group 1 is
    // processed although only the old set has a tap in it, and its mask bit stays set because it
    // still sounded.
    renderDelayTaps (state, 4, 64, 40, true);
    // Group 0 is the same tap in both sets; group 1 fades out of the old set.
    const float g0[] = {30, 31, 32, 33}, g1[] = {20, 21, 22, 23}, fade[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (state.output[0][(size_t)i], 0.5f * g0[i] + 0.5f * g1[i] * (1.0f - fade[i])) << i;
    EXPECT_FLOAT_EQ (state.crossfadePosition, 1.0f) << "the fade advances by the block, limited to 1";
    EXPECT_EQ (groups.processed[0][1], 1);
    EXPECT_EQ (groups.resets[0][1], 0);
    EXPECT_EQ (state.groupMask[0], 3);
    EXPECT_EQ (state.groupMask[1], 0) << "the right channel has no taps";

    // Without the crossfade only the current set plays. Group 1 is now empty while its bit is
    // still set from the last block, and that change from set to clear triggers the single reset.
    renderDelayTaps (state, 4, 64, 44, false);
    EXPECT_FLOAT_EQ (state.output[0][0], 0.5f * 34.0f);
    EXPECT_EQ (groups.resets[0][1], 1) << "the old set's second group went quiet";
    EXPECT_EQ (state.groupMask[0], 1);
    EXPECT_FLOAT_EQ (state.crossfadePosition, 1.0f);
}

TEST (DelayTaps, ABlockNeitherAllocatesNorLocks)
{
    std::vector<float> ring (48000, 0.1f);
    HalvingGroups groups;
    DelayTapState state;
    state.buffers = {ring.data(), ring.data()};
    state.filled = 48000;
    state.groupProcessor = &groups;
    auto& t = state.current[0];
    for (int i = 0; i < DelayTapTable::maxTaps; ++i)
        t.taps[(size_t)i] = {100 + 700 * i, {0.1f, 0.4f, 0.4f, 0.1f}};
    t.count = DelayTapTable::maxTaps;
    // Ends at 1, 2, 4, 8 and so on, so from group 2 on each group holds twice as many taps as the
    // one before.
    for (int g = 0; g < DelayTapTable::groupCount; ++g)
        t.groupEnds[(size_t)g] = 1 << g;
    state.current[1] = t;
    state.previous = state.current;
    state.crossfadePosition = 0.0f;
    // A fade of 240 samples ends within the first block of 256, so that block takes the
    // crossfading path and the other 49 the plain one.
    state.crossfadeIncrement = 1.0f / 240.0f;
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 50; ++block)
            renderDelayTaps (state, 256, 48000, (block * 256) % 48000, state.crossfadePosition < 1.0f);
        // Copied out while the checker still exists, so the expectation and its message run
        // outside the armed scope.
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << counts.allocations << " allocations, " << counts.blockingLocks << " locks";
}

namespace
{
// Taps [from, to) summed one sample at a time with all four weights, each
// read wrapped on its own and silent before the reset.
void renderTapsOneByOne (const DelayTapTable& table, const float* data, int length, int filled, int start, float* out,
                         int count)
{
    std::fill_n (out, count, 0.0f);
    for (int t = 0; t < table.count; ++t)
    {
        const auto& tap = table.taps[(size_t)t];
        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                const int back = tap.offset - i - k; // samples behind the write position
                // The remainder keeps the sign of a negative number in C++: with start 0 and 5
                // behind, -5 % 4000 is -5, and adding the length gives 3995.
                int at = (start - back) % length;
                at += at < 0 ? length : 0;
                const float x = back > filled ? 0.0f : data[at];
                // The order of the additions is part of the expected result. Float sums depend on
                // grouping, so adding the weights in another order could change the last bits.
                sum = k == 0 ? x * tap.weights[0] : sum + x * tap.weights[(size_t)k];
            }
            out[i] += sum;
        }
    }
}
} // namespace

// Taps on whole samples (one weight, at each of the four places), taps
// between samples and taps of no weight at all, reading straight, across the
// ring's end and partly before the reset, in runs of every length up to a
// block: the same bits as summing every weight sample by sample.
TEST (DelayTaps, EveryKindOfTapSumsToTheBitsOfAllFourWeightsSampleBySample)
{
    constexpr int length = 4000;
    std::vector<float> ring (length);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (auto& x : ring)
        x = value (random);

    DelayTapTable table;
    const std::array<float, 4> weightSets[] = {
        {0.0f, 0.8f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.3f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.45f},
        {-0.06f, 0.7f, 0.4f, -0.04f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.25f, 0.25f, 0.0f},
    };
    // Seven weight sets over 21 taps put each set at three distances; the first gets offsets 5,
    // 1216 and 2427.
    for (int t = 0; t < 21; ++t)
        table.taps[(size_t)t] = {5 + 173 * t, weightSets[(size_t)t % std::size (weightSets)]};
    table.count = 21;

    int runs = 0;
    // With 300 filled, the tap at offset 351 is silent for its first reads and comes in after
    // about 50 samples, inside the longer blocks. Starts near 0 and near the length move the wrap
    // to different places within the runs.
    for (const int filled : {length, 1800, 300})
        for (const int start : {0, 17, 2500, length - 100, length - 3})
            for (const int count : {1, 3, 4, 5, 63, 128, 255, 256})
            {
                float expected[DelayTapState::maxBlock], actual[DelayTapState::maxBlock];
                renderTapsOneByOne (table, ring.data(), length, filled, start, expected, count);
                renderDelayTapRange (table, 0, table.count, ring.data(), length, filled, start, actual, count);
                ++runs;
                // A byte comparison has no tolerance, unlike EXPECT_FLOAT_EQ, and also tells 0
                // from -0.
                ASSERT_EQ (std::memcmp (expected, actual, sizeof (float) * (size_t)count), 0)
                    << "filled " << filled << ", start " << start << ", count " << count;
            }
    EXPECT_EQ (runs, 120);
}
