#pragma once

#include <juce_core/juce_core.h>

// The named property of a JSON object; void when the value is not an object
// or has no such property. Never fails.
juce::var getVarProperty (const juce::var& value, const juce::Identifier& name);
