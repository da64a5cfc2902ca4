/*
 * Fills two choosers and a swatch from the given meter, and hands the edited values to onApply
 * either from the OK button or from the colour picker. Both ways dismiss the enclosing call-out:
 * OK applies first and then closes, while the picker route closes first and applies when a colour
 * is chosen. The colour field keeps the real value, which may differ from what the swatch shows.
 */
#include "arrangement/lanes/MeterEditPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedDialogLookAndFeel.h"
#include "widgets/ThemedDialogStyles.h"

MeterEditPopup::MeterEditPopup (int numerator, int denominator, juce::uint32 c) : colour (c)
{
    setLookAndFeel (&Virodad::ThemedDialog::getLookAndFeel());
    // Item ids equal the numbers they show, so getSelectedId returns the meter value directly.
    // JUCE reserves id 0 for no selection, which the range from 1 avoids.
    for (int n = 1; n <= 32; ++n)
        numeratorBox.addItem (juce::String (n), n);
    // A numerator outside the list is moved to the nearest entry, for example 40 to 32.
    numeratorBox.setSelectedId (juce::jlimit (1, 32, numerator), juce::dontSendNotification);
    bool known = false;
    for (int d : {1, 2, 4, 8, 16, 32})
    {
        denominatorBox.addItem (juce::String (d), d);
        known = known || d == denominator;
    }
    // A denominator that isn't in the list, such as 6, is shown as 4, and OK would then apply 4.
    denominatorBox.setSelectedId (known ? denominator : 4, juce::dontSendNotification);
    meterLabel.setJustificationType (juce::Justification::centredLeft);
    slashLabel.setJustificationType (juce::Justification::centred);
    colourLabel.setJustificationType (juce::Justification::centredLeft);
    Virodad::ThemedDialog::styleLabel (colourLabel, 0);
    // 0 means "no colour of its own": shown in the accent, kept as 0.
    swatch.colour = c != 0 ? c : ThemePalette::instance().accent.primary.getARGB();
    swatch.onClick = [this] { openColorChooser(); };
    Virodad::ThemedDialog::styleComboBox (numeratorBox);
    Virodad::ThemedDialog::styleComboBox (denominatorBox);
    Virodad::ThemedDialog::styleLabel (meterLabel, 0);
    Virodad::ThemedDialog::styleLabel (slashLabel, 0);
    Virodad::ThemedDialog::styleSecondaryButton (okButton);
    okButton.onClick = [this]
    {
        if (onApply)
            onApply (numeratorBox.getSelectedId(), denominatorBox.getSelectedId(), colour);
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    for (auto* c2 : std::initializer_list<juce::Component*>{&meterLabel, &numeratorBox, &slashLabel, &denominatorBox, &colourLabel, &swatch, &okButton})
        addAndMakeVisible (c2);
    // Setting the size triggers resized, so it comes after the children are set up.
    setSize (210, 70);
}

MeterEditPopup::~MeterEditPopup()
{
    // JUCE requires a look and feel to be detached before it can go away, and the component
    // doesn't own this one.
    setLookAndFeel (nullptr);
}

// At 210 by 70 the inner area is 194 by 54: a row of 24, a gap of 6 and another row of 24. The
// limits shrink the children when less space is left.
void MeterEditPopup::resized()
{
    auto inner = getLocalBounds().reduced (8);
    auto row1 = inner.removeFromTop (juce::jmin (inner.getHeight(), 24));
    meterLabel.setBounds (row1.removeFromLeft (juce::jmin (48, row1.getWidth())));
    numeratorBox.setBounds (row1.removeFromLeft (juce::jmin (58, row1.getWidth())));
    slashLabel.setBounds (row1.removeFromLeft (juce::jmin (14, row1.getWidth())));
    denominatorBox.setBounds (row1.removeFromLeft (juce::jmin (58, row1.getWidth())));
    inner.removeFromTop (juce::jmin (6, inner.getHeight()));
    auto row2 = inner.removeFromTop (juce::jmin (24, inner.getHeight()));
    colourLabel.setBounds (row2.removeFromLeft (juce::jmin (44, row2.getWidth())));
    // Starts at the label's right edge, so the label must be placed first. At the default size
    // this gives x 52, y 40 and 40 by 20 pixels.
    swatch.setBounds (colourLabel.getRight(), row2.getY() + 2, juce::jmin (40, row2.getWidth()),
                      juce::jmax (0, row2.getHeight() - 4));
    okButton.setBounds (row2.removeFromRight (juce::jmin (56, row2.getWidth())));
}

// Copies the choices, the callback and the swatch's screen position before dismissing, because the
// picker's answer comes when this popup may no longer exist. The lambda therefore captures those
// copies and not this.
void MeterEditPopup::openColorChooser()
{
    const int numerator = numeratorBox.getSelectedId();
    const int denominator = denominatorBox.getSelectedId();
    const auto apply = onApply;
    const auto at = swatch.getScreenBounds();
    const auto current = colour;
    // Dismissing deletes this popup later; nothing below touches it.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    Virodad::showSwatchColourPicker (at, current, [apply, numerator, denominator] (juce::uint32 argb)
    {
        if (apply)
            apply (numerator, denominator, argb);
    });
}

// Maps a name to one of the child controls. An unknown name returns false and leaves both outputs
// untouched.
bool MeterEditPopup::findTutorialAnchor (const juce::String& name, juce::Component*& component, juce::Rectangle<int>& bounds)
{
    juce::Component* found = name == "numerator"     ? static_cast<juce::Component*> (&numeratorBox)
                             : name == "denominator" ? static_cast<juce::Component*> (&denominatorBox)
                             : name == "color"       ? static_cast<juce::Component*> (&swatch)
                             : name == "ok"          ? static_cast<juce::Component*> (&okButton)
                                                     : nullptr;
    if (found == nullptr)
        return false;
    component = found;
    // These bounds are in the found control's own coordinates, not the popup's.
    bounds = found->getLocalBounds();
    return true;
}
