#pragma once

// Tolerant readers for properties of a JSON object. None of them fails: a
// missing object, property or usable value gives the caller's default.
// Range checks are the caller's job.

#include <juce_core/juce_core.h>

namespace Virodad
{
bool readJsonBool (const juce::var& object, juce::StringRef key, bool defaultValue);
int readJsonInt (const juce::var& object, juce::StringRef key, int defaultValue);
juce::int64 readJsonInt64 (const juce::var& object, juce::StringRef key, juce::int64 defaultValue);
float readJsonFloat (const juce::var& object, juce::StringRef key, float defaultValue);
// readJsonFloat, a non-finite value as the default, then clamped into minimum..maximum.
float readJsonFloatInRange (const juce::var& object, juce::StringRef key, float defaultValue, float minimum, float maximum);
double readJsonDouble (const juce::var& object, juce::StringRef key, double defaultValue);
juce::String readJsonString (const juce::var& object, juce::StringRef key, const juce::String& defaultValue);
} // namespace Virodad
