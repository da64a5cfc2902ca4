/*
 * Decides by value whether two effect slots of the same kind hold the same settings. An audio
 * slot's mix level and pan go through nearlyEqual, and the juce::var members go through
 * varDeepEquals, because juce::var's own == compares objects by pointer.
 */
#include "store/DeviceSlotState.h"

#include "Common/VarDeepEquals.h"
#include "store/StateCompare.h"

namespace VirodadStore
{
using Virodad::varDeepEquals;

bool operator== (const EffectSlotState& a, const EffectSlotState& b)
{
    // Each field needs a term here: one left out would let two slots that differ only in it count
    // as equal.
    return a.uid == b.uid && a.pluginPath == b.pluginPath && a.pluginUniqueId == b.pluginUniqueId &&
           a.pluginStateBase64 == b.pluginStateBase64 && a.name == b.name && a.color == b.color &&
           nearlyEqual (a.mixLevel, b.mixLevel) && nearlyEqual (a.pan, b.pan) && a.mute == b.mute && a.solo == b.solo &&
           a.iconFileName == b.iconFileName && a.isInternal == b.isInternal &&
           a.internalPluginId == b.internalPluginId && varDeepEquals (a.internalState, b.internalState) &&
           a.internalCollapsed == b.internalCollapsed && a.vstCollapsed == b.vstCollapsed &&
           varDeepEquals (a.modulatorSlots, b.modulatorSlots) && a.modulatorsPanelOpen == b.modulatorsPanelOpen &&
           a.sidechainSourceTrackId == b.sidechainSourceTrackId && a.sidechainInputName == b.sidechainInputName;
}

bool operator== (const MidiEffectSlotState& a, const MidiEffectSlotState& b)
{
    // This slot type has no float fields, so only the two var members need more than plain ==.
    return a.uid == b.uid && a.internalPluginId == b.internalPluginId && a.pluginPath == b.pluginPath &&
           a.pluginUniqueId == b.pluginUniqueId && a.pluginStateBase64 == b.pluginStateBase64 && a.name == b.name &&
           a.color == b.color && a.bypass == b.bypass && a.solo == b.solo && a.collapsed == b.collapsed &&
           varDeepEquals (a.state, b.state) && varDeepEquals (a.modulatorSlots, b.modulatorSlots) &&
           a.modulatorsPanelOpen == b.modulatorsPanelOpen;
}
} // namespace VirodadStore
