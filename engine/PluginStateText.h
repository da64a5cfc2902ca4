#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A plug-in's state as Base64 text, as projects and presets store it.
// Restoring ignores a null plug-in, empty text and text that is not Base64.
void restorePluginStateFromBase64 (juce::AudioProcessor* plugin, const juce::String& base64);
juce::String pluginStateToBase64 (juce::AudioProcessor* plugin);
