// The add-track dialog draws with its fixed colour group: the outline it
// shows is the combo outline the program started with, whatever theme a user
// loads before opening the dialog.

#include "dialogs/AddTrackDialog.h"
#include "theme/SharedColours.h"
#include "theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

TEST (AddTrackDialogStartupColours, FieldsKeepTheStartupOutlineAfterAThemeLoads)
{
    const VirodadTest::ScopedThemeFile theme;
    ASSERT_TRUE (
        ThemePalette::loadThemeFile (theme.write (R"({"colors": {"combo": {"outline": {"rgb": "#FF0000"}}}})")));
    std::vector<juce::Colour> palette{juce::Colour (0xff336699), juce::Colour (0xff993366)};
    AddTrackDialog dialog (palette, 0, {{0, "Master", true}}, {}, nullptr, {});
    for (auto* field : {&dialog.nameField(), &dialog.searchField()})
    {
        EXPECT_EQ (field->findColour (juce::TextEditor::outlineColourId).getARGB(), 0xff444444u);
        EXPECT_EQ (field->findColour (juce::TextEditor::backgroundColourId), AddTrackDialogColours::field);
        EXPECT_EQ (field->findColour (juce::TextEditor::textColourId), AddTrackDialogColours::text);
    }
}
