#pragma once

#include <juce_core/juce_core.h>

// The name a built-in instrument is shown by: its registry display name, or
// the id itself when there is none. Any thread once the registry is filled.
juce::String instrumentDisplayNameFor (const juce::String& instrumentId);
