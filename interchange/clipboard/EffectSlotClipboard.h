#pragma once

#include "store/DeviceSlotState.h"

#include <juce_core/juce_core.h>

#include <vector>

class EffectSlot;
class MidiEffectSlot;

// Copied effect and MIDI-effect slots as clipboard values in the project
// file's slot form, a hosted plug-in carrying its running instance's current
// state. Message thread; the caller holds the chain's slot lock for the call.
std::vector<juce::var> effectSlotsToClipboardVars (const std::vector<VirodadStore::EffectSlotState>& records,
                                                   const juce::OwnedArray<EffectSlot>* liveSlots,
                                                   const std::vector<int>& indices);
std::vector<juce::var> midiEffectSlotsToClipboardVars (const std::vector<VirodadStore::MidiEffectSlotState>& records,
                                                       const juce::OwnedArray<MidiEffectSlot>* liveSlots,
                                                       const std::vector<int>& indices);
