/*
 * Checks that comparing two prebuilt NaturalSortKey objects orders names just as juce's
 * compareNatural orders the strings themselves. One test compares hand-picked names pair by pair,
 * the other sorts a generated list both ways and compares the results.
 */
#include "Common/NaturalSortKey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Reduces a comparison result to -1, 0 or 1, since only the direction has to agree, not the size.
int sign (int v) { return (v > 0) - (v < 0); }
} // namespace

TEST (NaturalSortKey, OrdersEveryPairAsCompareNatural)
{
    const juce::StringArray names{"",           "a",          "A",          "b",          "kick 2",     "Kick 10",
                                  "kick 1",     "kick01",     "kick 001",   "kick 0010",  "kick  2",    "kick2",
                                  " lead",      "lead ",      "lead",       "Lead_2",     "lead-2",     "lead.2",
                                  "007",        "7",          "0",          "00",         "10 Pads",    "9 pads",
                                  "Pad 1.wav",  "pad 1.WAV",  "pad 1 .wav", "Über Bass",  "über bass",  "ÉCLAT",
                                  "éclat 3",    "\tTab",      "x10y2",      "x10y10",     "x010y2",     "Zz",
                                  "Sample 00012 Kick", "Sample 00012 Pad", "Sample 12 Kick", "1.5", "1.10", "_hidden"};
    // Both loops run over the full list, so each pair is tried in both directions and each name
    // against itself.
    for (const auto& a : names)
        for (const auto& b : names)
            EXPECT_EQ (sign (Virodad::NaturalSortKey (a).compare (Virodad::NaturalSortKey (b))),
                       sign (a.compareNatural (b)))
                << "\"" << a << "\" against \"" << b << "\"";
}

TEST (NaturalSortKey, SortsAFolderOfNamesLikeCompareNatural)
{
    juce::StringArray names;
    // The fixed seed makes the names the same on each run, so a failure can be repeated.
    juce::Random random (41);
    const char* parts[] = {"Kick", "kick", "Snare ", "pad", "10", "2", "007", " ", "_", "é", "É", ".wav"};
    for (int i = 0; i < 400; ++i)
    {
        juce::String name;
        // The range excludes its end, so a name gets 1 to 4 parts.
        for (int n = random.nextInt ({1, 5}); --n >= 0;)
            name << parts[random.nextInt (12)];
        names.add (name);
    }
    auto byString = names;
    std::stable_sort (byString.begin(), byString.end(),
                      [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b) < 0; });
    std::vector<std::pair<Virodad::NaturalSortKey, juce::String>> keyed;
    for (const auto& name : names)
        keyed.emplace_back (Virodad::NaturalSortKey (name), name);
    // Both sorts must be stable: names that compare equal then keep their input order, and the
    // lists can be matched index by index.
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (keyed[(size_t) i].second, byString[i]) << i;
}
