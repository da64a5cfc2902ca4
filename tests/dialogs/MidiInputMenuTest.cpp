/*
 * Checks both directions of the MIDI input menu: from a chosen item id to the new list of filters,
 * and from a list of filters to ticks and a short description. Filters refer to devices by name,
 * while ids refer to them by their place in the device list, so two devices of one name share a
 * filter.
 */
#include "dialogs/MidiInputMenu.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::decodeMidiInputMenuResult;
using Virodad::MidiDeviceFilters;

juce::Array<juce::MidiDeviceInfo> devices()
{
    juce::Array<juce::MidiDeviceInfo> list;
    // Two devices share a name and differ in their identifier, which is what the cases on equal
    // names need.
    list.add (juce::MidiDeviceInfo ("Keys", "k"));
    list.add (juce::MidiDeviceInfo ("Pads", "p"));
    list.add (juce::MidiDeviceInfo ("Pads", "p2"));
    return list;
}

TEST (MidiInputMenu, ChosenIdsGiveTheNewFilterList)
{
    const MidiDeviceFilters none;
    // Channel 0 stands for all channels.
    const MidiDeviceFilters keysAll{{"Keys", 0}};
    const MidiDeviceFilters keysAndPads{{"Keys", 0}, {"Pads", 3}};
    struct Case
    {
        const char* what;
        MidiDeviceFilters before;
        int id;
        std::optional<MidiDeviceFilters> after;
    };
    // Each device has a block of 20 ids from 100 on. The first adds or removes its filter, and the
    // block start + 1 + channel sets the channel: 106 is channel 5 of the first device, and 157 is
    // channel 16 of the third. With three devices, 160 is past the end. An empty list means any
    // device, while nullopt means no change.
    const Case cases[]{
        {"any device on an empty list", none, 1, MidiDeviceFilters{}},
        {"any device clears", keysAndPads, 1, MidiDeviceFilters{}},
        {"all channels of device 2", none, 121, MidiDeviceFilters{{"Pads", 0}}},
        {"channel 5 keeps the place", keysAndPads, 101 + 5, MidiDeviceFilters{{"Keys", 5}, {"Pads", 3}}},
        {"remove the only filter", keysAll, 100, MidiDeviceFilters{}},
        {"add appends", keysAll, 120, MidiDeviceFilters{{"Keys", 0}, {"Pads", 0}}},
        {"same-named device edits the first match", keysAndPads, 140 + 1 + 16,
         MidiDeviceFilters{{"Keys", 0}, {"Pads", 16}}},
        {"dismissed", keysAll, 0, std::nullopt},
        {"gap id", keysAll, 50, std::nullopt},
        {"no such device", keysAll, 160, std::nullopt},
    };
    for (const auto& c : cases)
    {
        const auto got = decodeMidiInputMenuResult (c.id, c.before, devices());
        ASSERT_EQ (got.has_value(), c.after.has_value()) << c.what;
        if (!got)
            continue;
        // Sizes have to agree before the loop, which indexes both lists by the same i.
        ASSERT_EQ (got->size(), c.after->size()) << c.what;
        for (size_t i = 0; i < got->size(); ++i)
        {
            EXPECT_EQ ((*got)[i].name, (*c.after)[i].name) << c.what;
            EXPECT_EQ ((*got)[i].channel, (*c.after)[i].channel) << c.what;
        }
    }
}

TEST (MidiInputMenu, TicksShowTheCurrentFilters)
{
    auto menu = Virodad::buildMidiInputMenu ({}, {});
    juce::PopupMenu::MenuItemIterator it (menu);
    int items = 0;
    bool anyTicked = false;
    // The iterator stays on the top level and does not enter submenus, so channel entries are not
    // counted.
    while (it.next())
    {
        ++items;
        if (it.getItem().itemID == 1)
            anyTicked = it.getItem().isTicked;
    }
    EXPECT_EQ (items, 3); // header, "Any device", separator
    EXPECT_TRUE (anyTicked);

    const auto withPads = Virodad::buildMidiInputMenu ({{"Pads", 0}}, devices());
    juce::PopupMenu::MenuItemIterator sub (withPads);
    int tickedDevices = 0;
    // Here only device rows have a submenu, so this skips the header and "Any device".
    while (sub.next())
        if (sub.getItem().subMenu != nullptr && sub.getItem().isTicked)
            ++tickedDevices;
    EXPECT_EQ (tickedDevices, 2); // both devices named "Pads"
    EXPECT_EQ (Virodad::describeMidiInputFilters ({}), "Any device");
    EXPECT_EQ (Virodad::describeMidiInputFilters ({{"Pads", 3}}), "Pads Ch3");
    EXPECT_EQ (Virodad::describeMidiInputFilters ({{"Pads", 0}, {"Keys", 0}}), "2 devices");
}
} // namespace
