#pragma once

#include <juce_core/juce_core.h>

class MappedKnob;

namespace juce
{
class Slider;
}

namespace Virodad
{
// 2 decimals below 10 in magnitude, 1 below 100, else none; trailing zeros
// and then a trailing point dropped; "-0" becomes "0".
juce::String formatCompactNumber (double value);

// The knob's value as text in the unit of its text suffix ("s", "ms", "%",
// "Hz", or any other). False, leaving text alone, when the knob has a
// text-from-value function of its own.
bool formatKnobValueText (const MappedKnob& knob, double value, juce::String& text);

// Typed text back to a value in the knob's unit, for the suffixes "%", "s"
// and "ms" (a typed "s" or "ms" decides; otherwise the number is in the
// unit the current value is shown in). False for other suffixes.
bool parseKnobValueText (const MappedKnob& knob, const juce::String& text, double& value);

// The value read-out's line for a slider: its name (component name, else
// component id, else fallbackName; first letter upper case), ": " and its
// value text; the text alone without a name, empty without a text.
juce::String valueReadoutText (juce::Slider& slider, const juce::String& fallbackName);
} // namespace Virodad
