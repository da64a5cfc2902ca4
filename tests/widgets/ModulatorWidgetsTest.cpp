/*
 * Checks the small widgets used to pick modulation settings: the grouped parameter list and its
 * picker, the waveform bar and a combo box that follows the mouse wheel. Four sample options feed
 * both the row builder and the picker, so the list tests and the picker tests rest on the same
 * groups and flags. Mouse and wheel handlers are called directly with made-up events.
 */
#include "support/MouseEvents.h"
#include "widgets/AutomationParamRows.h"
#include "widgets/AutomationParamSelectorComponent.h"
#include "widgets/WaveformSelectorBar.h"
#include "widgets/WheelComboBox.h"

#include <gtest/gtest.h>

using Virodad::AutomationParamOption;

namespace
{
// The options differ on purpose: two share a group and sub-group, Level has only a group, and
// Drive has neither. Their flags are given by position, so a new field in the struct can shift
// them silently.
std::vector<AutomationParamOption> pluginOptions()
{
    std::vector<AutomationParamOption> o (4);
    o[0] = {"vst:0", "Cutoff", "Synth", false, false, false, false, "Filter"};
    o[1] = {"vst:1", "Resonance", "Synth", false, true, false, false, "Filter"};
    o[2] = {"vst:2", "Level", "Synth", true, false, false, true, ""};
    o[3] = {"vst:3", "Drive", "", false, false, false, false, ""};
    return o;
}

// Flattens rows to "kind:text" joined by bars. In the expected strings 0 is a group heading or the
// no-match line, 1 a sub-group, 2 a parameter and 3 a divider without text.
juce::String describe (const std::vector<Virodad::AutomationParamRow>& rows)
{
    juce::StringArray out;
    for (const auto& r : rows)
        out.add (juce::String (r.kind) + ":" + r.text);
    return out.joinIntoString ("|");
}
} // namespace

TEST (AutomationParamRows, GroupsSubGroupsAndSearchWords)
{
    const auto options = pluginOptions();
    // Headings turn to capitals. A divider closes the Filter sub-group before Level, and another
    // sets off Drive, which has no group to name.
    EXPECT_EQ (describe (Virodad::buildAutomationParamRows (options, "")),
               "0:SYNTH|1:Filter|2:Cutoff|2:Resonance|3:|2:Level *|3:|2:Drive");
    struct Case
    {
        const char* search;
        const char* rows;
    };
    // Every word must match, but in any of the texts: "filter" is found in the sub-group and "res"
    // in the name. Case and outer spaces do not count. Searching by ID finds Level, which has
    // flags set, but not Cutoff, which has none.
    for (const auto& c : {Case{"filter res", "0:SYNTH|1:Filter|2:Resonance"}, Case{"  CUT  ", "0:SYNTH|1:Filter|2:Cutoff"},
                          Case{"vst:2", "0:SYNTH|2:Level *"}, Case{"vst:0", "0:(no matches)"},
                          Case{"nothing here", "0:(no matches)"}})
        EXPECT_EQ (describe (Virodad::buildAutomationParamRows (options, c.search)), c.rows) << c.search;
}

TEST (WaveformSelectorBar, StepsThroughAllowedIdsWithWrap)
{
    WaveformSelectorBar bar;
    bar.allowedIds = {1, 2, 4};
    bar.setWaveform (4);
    // Steps follow the display order, not the numeric order of allowedIds: from 4, forward gives 2
    // and back gives 1.
    bar.step (1);
    EXPECT_EQ (bar.getWaveform(), 2);
    bar.setWaveform (4);
    bar.step (-1);
    EXPECT_EQ (bar.getWaveform(), 1);
}

TEST (WaveformSelectorBar, ArrowZonesStepAndTheMiddleReportsItsX)
{
    WaveformSelectorBar bar;
    bar.allowedIds = {1, 2, 4};
    bar.setWaveform (1);
    bar.setBounds (0, 0, 200, 40);
    int changes = 0, clickedAt = -1;
    bar.onChange = [&changes] { ++changes; };
    bar.onBarClicked = [&clickedAt] (const juce::MouseEvent&, int x) { clickedAt = x; };
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {190.0f, 20.0f})); // the display order runs 1, 4, 2
    EXPECT_EQ (bar.getWaveform(), 4);
    EXPECT_EQ (clickedAt, -1);
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {100.0f, 20.0f}));
    EXPECT_EQ (clickedAt, 100);
    EXPECT_EQ (bar.getWaveform(), 4);
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {5.0f, 20.0f}));
    EXPECT_EQ (bar.getWaveform(), 1);
    // Only the two arrow presses changed the waveform; the press in the middle just reported its
    // x.
    EXPECT_EQ (changes, 2);
}

// A bar too narrow for its icon still shows its panel and both arrows.
TEST (WaveformSelectorBar, ANarrowBarStillDrawsItsPanel)
{
    WaveformSelectorBar bar;
    bar.setBounds (0, 0, 30, 20);
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
    }
    // The image starts fully transparent, so any alpha here proves that the panel was painted.
    EXPECT_GT (image.getPixelAt (15, 3).getAlpha(), 0);
}

TEST (WheelComboBox, WheelEventsAccumulateIntoSteps)
{
    Virodad::WheelComboBox box;
    box.addItem ("A", 1);
    box.addItem ("B", 2);
    box.addItem ("C", 3);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 100, 20);
    juce::MouseWheelDetails wheel{};
    // A negative delta moves towards later items; two moves of -0.35 take the selection from 1 to
    // 3.
    wheel.deltaY = -0.35f;
    const auto e = VirodadTest::mouseEventOn (box, {10.0f, 10.0f});
    box.mouseWheelMove (e, wheel);
    box.mouseWheelMove (e, wheel);
    EXPECT_EQ (box.getSelectedId(), 3);
}

TEST (AutomationParamSelector, SearchChooseAndTheOpenPicker)
{
    juce::String chosen;
    {
        AutomationParamSelectorComponent picker (pluginOptions(), [&chosen] (const AutomationParamOption& o) { chosen = o.id; });
        EXPECT_EQ (AutomationParamSelectorComponent::getOpenPicker(), &picker);
        picker.setSearchText ("reso");
        // Called directly, so that the entries reflect the new search text before they are read.
        picker.rebuildEntries();
        ASSERT_EQ (picker.getEntries().back().label, "Resonance");
        EXPECT_EQ (picker.getItemTag (1), juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93")));
        EXPECT_TRUE (picker.isItemEmphasised (2));
        picker.itemChosen (picker.getEntries().back().itemIndex);
        EXPECT_EQ (chosen, "vst:1");
        picker.itemChosen (1); // the callback was taken out
        EXPECT_EQ (chosen, "vst:1");
        {
            // A newer picker takes over as the open one. When it goes, the older picker is not
            // restored, although it still exists, so the result is null.
            AutomationParamSelectorComponent newer ({}, nullptr);
            EXPECT_EQ (AutomationParamSelectorComponent::getOpenPicker(), &newer);
        }
        EXPECT_EQ (AutomationParamSelectorComponent::getOpenPicker(), nullptr);
    }
    EXPECT_EQ (AutomationParamSelectorComponent::getOpenPicker(), nullptr);
}
