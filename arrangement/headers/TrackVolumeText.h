#pragma once

#include <juce_core/juce_core.h>

// The track header's volume knob: gain 0..2 on the fader taper, and its texts.
namespace Virodad::TrackVolume
{
constexpr double minDb = -65.0;
const double maxDb = 20.0 * std::log10 (2.0);

juce::NormalisableRange<double> gainRange();
// 0..1 fader position of a linear gain.
double gainToPosition (double gain);
// "-inf dB" at or below 0.0001, else decibels with one decimal ("0.0" near unity).
juce::String gainToText (double gain);
// Empty text is unity, "-inf" (any case) silence, else the leading number in dB; 0..2.
double textToGain (const juce::String& text);
} // namespace Virodad::TrackVolume
