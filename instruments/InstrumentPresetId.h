#pragma once

#include <juce_core/juce_core.h>

// The id a built-in instrument's presets are filed under: the alias its
// registry entry carries (its tag) when it has one, else the instrument id
// itself. Message thread (the registry is filled at start-up).
juce::String resolveInstrumentPresetId (const juce::String& instrumentId);
