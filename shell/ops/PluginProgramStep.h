#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Virodad
{
// Selects the program and tells the plug-in's listeners that its programs,
// parameters and latency may have changed. Message thread.
void selectPluginProgram (juce::AudioPluginInstance& plugin, int program);

// Steps the program by delta, wrapping both ways (a negative current program
// counts as 0); nothing without programs or when the step lands where it was.
void stepPluginProgram (juce::AudioPluginInstance& plugin, int delta);
} // namespace Virodad
