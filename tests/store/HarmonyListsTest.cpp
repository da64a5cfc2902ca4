/*
 * Runs tables of chord and scale lists through the normalising functions and through the
 * comparisons that treat beats and lengths within 1e-4 as equal. Each row is one input with its
 * exact expected result, and the loop names the row when it fails. Scales follow the same rules as
 * chords for beats and roots, but their rows hold just a beat, a root and a scale name, so
 * lengths, overlaps and ids matter for chords alone.
 */
#include "store/HarmonyLists.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Virodad::HarmonyChordEvent;
using Virodad::HarmonyScaleEvent;
using Chords = std::vector<HarmonyChordEvent>;
using Scales = std::vector<HarmonyScaleEvent>;

// id, beat, length, root, quality, bass, inversion
HarmonyChordEvent chord (juce::int64 id, double beat, double length, int root = 0, const char* quality = "maj",
                         int bass = -1, int inversion = 0)
{
    // Filled by position, so this order has to match that of HarmonyChordEvent.
    return {id, beat, length, root, quality, bass, inversion};
}

// Compares field by field instead of calling harmonyChordEventsEqual, whose tolerance would let a
// beat of 0.00005 pass for 0.
void expectSameChords (const Chords& actual, const Chords& expected)
{
    // ASSERT returns from this helper only, so a wrong size skips the indexing below while the
    // caller's loop goes on with the next row.
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (actual[i].id, expected[i].id);
        EXPECT_DOUBLE_EQ (actual[i].beat, expected[i].beat);
        EXPECT_DOUBLE_EQ (actual[i].length, expected[i].length);
        EXPECT_EQ (actual[i].root, expected[i].root);
        EXPECT_EQ (actual[i].qualityId, expected[i].qualityId);
        EXPECT_EQ (actual[i].bass, expected[i].bass);
        EXPECT_EQ (actual[i].inversion, expected[i].inversion);
    }
}

TEST (HarmonyLists, ChordNormalisation)
{
    struct Case
    {
        const char* what;
        Chords given, expected;
    };
    // Roots wrap around 12 instead of being clamped: -1 gives 11, 14 gives 2 and -25 gives 11. A
    // bass of 13 wraps to 1, but a negative one becomes -1. A start of -2 moves to 0 and keeps its
    // length of 4.
    const Case cases[] = {
        {"empty", {}, {}},
        {"too short to keep", {chord (1, 0, 0.00005), chord (2, 1, 0.0001)}, {chord (2, 1, 0.0001)}},
        {"fields into range",
         {chord (1, -2, 4, -1, "", -5, -2), chord (2, 4, 4, 14, "min7", 13, 1), chord (3, 8, 4, -25, "maj", 11)},
         {chord (1, 0, 4, 11, "maj", -1, 0), chord (2, 4, 4, 2, "min7", 1, 1), chord (3, 8, 4, 11, "maj", 11)}},
        {"sorted, a later chord at the same beat wins",
         {chord (1, 4, 4, 1), chord (2, 0, 8, 2), chord (3, 4, 2, 3)},
         {chord (2, 0, 4, 2), chord (3, 4, 2, 3)}},
        {"a start within 1e-4 replaces, id and length included",
         {chord (1, 0, 4, 1), chord (2, 0.00005, 2, 2)},
         {chord (2, 0.00005, 2, 2)}},
        {"an overlap is cut at the next start", {chord (1, 0, 8), chord (2, 4, 4)}, {chord (1, 0, 4), chord (2, 4, 4)}},
        {"missing and repeated ids get ids above the largest",
         {chord (0, 0, 1), chord (5, 1, 1), chord (5, 2, 1), chord (-3, 3, 1)},
         {chord (6, 0, 1), chord (5, 1, 1), chord (7, 2, 1), chord (8, 3, 1)}},
        {"a dropped chord's id still counts as the largest", {chord (9, 0, 0), chord (0, 1, 1)}, {chord (10, 1, 1)}},
        {"past the largest id there is, the lowest free ids",
         {chord (std::numeric_limits<juce::int64>::max(), 0, 1), chord (0, 1, 1), chord (1, 2, 1), chord (0, 3, 1)},
         {chord (std::numeric_limits<juce::int64>::max(), 0, 1), chord (2, 1, 1), chord (1, 2, 1), chord (3, 3, 1)}},
        {"up to the largest id there is, then the lowest free",
         {chord (std::numeric_limits<juce::int64>::max() - 1, 0, 1), chord (0, 1, 1), chord (0, 2, 1)},
         {chord (std::numeric_limits<juce::int64>::max() - 1, 0, 1), chord (std::numeric_limits<juce::int64>::max(), 1, 1),
          chord (1, 2, 1)}},
    };

    // New ids count up from the largest id in the whole input: for 0, 5, 5, -3 the first 5 stays
    // and the others become 6, 7 and 8. When the largest int64 is used up, the lowest free
    // positive id is taken. Ids further down the list count as used, so in the row max, 0, 1, 0
    // the first 0 becomes 2 and the last one 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectSameChords (Virodad::normalizeHarmonyChordEvents (c.given), c.expected);
    }
}

