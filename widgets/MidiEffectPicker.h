#pragma once

#include "widgets/EffectSelectorComponent.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace Virodad
{
// What the MIDI-effect picker knows of a scanned plug-in.
struct PluginCatalogueSummary
{
    juce::String name;
    juce::String path; // path or identifier
    juce::String category;
    juce::StringArray presetNames;
    int index = 0;
};

// Built-in MIDI effects (type id, display name) first in their order, then
// the plug-ins in theirs; each starred when its key is in starredKeys.
std::vector<EffectSelectorComponent::Option>
    buildMidiEffectOptions (const std::vector<std::pair<juce::String, juce::String>>& builtIns,
                            const std::vector<PluginCatalogueSummary>& plugins,
                            const std::set<juce::String>& starredKeys);

EffectSelectorComponent::SectionLabels midiEffectSectionLabels();

// Opens the MIDI-effect picker anchored on anchorArea (a 1 x 1 area at the
// mouse when it is empty); nothing opens when there is nothing to offer.
// Returns the picker, or null.
EffectSelectorComponent* showMidiEffectPicker (
    const std::vector<std::pair<juce::String, juce::String>>& builtIns,
    const std::vector<PluginCatalogueSummary>& plugins, const std::set<juce::String>& starredKeys, bool starredOnly,
    std::function<void (bool)> onStarredOnlyChanged,
    std::function<void (const EffectSelectorComponent::Selection&)> onChosen, juce::Rectangle<int> anchorArea,
    std::function<void (const juce::String&)> onStarToggled, const juce::String& hiddenTypes,
    std::function<void (const juce::String&)> onHiddenTypesChanged);
} // namespace Virodad
