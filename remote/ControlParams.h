#pragma once

// How control commands read their parameters. Only an object has properties:
// any other params value (void, array, number, text) reads as absent
// everywhere, and an explicit JSON null is the same as absent.
#include <juce_core/juce_core.h>

namespace Virodad
{
// The property when present (null gives void), else the default.
juce::var readControlParam (const juce::var& params, const juce::Identifier& name, const juce::var& fallback);
juce::var readControlParamVar (const juce::var& params, const juce::Identifier& name);
// Converted with the var rules (a boolean 0 or 1, a text its leading number); absent gives the default.
double readControlParamDouble (const juce::var& params, const juce::Identifier& name, double fallback);
// Converted to text; absent gives the empty text.
juce::String readControlParamText (const juce::var& params, const juce::Identifier& name);
bool hasControlParam (const juce::var& params, const juce::Identifier& name);

// A JSON number as a 64-bit integer; a double is truncated.
juce::int64 jsonNumberToInt64 (const juce::var& number);

// Strict forms: the value must have the JSON type.
bool readStrictNumber (const juce::var& params, const juce::Identifier& name, double& out);
// A JSON string, trimmed, not empty.
bool readStrictText (const juce::var& params, const juce::Identifier& name, juce::String& out);
// "value" must be a JSON boolean.
bool readBoolValueParam (const juce::var& params, bool& out);

// Loose forms: any value converted with the var rules.
bool readLooseBool (const juce::var& params, const juce::Identifier& name, bool fallback);
int readLooseInt (const juce::var& params, const juce::Identifier& name, int fallback);

// Track kinds: "instrument"/"midi" 0, "sample"/"audio" 1, "beats"/"drums"/"drum" 2, "bus" 3,
// or a number 0..3; void gives 0. False for anything else.
bool parseTrackKind (const juce::var& value, int& out);
// Clip kinds: "notes"/"midi" 0, "sample"/"audio" 1, "automation" 2, "beats"/"drums"/"drum" 3.
bool parseContentKind (const juce::var& value, int& out);
// One object per object element, with note, velocity, start, duration and pan
// defaulted and limited; other elements are skipped, a non-array gives [].
juce::var normaliseNoteList (const juce::var& value);
// A beat from outside that the timeline holds: finite and not past its end.
// Negative beats pass; each command moves them to 0 as it always has.
bool isTimelineBeat (double beat);
// The refusal of such a beat: "INVALID_PARAM" "<what> must lie within the first 1048576 beats".
juce::var offTimelineBeat (const juce::String& what);
// A setting's "unset" value: within 1e-9 of -1 (the adaptive grid snap, for one).
bool isUnsetSentinel (double value);
} // namespace Virodad
