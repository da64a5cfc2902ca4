#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// A hosted plug-in's parameters as the lists users pick from: automation
// lanes and modulation targets ("vst:<index>"). Both keep the plug-in's
// order with ungrouped parameters first and each group together, and hide
// what the plug-in marks as not automatable. Message thread.
namespace Virodad::HostedParameterList
{
struct Entry
{
    int index = 0;
    juce::String name, group;
    bool automatable = false, isBypass = false;
};

struct ModulationTarget
{
    juce::String id, name, group;
    bool inUse = false;
};

std::vector<Entry> fromPlugin (const juce::AudioPluginInstance& plugin);
// The same for any processor (the plug-in's form calls it).
std::vector<Entry> fromProcessor (const juce::AudioProcessor& processor);
std::vector<Entry> offeredForAutomation (const std::vector<Entry>& entries, const std::function<bool (int)>& isInUse);
std::vector<Entry> offeredForModulation (const std::vector<Entry>& entries, const std::function<bool (int)>& isInUse);
juce::String parameterId (int index);
std::vector<ModulationTarget> modulationTargets (const juce::AudioPluginInstance& plugin, int modulatableCount,
                                                 const std::function<bool (int)>& isInUse);
std::vector<ModulationTarget> modulationTargetsOf (const std::vector<Entry>& entries, int modulatableCount,
                                                   const std::function<bool (int)>& isInUse);
} // namespace Virodad::HostedParameterList