TEST (HarmonyLists, ScaleNormalisation)
{
    struct Case
    {
        const char* what;
        Scales given, expected;
    };
    // Beats are clamped before neighbours are compared: -2 and -1 both become 0, so the second
    // replaces the first. Compared as given they would be a whole beat apart, and two scales would
    // end up at 0.
    const Case cases[] = {
        {"empty", {}, {}},
        {"fields into range", {{-1.0, -13, ""}, {4.0, 12, "dorian"}}, {{0.0, 11, "major"}, {4.0, 0, "dorian"}}},
        {"sorted stably", {{8.0, 1, "a"}, {2.0, 2, "b"}}, {{2.0, 2, "b"}, {8.0, 1, "a"}}},
        {"a start within 1e-4 replaces",
         {{4.0, 1, "a"}, {4.00005, 2, "b"}, {0.0, 3, "c"}},
         {{0.0, 3, "c"}, {4.00005, 2, "b"}}},
        {"negative beats meet at 0, the later one wins", {{-2.0, 1, "a"}, {-1.0, 2, "b"}}, {{0.0, 2, "b"}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = Virodad::normalizeHarmonyScaleEvents (c.given);
        // This ASSERT stands in the test itself, so a wrong size ends the whole test and not just
        // the row.
        ASSERT_EQ (result.size(), c.expected.size());
        for (std::size_t i = 0; i < result.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (result[i].beat, c.expected[i].beat);
            EXPECT_EQ (result[i].root, c.expected[i].root);
            EXPECT_EQ (result[i].scaleId, c.expected[i].scaleId);
        }
    }
}

TEST (HarmonyLists, ChordListEquality)
{
    const auto base = chord (3, 4, 2, 7, "min", 2, 1);
    struct Case
    {
        const char* what;
        Chords other;
        bool equal;
    };
    // Each unequal row changes one thing about base, so a field left out of the comparison fails
    // under its own name. The rows stay clear of a difference of exactly 1e-4, where rounding
    // would decide: 0.00009 is equal, 0.0002 is not.
    const Case cases[] = {
        {"same", {base}, true},
        {"beat within 1e-4", {chord (3, 4.00009, 2, 7, "min", 2, 1)}, true},
        {"length within 1e-4", {chord (3, 4, 1.99991, 7, "min", 2, 1)}, true},
        {"beat further off", {chord (3, 4.0002, 2, 7, "min", 2, 1)}, false},
        {"length further off", {chord (3, 4, 2.0002, 7, "min", 2, 1)}, false},
        {"id", {chord (4, 4, 2, 7, "min", 2, 1)}, false},
        {"root", {chord (3, 4, 2, 8, "min", 2, 1)}, false},
        {"quality", {chord (3, 4, 2, 7, "Min", 2, 1)}, false},
        {"bass", {chord (3, 4, 2, 7, "min", -1, 1)}, false},
        {"inversion", {chord (3, 4, 2, 7, "min", 2, 0)}, false},
        {"longer list", {base, base}, false},
        {"empty list", {}, false},
    };

    for (const auto& c : cases)
    {
        // Asked both ways round, because a loop bounded by the first list's length could miss the
        // extra chord in one direction.
        EXPECT_EQ (Virodad::harmonyChordEventsEqual ({base}, c.other), c.equal) << c.what;
        EXPECT_EQ (Virodad::harmonyChordEventsEqual (c.other, {base}), c.equal) << c.what;
    }
    EXPECT_TRUE (Virodad::harmonyChordEventsEqual ({}, {}));
}

TEST (HarmonyLists, ScaleListEquality)
{
    const HarmonyScaleEvent base{8.0, 2, "dorian"};
    struct Case
    {
        const char* what;
        Scales other;
        bool equal;
    };
    const Case cases[] = {
        {"same", {base}, true},
        {"beat within 1e-4", {{7.99991, 2, "dorian"}}, true},
        {"beat further off", {{8.0002, 2, "dorian"}}, false},
        {"root", {{8.0, 3, "dorian"}}, false},
        {"scale", {{8.0, 2, "major"}}, false},
        {"longer list", {base, base}, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (Virodad::harmonyScaleEventsEqual ({base}, c.other), c.equal) << c.what;
    EXPECT_TRUE (Virodad::harmonyScaleEventsEqual ({}, {}));
}
} // namespace
