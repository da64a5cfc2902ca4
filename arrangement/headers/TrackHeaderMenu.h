#pragma once

// The track header's context menu as data: which items a row offers (by its
// kind, the selection and the callbacks its owner set), so the menu can be
// built, tested and answered without a window.

#include <juce_core/juce_core.h>

#include <vector>

namespace Virodad::TrackHeaderMenu
{
enum Action
{
    none,
    changeIcon,
    replaceInstrument,
    modulatorSource,
    changeColour,
    duplicateTrack,
    toggleCollapsed,
    toggleCollapseAll,
    latencyMs,
    latencySamples,
    latencyReset,
    midiOffset,
    savePreset,
    loadPreset,
    freeze,
    unfreeze,
    deleteTracks,
    separator
};

struct Inputs
{
    bool isMaster = false;
    int trackKind = 0;
    bool multi = false; // a selected header in a selection of two or more
    bool collapsed = false;
    bool allCollapsed = false;
    bool hasCollapseAll = false;
    bool supportsModulatorSource = false;
    int presetCount = 0;
    int affectedCount = 1;
    int frozenCount = 0;
};

struct Item
{
    int id = 0; // 0 for a separator
    Action action = none;
    juce::String text;
    bool enabled = true;
};

std::vector<Item> buildItems (const Inputs& in);
Action actionFor (const std::vector<Item>& items, int chosenId);
} // namespace Virodad::TrackHeaderMenu
