#include "engine/mixing/DeferredMixAdds.h"
#include "engine/mixing/MixingRoutines.h"
#include "support/realtime/RealtimeChecker.h"
#include "support/SameSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using Virodad::DeferredMixAdds;

namespace
{
juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, value (random));
    return b;
}

// One add of a table: source channels, destination, gains, offset. Adds at
// different offsets into one destination take their turns sample by sample.
struct Add
{
    int sourceChannels, destination, numSamples, offset;
    float gainL, gainR, mono;
    bool clearedSource;
};

// Every gathered add ran, nothing is left open, and each destination holds
// the samples wanted.
void expectAllAdded (const DeferredMixAdds& adds, const std::vector<juce::AudioBuffer<float>>& actual,
                     const std::vector<juce::AudioBuffer<float>>& wanted)
{
    EXPECT_TRUE (adds.empty());
    EXPECT_FALSE (adds.isOpen());
    for (size_t d = 0; d < actual.size(); ++d)
        EXPECT_TRUE (VirodadTest::sameSamples (actual[d], wanted[d])) << "destination " << d;
}

// The owner's end (`finish` or `run`) on a thread of its own, which must
// return even for ranges nobody comes for; a hang is freed by running the
// helpers' ranges here, so the test reports it instead of hanging. Then the
// helpers stop.
void expectOwnerEndReturns (DeferredMixAdds& adds, int ranges, const std::function<void()>& end,
                            std::atomic<bool>& done, std::vector<std::thread>& threads)
{
    std::atomic<bool> finished{false};
    std::thread owner ([&]
    {
        end();
        finished.store (true);
    });
    for (int wait = 0; !finished.load() && wait < 5000; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    EXPECT_TRUE (finished.load()) << "the owner's finish returned";
    for (int r = 0; !finished.load() && r < ranges - 1; ++r)
        adds.help (r); // frees a finish that hangs, so the test can report it
    owner.join();
    done.store (true);
    for (auto& t : threads)
        t.join();
}
} // namespace

// Stereo, mono and wide sources into stereo and mono destinations (two of
// them the same bus, so order counts), at offsets, cut at the destination's
// end, a cleared source, a negative offset: gathered and run in slices on
// four threads, every destination holds the bits that adding each in turn
// gives, and each gather answers as the add does.
TEST (DeferredMixAdds, SlicesOnAnyThreadsSumToTheBitsOfAddingInTurn)
{
    constexpr int samples = 1000; // not a multiple of a slice
    const Add table[] = {
        {2, 0, samples, 0, 0.7f, 0.3f, 0.5f, false},   {1, 0, samples, 0, 0.9f, 0.9f, 0.6f, false},
        {2, 1, samples, 0, 0.25f, 1.0f, 0.5f, false},  {2, 0, 600, 400, 1.0f, 0.5f, 0.5f, false},
        {2, 2, samples, 0, 0.8f, 0.4f, 0.33f, false},  {1, 2, samples, 10, 1.0f, 1.0f, 0.2f, false},
        {3, 0, samples, 0, 0.1f, 0.2f, 0.3f, false},   {2, 0, samples, 0, 0.5f, 0.5f, 0.5f, true},
        {2, 1, samples, -1, 0.5f, 0.5f, 0.5f, false},  {2, 0, samples, 990, 0.6f, 0.6f, 0.6f, false},
        {2, 1, samples, 0, -0.75f, 0.125f, 0.5f, false},
    };
    std::vector<juce::AudioBuffer<float>> sources;
    for (size_t k = 0; k < std::size (table); ++k)
    {
        sources.push_back (noise (table[k].sourceChannels, samples, (unsigned)k + 1));
        if (table[k].clearedSource)
            sources.back().clear();
    }
    const auto destinations = [&] { return std::vector{noise (2, samples, 91), noise (2, samples, 92), noise (1, samples, 93)}; };

    auto expected = destinations();
    std::vector<bool> answers;
    for (size_t k = 0; k < std::size (table); ++k)
    {
        const auto& a = table[k];
        answers.push_back (Virodad::addBufferWithGains (expected[(size_t)a.destination], sources[k], a.numSamples,
                                                        a.gainL, a.gainR, a.mono, a.offset));
    }

    for (const int helpers : {0, 3})
    {
        SCOPED_TRACE (helpers);
        auto actual = destinations();
        DeferredMixAdds adds;
        for (size_t k = 0; k < std::size (table); ++k)
        {
            const auto& a = table[k];
            const auto gathered = adds.gather (actual[(size_t)a.destination], sources[k], a.numSamples, a.gainL,
                                               a.gainR, a.mono, a.offset);
            EXPECT_NE (gathered, DeferredMixAdds::Gathered::noRoom);
            EXPECT_EQ (gathered == DeferredMixAdds::Gathered::added, answers[k]) << k;
        }
        const int slices = adds.sliceCount();
        ASSERT_EQ (slices, 8);
        for (const auto& d : actual)
            EXPECT_FALSE (VirodadTest::sameSamples (d, expected[(size_t)(&d - actual.data())])) << "nothing added yet";

        // Helpers that look for slices until the owner is done, as watching workers do.
        std::atomic<bool> done{false};
        std::atomic<int> helped{0};
        std::vector<std::thread> threads;
        for (int h = 0; h < helpers; ++h)
            threads.emplace_back ([&]
            {
                while (!done.load())
                    if (adds.isOpen())
                        helped += adds.help();
            });
        adds.open();
        adds.finish();
        done.store (true);
        for (auto& t : threads)
            t.join();
        EXPECT_LE (helped.load(), slices) << "no slice ran twice";

        expectAllAdded (adds, actual, expected);
    }
}

