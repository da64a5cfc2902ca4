#pragma once

#include <juce_core/juce_core.h>

// The state a newly made editor of a built-in effect (or MIDI effect) holds:
// what a slot of that type starts from. An empty var when the type is
// unknown or has no editor. Message thread (it builds and drops an editor).
juce::var freshEffectState (const juce::String& typeId);
juce::var freshMidiEffectState (const juce::String& typeId);
