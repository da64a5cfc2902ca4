#pragma once

#include <juce_core/juce_core.h>

#include <utility>

// What a robot preset holds: the voice, effects and level, never the
// phrases, their row settings, the selected phrase or the playing mode.
namespace RobotPresetState
{
bool isPhraseProperty (const juce::String& name);
// The engine's state without the phrase properties.
juce::var capturePresetState (const juce::var& engineState);
// The engine's state with the preset's voice, effects and level; a preset
// holding the level in either form ("volumeDb", "volume") replaces it whole.
juce::var merge (const juce::var& engineState, const juce::var& preset);
// A voice preset: "pitch", "formantShift", "speed", "volumeDb" (from the
// linear volume; -60 for silence), "reverb", "delay".
juce::var makeRobotPresetState (double pitch, double formantShift, double speed, double reverb, double delay, double volume);
// The four factory presets, in the order they are written.
juce::Array<std::pair<juce::String, juce::var>> factoryPresets();
} // namespace RobotPresetState
