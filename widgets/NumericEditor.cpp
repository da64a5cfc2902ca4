/*
 * Keeps one number within its range and in step with a text field. Arrow clicks and wheel moves go
 * through stepBy, typed text through commitText on Return or loss of focus, and the owner's
 * changes through setRange and setValue. textEdited tells typed text from text written by the
 * code, so a rounded display is not read back as a value. Each path stores the value before it
 * calls onValueChange.
 */
#include "widgets/NumericEditor.h"

#include <cmath>

namespace Virodad
{
namespace
{
// Changes smaller than this are no change.
constexpr double tolerance = 1e-12;

bool differs (double a, double b)
{
    return std::abs (a - b) > tolerance;
}
} // namespace

NumericEditor::SpinButton::SpinButton (int dir) : juce::Button (dir < 0 ? "down" : "up"), direction (dir < 0 ? -1 : 1)
{
}

void NumericEditor::SpinButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto background = juce::Colour (0xff2a3140);
    auto arrow = juce::Colour (0xffd4deef);
    // Looked up at each paint, so setColours only has to repaint the buttons; the defaults serve a
    // button outside an editor.
    if (auto* owner = findParentComponentOfClass<NumericEditor>())
    {
        background = owner->getButtonColour();
        arrow = owner->getArrowColour();
    }
    if (down)
        background = background.brighter (0.3f);
    else if (highlighted)
        background = background.brighter (0.15f);

    const juce::Rectangle<float> inner (1.0f, 1.0f, (float)std::max (0, getWidth() - 2),
                                        (float)std::max (0, getHeight() - 2));
    g.setColour (background);
    g.fillRect (inner);

    // An inner area of 16 by 10 gives s = 3.2, a triangle 6.4 wide and 3.2 high. y grows
    // downwards, so the up arrow has its tip at the smaller y.
    const float s = 0.32f * std::min (inner.getWidth(), inner.getHeight());
    const auto centre = inner.getCentre();
    const float baseY = direction < 0 ? centre.y - s / 2.0f : centre.y + s / 2.0f;
    const float tipY = direction < 0 ? centre.y + s / 2.0f : centre.y - s / 2.0f;
    juce::Path triangle;
    triangle.addTriangle (centre.x - s, baseY, centre.x + s, baseY, centre.x, tipY);
    g.setColour (arrow.withAlpha (down ? 1.0f : highlighted ? 0.9f : 0.7f));
    g.fillPath (triangle);
}

NumericEditor::NumericEditor()
{
    editor.setJustification (juce::Justification::centredLeft);
    editor.setInputRestrictions (0, "-+0123456789.eE");
    editor.onTextChange = [this] { textEdited = true; };
    editor.onReturnKey = [this] { commitText(); };
    editor.onFocusLost = [this] { commitText(); };
    for (auto* button : {&downButton, &upButton})
    {
        button->setRepeatSpeed (400, 80);
        button->onClick = [this, button] { stepBy (button->getDirection()); };
        addAndMakeVisible (button);
    }
    addAndMakeVisible (editor);
    showValue();
}

NumericEditor::~NumericEditor() = default;

double NumericEditor::clamp (double v) const noexcept
{
    return v < minimum ? minimum : std::min (v, maximum);
}

juce::String NumericEditor::formatValue (double v) const
{
    // Halves round away from zero: 2.5 shows as 3 and -2.5 as -3.
    if (decimals <= 0)
        return juce::String ((juce::int64)std::llround (v));
    return juce::String (v, decimals);
}

void NumericEditor::showValue()
{
    // Passing false sends no change message, so textEdited stays as it was.
    editor.setText (formatValue (value), false);
}

void NumericEditor::setRange (double newMinimum, double newMaximum, double newStep, int newDecimals)
{
    minimum = newMinimum;
    maximum = newMaximum;
    step = newStep;
    decimals = newDecimals;
    // A narrower range can move the value, and that is reported: 50 under a new maximum of 10
    // becomes 10.
    const double clamped = clamp (value);
    if (differs (clamped, value))
    {
        value = clamped;
        if (onValueChange)
            onValueChange (value);
    }
    showValue();
}

void NumericEditor::setValue (double newValue, bool notify)
{
    const double clamped = clamp (newValue);
    const bool changed = differs (clamped, value);
    value = clamped;
    // Leave what the user is typing alone.
    if (!editor.hasKeyboardFocus (true))
    {
        const auto text = formatValue (value);
        if (editor.getText() != text)
            editor.setText (text, false);
    }
    if (changed && notify && onValueChange)
        onValueChange (value);
}

void NumericEditor::setColours (juce::Colour background, juce::Colour text, juce::Colour outline,
                                juce::Colour highlight, juce::Colour highlightedText)
{
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, outline);
    editor.setColour (juce::TextEditor::highlightColourId, highlight);
    editor.setColour (juce::TextEditor::highlightedTextColourId, highlightedText);
    // Colours only reach text already there when it is applied again.
    editor.applyColourToAllText (text, true);
    buttonColour = background.brighter (0.15f);
    arrowColour = text;
    downButton.repaint();
    upButton.repaint();
}

// Steps from the stored value and drops half-typed text. A step is cut short at a limit: 9.5 with
// step 1 and maximum 10 gives 10, and the next call returns early with the text untouched.
void NumericEditor::stepBy (int direction)
{
    const double next = clamp (value + (direction < 0 ? -step : step));
    if (!differs (next, value))
        return;
    value = next;
    textEdited = false;
    showValue();
    if (onValueChange)
        onValueChange (value);
}

void NumericEditor::commitText()
{
    // With two decimals 0.3333 shows as 0.33; without this test, just leaving the field would
    // change the value to 0.33. It also keeps a focus loss after Return from committing again.
    if (textEdited)
    {
        textEdited = false;
        // The leading numeric part; 0 when there is none.
        const double typed = clamp (editor.getText().getDoubleValue());
        if (differs (typed, value))
        {
            value = typed;
            if (onValueChange)
                onValueChange (value);
        }
    }
    // Written even when the value is unchanged, so 1e1 typed over 10 turns back into the set
    // format.
    showValue();
}

void NumericEditor::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One step per event, however far the wheel moved.
    if (wheel.deltaY > 0.0f)
        stepBy (+1);
    else if (wheel.deltaY < 0.0f)
        stepBy (-1);
}

void NumericEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int half = h / 2;
    // Height 24 gives half 12 and buttons 14 wide; height 30 gives 17. At height 25 the lower
    // button takes the odd pixel, 13 against 12.
    const int buttonWidth = std::min (half < 13 ? 14 : half + 2, w);
    upButton.setBounds (w - buttonWidth, 0, buttonWidth, half);
    downButton.setBounds (w - buttonWidth, half, buttonWidth, h - half);
    editor.setBounds (0, 0, w - buttonWidth, h);
}
} // namespace Virodad
