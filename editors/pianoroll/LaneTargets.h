#pragma once

// What the lane under the piano roll can edit: note velocity and pan, the
// MIDI controller streams, numbered controllers and the clip automation of
// instrument and effect parameters, as one ordered, grouped list. Pure
// functions; any thread.

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

namespace Virodad::LaneTargets
{
struct Entry
{
    juce::String id, label, group;
    bool hasData = false;
    juce::String extra;
};

struct Parameter
{
    juce::String id, name;
    bool operator== (const Parameter&) const = default;
};

// "instrument:midi:cc:<n>"; 1 is the mod wheel's own id.
juce::String ccTargetId (int controller);
// The controller number of a "instrument:midi:cc:<digits>" id, else -1.
// Any number too long to parse counts as the largest int.
int controllerOfId (const juce::String& id);
// 0 velocity, 1 pan, 2 aftertouch, 3 mod wheel, 4 pitch bend, 5 anything else.
int laneModeFor (const juce::String& id);

std::vector<Entry> buildEntries (const std::vector<Parameter>& params, const std::set<juce::String>& withData,
                                 const std::map<juce::String, juce::String>& extraTexts,
                                 const std::set<int>& userControllers);
} // namespace Virodad::LaneTargets
