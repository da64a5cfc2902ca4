/*
 * Checks that older drum kit names are replaced by the current ones and that every other tested
 * name comes back unchanged.
 */
#include "Common/DrumKitNames.h"

#include <gtest/gtest.h>

namespace
{
struct KitCase
{
    const char* given;
    const char* expected;
};

TEST (DrumKitNames, OlderNamesMapToCurrentOnes)
{
    // The whole name is the key, including any maker's prefix: a name listed here with a prefix is
    // not recognised without it.
    const KitCase cases[] = {
        {"TR-909", "909 kit"},       {"TR-808", "808 kit"},       {"TR-707", "707 kit"}, {"TR-626", "626 kit"},
        {"Yamaha MR-10", "M10 kit"}, {"MR-16", "M16 kit"},        {"LM-1", "L1 kit"},    {"Korg KR-55", "K55 kit"},
        {"Boss DR-55", "D55 kit"},   {"Boss DR-110", "D110 kit"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (DrumkitLibrary::currentKitName (c.given), juce::String (c.expected)) << c.given;
}

TEST (DrumKitNames, OtherNamesStay)
{
    // Current names, near misses in case or spacing, and the empty name.
    const char* unchanged[] = {"808 kit", "tr-808", "TR-808 ", "Yamaha MR-10x", "DR-55", "", "Acoustic"};

    // Current names pass through as they are, so converting a name twice is harmless.
    for (const auto* name : unchanged)
        EXPECT_EQ (DrumkitLibrary::currentKitName (name), juce::String (name)) << name;
}
} // namespace
