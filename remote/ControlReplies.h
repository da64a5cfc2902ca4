#pragma once

// The reply shapes every control command answers with, and the rules shared by
// the bridge and the executor: which methods only read, and what counts as a
// JSON number.
#include <juce_core/juce_core.h>

namespace Virodad
{
// {"ok": false, "error": {"code", "message"}}, properties in that order.
juce::var makeControlError (const juce::String& code, const juce::String& message);
// {"ok": true, "data": data}; a void data is written as null.
juce::var makeControlSuccess (const juce::var& data = {});
// The same builder under the name the command families use.
inline juce::var makeControlResult (const juce::var& data = {}) { return makeControlSuccess (data); }

juce::var replyExportInProgress();

// Exactly the methods that may still run while an audio export is going;
// compared whole and case-sensitively.
bool isReadOnlyControlMethod (const juce::String& method);
// Methods only a program started with "--test" answers: the test harness,
// signing in with a given token, writing and reading image files.
bool isTestOnlyControlMethod (const juce::String& method);

// An integer, a 64-bit integer or a double; texts and booleans are not.
bool isNumericValue (const juce::var& value);

// True for a reply built by makeControlError.
bool isControlError (const juce::var& reply);
} // namespace Virodad
