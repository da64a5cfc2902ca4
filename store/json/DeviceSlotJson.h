#pragma once

#include "store/DeviceSlotState.h"

#include <juce_core/juce_core.h>

namespace VirodadStore
{
// Slot colours are written as lower-case ARGB hex text. A slot read without a
// uid gets a fresh random one.
juce::var effectSlotStateToVar (const EffectSlotState& slot);
EffectSlotState effectSlotStateFromVar (const juce::var& object);

juce::var midiEffectSlotStateToVar (const MidiEffectSlotState& slot);
MidiEffectSlotState midiEffectSlotStateFromVar (const juce::var& object);
} // namespace VirodadStore
