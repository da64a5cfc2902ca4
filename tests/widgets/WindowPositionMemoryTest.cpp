/*
 * Checks a bounded store of window bounds by key: what it evicts, what it refuses, and how it goes
 * to XML and back. The order of use ties the tests together: the newest entry is written first,
 * and both the eviction and the limit on loading drop the oldest.
 */
#include "widgets/WindowPositionMemory.h"

#include "Common/WindowPositionsElement.h"

#include <gtest/gtest.h>

namespace
{
// Lists the keys in document order, which is what the recency checks compare. Without a
// WindowPositions element the result is empty.
juce::StringArray keysInFile (const juce::XmlElement& root)
{
    juce::StringArray keys;
    if (auto* list = root.getChildByName ("WindowPositions"))
        for (auto* w : list->getChildWithTagNameIterator ("Window"))
            keys.add (w->getStringAttribute ("key"));
    return keys;
}

TEST (WindowPositionMemory, KeepsTheLast200AndRefreshesOnRemember)
{
    WindowPositionMemory memory;
    memory.remember ("first", {0, 0, 10, 10}, false);
    memory.remember ("second", {0, 0, 10, 10}, false);
    for (int i = 0; i < 198; ++i)
        memory.remember ("k" + juce::String (i), {i, i, 100, 100}, false);
    // The store is full here: 2 + 198 = 200 entries. Remembering "first" again replaces its values
    // and makes it the newest without adding one, which leaves "second" as the oldest, and "new"
    // pushes that out.
    memory.remember ("first", {5, 5, 10, 10}, true); // refreshed: survives the next eviction
    memory.remember ("new", {0, 0, 10, 10}, false);
    EXPECT_EQ (memory.size(), 200);
    EXPECT_FALSE (memory.lookup ("second").has_value());
    ASSERT_TRUE (memory.lookup ("first").has_value());
    EXPECT_EQ (memory.lookup ("first")->bounds, juce::Rectangle<int> (5, 5, 10, 10));
    EXPECT_TRUE (memory.lookup ("first")->parented);
}

TEST (WindowPositionMemory, EmptySizesAndKeysAreNotStored)
{
    WindowPositionMemory memory;
    memory.remember ("tab:Mixer", {10, 20, 300, 200}, false);
    // A refused size must not disturb what is stored: the entry for this key keeps its 300 x 200
    // from the line before.
    memory.remember ("tab:Mixer", {10, 20, 0, 200}, false);
    memory.remember ("tab:Mixer", {10, 20, 300, -1}, false);
    memory.remember ("", {10, 20, 300, 200}, false);
    EXPECT_EQ (memory.size(), 1);
    EXPECT_EQ (memory.lookup ("tab:Mixer")->bounds, juce::Rectangle<int> (10, 20, 300, 200));
}

TEST (WindowPositionMemory, SettingsRoundTripKeepsRecencyOrder)
{
    WindowPositionMemory memory;
    memory.remember ("a", {1, 2, 3, 4}, false);
    memory.remember ("b", {5, 6, 7, 8}, true);
    memory.remember ("c", {9, 10, 11, 12}, false);
    juce::XmlElement root ("Settings");
    memory.saveToXml (root);
    // Remembered as a, b, c and written newest first.
    EXPECT_EQ (keysInFile (root), juce::StringArray ({"c", "b", "a"}));

    // Through text, as the settings file is read.
    const auto parsed = juce::parseXML (root.toString());
    ASSERT_NE (parsed, nullptr);
    WindowPositionMemory loaded;
    loaded.loadFromXml (*parsed);
    EXPECT_EQ (loaded.size(), 3);
    EXPECT_TRUE (loaded.lookup ("b")->parented);
    EXPECT_EQ (loaded.lookup ("c")->bounds, juce::Rectangle<int> (9, 10, 11, 12));
    // Saving the loaded copy shows that loading keeps the order; adding the entries one by one in
    // file order would turn it round.
    juce::XmlElement again ("Settings");
    loaded.saveToXml (again);
    EXPECT_EQ (keysInFile (again), juce::StringArray ({"c", "b", "a"}));
}

// An absent element means there is nothing to load, so the memory stays as it was. An element that
// is present but empty is a valid list of none and replaces the entries.
TEST (WindowPositionMemory, MissingElementKeepsEntriesAndEmptyOneClearsThem)
{
    WindowPositionMemory memory;
    memory.remember ("a", {1, 2, 3, 4}, false);
    juce::XmlElement none ("Settings");
    memory.loadFromXml (none);
    EXPECT_EQ (memory.size(), 1);
    juce::XmlElement empty ("Settings");
    empty.createNewChildElement ("WindowPositions");
    memory.loadFromXml (empty);
    EXPECT_EQ (memory.size(), 0);
}

TEST (WindowPositionMemory, MalformedChildrenDropOutAndOnlyTheFirst200Load)
{
    // One of the four entries is usable. The others lack a key, lack a size, or have a width of
    // "x30", which reads as 0 because it does not start with a digit.
    const auto xml = juce::parseXML (R"(<Settings><WindowPositions>
        <Window key="ok" x="1" y="2" w="30" h="40" parented="1"/>
        <Window key="" x="1" y="2" w="30" h="40"/>
        <Window key="noSize" x="1" y="2"/>
        <Window key="junk" x="a" y="2" w="x30" h="40"/>
    </WindowPositions></Settings>)");
    ASSERT_NE (xml, nullptr);
    WindowPositionMemory memory;
    memory.loadFromXml (*xml);
    EXPECT_EQ (memory.size(), 1);
    EXPECT_TRUE (memory.lookup ("ok")->parented);

    juce::XmlElement big ("Settings");
    auto* list = big.createNewChildElement ("WindowPositions");
    // The position is left out and the entries still load, unlike those without a size.
    for (int i = 0; i < 250; ++i)
    {
        auto* w = list->createNewChildElement ("Window");
        w->setAttribute ("key", "k" + juce::String (i));
        w->setAttribute ("w", 10);
        w->setAttribute ("h", 10);
    }
    memory.loadFromXml (big);
    EXPECT_EQ (memory.size(), 200);
    // The list is newest first, so keeping k0 to k199 drops the 50 oldest.
    EXPECT_TRUE (memory.lookup ("k0").has_value());
    EXPECT_FALSE (memory.lookup ("k200").has_value());
}
} // namespace
