#pragma once

#include "widgets/PluginSelectorComponentBase.h"

#include <functional>
#include <vector>

// The effect and MIDI-effect picker: built-in devices (emphasised) under the
// first section label, plug-ins under the second, with the star filter, the
// type chips and the shared A-Z preference. A choice fires the chosen
// callback once and closes the enclosing call-out. Message thread only.
struct EffectSelectorOption
{
    int kind = 0; // 1 built-in, 2 plug-in
    juce::String name;
    juce::String path; // plug-in path or identifier
    juce::String typeId; // built-in type id
    juce::String category; // built-ins: the group they are listed under ("Other" when empty)
    int pluginUid = 0;     // plug-ins: the catalogue uid
    juce::StringArray keywords; // matched by the search too
    juce::String starKey;
    bool starred = false;
};

// What a choice hands on (namespace level so that callers can declare it ahead).
struct EffectSelectorSelection
{
    int kind = 0;
    juce::String pluginPath, typeId, name;
    int pluginUid = 0;
};

class EffectSelectorComponent : public PluginSelectorComponentBase<EffectSelectorOption>
{
public:
    using Option = EffectSelectorOption;
    using Selection = EffectSelectorSelection;

    struct SectionLabels
    {
        juce::String builtIn, plugins;
    };

    EffectSelectorComponent (std::vector<Option> options, bool starredOnly,
                             std::function<void (bool)> onStarredOnlyChanged,
                             std::function<void (const Selection&)> onChosen,
                             std::function<void (const juce::String&)> onStarToggled, const juce::String& hiddenTypes,
                             std::function<void (const juce::String&)> onHiddenTypesChanged, SectionLabels labels);

    void rebuildEntries() override;
    bool isItemEmphasised (int item) override;
    void itemChosen (int item) override;
    bool isBuiltInOption (int item) const override;
    // The plug-in's format ("VST3", "CLAP", ...) when another format holds a plug-in of its name.
    juce::String getItemTag (int item) override;

    // Ignores an index outside the options; otherwise hands the option on
    // once (the callback is taken out first) after closing the call-out.
    void selectItem (int index);

private:
    void appendBuiltIns (const juce::String& query);

    std::function<void (const Selection&)> onChosen;
    SectionLabels labels;
    std::vector<juce::String> formatTags;
};
