#pragma once

#include "widgets/InstrumentOptions.h"
#include "widgets/PluginSelectorComponentBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

// The instrument picker: built-in instruments under "INTERNAL", grouped by
// category ("Other" last), then the hosted plug-ins, or one A-Z list of both;
// search on names and keywords, the star filter and the type chips. A choice
// is reported once and closes the enclosing call-out. Message thread only.

class InstrumentSelectorComponent : public PluginSelectorComponentBase<Virodad::InstrumentOptions::Option>
{
public:
    using Option = Virodad::InstrumentOptions::Option;
    using PluginMenuEntry = Virodad::InstrumentOptions::PluginMenuEntry;
    using Selection = InstrumentSelectorSelection;

    // The built-in instruments of the registry in its order, then the
    // entries, each starred when its key is among the favourites.
    static std::vector<Option> buildOptions (const std::vector<PluginMenuEntry>& entries,
                                             const std::set<juce::String>& favourites);

    InstrumentSelectorComponent (std::vector<Option> options, bool starredOnly,
                                 std::function<void (bool)> onStarredOnlyChanged,
                                 std::function<void (const Selection&)> onSelection,
                                 std::function<void (const juce::String&)> onStarToggled,
                                 const juce::String& hiddenTypes,
                                 std::function<void (const juce::String&)> onHiddenTypesChanged);

    void rebuildEntries() override;
    bool isItemEmphasised (int item) override;
    juce::String getItemTag (int item) override;
    void itemChosen (int item) override;
    bool isBuiltInOption (int item) const override;

    // Builds the picker and shows it in a call-out pointing at the screen area.
    static void launch (std::unique_ptr<InstrumentSelectorComponent> picker, juce::Rectangle<int> screenArea);

private:
    std::function<void (const Selection&)> onSelection;
    std::vector<juce::String> badges; // per option, fixed with the options
};

// Opens the instrument picker over the built-in instruments and the given
// plug-in entries in a call-out at the options' target area (the target
// component's screen bounds when the area is empty). Message thread only.
struct InstrumentSelectionPopup
{
    // What the caller gets for a choice: 0 none, 1 plug-in (path and number),
    // 2 built-in (id), 3 browse.
    struct Selection
    {
        int kind = 0;
        juce::String path, builtInId;
        int pluginNumber = 0;
    };

    static void show (std::vector<Virodad::InstrumentOptions::PluginMenuEntry> entries,
                      const std::set<juce::String>& starredKeys, bool starredOnly,
                      std::function<void (bool)> onStarredOnlyChanged,
                      std::function<void (const Selection&)> onSelection, const juce::PopupMenu::Options& options,
                      std::function<void (const juce::String&)> onStarToggled, const juce::String& hiddenTypes,
                      std::function<void (const juce::String&)> onHiddenTypesChanged);
};
