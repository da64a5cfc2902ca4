#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Display names of built-in audio and MIDI effects by type id. The effect
// registries fill this when they register their types; the state model only
// reads it, so it needs neither the registries nor their editors.
namespace Virodad::DeviceDisplayNames
{
void registerEffectName (const juce::String& typeId, const juce::String& displayName);
void registerMidiEffectName (const juce::String& typeId, const juce::String& displayName);

// Nothing for an id that no registry has named.
std::optional<juce::String> effectName (const juce::String& typeId);
std::optional<juce::String> midiEffectName (const juce::String& typeId);

// Forgets every name (tests).
void clear();
} // namespace Virodad::DeviceDisplayNames