// Full, it says so and gathers nothing, so the caller adds after running what it holds.
TEST (DeferredMixAdds, AFullListTakesNoMoreAndRunsWithoutAllocating)
{
    auto source = noise (2, 64, 5);
    juce::AudioBuffer<float> dest (2, 64), expected (2, 64);
    dest.clear();
    expected.clear();
    DeferredMixAdds adds;
    int gathered = 0;
    while (adds.gather (dest, source, 64, 0.5f, 0.5f, 0.5f, 0) == DeferredMixAdds::Gathered::added)
        ++gathered;
    EXPECT_EQ (gathered, DeferredMixAdds::capacity / 2);
    for (int k = 0; k < gathered; ++k)
        Virodad::addBufferWithGains (expected, source, 64, 0.5f, 0.5f, 0.5f, 0);

    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        adds.run();
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_TRUE (adds.empty());
    EXPECT_TRUE (VirodadTest::sameSamples (dest, expected));
}

// Opened in ranges of the gathered adds, each range run by its own helper
// slice after slice, or taken by the thread waiting for it when its helper
// never comes, or empty: every destination holds the bits of adding each in
// turn, a helper comes for its own range once and never for the owner's (the last).
TEST (DeferredMixAdds, RangesOnAnyThreadsSumToTheBitsOfAddingInTurn)
{
    constexpr int samples = 1100, sources = 24;
    struct Case
    {
        std::vector<int> bounds;        // range r: [bounds[r], bounds[r + 1]) of the 2 * sources adds
        std::vector<int> helperRanges;  // a helper for each; -1 asks for none
    };
    const Case cases[] = {
        {{0, 24, 48}, {0}},
        {{0, 6, 20, 30, 41, 48}, {0, 2, -1}},      // ranges 1 and 3 have no helper
        {{0, 10, 10, 30, 48}, {0, 1, 2}},          // range 1 is empty
        {{0, 16, 32, 48}, {}},                     // the owner takes every range
        {{0, 2, 4, 6, 8, 10, 12, 48}, {6, 5, 4, 3, 2, 1, 0, 7}},
    };
    std::vector<juce::AudioBuffer<float>> audio;
    for (int k = 0; k < sources; ++k)
        audio.push_back (noise (2, samples, 200u + (unsigned)k));
    const auto destinations = [&] { return std::vector{noise (2, samples, 301), noise (2, samples, 302)}; };
    // Every source into the master, and every third into a bus as well, some from an offset.
    const auto addAll = [&] (auto&& add, std::vector<juce::AudioBuffer<float>>& dest)
    {
        for (int k = 0; k < sources; ++k)
        {
            add (dest[0], audio[(size_t)k], 0.3f + 0.02f * (float)k, 0.9f - 0.03f * (float)k, k % 3 == 0 ? 0 : 7 * k);
            add (dest[k % 3 == 0 ? 1 : 0], audio[(size_t)k], 0.5f, 0.25f + 0.01f * (float)k, 3 * k);
        }
    };

    auto expected = destinations();
    addAll ([] (auto& d, const auto& s, float l, float r, int offset)
            { Virodad::addBufferWithGains (d, s, samples, l, r, 0.5f, offset); },
            expected);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.bounds));
        auto actual = destinations();
        DeferredMixAdds adds;
        addAll ([&] (auto& d, const auto& s, float l, float r, int offset)
                { EXPECT_EQ (adds.gather (d, s, samples, l, r, 0.5f, offset), DeferredMixAdds::Gathered::added); },
                actual);
        ASSERT_EQ (adds.gatheredCount(), 2 * sources * 2) << "two channels each";
        std::vector<int> bounds;
        for (const int b : c.bounds)
            bounds.push_back (2 * b);
        const int ranges = (int)bounds.size() - 1;

        std::atomic<bool> done{false};
        std::vector<std::atomic<int>> ran ((size_t)ranges + 1);
        std::vector<std::thread> threads;
        for (const int range : c.helperRanges)
            threads.emplace_back ([&, range]
            {
                while (!done.load())
                    if (adds.isOpen())
                        ran[(size_t)(range < 0 ? ranges : range)] += adds.help (range);
            });
        adds.openRanges (bounds.data(), ranges);
        EXPECT_TRUE (adds.isOpen());
        adds.finish();
        done.store (true);
        for (auto& t : threads)
            t.join();

        EXPECT_EQ (ran[(size_t)ranges - 1].load(), 0) << "the owner's range is the owner's";
        EXPECT_EQ (ran[(size_t)ranges].load(), 0) << "a helper without a range runs none";
        for (int r = 0; r < ranges - 1; ++r)
            EXPECT_LE (ran[(size_t)r].load(), 1) << "range " << r << " ran once at most";
        expectAllAdded (adds, actual, expected);
    }
}

