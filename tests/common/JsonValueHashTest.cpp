/*
 * Pins down hashJsonValue, which folds a JSON value into a running seed, by rebuilding its
 * arithmetic by hand and by comparing whole values. Scalars take one step from a zero seed, while
 * the empty array takes two and so brings in the shift terms. Parsed texts then show that kind,
 * size, order and seed change the result, while equal content held in separate objects does not.
 */
#include "Common/JsonValueHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
using Virodad::hashJsonValue;

constexpr juce::uint64 golden = 0x9E3779B97F4A7C15ull;

// FNV-1a over the eight bytes of the word, low byte first; the shifts make the order independent
// of how the machine stores it.
juce::uint64 fnv8 (juce::uint64 bits)
{
    juce::uint64 h = 0xCBF29CE484222325ull;
    for (int i = 0; i < 8; ++i)
        h = (h ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001B3ull;
    return h;
}

juce::var parse (const char* json) { return juce::JSON::parse (juce::String (json)); }

// From a zero seed one step is the value itself plus the golden ratio, which pins each type's tag.
TEST (JsonValueHash, EachTypeFoldsItsOwnTagIntoTheSeed)
{
    EXPECT_EQ (hashJsonValue (0, juce::var()), 0x9100Dull + golden);
    EXPECT_EQ (hashJsonValue (0, juce::var (true)), (1ull << 16) + 0xB001ull + golden);
    EXPECT_EQ (hashJsonValue (0, juce::var (false)), 0xB001ull + golden);
    EXPECT_EQ (hashJsonValue (0, juce::var (-2)), fnv8 ((juce::uint64) (juce::int64) -2) + golden);
    EXPECT_EQ (hashJsonValue (0, juce::var ((juce::int64) -2)), hashJsonValue (0, juce::var (-2)))
        << "32- and 64-bit integers alike";
    const double one = 1.0;
    juce::uint64 bits;
    std::memcpy (&bits, &one, sizeof (bits));
    EXPECT_EQ (hashJsonValue (0, juce::var (1.0)), fnv8 (bits) + golden);
    // The two zeros differ in their sign bit, so hashing the raw bits alone would tell them apart
    // although they compare equal.
    EXPECT_EQ (hashJsonValue (0, juce::var (-0.0)), hashJsonValue (0, juce::var (0.0)));
    // With a zero seed the shift terms vanish, so the first step leaves tag plus golden. The
    // second folds in the size, 0, and here the shifts count.
    juce::uint64 list = 0;
    list ^= 0xA44A4ull + golden;
    list ^= fnv8 (0) + golden + (list << 6) + (list >> 2);
    EXPECT_EQ (hashJsonValue (0, juce::var (juce::Array<juce::var>())), list);
}

TEST (JsonValueHash, KindsSizesAndOrderTellValuesApart)
{
    const char* distinct[] = {"[1]", "[\"1\"]", "[1.0]", "[true]", "[null]", "[[]]", "[{}]", "[[1],[]]", "[[],[1]]",
                              "[{\"a\":1,\"b\":2}]", "[{\"b\":2,\"a\":1}]", "[{\"a\":[1,2]}]", "[{\"a\":[1],\"b\":2}]"};
    std::set<juce::uint64> seen;
    for (const auto* json : distinct)
        EXPECT_TRUE (seen.insert (hashJsonValue (7, parse (json))).second) << json;

    // Equal values hash alike, whichever object holds them.
    auto value = parse (R"({"notes":[{"note":60,"velocity":100,"start":0.5}]})");
    const auto before = hashJsonValue (7, value);
    EXPECT_EQ (hashJsonValue (7, parse (R"({"notes":[{"note":60,"velocity":100,"start":0.5}]})")), before);
    value["notes"][0].getDynamicObject()->setProperty ("note", 60);
    EXPECT_EQ (hashJsonValue (7, value), before) << "a property that keeps its value";
    value["notes"][0].getDynamicObject()->setProperty ("note", 61);
    EXPECT_NE (hashJsonValue (7, value), before);
    EXPECT_NE (hashJsonValue (8, parse ("[]")), hashJsonValue (7, parse ("[]"))) << "the seed counts";
}
} // namespace
