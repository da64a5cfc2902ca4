/*
 * Checks how tooltip text is put together and silenced, and how controller messages move a combo
 * box's selection. A command id stored in a component's properties is looked up through a global
 * provider, and the shortcut found is added to the tip. That provider is shared, so the test that
 * sets it clears it at the end.
 */
#include "widgets/ThemedComboBox.h"
#include "widgets/TooltipProvider.h"

#include "support/DesktopWindows.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
TEST (TooltipProvider, ShortcutGoesAtTheEndOfTheFirstLine)
{
    juce::Component c;
    // The provider knows only "save". For "open" it returns an empty text, and the tip then stays
    // without brackets.
    Virodad::shortcutTextProvider() = [] (const juce::String& id) { return id == "save" ? "Ctrl+S" : ""; };
    EXPECT_EQ (Virodad::withShortcutForComponent ("Save", c), "Save");
    c.getProperties().set ("virodadCommandId", "save");
    EXPECT_EQ (Virodad::withShortcutForComponent ("Save\nWrites the project", c), "Save (Ctrl+S)\nWrites the project");
    c.getProperties().set ("virodadCommandId", "open");
    EXPECT_EQ (Virodad::withShortcutForComponent ("Open", c), "Open");
    Virodad::shortcutTextProvider() = nullptr;
}

TEST (TooltipProvider, AWheelTurnSilencesTips)
{
    VirodadTest::prepareDesktopForWindows(); // the tooltip window opens the display
    juce::Component parent;
    juce::Label label;
    label.setTooltip ("Gain");
    parent.addAndMakeVisible (label);
    Virodad::TooltipProvider tips (&parent);
    // The base window's own tip needs a foreground process, which a bare X server may not give.
    tips.mouseWheelMove (VirodadTest::mouseEventOn (label, {}), {});
    EXPECT_EQ (tips.getTipFor (label), "");

    tips.customTip = [] (juce::Component&, juce::String& tip)
    {
        tip = "custom";
        return true;
    };
    // The custom tip still answers after the wheel turn that silenced the label's own tip.
    EXPECT_EQ (tips.getTipFor (label), "custom");
}

TEST (MappedComboBox, ControllerLinksStepTheSelection)
{
    VirodadTest::prepareDesktopForWindows();
    Virodad::ThemedControls::ComboBox box;
    box.addItem ("Low", 1);
    box.addItem ("High", 2);
    MappedControlHelpers::ControllerLinkUiState link;
    // The default link listens to controller 1 on channel 1. With two items, 127 selects the last
    // and 0 the first.
    box.applyLinksFromDialog ({link});
    ASSERT_TRUE (box.handleMidiCc (1, 1, 127));
    EXPECT_EQ (box.getSelectedId(), 2);
    ASSERT_TRUE (box.handleMidiCc (1, 1, 0));
    EXPECT_EQ (box.getSelectedId(), 1);
}
} // namespace