// Opened before anything is gathered, each range handed over as soon as its
// sources are in while the owner goes on gathering the next ones: a helper
// runs its range meanwhile, a skipped range stays empty, an add that cannot
// wait runs everything handed over and gathered so far, and every
// destination still holds the bits of adding each in turn.
TEST (DeferredMixAdds, RangesHandedOverWhileGatheringSumToTheBitsOfAddingInTurn)
{
    constexpr int samples = 3000, sources = 24;
    struct Case
    {
        const char* name;
        std::vector<int> homeEnds;     // range r takes the sources up to homeEnds[r]; the owner's the rest
        std::vector<int> helperRanges; // a helper for each
        std::vector<int> handedOver;   // the ranges handed over (in order), each after its last source
        int runAfterSource;            // an add that cannot wait comes after this source; -1 none, -2 nothing gathered
    };
    const Case cases[] = {
        {"every range its helper", {4, 9, 15, 20}, {0, 1, 2, 3}, {0, 1, 2, 3}, -1},
        {"helpers missing", {3, 10, 16}, {1}, {0, 1, 2}, -1},
        {"a range skipped", {6, 12, 18}, {0, 1, 2}, {0, 2}, -1},
        {"the owner's range only", {0, 0}, {0, 1}, {0, 1}, -1},
        {"an add that cannot wait", {5, 11, 17}, {0, 1, 2}, {0, 1, 2}, 8},
        {"no range handed over", {8, 16}, {0, 1}, {}, -1},
        {"nothing gathered and no helper", {0, 0, 0}, {}, {0, 1, 2}, -2},
    };
    std::vector<juce::AudioBuffer<float>> audio;
    for (int k = 0; k < sources; ++k)
        audio.push_back (noise (2, samples, 500u + (unsigned)k));
    const auto destinations = [&] { return std::vector{noise (2, samples, 601), noise (2, samples, 602)}; };
    const auto addSource = [&] (auto&& add, std::vector<juce::AudioBuffer<float>>& dest, int k)
    {
        add (dest[0], audio[(size_t)k], 0.3f + 0.02f * (float)k, 0.9f - 0.03f * (float)k, k % 4 == 0 ? 0 : 11 * k);
        add (dest[k % 3 == 0 ? 1 : 0], audio[(size_t)k], 0.5f, 0.25f + 0.01f * (float)k, 5 * k);
    };
    const auto addInTurn = [] (auto& d, const auto& s, float l, float r, int offset)
    { Virodad::addBufferWithGains (d, s, samples, l, r, 0.5f, offset); };

    auto expected = destinations();
    for (int k = 0; k < sources; ++k)
        addSource (addInTurn, expected, k);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto actual = destinations();
        DeferredMixAdds adds;
        const int ranges = (int)c.homeEnds.size() + 1;
        adds.openRangesAhead (ranges, samples);
        EXPECT_TRUE (adds.rangesOpenAhead());

        std::atomic<bool> done{false};
        std::vector<std::atomic<int>> ran ((size_t)ranges);
        std::vector<std::thread> threads;
        for (const int range : c.helperRanges)
            threads.emplace_back ([&, range]
            {
                while (!done.load())
                    if (adds.isOpen())
                        ran[(size_t)range] += adds.help (range);
            });

        bool ranEarly = false;
        size_t next = 0;
        for (int k = 0; k <= sources; ++k)
        {
            for (; next < c.handedOver.size() && c.homeEnds[(size_t)c.handedOver[next]] <= k; ++next)
            {
                const int r = c.handedOver[next];
                adds.publishRange (r);
                // Its helper runs it while the owner gathers on.
                if (adds.rangesOpenAhead() && r == 0
                    && std::find (c.helperRanges.begin(), c.helperRanges.end(), 0) != c.helperRanges.end())
                {
                    for (int wait = 0; ran[0].load() == 0 && wait < 2000; ++wait)
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    ranEarly = ran[0].load() == 1;
                }
            }
            if (k == sources || c.runAfterSource == -2)
                break;
            addSource ([&] (auto& d, const auto& s, float l, float r, int offset)
                       {
                           EXPECT_EQ (adds.gather (d, s, samples, l, r, 0.5f, offset),
                                      DeferredMixAdds::Gathered::added);
                       },
                       actual, k);
            if (k == c.runAfterSource)
            {
                adds.run();
                EXPECT_FALSE (adds.rangesOpenAhead()) << "a run closes the ranges";
                EXPECT_TRUE (adds.empty());
            }
        }
        // The owner's range must not wait for ever on ranges that nobody
        // comes for, even with nothing to add.
        expectOwnerEndReturns (adds, ranges, [&]
        {
            if (adds.rangesOpenAhead())
                adds.finish();
            else
                adds.run();
        }, done, threads);

        if (c.runAfterSource < 0 && !c.helperRanges.empty() && c.helperRanges[0] == 0 && !c.handedOver.empty())
        {
            EXPECT_TRUE (ranEarly) << "range 0 ran before the owner finished gathering";
        }
        EXPECT_EQ (ran[(size_t)ranges - 1].load(), 0) << "the owner's range is the owner's";
        for (int r = 0; r < ranges - 1; ++r)
            EXPECT_LE (ran[(size_t)r].load(), 1) << "range " << r << " ran once at most";
        expectAllAdded (adds, actual, c.runAfterSource == -2 ? destinations() : expected);
    }
}

