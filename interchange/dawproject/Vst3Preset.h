#pragma once

#include <juce_core/juce_core.h>

// The ".vstpreset" container and the conversion between it and the plug-in
// state text the hosting layer keeps for a VST3 plug-in hosted through JUCE.
// Pure functions on memory; a failure is an empty result.
namespace Virodad
{
struct Vst3PresetContents
{
    bool valid = false; // recognised, with a non-empty component state
    juce::String classId;
    juce::MemoryBlock componentState;
    juce::MemoryBlock controllerState;
    bool hasController = false;
};

// A class id that is not 32 characters long is written as 32 "0".
juce::MemoryBlock makeVst3PresetFile (const juce::String& classId, const juce::MemoryBlock& componentState,
                                      const juce::MemoryBlock& controllerState);
Vst3PresetContents parseVst3PresetFile (const juce::MemoryBlock& bytes);

juce::MemoryBlock pluginStateToVst3Preset (const juce::String& stateText, const juce::String& classId);
juce::String vst3PresetToPluginState (const juce::MemoryBlock& bytes);
} // namespace Virodad
