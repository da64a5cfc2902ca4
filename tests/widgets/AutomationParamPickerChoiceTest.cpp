// The automation picker's typed choice: the first option row whose label
// holds the text wins, whatever the case; a search typed from outside filters
// at once.

#include "widgets/AutomationParamSelectorComponent.h"

#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Option = AutomationParamSelectorComponent::Option;

// The ids are the names without spaces in lower case, so "Filter Cutoff" becomes "filtercutoff".
std::vector<Option> options()
{
    std::vector<Option> list;
    for (const auto* name : {"Volume", "Filter Cutoff", "Filter Resonance", "Cutoff Env"})
    {
        Option o;
        o.id = juce::String (name).removeCharacters (" ").toLowerCase();
        o.name = name;
        o.group = "Synth";
        list.push_back (o);
    }
    return list;
}

// Entries of kind 2 are the option rows; others in the list are not counted.
int optionRows (const AutomationParamSelectorComponent& picker)
{
    int rows = 0;
    for (const auto& e : picker.getEntries())
        rows += e.kind == 2 ? 1 : 0;
    return rows;
}

TEST (AutomationParamPickerChoice, FirstMatchingRowIgnoringCaseAndSearchAtOnce)
{
    VirodadTest::prepareDesktopForWindows();
    struct Case
    {
        const char* text;
        bool found;
        const char* chosenId;
    };
    // "cutoff" is in both "Filter Cutoff" and "Cutoff Env", and the earlier row wins. "pitch"
    // matches nothing, so the callback must not run and the chosen id stays empty.
    for (const auto& c : {Case {"cutoff", true, "filtercutoff"}, Case {"env", true, "cutoffenv"},
                          Case {"reso", true, "filterresonance"}, Case {"pitch", false, ""}})
    {
        juce::String chosen;
        // A new picker for each case registers itself as the open one and goes at the end of the
        // pass, which the null check after the loop relies on.
        AutomationParamSelectorComponent picker (options(), [&] (const Option& o) { chosen = o.id; });
        EXPECT_EQ (AutomationParamSelectorComponent::getOpenPicker(), &picker);
        EXPECT_EQ (picker.pickFirstMatching (c.text), c.found) << c.text;
        EXPECT_EQ (chosen, juce::String (c.chosenId)) << c.text;
    }
    EXPECT_EQ (AutomationParamSelectorComponent::getOpenPicker(), nullptr) << "a picker unregisters as it goes";

    AutomationParamSelectorComponent picker (options(), [] (const Option&) {});
    EXPECT_EQ (optionRows (picker), 4);
    // No messages are pumped before the rows are counted, so a filter that waited for a timer
    // would still show 4 rows.
    picker.setSearchTextNow ("Cutoff");
    EXPECT_EQ (picker.getSearchBox().getText(), "Cutoff");
    EXPECT_EQ (optionRows (picker), 2) << "filtered without waiting for the typing pause";
}
} // namespace