// A thread done with its own range takes the cells of later ranges that can
// run (their helpers busy, asleep or never coming), several threads share a
// range's cells, and cells may reach past the span the opening expected:
// every destination still holds the bits of adding each in turn. Alone, one
// helper's single call runs every published range after its own, in order.
TEST (DeferredMixAdds, LaterRangesCellsTakenByThreadsDoneWithTheirOwnSumToTheBitsOfAddingInTurn)
{
    constexpr int samples = 9000, sources = 24;
    struct Case
    {
        const char* name;
        std::vector<int> homeEnds;     // range r takes the sources up to homeEnds[r]; the owner's the rest
        std::vector<int> helperRanges; // a helper for each, started once every range but the owner's is handed over
        bool alone;                    // the one helper calls once and is gone before the owner's range
        int spanHint;
    };
    const Case cases[] = {
        {"one helper runs the ranges after its own", {3, 9, 16}, {0}, true, samples},
        {"one helper, past the span expected", {2, 5, 11, 17}, {0}, true, 128},
        {"every range its helper", {2, 4, 10, 12, 20}, {0, 1, 2, 3, 4}, false, samples},
        {"helpers for the first ranges only", {1, 2, 12, 18, 22}, {0, 1}, false, samples},
        {"helpers in reverse, past the span expected", {3, 6, 9, 14, 19}, {4, 3, 2, 1, 0}, false, 256},
    };
    std::vector<juce::AudioBuffer<float>> audio;
    for (int k = 0; k < sources; ++k)
        audio.push_back (noise (2, samples, 700u + (unsigned)k));
    const auto destinations = [&] { return std::vector{noise (2, samples, 801), noise (2, samples, 802)}; };
    const auto addSource = [&] (auto&& add, std::vector<juce::AudioBuffer<float>>& dest, int k)
    {
        add (dest[0], audio[(size_t)k], 0.3f + 0.02f * (float)k, 0.9f - 0.03f * (float)k, k % 4 == 0 ? 0 : 11 * k);
        add (dest[k % 3 == 0 ? 1 : 0], audio[(size_t)k], 0.5f, 0.25f + 0.01f * (float)k, 5 * k);
    };
    const auto addInTurn = [] (auto& d, const auto& s, float l, float r, int offset)
    { Virodad::addBufferWithGains (d, s, samples, l, r, 0.5f, offset); };
    const auto sumUpTo = [&] (int end)
    {
        auto sum = destinations();
        for (int k = 0; k < end; ++k)
            addSource (addInTurn, sum, k);
        return sum;
    };
    const auto expected = sumUpTo (sources);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto actual = destinations();
        DeferredMixAdds adds;
        const int ranges = (int)c.homeEnds.size() + 1;
        adds.openRangesAhead (ranges, c.spanHint);
        const auto gatherSource = [&] (int k)
        {
            addSource ([&] (auto& d, const auto& s, float l, float r, int offset)
                       { EXPECT_EQ (adds.gather (d, s, samples, l, r, 0.5f, offset), DeferredMixAdds::Gathered::added); },
                       actual, k);
        };
        int k = 0;
        for (int r = 0; r + 1 < ranges; ++r)
        {
            for (; k < c.homeEnds[(size_t)r]; ++k)
                gatherSource (k);
            adds.publishRange (r);
        }

        std::atomic<bool> done{false};
        std::vector<std::atomic<int>> came ((size_t)ranges);
        std::vector<std::thread> threads;
        for (const int range : c.helperRanges)
            threads.emplace_back ([&, range]
            {
                do
                    if (adds.isOpen())
                        came[(size_t)range] += adds.help (range);
                while (!c.alone && !done.load());
            });
        if (c.alone)
        {
            for (auto& t : threads)
                t.join();
            threads.clear();
            EXPECT_EQ (came[(size_t)c.helperRanges[0]].load(), 1);
            const auto handedOver = sumUpTo (c.homeEnds.back());
            for (size_t d = 0; d < actual.size(); ++d)
                EXPECT_TRUE (VirodadTest::sameSamples (actual[d], handedOver[d]))
                    << "destination " << d << " holds every range handed over";
        }
        for (; k < sources; ++k)
            gatherSource (k);

        expectOwnerEndReturns (adds, ranges, [&] { adds.finish(); }, done, threads);

        for (int r = 0; r < ranges - 1; ++r)
            EXPECT_LE (came[(size_t)r].load(), 1) << "range " << r << "'s helper came once at most";
        expectAllAdded (adds, actual, expected);
    }
}

