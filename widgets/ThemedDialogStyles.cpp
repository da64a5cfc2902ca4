#include "widgets/ThemedDialogStyles.h"

#include "theme/ControlDrawing.h"
#include "theme/ThemePalette.h"

namespace Virodad::ThemedDialog
{
void styleLabel (juce::Label& label, int kind)
{
    const auto& dialog = ThemePalette::instance().dialog;
    switch (kind)
    {
    case 0:
        label.setColour (juce::Label::textColourId, dialog.subduedText);
        label.setFont (juce::Font (13.0f));
        break;
    case 1:
        label.setColour (juce::Label::textColourId, dialog.titleText);
        label.setFont (juce::Font (13.0f));
        break;
    case 2:
        label.setColour (juce::Label::textColourId, dialog.titleText);
        label.setFont (juce::Font (14.0f, juce::Font::bold));
        break;
    case 3:
        label.setColour (juce::Label::textColourId, dialog.titleText);
        label.setFont (juce::Font (16.0f, juce::Font::bold));
        break;
    default:
        break;
    }
}

void styleComboBox (juce::ComboBox& box)
{
    const auto& palette = ThemePalette::instance();
    box.setColour (juce::ComboBox::backgroundColourId, palette.dialog.inputBg);
    box.setColour (juce::ComboBox::outlineColourId, palette.combo.outline);
    box.setColour (juce::ComboBox::textColourId, palette.dialog.titleText);
    box.setColour (juce::ComboBox::arrowColourId, palette.dialog.subduedText);
    centreComboLabel (box);
}

void styleTextEditor (juce::TextEditor& editor, bool multiLine)
{
    const auto& palette = ThemePalette::instance();
    editor.setMultiLine (multiLine, multiLine);
    editor.setReturnKeyStartsNewLine (multiLine);
    editor.setFont (juce::Font (13.0f));
    editor.applyFontToAllText (juce::Font (13.0f), true);
    editor.setColour (juce::TextEditor::backgroundColourId, palette.dialog.inputBg);
    editor.setColour (juce::TextEditor::outlineColourId, palette.combo.outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, palette.accent.primary);
    editor.setColour (juce::TextEditor::textColourId, palette.dialog.titleText);
    editor.setColour (juce::TextEditor::highlightedTextColourId, palette.dialog.titleText);
    editor.setColour (juce::CaretComponent::caretColourId, palette.dialog.titleText);
    editor.setColour (juce::TextEditor::highlightColourId, palette.dialog.accentDark);
    // Text already in the editor keeps the colour it was typed in otherwise.
    editor.applyColourToAllText (palette.dialog.titleText, true);
}

void stylePrimaryButton (juce::TextButton& button)
{
    const auto& palette = ThemePalette::instance();
    button.setColour (juce::TextButton::buttonColourId,
                      palette.accent.primary.withMultipliedBrightness (0.45f).withMultipliedSaturation (1.2f));
    button.setColour (juce::TextButton::textColourOffId, palette.dialog.okButtonText);
    button.setColour (juce::TextButton::textColourOnId, palette.dialog.okButtonText);
}

void styleSecondaryButton (juce::TextButton& button)
{
    const auto& dialog = ThemePalette::instance().dialog;
    button.setColour (juce::TextButton::buttonColourId, dialog.background.brighter (0.06f));
    button.setColour (juce::TextButton::textColourOffId, dialog.subduedText);
    button.setColour (juce::TextButton::textColourOnId, dialog.subduedText);
}
} // namespace Virodad::ThemedDialog
