#include "theme/ThemePalette.h"
#include "widgets/EditableClipNameLabel.h"

#include <gtest/gtest.h>

using Virodad::EditableClipNameLabel;

TEST (EditableClipNameLabel, RenamesOnCommitOnlyAndStylesEachEditor)
{
    EditableClipNameLabel name;
    name.setSize (200, 22);
    auto& label = name.getLabel();
    EXPECT_EQ (label.getBounds(), name.getLocalBounds());
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_TRUE (label.isEditableOnDoubleClick());

    juce::StringArray renames;
    label.setText ("Bass", juce::dontSendNotification); // showing a title is no rename
    name.onRename = [&] (const juce::String& text) { renames.add (text); };

    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->findColour (juce::TextEditor::outlineColourId),
               ::ThemePalette::instance().accent.primary);
    label.getCurrentTextEditor()->setText ("Lead", false);
    label.hideEditor (false); // losing focus keeps the edit
    label.showEditor();
    label.getCurrentTextEditor()->setText ("", false);
    label.hideEditor (false);
    label.showEditor();
    label.hideEditor (false); // unchanged: no report
    EXPECT_EQ (renames, juce::StringArray ({"Lead", ""}));

    ::ThemePalette::setAccentColours (juce::Colour (0xff11cc22), juce::Colours::red, juce::Colours::blue);
    label.showEditor();
    EXPECT_EQ (label.getCurrentTextEditor()->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff11cc22));
    label.hideEditor (true);
    ::ThemePalette::resetToDefaultsForTesting();
}
