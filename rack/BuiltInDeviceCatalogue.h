#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

namespace Virodad::Rack
{
// The browser categories of the built-in devices, by type id. A device
// without an entry has none; the lists below take the devices themselves
// from the registries, so an entry without a registered device never shows.
using DeviceCategories = std::map<juce::String, juce::StringArray>;
const DeviceCategories& builtInAudioEffects();
const DeviceCategories& builtInInstruments();
const DeviceCategories& builtInMidiEffects();

// One device entry of the browser; `id` is the rack's drop id.
struct BuiltInDeviceInfo
{
    juce::String name, id;
    std::vector<std::pair<int, juce::String>> presets;
    juce::StringArray categories;
    int index = 0;
};

// Every registered built-in effect and MIDI effect in registration order,
// with the ids "internal-effect:" and "internal-midi-effect:" and the type id.
std::vector<BuiltInDeviceInfo> listBuiltInAudioEffectDevices();
std::vector<BuiltInDeviceInfo> listBuiltInMidiEffectDevices();
// The available built-in instruments (type id, display name) as entries
// with the id "internal-instrument:" and the type id.
std::vector<BuiltInDeviceInfo>
listBuiltInInstrumentDevices (const std::vector<std::pair<juce::String, juce::String>>& available);

} // namespace Virodad::Rack
