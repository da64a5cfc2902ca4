#pragma once

#include <juce_core/juce_core.h>

// The sample path of a "browser_sample" drag description (full paths only),
// the key of a "cloud_sample" one; empty for anything else.
juce::String samplePathFromBrowserDrag (const juce::var& description);
juce::String cloudSampleKeyFromDrag (const juce::var& description);