// Adds into one destination at one offset are summed together, sample by
// sample in their order; a destination that a later add reads, or adds at
// different offsets, keep them one after another: whichever
// way, sliced or in ranges, every destination holds the bits of adding each
// in turn.
TEST (DeferredMixAdds, AddsSummedTogetherPerDestinationHoldTheBitsOfAddingInTurn)
{
    constexpr int samples = 1003; // neither a multiple of a slice nor of a vector
    struct Add
    {
        int source; // a noise source with `channels`, or -1 - d: destination d's samples
        int channels, dest, offset;
        float gainL, gainR;
    };
    struct Case
    {
        const char* name;
        int destinations;
        std::vector<Add> adds;
    };
    const auto manyDestinations = []
    {
        std::vector<Add> adds;
        for (int k = 0; k < 20; ++k)
            adds.push_back ({k, 1 + k % 2, k % 10, 0, 0.1f + 0.03f * (float)k, 0.7f - 0.02f * (float)k});
        return adds;
    };
    const auto manySources = []
    {
        std::vector<Add> adds;
        for (int k = 0; k < 19; ++k)
            adds.push_back ({k, 2 - k % 3 / 2, 0, 0, 0.2f + 0.04f * (float)k, 0.9f - 0.03f * (float)k});
        return adds;
    };
    const Case cases[] = {
        {"more sources in one destination than a pass sums", 1, manySources()},
        {"a master and a bus at one offset", 2,
         {{0, 2, 0, 0, 0.3f, 0.9f}, {1, 2, 1, 0, 0.5f, 0.25f}, {2, 2, 0, 0, 0.7f, 0.4f}, {3, 1, 0, 0, 0.6f, 0.6f},
          {4, 2, 0, 0, -0.2f, 1.1f}, {5, 2, 1, 0, 0.8f, 0.1f}, {6, 2, 0, 0, 0.45f, 0.55f}}},
        {"one offset past the start", 1,
         {{0, 2, 0, 37, 0.3f, 0.9f}, {1, 2, 0, 37, 0.5f, 0.25f}, {2, 1, 0, 37, 0.7f, 0.4f}}},
        {"a destination that a later add reads", 2,
         {{0, 2, 0, 0, 0.3f, 0.9f}, {-1, 2, 1, 0, 0.5f, 0.25f}, {1, 2, 0, 0, 0.7f, 0.4f}}},
        {"more destinations than are summed together", 10, manyDestinations()},
        {"offsets that differ in one destination", 1,
         {{0, 2, 0, 0, 0.3f, 0.9f}, {1, 2, 0, 5, 0.5f, 0.25f}, {2, 2, 0, 0, 0.7f, 0.4f}}},
    };
    std::vector<juce::AudioBuffer<float>> mono, stereo;
    for (int k = 0; k < 20; ++k)
    {
        mono.push_back (noise (1, samples, 900u + (unsigned)k));
        stereo.push_back (noise (2, samples, 950u + (unsigned)k));
    }
    struct Destinations
    {
        std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buffers;
    };
    const auto makeDestinations = [&] (const Case& c)
    {
        Destinations d;
        for (int k = 0; k < c.destinations; ++k)
            d.buffers.push_back (std::make_unique<juce::AudioBuffer<float>> (noise (2, samples, 990u + (unsigned)k)));
        return d;
    };
    const auto sourceOf = [&] (const Add& a, Destinations& d) -> const juce::AudioBuffer<float>&
    {
        if (a.source < 0)
            return *d.buffers[(size_t)(-1 - a.source)];
        return a.channels == 1 ? mono[(size_t)a.source] : stereo[(size_t)a.source];
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto expected = makeDestinations (c);
        for (const auto& a : c.adds)
            Virodad::addBufferWithGains (*expected.buffers[(size_t)a.dest], sourceOf (a, expected), samples, a.gainL,
                                         a.gainR, 0.5f, a.offset);
        for (const bool inRanges : {false, true})
        {
            SCOPED_TRACE (inRanges ? "in ranges" : "sliced");
            auto actual = makeDestinations (c);
            DeferredMixAdds adds;
            for (const auto& a : c.adds)
                EXPECT_EQ (adds.gather (*actual.buffers[(size_t)a.dest], sourceOf (a, actual), samples, a.gainL,
                                        a.gainR, 0.5f, a.offset),
                           DeferredMixAdds::Gathered::added);
            std::atomic<bool> done{false};
            std::thread helper ([&]
            {
                while (!done.load())
                    if (adds.isOpen())
                        adds.help (0);
            });
            if (inRanges)
            {
                const int bounds[] = {0, adds.gatheredCount() / 2, adds.gatheredCount()};
                adds.openRanges (bounds, 2);
            }
            else
                adds.open();
            adds.finish();
            done.store (true);
            helper.join();
            for (size_t d = 0; d < actual.buffers.size(); ++d)
                EXPECT_TRUE (VirodadTest::sameSamples (*actual.buffers[d], *expected.buffers[d])) << "destination " << d;
        }
    }
}
