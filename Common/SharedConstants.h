#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Numeric and text constants that several source files share.

// Normalises curves shaped with tanh (x * 2.5) to reach 1.
inline const float TanhCurveNorm = 1.0f / std::tanh (2.5f);

namespace GateReleaseCurve
{
// The gate's release step shrinks to 0.16 of full speed from 6 dB of
// reduction on: the step is scaled by 2 ^ (min (r / 6, 1) * log2Floor).
inline const float log2Floor = std::log2 (0.16f);
} // namespace GateReleaseCurve

// Engine code reads a missing name as this.
inline const juce::String SharedEmptyString;

// Key labels of the Nordic typing-keyboard layout.
namespace NordicKeyLabels
{
inline const juce::String acute = juce::String::charToString (0x00B4);
inline const juce::String aRing = juce::String::charToString (0x00C5);
inline const juce::String diaeresis = juce::String::charToString (0x00A8);
inline const juce::String oDiaeresis = juce::String::charToString (0x00D6);
inline const juce::String aDiaeresis = juce::String::charToString (0x00C4);
} // namespace NordicKeyLabels

// Between a scale or chord chip's label and its secondary label.
inline const juce::String chordChipSeparator{"  "};
