#pragma once

#include <juce_core/juce_core.h>

// The knob's unit-aware texts (MappedKnob::formatValueWithUnit and
// MappedKnob::parseValueWithUnit) and the value read-out's line
// (MappedControlHelpers::showValueReadout) are defined in KnobValueText.cpp.

namespace Virodad
{
// 2 decimals below 10 in magnitude, 1 below 100, else none; trailing zeros
// and then a trailing point dropped; "-0" becomes "0".
juce::String formatCompactNumber (double value);
} // namespace Virodad
