#pragma once

// The searchable list of parameters a modulation or automation target is
// picked from: options grouped by plug-in and sub-group, every search word
// must match. Choosing dismisses the picker first, then calls back with a
// copy of the option (so the callback may open another picker). The newest
// picker is the process-wide open one until it goes. Message thread.

#include "widgets/AutomationParamRows.h"
#include "widgets/SelectorComponentBase.h"

#include <functional>
#include <vector>

class AutomationParamSelectorComponent : public SelectorComponentBase
{
public:
    using Option = Virodad::AutomationParamOption;

    AutomationParamSelectorComponent (std::vector<Option> options, std::function<void (const Option&)> onChosen);
    ~AutomationParamSelectorComponent() override;

    static AutomationParamSelectorComponent* getOpenPicker();

    void rebuildEntries() override;
    bool isItemEmphasised (int item) override;
    bool isItemStarred (int) override { return false; }
    void itemChosen (int item) override;
    juce::String getItemTag (int item) override;

    // Chooses the first option row whose lower-cased label contains the
    // lower-cased text, as a click would; false when none does.
    bool pickFirstMatching (const juce::String& lowerCaseText);
    // Shows the text in the search field and filters at once, without the
    // typing pause.
    void setSearchTextNow (const juce::String& text);

private:
    std::vector<Option> options;
    std::function<void (const Option&)> onChosen;
};
