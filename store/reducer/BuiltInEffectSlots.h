#pragma once

// Names and colours that new built-in effect slots get, shared by the track
// and master chains.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace VirodadStore
{
// The type id a slot stores: "eq3" is kept as "eqcurve3".
juce::String storedEffectTypeId (const juce::String& typeId);

// The fixed slot name of a built-in type the rack knows by name ("EQ Curve",
// "Limiter", ...); nothing for any other id.
std::optional<juce::String> knownEffectSlotName (const juce::String& typeId);

// The theme colour of a type with a fixed slot name; nothing for other ids.
std::optional<juce::Colour> knownEffectSlotColour (const juce::String& typeId);

// The primary accent blended towards the secondary by (position mod 7) / 7,
// so neighbouring plug-in slots differ.
juce::Colour accentBlendColour (int position);
} // namespace VirodadStore
