/*
 * Edits a marker's name, comment and colour in a small popup and reports all three together
 * through onApply. There are two ways out that apply: the OK button, which sends the current texts
 * with the colour unchanged, and the swatch, which closes the popup and sends the texts along with
 * the colour picked afterwards. Escape in either text field closes without applying.
 */
#include "arrangement/lanes/MarkerEditPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

MarkerEditPopup::MarkerEditPopup (const juce::String& name, const juce::String& comment, juce::uint32 c) : colour (c)
{
    for (auto* label : {&nameLabel, &commentLabel, &colourLabel})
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
    // Return in the name field neither applies nor closes.
    nameEditor.onReturnKey = [] {};
    commentEditor.setMultiLine (true, true);
    commentEditor.setReturnKeyStartsNewLine (true);
    commentEditor.setText (comment, false);
    Virodad::ThemedDialog::styleSecondaryButton (okButton);
    okButton.onClick = [this]
    {
        // Passes colour, not swatch.colour, so a marker without its own colour is reported as 0
        // and not as the accent shown.
        if (onApply)
            onApply (nameEditor.getText(), commentEditor.getText(), colour);
        dismiss();
    };
    // 0 means "no colour of its own": shown in the accent, kept as 0.
    swatch.colour = c != 0 ? c : ThemePalette::instance().accent.primary.getARGB();
    swatch.onClick = [this] { openColorChooser(); };
    addAndMakeVisible (swatch);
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
    // Outside a call-out box there is nothing to close and the call does nothing.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void MarkerEditPopup::resized()
{
    auto inner = getLocalBounds().reduced (8);
    // Takes at most what is left, so a popup that is too small gets flattened rows, not
    // overlapping ones. At the default height of 196 the inner area is 180 and the rows and gaps
    // use 172.
    auto take = [&inner] (int h) { return inner.removeFromTop (juce::jmin (h, inner.getHeight())); };
    auto row1 = take (24);
    nameLabel.setBounds (row1.removeFromLeft (juce::jmin (64, row1.getWidth())));
    nameEditor.setBounds (row1);
    take (6);
    commentLabel.setBounds (take (18));
    commentEditor.setBounds (take (64));
    take (6);
    auto row4 = take (24);
    colourLabel.setBounds (row4.removeFromLeft (juce::jmin (64, row4.getWidth())));
    swatch.setBounds (colourLabel.getRight(), row4.getY() + 2, juce::jmin (40, row4.getWidth()),
                      juce::jmax (0, row4.getHeight() - 4));
    take (6);
    okButton.setBounds (take (24));
}

void MarkerEditPopup::openColorChooser()
{
    // Everything the picker's callback needs is copied into locals first, and the swatch's screen
    // position is read while the popup is still showing.
    const auto name = nameEditor.getText();
    const auto comment = commentEditor.getText();
    const auto apply = onApply;
    const auto at = swatch.getScreenBounds();
    const auto current = colour;
    // Dismissing deletes this popup later; nothing below touches it.
    dismiss();
    // The callback captures copies and not this, as it may run after the popup is gone. The texts
    // are those from the moment the swatch was clicked, and they reach onApply only with a picked
    // colour.
    Virodad::showSwatchColourPicker (at, current, [apply, name, comment] (juce::uint32 argb)
    {
        if (apply)
            apply (name, comment, argb);
    });
}

bool MarkerEditPopup::findTutorialAnchor (const juce::String& name, juce::Component*& component,
                                          juce::Rectangle<int>& bounds)
{
    juce::Component* found = name == "name"      ? static_cast<juce::Component*> (&nameEditor)
                             : name == "comment" ? static_cast<juce::Component*> (&commentEditor)
                             : name == "color"   ? static_cast<juce::Component*> (&swatch)
                             : name == "ok"      ? static_cast<juce::Component*> (&okButton)
                                                 : nullptr;
    // An unknown name leaves both output arguments untouched.
    if (found == nullptr)
        return false;
    component = found;
    // Relative to the found component itself, so the origin is 0, 0 and not its place in the
    // popup.
    bounds = found->getLocalBounds();
    return true;
}
