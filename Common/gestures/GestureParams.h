#pragma once

// The parameter rules every gesture command shares: lookups in the command's
// JSON object, numbers, and the "key" and "modifiers" syntax. Pure; any thread.
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// The named property when params is an object, else void. Names are case-sensitive.
juce::var gestureParam (const juce::var& params, const juce::String& name);
// The property as a double when it holds an int, int64 or double (a bool or a
// numeric text is no number), else fallback.
double gestureNumber (const juce::var& params, const juce::String& name, double fallback);
// Whether the parameter was given at all (a JSON null counts as given).
bool isGestureValueGiven (const juce::var& value);
// Whether the value holds an int or int64.
bool isGestureInteger (const juce::var& value);
// Whether the value holds an int, int64 or double.
bool isGestureNumber (const juce::var& value);

// "ctrl+shift+z", "Delete", "esc": false for anything else; the label reads
// like "Ctrl+Shift+Z".
bool parseGestureKey (const juce::String& text, juce::KeyPress& key, juce::String& label);
// An array of names or one text split at "+", "," and blanks; false at the
// first unknown name, which is reported in badName.
bool parseGestureModifiers (const juce::var& value, int& flags, juce::StringArray& labels, juce::String& badName);
} // namespace Virodad
