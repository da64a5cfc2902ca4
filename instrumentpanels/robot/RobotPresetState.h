#pragma once

#include <juce_core/juce_core.h>

// What a robot preset holds: the voice, effects and level, never the
// phrases, their row settings, the selected phrase or the playing mode.
namespace RobotPresetState
{
bool isPhraseProperty (const juce::String& name);
// The engine's state without the phrase properties.
juce::var capture (const juce::var& engineState);
// The engine's state with the preset's voice, effects and level; a preset
// holding the level in either form ("volumeDb", "volume") replaces it whole.
juce::var merge (const juce::var& engineState, const juce::var& preset);
} // namespace RobotPresetState
