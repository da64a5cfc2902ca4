/*
 * Wraps a label that turns into a text field on a double click and passes the committed text to
 * onRename. The colours are set in two stages: on the label, for editors it will create, and again
 * on each editor as it opens. The static style function touches nothing but the label it is given,
 * so other labels can use it too.
 */
#include "widgets/EditableClipNameLabel.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"

namespace Virodad
{
namespace
{
const juce::Colour renameBackground{0xff17191d};

void styleEditor (juce::TextEditor& editor)
{
    const auto accent = ThemePalette::instance().accent.primary;
    editor.setColour (juce::TextEditor::backgroundColourId, renameBackground);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, accent);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
}
} // namespace

EditableClipNameLabel::EditableClipNameLabel()
{
    label.setLookAndFeel (&ThemedDialog::getLookAndFeel());
    label.setText ({}, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    applyRenameLabelStyle (label);
    label.setFont (juce::Font (14.0f, juce::Font::bold));
    // A single click does not edit, a double click does, and losing the focus keeps the typed text
    // instead of discarding it.
    label.setEditable (false, true, false);
    label.onTextChange = [this] {
        if (onRename)
            onRename (label.getText());
    };
    addAndMakeVisible (label);
}

EditableClipNameLabel::~EditableClipNameLabel()
{
    // Detaches the shared look and feel before the label is destroyed.
    label.setLookAndFeel (nullptr);
}

void EditableClipNameLabel::applyRenameLabelStyle (juce::Label& label)
{
    const auto accent = ThemePalette::instance().accent.primary;
    label.setColour (juce::Label::outlineWhenEditingColourId, accent);
    label.setColour (juce::Label::backgroundWhenEditingColourId, renameBackground);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::backgroundColourId, renameBackground);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::outlineColourId, accent);
    label.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    label.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    // Reads the accent at the moment the editor opens, since the colours stored above date from
    // the set-up. The callback refers to the label that holds it, and replaces any onEditorShow
    // set earlier.
    label.onEditorShow = [&label] {
        if (auto* editor = label.getCurrentTextEditor())
            styleEditor (*editor);
    };
}
} // namespace Virodad
