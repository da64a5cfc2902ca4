/*
 * Builds and runs a small entry form whose text goes through a supplied parser before it reaches
 * the owner. Return and the Set button both lead to commit(), which parses, reports and closes;
 * Escape closes without reporting. The wheel rewrites the field's text and reports nothing until a
 * commit. currentUnit links the parts: getEntryText() appends it for the parser, and the wheel may
 * replace it together with the number.
 */
#include "widgets/ValueEntryPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/ThemedButtons.h"
#include "widgets/ThemedDialogLookAndFeel.h"

#include <cmath>

namespace Virodad
{
ValueEntryPopup::ValueEntryPopup (const juce::String& valueText, const juce::String& unitText, Parser p)
    : parser (std::move (p))
{
    setLookAndFeel (&ThemedDialog::getLookAndFeel());
    const auto& palette = ThemePalette::instance();

    caption.setText ("Value", juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setColour (juce::Label::textColourId, palette.dialog.titleText);
    unitLabel.setJustificationType (juce::Justification::centredLeft);
    unitLabel.setColour (juce::Label::textColourId, palette.dialog.titleText);
    addChildComponent (unitLabel);

    setButton.setColour (juce::TextButton::buttonColourId, palette.dialog.inputBg);
    setButton.setColour (juce::TextButton::textColourOffId, palette.dialog.titleText);
    setButton.onClick = [this] { commit(); };

    field.setText (valueText, false);
    field.setSelectAllWhenFocused (true);
    field.setJustification (juce::Justification::centredLeft);
    field.onReturnKey = [this] { commit(); };
    field.onEscapeKey = [this] { dismiss(); };

    addAndMakeVisible (caption);
    addAndMakeVisible (field);
    addAndMakeVisible (setButton);

    currentUnit = unitText;
    setUnit (unitText);
    // An empty unit measures 0, which equals the initial unitWidth, so setUnit() then sets no size
    // and this call gives the popup its 200 by 62 pixels.
    setSize (unitWidth + 200, 62);
}

ValueEntryPopup::~ValueEntryPopup()
{
    // The look-and-feel is borrowed, so the component lets go of it before its own parts are
    // destroyed.
    setLookAndFeel (nullptr);
}

// Changes the label and the layout but not currentUnit, which getEntryText() reads; a caller that
// wants the new unit parsed must assign both, as the constructor and the wheel do.
void ValueEntryPopup::setUnit (const juce::String& text)
{
    unitLabel.setText (text, juce::dontSendNotification);
    unitLabel.setVisible (text.isNotEmpty());
    // Rounded up with 4 pixels to spare: a text 20.3 wide gives 25, and so a popup 225 wide.
    const int width = text.isEmpty() ? 0 : (int)std::ceil (unitLabel.getFont().getStringWidthFloat (text)) + 4;
    if (width == unitWidth)
    {
        // An unchanged size would not trigger a layout, so it is run by hand.
        resized();
        return;
    }
    unitWidth = width;
    setSize (unitWidth + 200, 62);
}

juce::String ValueEntryPopup::getEntryText() const
{
    auto text = field.getText().trim();
    // "12" with the unit "dB" is parsed as "12 dB", while "12 DB" stays as typed. Empty text gets
    // no unit, so the parser can tell that nothing was entered.
    if (currentUnit.isNotEmpty() && text.isNotEmpty() && !text.endsWithIgnoreCase (currentUnit))
        text << " " << currentUnit;
    return text;
}

void ValueEntryPopup::commit()
{
    // Text the parser rejects is dropped without a report, and the popup closes all the same.
    if (parser && onCommit)
        if (const auto value = parser (getEntryText()))
            onCommit (*value);
    dismiss();
}

void ValueEntryPopup::dismiss()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void ValueEntryPopup::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;
    const int direction = wheel.deltaY > 0.0f ? 1 : -1;
    const bool fine = e.mods.isShiftDown();
    juce::String text;
    // A step function takes precedence and gets the raw field text, without the unit appended.
    if (stepFunction)
        text = stepFunction (field.getText(), direction, fine);
    else if (parser && displayFunction)
    {
        if (const auto value = parser (getEntryText()))
        {
            // The parsed value is treated as a 0..1 position. A coarse step up from 0.99 would
            // give 1.01 and is held at 1.
            const float v = juce::jlimit (0.0f, 1.0f, *value + (float)direction * (fine ? 0.002f : 0.02f));
            const auto shown = displayFunction (v);
            text = shown.number;
            if (unitFollowsFormat && shown.unit != currentUnit)
            {
                // Must change along with the number: if 990 Hz became 1.01 kHz under the old unit,
                // the next parse would read 1.01 Hz.
                currentUnit = shown.unit;
                setUnit (currentUnit);
            }
        }
    }
    if (text.isNotEmpty())
    {
        field.setText (text, false);
        field.selectAll();
    }
}

void ValueEntryPopup::parentHierarchyChanged()
{
    // Focus can only be taken once the popup is on screen, and this callback may also come before
    // that.
    if (isShowing())
        field.grabKeyboardFocus();
}

void ValueEntryPopup::resized()
{
    // The std::min limits keep each slice within what is left when the popup is very small. At the
    // normal size the field gets 124 pixels beside a unit and 126 without one.
    auto area = getLocalBounds().reduced (8);
    caption.setBounds (area.removeFromTop (std::min (16, area.getHeight())));
    area.removeFromTop (std::min (4, area.getHeight()));
    auto row = area.removeFromTop (std::min (24, area.getHeight()));
    setButton.setBounds (row.removeFromRight (std::min (52, row.getWidth())));
    row.removeFromRight (std::min (6, row.getWidth()));
    if (unitLabel.isVisible())
    {
        row.removeFromRight (std::min (2, row.getWidth()));
        unitLabel.setBounds (row.removeFromRight (std::min (unitWidth, row.getWidth())));
    }
    field.setBounds (row);
}

bool ValueEntryPopup::findTutorialAnchor (const juce::String& name, juce::Component*& component,
                                          juce::Rectangle<int>& bounds)
{
    juce::Component* target = name == "value" ? static_cast<juce::Component*> (&field)
                              : name == "set" ? static_cast<juce::Component*> (&setButton)
                                              : nullptr;
    // For an unknown name both output parameters stay untouched.
    if (target == nullptr)
        return false;
    component = target;
    bounds = target->getBounds();
    return true;
}
} // namespace Virodad
