#include "arrangement/lanes/MarkerEditPopup.h"

#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

MarkerEditPopup::MarkerEditPopup (const juce::String& name, const juce::String& comment, juce::uint32 c) : colour (c)
{
    for (auto* label : {&nameLabel, &commentLabel})
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setFont (juce::Font (13.0f));
        Virodad::ThemedDialog::styleLabel (*label, 0);
        addAndMakeVisible (label);
    }
    for (auto* editor : {&nameEditor, &commentEditor})
    {
        editor->setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
        editor->setFont (juce::Font (13.0f));
        editor->onEscapeKey = [this] { dismiss(); };
        addAndMakeVisible (editor);
    }
    nameEditor.setText (name, false);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.onReturnKey = [] {};
    commentEditor.setMultiLine (true, true);
    commentEditor.setReturnKeyStartsNewLine (true);
    commentEditor.setText (comment, false);
    Virodad::ThemedDialog::styleSecondaryButton (okButton);
    okButton.onClick = [this]
    {
        if (onApply)
            onApply (nameEditor.getText(), commentEditor.getText(), colour);
        dismiss();
    };
    addAndMakeVisible (okButton);
    setSize (240, 196);
}

MarkerEditPopup::~MarkerEditPopup()
{
    nameEditor.setLookAndFeel (nullptr);
    commentEditor.setLookAndFeel (nullptr);
}

void MarkerEditPopup::dismiss()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void MarkerEditPopup::resized()
{
    auto inner = getLocalBounds().reduced (8);
    auto take = [&inner] (int h) { return inner.removeFromTop (juce::jmin (h, inner.getHeight())); };
    auto row1 = take (24);
    nameLabel.setBounds (row1.removeFromLeft (juce::jmin (64, row1.getWidth())));
    nameEditor.setBounds (row1);
    take (6);
    commentLabel.setBounds (take (18));
    commentEditor.setBounds (take (64));
    take (6);
    take (24); // the colour row
    take (6);
    okButton.setBounds (take (24));
}
