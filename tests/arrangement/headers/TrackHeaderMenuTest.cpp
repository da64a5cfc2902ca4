/*
 * Checks the track header's context menu in two halves: the item list built from plain inputs, and
 * the callbacks a chosen id leads to. No menu is opened; the ids go straight to the header
 * together with the list they came from.
 */
#include "arrangement/headers/TrackHeaderMenu.h"
#include "arrangement/headers/TrackInfoComponent.h"

#include <gtest/gtest.h>

using namespace Virodad::TrackHeaderMenu;

namespace
{
// Turns separators into "-", so the expected strings pin the grouping as well as the order of the
// items.
juce::StringArray textsOf (const Inputs& in)
{
    juce::StringArray texts;
    for (const auto& item : buildItems (in))
        texts.add (item.action == separator ? juce::String ("-") : item.text);
    return texts;
}

TEST (TrackHeaderMenu, ItemsFollowTheRowKindAndTheSelection)
{
    Inputs instrument;
    instrument.supportsModulatorSource = true;
    instrument.hasCollapseAll = true;
    EXPECT_EQ (textsOf (instrument).joinIntoString ("|"),
               "Change icon|Replace Instrument...|Modulator source...|Duplicate Track|Collapse|Collapse all tracks|-|"
               "Set latency (ms)...|Set latency (samples)...|Reset latency|MIDI playback offset (ms)...|-|"
               "Save as preset...|Load preset...|-|Freeze track|-|Delete Track");

    // Several rows leave only the actions that apply to a group, with plural texts. All 3 affected
    // tracks are frozen, so refreeze and unfreeze take the place of freeze, and a collapsed row
    // offers "Expand".
    Inputs multi;
    multi.trackKind = 1;
    multi.multi = true;
    multi.collapsed = true;
    multi.affectedCount = 3;
    multi.frozenCount = 3;
    EXPECT_EQ (textsOf (multi).joinIntoString ("|"),
               "Change icon|Change color|Expand|-|Refreeze tracks|Unfreeze tracks|-|Delete Tracks");

    // The master offers neither freeze nor delete, and it has no colour item.
    Inputs master;
    master.isMaster = true;
    master.trackKind = 3;
    EXPECT_EQ (textsOf (master).joinIntoString ("|"), "Change icon|Collapse|-");

    const auto items = buildItems (instrument);
    EXPECT_EQ (actionFor (items, 95), freeze);
    EXPECT_EQ (actionFor (items, 99), deleteTracks);
    // Id 0 is what a JUCE menu returns when it is dismissed. Like any id absent from the list, it
    // maps to none.
    EXPECT_EQ (actionFor (items, 0), none);
    EXPECT_EQ (actionFor (items, 96), none); // no unfreeze item without a frozen track
    for (const auto& item : items)
    {
        // The preset item stays in the menu when there is nothing to load; it is only disabled.
        if (item.action == loadPreset)
        {
            EXPECT_FALSE (item.enabled); // no presets found
        }
    }
}

TEST (TrackHeaderMenu, ChoicesReachTheHeadersCallbacks)
{
    TrackInfoComponent header (4, false);
    std::vector<std::string> log;
    header.onLatencyCommand = [&] (int t, int kind) { log.push_back ("latency " + std::to_string (t) + " " + std::to_string (kind)); };
    header.onDeleteTrack = [&] (int t) { log.push_back ("delete " + std::to_string (t)); };
    header.onDeleteSelectedTracks = [&] { log.push_back ("delete selection"); };
    header.onFreezeTracks = [&] (const std::vector<int>& t) { log.push_back ("freeze " + std::to_string (t.size())); };

    Inputs in;
    const auto items = buildItems (in);
    // Finds an id by its action, so the latency choices do not depend on fixed numbers. It gives
    // -1 when the action is not in the list.
    auto idOf = [&] (Action a)
    {
        for (const auto& item : items)
            if (item.action == a)
                return item.id;
        return -1;
    };
    header.handleContextMenuChoice (idOf (latencySamples), {}, false, {4}, items);
    header.handleContextMenuChoice (idOf (latencyReset), {}, false, {4}, items);
    header.handleContextMenuChoice (99, {}, false, {4}, items);
    // With the multi flag set, the same delete id goes to the selection callback, which takes no
    // track number. Freeze instead receives the list of both tracks.
    header.handleContextMenuChoice (99, {}, true, {4, 5}, items);
    header.handleContextMenuChoice (95, {}, true, {4, 5}, items);
    // A dismissed menu adds nothing, so six choices leave five log entries.
    header.handleContextMenuChoice (0, {}, false, {4}, items);
    EXPECT_EQ (log, (std::vector<std::string>{"latency 4 2", "latency 4 0", "delete 4", "delete selection", "freeze 2"}));
}
} // namespace
