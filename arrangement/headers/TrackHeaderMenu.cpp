/*
 * Builds the context menu of a track header as a list and translates a chosen id back into an
 * action. Most ids are numbered in order of appearance, so one action can have different ids in
 * two menus. An id therefore has a meaning only together with the list it came from, and actionFor
 * must be given the list that was shown.
 */
#include "arrangement/headers/TrackHeaderMenu.h"

namespace Virodad::TrackHeaderMenu
{
std::vector<Item> buildItems (const Inputs& in)
{
    std::vector<Item> items;
    // Id 1 belongs to the icon item. At most eleven items are numbered from here, so they end at
    // 12, well below the fixed 95, 96 and 99.
    int nextId = 2;
    auto add = [&] (Action action, const juce::String& text, bool enabled = true)
    { items.push_back ({nextId++, action, text, enabled}); };
    auto addFixed = [&] (int id, Action action, const juce::String& text, bool enabled = true)
    { items.push_back ({id, action, text, enabled}); };
    auto separator = [&] { items.push_back ({0, Action::separator, {}, true}); };

    const bool instrument = in.trackKind == 0 && ! in.isMaster;
    addFixed (1, changeIcon, "Change icon");
    if (! in.multi && instrument)
    {
        add (replaceInstrument, "Replace Instrument...");
        if (in.supportsModulatorSource)
            add (modulatorSource, "Modulator source...");
    }
    if (in.multi)
        add (changeColour, "Change color");
    else if (! in.isMaster)
        add (duplicateTrack, "Duplicate Track");
    add (toggleCollapsed, in.collapsed ? "Expand" : "Collapse");
    if (in.hasCollapseAll)
        add (toggleCollapseAll, in.allCollapsed ? "Expand all tracks" : "Collapse all tracks");
    const bool single = ! in.isMaster && ! in.multi;
    if (single)
    {
        separator();
        add (latencyMs, "Set latency (ms)...");
        add (latencySamples, "Set latency (samples)...");
        add (latencyReset, "Reset latency");
        if (instrument)
            add (midiOffset, "MIDI playback offset (ms)...");
    }
    separator();
    if (single)
    {
        add (savePreset, "Save as preset...");
        // Without presets the item stays in the menu but is greyed out.
        add (loadPreset, "Load preset...", in.presetCount > 0);
        separator();
    }
    if (! in.isMaster && in.trackKind != 3)
    {
        const bool plural = in.affectedCount > 1;
        // With 2 of 3 tracks frozen the item reads "Freeze tracks", and unfreezing is offered
        // beside it; only 3 of 3 gives "Refreeze tracks".
        const bool refreeze = in.affectedCount > 0 && in.frozenCount == in.affectedCount;
        addFixed (95, freeze, juce::String (refreeze ? "Refreeze" : "Freeze") + (plural ? " tracks" : " track"));
        if (in.frozenCount > 0)
            addFixed (96, unfreeze, plural ? "Unfreeze tracks" : "Unfreeze track");
        separator();
    }
    if (! in.isMaster)
        addFixed (99, deleteTracks, in.multi ? "Delete Tracks" : "Delete Track");
    return items;
}

Action actionFor (const std::vector<Item>& items, int chosenId)
{
    // A dismissed pop-up menu answers 0, which is also the id of separators.
    if (chosenId <= 0)
        return none;
    for (const auto& item : items)
        if (item.id == chosenId && item.action != separator)
            return item.action;
    return none;
}
} // namespace Virodad::TrackHeaderMenu
