/*
 * Pins how parameter ids become readable labels, where zero falls within a value range, and how
 * crash listeners are numbered and kept. The listener test registers first from one thread and
 * then from eight, so its exact numbers depend on these being the first registrations in the
 * process.
 */
#include "Common/ParameterDisplayNames.h"
#include "Common/PluginCrashListeners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

TEST (AutomationLabels, EdgeCasesOfIdsAndRanges)
{
    for (const auto& [id, label] : {std::pair{"filterCutoff", "Filter Cutoff"}, std::pair{"x_Y", "X Y"},
                                    std::pair{"LFO", "L F O"}, std::pair{"_gain", "_gain"},
                                    std::pair{"a__b", "A  b"}})
        EXPECT_EQ (Virodad::automationParamDisplayName (id), label) << id;
    // Zero lies 48 / 60 of the way up from -48 to 12, hence 0.8.
    EXPECT_FLOAT_EQ (Virodad::normalisedZeroOfRange (-48.0f, 12.0f), 0.8f);
    EXPECT_FLOAT_EQ (Virodad::normalisedZeroOfRange (-60.0f, 0.0f), 1.0f);
    // Zero lies below this range, so the result is held at the bottom end instead of going
    // negative.
    EXPECT_FLOAT_EQ (Virodad::normalisedZeroOfRange (2.0f, 5.0f), 0.0f);
    // A range without width gives 0 rather than a division by zero.
    EXPECT_FLOAT_EQ (Virodad::normalisedZeroOfRange (1.0f, 1.0f), 0.0f);
}

// One process-wide list: this binary adds to it only here.
TEST (PluginCrashListeners, NumbersCountFromOneAndListenersKeepTheirOrder)
{
    std::vector<int> calls;
    EXPECT_EQ (addPluginCrashListener ([&] (juce::AudioPluginInstance*) { calls.push_back (1); }), 1u);
    EXPECT_EQ (addPluginCrashListener ([&] (juce::AudioPluginInstance*) { calls.push_back (2); }), 2u);
    EXPECT_EQ (addPluginCrashListener ({}), 3u); // an empty callable is numbered too

    std::vector<std::uint32_t> numbers (64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&, t] {
            for (int i = 0; i < 8; ++i)
                numbers[(size_t) (t * 8 + i)] = addPluginCrashListener ([] (juce::AudioPluginInstance*) {});
        });
    for (auto& t : threads)
        t.join();
    // The threads interleave freely, so only the sorted set is predictable: 4 to 67 with no gap or
    // repeat, which shows that no two calls shared a number.
    std::sort (numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ (numbers[i], 4u + i);

    const auto listeners = pluginCrashListenersSnapshot();
    ASSERT_EQ (listeners.size(), 67u);
    // The third listener is empty and cannot be called, hence the test before each call.
    for (const auto& l : listeners)
        if (l)
            l (nullptr);
    EXPECT_EQ (calls, (std::vector<int>{1, 2}));
}
