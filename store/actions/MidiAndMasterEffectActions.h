#pragma once

// A track's MIDI-effect chain and the master bus effect chain (addressed by
// slotIndex alone).
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace VirodadStore
{
// 92
struct AddMidiEffectAction
{
    int trackIndex = 0;
    juce::String internalPluginId;
    int insertIndex = 0; // -1 appends
    juce::var initialState;
    ActionUndoInfo undo;
};

// 93
struct LoadMidiEffectAction
{
    int trackIndex = 0;
    juce::String pluginPath;
    juce::String displayName;
    int insertIndex = 0; // -1 appends
    int pluginUniqueId = 0;
    ActionUndoInfo undo;
};

// 94
struct RemoveMidiEffectAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    ActionUndoInfo undo;
};

// 95
struct MoveMidiEffectAction
{
    int trackIndex = 0;
    int fromIndex = 0;
    int toIndex = 0;
    ActionUndoInfo undo;
};

// 96
struct PasteMidiEffectSlotsAction
{
    int trackIndex = 0;
    std::vector<MidiEffectSlotState> slots;
    int insertIndex = 0; // -1 appends
    ActionUndoInfo undo;
};

// 97
struct SetMidiEffectStateAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 98
struct SetMidiEffectBypassAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool bypass = false;
    ActionUndoInfo undo;
};

// 99
struct SetMidiEffectSoloAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool solo = false;
    ActionUndoInfo undo;
};

// 100
struct SetMidiEffectCollapsedAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 101
struct SetMidiEffectColorAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::Colour color;
    ActionUndoInfo undo;
};

// 102
struct SetMidiEffectModulatorStateAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 103
struct LoadMasterEffectAction
{
    int slotIndex = 0;
    juce::String pluginPath;
    int pluginUniqueId = 0;
    ActionUndoInfo undo;
};

// 104
struct AddMasterEffectAction
{
    bool isInternal = false;
    juce::String internalPluginId;
    juce::String name;
    juce::Colour color;
    juce::String pluginPath; // used when isInternal is false
    int insertIndex = 0;     // -1 appends
    juce::var initialState;
    ActionUndoInfo undo;
};

// 105
struct RemoveMasterEffectAction
{
    int slotIndex = 0;
    ActionUndoInfo undo;
};

// 106
struct PasteMasterEffectSlotsAction
{
    std::vector<EffectSlotState> slots;
    int insertIndex = 0; // -1 appends
    ActionUndoInfo undo;
};

// 107
struct MoveMasterEffectAction
{
    int fromIndex = 0;
    int toIndex = 0;
    ActionUndoInfo undo;
};

// 108
struct SetMasterEffectPropertiesAction
{
    int slotIndex = 0;
    juce::String name;
    juce::Colour color; // grey 0xff808080 keeps the slot colour
    float mixLevel = 0.0f;
    float pan = 0.0f;
    ActionUndoInfo undo;
};

// 109
struct SetMasterEffectMuteAction
{
    int slotIndex = 0;
    bool mute = false;
    ActionUndoInfo undo;
};

// 110
struct SetMasterEffectSoloAction
{
    int slotIndex = 0;
    bool solo = false;
    ActionUndoInfo undo;
};

// 111
struct SetMasterInternalEffectStateAction
{
    int slotIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 112
struct SetMasterEffectModulatorStateAction
{
    int slotIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 113
struct SetMasterInternalEffectCollapsedAction
{
    int slotIndex = 0;
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 114
struct SetMasterVSTEffectCollapsedAction
{
    int slotIndex = 0;
    bool collapsed = false;
    ActionUndoInfo undo;
};
} // namespace VirodadStore
