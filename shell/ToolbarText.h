#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// The toolbar's value texts and the signatures its selector offers.
namespace Virodad::ToolbarText
{
constexpr double minBpm = 30.0, maxBpm = 240.0;
constexpr double maxMasterGain = 1.5;

// The tempo's text is formatBpmText (widgets/ValueTexts.h).
// The number in the text clamped to 30..240 (text without a number gives 30).
double tempoFromText (const juce::String& text);

// "-inf dB" at or below 0.000001, else the gain in dB (not below -100) with one decimal.
juce::String masterGainKnobText (double gain);
// "-inf" gives 0; else decibels, -100 or less gives 0; at most 1.5.
double masterGainFromText (const juce::String& text);
// The value label: "−∞", else whole decibels with "+" above 0.
juce::String masterGainLabelText (double gain);

struct Signature
{
    int itemId, numerator, denominator;
};
extern const std::array<Signature, 11> signatures;
std::optional<Signature> signatureForItem (int itemId);
int itemForSignature (int numerator, int denominator); // 0 when not offered

extern const std::array<const char*, 12> keyNames;
extern const std::array<const char*, 13> scaleNames;

// The undo history's memory in the memory panel: "0 MB retained",
// "< 0.1 MB retained", else one decimal ("3.0 MB retained").
juce::String retainedMemoryText (juce::uint64 bytes);

// 0 "Read", 1 "Touch", 2 "Latch", 3 "Write"; anything else reads as "Read".
juce::String automationModeName (int mode);
} // namespace Virodad::ToolbarText
