#pragma once

// A track's instrument and its chain of audio effect slots.
// Records are plain values: payload first, the undo head last. Scalars start
// at zero; whoever builds a record sets every field it means.

#include "store/ActionUndoInfo.h"
#include "store/AppState.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace VirodadStore
{
// 63
struct LoadInstrumentAction
{
    int trackIndex = 0;
    juce::String pluginPath;
    int pluginUniqueId = 0;
    ActionUndoInfo undo;
};

// 64
struct LoadEffectAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::String pluginPath;
    int pluginUniqueId = 0;
    ActionUndoInfo undo;
};

// 65
struct AddEffectAction
{
    int trackIndex = 0;
    int insertIndex = 0; // -1 appends
    ActionUndoInfo undo;
};

// 66
struct RemoveInstrumentAction
{
    int trackIndex = 0;
    ActionUndoInfo undo;
};

// 67
struct LoadInternalInstrumentAction
{
    int trackIndex = 0;
    juce::String instrumentId;
    juce::var initialState;
    ActionUndoInfo undo;
};

// 68
struct SetInternalInstrumentStateAction
{
    int trackIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 69
struct SetInternalInstrumentVisualStateAction
{
    int trackIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 70
struct SetInstrumentModulatorStateAction
{
    int trackIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 71
struct RemoveEffectAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    ActionUndoInfo undo;
};

// 72
struct PasteEffectSlotsAction
{
    int trackIndex = 0;
    std::vector<EffectSlotState> slots;
    int insertIndex = 0; // -1 appends
    ActionUndoInfo undo;
};

// 73
struct MoveEffectAction
{
    int trackIndex = 0;
    int fromIndex = 0;
    int toIndex = 0;
    ActionUndoInfo undo;
};

// 74
struct SetEffectPropertiesAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::String name;
    juce::Colour color; // grey 0xff808080 keeps the slot colour
    float mixLevel = 0.0f;
    float pan = 0.0f;
    ActionUndoInfo undo;
};

// 75
struct SetEffectColorAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::Colour color;
    ActionUndoInfo undo;
};

// 76
struct SetEffectMuteAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool mute = false;
    ActionUndoInfo undo;
};

// 77
struct SetEffectSoloAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool solo = false;
    ActionUndoInfo undo;
};

// 78
struct SetEffectSidechainSourceAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::int64 sourceTrackId = 0;
    juce::String sourceInputName;
    ActionUndoInfo undo;
};

// 79
struct SetInstrumentAuxOutputTargetsAction
{
    int trackIndex = 0;
    int busIndex = 0; // auxiliary output 0..15
    std::vector<juce::int64> targets;
    ActionUndoInfo undo;
};

// 80
struct SetInstrumentSidechainSourceAction
{
    int trackIndex = 0;
    juce::int64 sourceTrackId = 0;
    juce::String sourceInputName;
    ActionUndoInfo undo;
};

// 81
struct SetEffectIconAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::String iconFileName;
    ActionUndoInfo undo;
};

// 82
struct AddInternalEffectAction
{
    int trackIndex = 0;
    juce::String internalPluginId;
    int insertIndex = 0; // -1 appends
    juce::var initialState;
    ActionUndoInfo undo;
};

// 83
struct SetInternalEffectStateAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 84
struct SetEffectModulatorStateAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    juce::var newState;
    ActionUndoInfo undo;
};

// 85
struct SetEffectModulatorsOpenAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool open = false;
    ActionUndoInfo undo;
};

// 86
struct SetMidiEffectModulatorsOpenAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool open = false;
    ActionUndoInfo undo;
};

// 87
struct SetMasterEffectModulatorsOpenAction
{
    int slotIndex = 0;
    bool open = false;
    ActionUndoInfo undo;
};

// 88
struct SetInstrumentModulatorsOpenAction
{
    int trackIndex = 0;
    bool open = false;
    ActionUndoInfo undo;
};

// 89
struct SetInternalEffectCollapsedAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 90
struct SetVSTEffectCollapsedAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool collapsed = false;
    ActionUndoInfo undo;
};

// 91
struct SetInternalEffectBypassAction
{
    int trackIndex = 0;
    int slotIndex = 0;
    bool bypassed = false;
    ActionUndoInfo undo;
};
} // namespace VirodadStore
