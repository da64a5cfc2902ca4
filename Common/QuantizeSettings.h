#pragma once

// The piano roll's quantize options and their form in the settings file
// (element "PianoRollQuantize"), here so the settings file and the roll share
// one record. Pure; any thread.

#include <juce_core/juce_core.h>

namespace Virodad
{
struct QuantizeSettings
{
    int value = 0;      // grid value id; 0 follows the roll's snap
    int target = 0;     // 0 starts (keep lengths), 1 starts and ends, 2 ends only, 3 lengths only
    int strength = 100; // percent, 1..100
    int swing = 50;     // percent, 50 straight .. 75

    bool isDefault() const noexcept { return value == 0 && target == 0 && strength == 100 && swing == 50; }
    bool operator== (const QuantizeSettings&) const = default;
};

namespace Quantize
{
// From the root's "PianoRollQuantize" child; the defaults when there is none.
QuantizeSettings readQuantizeSettings (const juce::XmlElement* settingsRoot);
// Writes all four into the root's one "PianoRollQuantize" child.
void writeQuantizeSettings (juce::XmlElement& settingsRoot, const QuantizeSettings& settings);
} // namespace Quantize
} // namespace Virodad
