#pragma once

#include <juce_core/juce_core.h>

namespace VirodadStore
{
class StateStore;
}

namespace Virodad
{
// A built-in instrument's preset, by its place in the preset bar's list
// (the installation's presets, then the user's): its device state goes to
// the track through the store as one undo step, with the preset's name.
// The name of the preset applied, empty when there was none to apply.
juce::String loadBuiltInInstrumentPreset (VirodadStore::StateStore& store, int trackIndex, int presetIndex);
} // namespace Virodad
