/*
 * Feeds the filtered rows to the list base class and turns a picked item back into its option.
 * Item numbers index options, while headers, separators and the "(no matches)" row carry -1, so
 * the item methods check the range before they read. The constructor registers the picker as the
 * open one and the destructor withdraws it.
 */
#include "widgets/AutomationParamSelectorComponent.h"

namespace
{
AutomationParamSelectorComponent*& openPicker()
{
    static AutomationParamSelectorComponent* picker = nullptr;
    return picker;
}
} // namespace

AutomationParamSelectorComponent::AutomationParamSelectorComponent (std::vector<Option> list,
                                                                    std::function<void (const Option&)> chosen)
    : SelectorComponentBase (false, false, nullptr, false), options (std::move (list)), onChosen (std::move (chosen))
{
    resetLayoutAndRebuild();
    openPicker() = this;
}

AutomationParamSelectorComponent::~AutomationParamSelectorComponent()
{
    // A later picker may have taken the slot: if A opens, then B, the end of A must leave B
    // registered.
    if (openPicker() == this)
        openPicker() = nullptr;
}

AutomationParamSelectorComponent* AutomationParamSelectorComponent::getOpenPicker() { return openPicker(); }

void AutomationParamSelectorComponent::rebuildEntries()
{
    entries.clear();
    for (const auto& row : Virodad::buildAutomationParamRows (options, getSearchText()))
        entries.push_back ({row.kind, row.optionIndex, row.text});
    // Rows, hit tests and the picker's size all come from the laid-out entries.
    updateColumnCount();
}

bool AutomationParamSelectorComponent::isItemEmphasised (int item)
{
    return item >= 0 && item < (int) options.size() && options[(size_t) item].highlighted;
}

juce::String AutomationParamSelectorComponent::getItemTag (int item)
{
    // The tick is given as UTF-8 bytes, which juce::String has to be told, as it takes a plain
    // char pointer for ASCII.
    return item >= 0 && item < (int) options.size() && options[(size_t) item].ticked ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93"))
                                                                                      : juce::String();
}

void AutomationParamSelectorComponent::itemChosen (int item)
{
    if (item < 0 || item >= (int) options.size())
        return;
    const auto chosen = options[(size_t) item];
    // Taking the callback out lets it run at most once and leaves the steps after the dismissal
    // with locals only, since dismissing may end this object's life.
    auto callback = std::move (onChosen);
    onChosen = nullptr;
    dismissEnclosingCallOutBox (this);
    if (callback)
        callback (chosen);
}

bool AutomationParamSelectorComponent::pickFirstMatching (const juce::String& lowerCaseText)
{
    return chooseEntryByName (lowerCaseText); // dismisses the picker, then chooses
}

void AutomationParamSelectorComponent::setSearchTextNow (const juce::String& text) { setSearchText (text); }
