#pragma once

#include <juce_core/juce_core.h>

// Small look-ups the shell offers its parts.

// The name a built-in instrument is shown by: its registry display name, or
// the id itself when there is none. Any thread once the registry is filled.
juce::String instrumentDisplayNameFor (const juce::String& instrumentId);

// Where the cloud library's samples are kept: Documents/Virodad/cloud, a
// file per key. The browser's previews and the cloud projects share it.
juce::File getCloudCacheFolder();
