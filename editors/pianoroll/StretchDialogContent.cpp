/*
 * Lets the user type a stretch factor and pick an anchor, then hands both to the onStretch
 * callback. Return in the field and the Stretch button both go through commit(), which checks the
 * factor, reports it and closes the window; Cancel closes it without calling onStretch. The class
 * changes no notes itself.
 */
#include "editors/pianoroll/StretchDialogContent.h"

#include "theme/ThemePalette.h"
#include "widgets/DialogLayout.h"

namespace Virodad
{
StretchDialogContent::StretchDialogContent (int selectedNotes, double spanBeats)
{
    info.setText ("Stretching " + juce::String (selectedNotes) + " selected notes, spanning " +
                      juce::String (spanBeats, 2) + " beats.\nNote starts and lengths both scale.",
                  juce::dontSendNotification);
    info.setJustificationType (juce::Justification::topLeft);
    for (auto* label : {&info, &factorLabel, &anchorLabel})
    {
        label->setFont (juce::Font (13.0f));
        label->setColour (juce::Label::textColourId, ThemePalette::instance().dialog.titleText);
        addAndMakeVisible (*label);
    }
    factor.setText ("2.0", false);
    factor.setFont (juce::Font (13.0f));
    factor.setSelectAllWhenFocused (true);
    factor.onReturnKey = [this] { commit(); };
    addAndMakeVisible (factor);
    // commit() reads these ids back: 2 is the centre, 3 the end, and anything else counts as the
    // start.
    anchor.addItem ("Start (grow right)", 1);
    anchor.addItem ("Center (grow both ways)", 2);
    anchor.addItem ("End (grow left)", 3);
    anchor.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (anchor);
    ThemedDialog::setupPrimaryButton (*this, stretch, "Stretch", "stretchDialog.stretch", [this] { commit(); });
    ThemedDialog::setupSecondaryButton (*this, cancel, "Cancel", "stretchDialog.cancel", [this] { closeWindow (0); });
    // Comes last because setSize() triggers resized(), which lays out the controls set up above.
    setSize (380, 176);
}

void StretchDialogContent::commit()
{
    const auto value = factor.getText().trim().getDoubleValue();
    // Text that is not a number reads as 0, so an empty field, "abc", "0" and "-2" all end here
    // with the dialog still open.
    if (!(value > 0.0))
    {
        factor.selectAll();
        factor.grabKeyboardFocus();
        return;
    }
    if (onStretch)
        onStretch (value, anchor.getSelectedId() == 2   ? PianoRollComponent::stretchFromCentre
                          : anchor.getSelectedId() == 3 ? PianoRollComponent::stretchFromEnd
                                                        : PianoRollComponent::stretchFromStart);
    closeWindow (1);
}

void StretchDialogContent::closeWindow (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
    // A DialogWindow is also a DocumentWindow, so this lookup finds it too. The delete is posted
    // because this call can come from a button or text field inside that window. If the window is
    // gone by then, the SafePointer is null and the delete does nothing.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::DocumentWindow> (window)] {
            delete safe.getComponent();
        });
}

void StretchDialogContent::parentHierarchyChanged()
{
    ThemedDialog::focusWhenShown (*this, [this] {
        factor.grabKeyboardFocus();
        factor.selectAll();
    });
}

void StretchDialogContent::resized()
{
    auto area = getLocalBounds().reduced (16);
    // The button row is cut off first. At the constructor's size the margin leaves 144 pixels of
    // height, and the text, gaps and two rows below take 112 of them.
    area = ThemedDialog::layoutButtonRow (area, stretch, &cancel);
    info.setBounds (area.removeFromTop (std::min (40, area.getHeight())));
    area.removeFromTop (10);
    auto row = area.removeFromTop (26);
    factorLabel.setBounds (row.removeFromLeft (64));
    factor.setBounds (row);
    area.removeFromTop (10);
    row = area.removeFromTop (26);
    anchorLabel.setBounds (row.removeFromLeft (64));
    anchor.setBounds (row);
}
} // namespace Virodad
