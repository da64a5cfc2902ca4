/*
 * Turns built-in MIDI effects and scanned plug-ins into one list of options and opens it as a
 * call-out. Stars are looked up in the caller's key set while the list is built, and the finished
 * vector moves into the picker. Choices, star changes and filter changes come back through the
 * callbacks passed in, so nothing is kept here between calls.
 */
#include "widgets/MidiEffectPicker.h"

#include "widgets/PluginTypeFilter.h"

#include "Common/DeviceStarKey.h"

namespace Virodad
{
std::vector<EffectSelectorComponent::Option>
    buildMidiEffectOptions (const std::vector<std::pair<juce::String, juce::String>>& builtIns,
                            const std::vector<PluginCatalogueSummary>& plugins,
                            const std::set<juce::String>& starredKeys)
{
    std::vector<EffectSelectorComponent::Option> options;
    // An empty key counts as unstarred, even if the set itself holds an empty string.
    auto starred = [&] (const juce::String& key) { return key.isNotEmpty() && starredKeys.count (key) > 0; };
    for (const auto& [typeId, displayName] : builtIns)
    {
        EffectSelectorComponent::Option option;
        option.kind = 1;
        option.name = displayName;
        option.typeId = typeId;
        // A type id of "x" goes in as "internal-midi-effect:x". The key has to come out the same
        // each time, or a star already in starredKeys no longer matches.
        option.starKey = deviceStarKey ("midi-effect", displayName, "internal-midi-effect:" + typeId);
        option.starred = starred (option.starKey);
        options.push_back (std::move (option));
    }
    for (const auto& plugin : plugins)
    {
        EffectSelectorComponent::Option option;
        option.kind = 2;
        option.name = plugin.name;
        option.path = plugin.path;
        option.pluginUid = plugin.index;
        option.keywords = plugin.presetNames;
        option.starKey = starKeyForPluginCategory ("MidiEffect", plugin.name, plugin.path);
        option.starred = starred (option.starKey);
        options.push_back (std::move (option));
    }
    return options;
}

EffectSelectorComponent::SectionLabels midiEffectSectionLabels()
{
    return {juce::String ("MIDI Effects").toUpperCase(), juce::String ("Plugin MIDI Effects").toUpperCase()};
}

EffectSelectorComponent* showMidiEffectPicker (
    const std::vector<std::pair<juce::String, juce::String>>& builtIns,
    const std::vector<PluginCatalogueSummary>& plugins, const std::set<juce::String>& starredKeys, bool starredOnly,
    std::function<void (bool)> onStarredOnlyChanged,
    std::function<void (const EffectSelectorComponent::Selection&)> onChosen, juce::Rectangle<int> anchorArea,
    std::function<void (const juce::String&)> onStarToggled, const juce::String& hiddenTypes,
    std::function<void (const juce::String&)> onHiddenTypesChanged)
{
    auto options = buildMidiEffectOptions (builtIns, plugins, starredKeys);
    if (options.empty())
        return nullptr;
    // A width or height of zero or less leaves nothing to point at, so the mouse position stands
    // in.
    if (anchorArea.getWidth() <= 0 || anchorArea.getHeight() <= 0)
        anchorArea = juce::Rectangle<int> (1, 1).withPosition (
            juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt());
    auto picker = std::make_unique<EffectSelectorComponent> (
        std::move (options), starredOnly, std::move (onStarredOnlyChanged), std::move (onChosen),
        std::move (onStarToggled), hiddenTypes, std::move (onHiddenTypesChanged), midiEffectSectionLabels());
    // Taken before the move below, which leaves picker null. Ownership goes to launchCallOut, so
    // the caller must not delete the returned pointer or keep it beyond the picker's life.
    auto* shown = picker.get();
    SelectorComponentBase::launchCallOut (std::move (picker), anchorArea, nullptr);
    return shown;
}
} // namespace Virodad
