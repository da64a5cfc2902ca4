#pragma once

#include <juce_core/juce_core.h>

// The sample path of a "browser_sample" drag description (full paths only),
// the key of a "cloud_sample" one; empty for anything else.
juce::String samplePathFromBrowserDrag (const juce::var& description);
juce::String cloudSampleKeyFromDrag (const juce::var& description);

// The sample drop test of the sampler's and slicer's displays: any offered file
// ending in .wav, .aif, .aiff, .mp3, .flac or .ogg (any case); an item dragged
// from the browser with a sample path or from the cloud with a key.
bool offersSampleFile (const juce::StringArray& files);
bool offersSampleItem (const juce::var& description);
