/*
 * Pins the names of the ten drum voices, the shared keys used for routing data and the reading of
 * stored route targets. The texts are compared literally, so a renamed voice or key shows up here.
 */
#include "Common/DrumRoutingNames.h"

#include <gtest/gtest.h>

#include <limits>

TEST (DrumRoutingNames, TenVoiceNamesAndNothingOutside)
{
    const char* const expected[] = {"Kick",   "Snare",  "Tom Lo", "Tom Mid", "Tom Hi",
                                    "HiHat1", "HiHat2", "HiHat3", "Cymbal1", "Cymbal2"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (Virodad::drumVoiceName (i), expected[i]) << i;
    // An index outside 0 to 9 gives an empty string, on either side of the range.
    for (int outside : {-1, 10, 127})
        EXPECT_TRUE (Virodad::drumVoiceName (outside).isEmpty()) << outside;
}

TEST (DrumRoutingNames, RoutingKeysAreMadeOnceWithTheirTexts)
{
    namespace K = Virodad::RoutingKeys;
    // The table holds the functions themselves, not their results, so that each key can be
    // requested more than once.
    const std::pair<const juce::Identifier& (*)(), const char*> keys[] = {
        {K::activeScene, "activeScene"}, {K::drumOutputTargets, "drumOutputTargets"}, {K::drumTracks, "drumTracks"},
        {K::enabled, "enabled"},         {K::groupOutputTargets, "groupOutputTargets"}, {K::name, "name"},
        {K::outputs, "outputs"},         {K::scene, "scene"},                           {K::targetId, "targetId"},
        {K::voiceOutputTargets, "voiceOutputTargets"}};
    for (const auto& [key, text] : keys)
    {
        EXPECT_EQ (key().toString(), text);
        // Equal addresses show that both calls return the same object rather than a new one each
        // time.
        EXPECT_EQ (&key(), &key()) << text << " is built once";
    }
}

// Stored route targets are ids: whole numbers pass, fractions lose their part,
// and what no 64-bit id can be (a string, NaN, infinite, beyond 9e18) is none.
TEST (DrumRoutingNames, RouteTargetIdsAreNumbersThatCanBeIds)
{
    // 8.9e18 still fits, as the 64-bit limit is about 9.22e18. Larger doubles must be rejected
    // before the cast, which is undefined in C++ when the value does not fit. The string "12" and
    // true would convert to 12 and 1 if simply cast, so the stored type has to be checked first.
    const struct
    {
        juce::var stored;
        std::optional<juce::int64> id;
    } cases[] = {
        {juce::var (5), 5},
        {juce::var ((juce::int64) -1000002), -1000002},
        {juce::var ((juce::int64) 1 << 40), (juce::int64) 1 << 40},
        {juce::var (7.9), 7},
        {juce::var (-1.0), -1},
        {juce::var (8.9e18), (juce::int64) 8.9e18},
        {juce::var (1e300), std::nullopt},
        {juce::var (-1e300), std::nullopt},
        {juce::var (std::numeric_limits<double>::infinity()), std::nullopt},
        {juce::var (std::numeric_limits<double>::quiet_NaN()), std::nullopt},
        {juce::var ("12"), std::nullopt},
        {juce::var(), std::nullopt},
        {juce::var (true), std::nullopt},
    };
    // Comparing optionals keeps "no id" apart from an id of 0, which an empty var would otherwise
    // turn into.
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::routeTargetId (c.stored), c.id) << c.stored.toString();
}
