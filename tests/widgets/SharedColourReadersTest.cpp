// The pickers and the chat's pending chip take their fixed colours from the
// shared colour groups; outlines stay at the startup combo outline.

#include "TestPicker.h"
#include "theme/SharedColours.h"
#include "theme/ThemeTestSupport.h"
#include "widgets/SongwritingPartnerPanel.h"

#include <gtest/gtest.h>

TEST (SharedColourReaders, PickerSearchBoxKeepsTheStartupOutlineAfterAThemeLoads)
{
    const VirodadTest::ScopedThemeFile theme;
    ASSERT_TRUE (
        ThemePalette::loadThemeFile (theme.write (R"({"colors": {"combo": {"outline": {"rgb": "#FF0000"}}}})")));
    TestPicker picker ({{"Alpha", "One"}, {"Beta", "Two"}});
    auto& box = picker.getSearchBox();
    EXPECT_EQ (box.findColour (juce::TextEditor::outlineColourId).getARGB(), 0xff444444u);
    EXPECT_EQ (box.findColour (juce::TextEditor::backgroundColourId), SelectorColours::field);
    EXPECT_EQ (box.findColour (juce::TextEditor::textColourId), SelectorColours::text);
}

TEST (SharedColourReaders, PendingChipButtonTextIsThePanelMutedText)
{
    const VirodadTest::ScopedThemeFile theme;
    Virodad::WhatsAppChat::Attachment a;
    a.kind = 0;
    a.label = "Verse";
    PendingChip chip (a);
    EXPECT_EQ (chip.getRemoveButton().findColour (juce::TextButton::textColourOffId).getARGB(), 0xff717171u);
}
