/*
 * Builds a rotary knob with its labels and handles its mouse gestures, layout, theme colours and
 * ring arc. A left press picks a drag sensitivity for that gesture, dragging switches fine mode
 * with Shift, and releasing puts the earlier sensitivity back. Slider changes arrive through the
 * listener and refresh the value label. Layout places the slider first, and the value label, range
 * labels and ring all take their positions from its bounds.
 */
#include "widgets/LabeledKnob.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace
{
// Angles run clockwise from the top: the ring starts at 216 degrees and sweeps 288, which leaves a
// gap of 72 degrees at the bottom. A ringValue of 0.5 ends at 216 + 144 = 360, straight up.
constexpr float ringStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float ringSweep = 1.6f * juce::MathConstants<float>::pi;
} // namespace

// An explicit reset value wins, then the slider's double-click value, then the middle of the
// range: 5 for a range of 0 to 10.
double LabeledKnob::KnobSlider::chooseResetValue() const
{
    if (hasResetValue)
        return resetValue;
    if (isDoubleClickReturnEnabled())
        return getDoubleClickReturnValue();
    return (getMinimum() + getMaximum()) / 2.0;
}

// Acts only when Shift changes state, with fineMode remembering the last one. Both branches start
// from effectiveSensitivity, so mouseDown must set it before calling this.
void LabeledKnob::KnobSlider::applyShiftRule (bool shiftDown)
{
    if (shiftDown && !fineMode)
    {
        setMouseDragSensitivity (effectiveSensitivity * 10);
        fineMode = true;
    }
    else if (!shiftDown && fineMode)
    {
        setMouseDragSensitivity (effectiveSensitivity);
        fineMode = false;
    }
}

void LabeledKnob::KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (!resetMenuEnabled)
            return;
        // The value is fixed when the menu opens, not when the item is picked.
        const double value = chooseResetValue();
        juce::PopupMenu menu;
        menu.addItem (1, "Reset");
        // The menu answers later, when the knob may already be deleted; the weak reference turns
        // that case into a no-op.
        juce::WeakReference<KnobSlider> weak (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                            [weak, value] (int result)
                            {
                                if (result == 1 && weak != nullptr)
                                    weak->setValue (value, juce::sendNotificationAsync);
                            });
        return;
    }
    // Kept for mouseUp, since the sensitivity set below holds for this gesture only.
    savedSensitivity = getMouseDragSensitivity();
    int sensitivity = savedSensitivity;
    const double range = getMaximum() - getMinimum();
    if (getInterval() > 0.0 && range > 0.0)
    {
        // Few steps: fewer pixels per whole turn, so each step is reachable.
        const double f = range / getInterval() * 30.0;
        if (f < savedSensitivity)
            sensitivity = juce::jmax ((int)std::lround (f), 60);
    }
    effectiveSensitivity = sensitivity;
    // Must be in place before the base class begins the drag.
    setMouseDragSensitivity (effectiveSensitivity);
    applyShiftRule (e.mods.isShiftDown());
    juce::Slider::mouseDown (e);
}

void LabeledKnob::KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    applyShiftRule (e.mods.isShiftDown());
    juce::Slider::mouseDrag (e);
}

void LabeledKnob::KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    // Clears fineMode as well; left set, it would make the next press with Shift skip the tenfold
    // step. The saved sensitivity goes in afterwards so that it is the one that stays.
    applyShiftRule (false);
    // Zero means no left press has stored a sensitivity yet.
    if (savedSensitivity > 0)
        setMouseDragSensitivity (savedSensitivity);
    juce::Slider::mouseUp (e);
}

void LabeledKnob::KnobSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto bounds = getLocalBounds();
    const int side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // The active area is the largest centred square, so on a 100 by 60 slider the wheel works over
    // the middle 60 pixels.
    if (!bounds.withSizeKeepingCentre (side, side).contains (e.getPosition()))
    {
        // Over the empty corners the wheel belongs to the parent (a scrolling list scrolls).
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    // True just while the base class handles the wheel, then put back on leaving the scope, so
    // code called from inside can recognise a wheel change.
    const juce::ScopedValueSetter<bool> active (wheelActive, true);
    auto scaled = wheel;
    if (e.mods.isShiftDown())
    {
        scaled.deltaX *= 0.1f;
        scaled.deltaY *= 0.1f;
    }
    juce::Slider::mouseWheelMove (e, scaled);
}

LabeledKnob::LabeledKnob()
{
    setPaintingIsUnclipped (true);

    addAndMakeVisible (nameLabel);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.setOpaque (false);

    addAndMakeVisible (slider);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setPaintingIsUnclipped (true);
    slider.addListener (this);

    // Added after the slider so it draws on top of it; letting clicks through keeps the knob
    // draggable under the text.
    addAndMakeVisible (valueLabel);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    valueLabel.setOpaque (false);
    valueLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (minLabel);
    minLabel.setJustificationType (juce::Justification::centredRight);
    minLabel.setFont (juce::Font (9.0f));
    addAndMakeVisible (maxLabel);
    maxLabel.setJustificationType (juce::Justification::centredLeft);
    maxLabel.setFont (juce::Font (9.0f));

    applyThemeColours();
}

LabeledKnob::~LabeledKnob()
{
    slider.removeListener (this);
}

// valueBackground is read here and nowhere else, so a change to it shows after the next call.
// ringColour is overwritten too, so an owner's own colour must be set again after a look-and-feel
// change.
void LabeledKnob::applyThemeColours()
{
    const auto& palette = ThemePalette::instance();
    const auto& labels = palette.app.knobLabels;
    nameLabel.setColour (juce::Label::textColourId, labels.text);
    valueLabel.setColour (juce::Label::textColourId, labels.text);
    valueLabel.setColour (juce::Label::backgroundColourId, valueBackground
                                                               ? palette.background.gradientStart.withAlpha (0.3f)
                                                               : juce::Colours::transparentBlack);
    minLabel.setColour (juce::Label::textColourId, labels.rangeText);
    maxLabel.setColour (juce::Label::textColourId, labels.rangeText);
    ringColour = labels.modulationRing;
}

void LabeledKnob::updateValueText()
{
    valueLabel.setText (slider.getTextFromValue (slider.getValue()), juce::dontSendNotification);
}

void LabeledKnob::sliderValueChanged (juce::Slider* changed)
{
    if (changed == &slider)
        updateValueText();
}

// A value set without notification bypasses sliderValueChanged, so the text is read again when the
// knob is shown or gets a parent.
void LabeledKnob::visibilityChanged()
{
    if (isVisible())
        updateValueText();
}

void LabeledKnob::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
        updateValueText();
}

void LabeledKnob::lookAndFeelChanged()
{
    applyThemeColours();
}

// At 200 by 48 the knob is 40 px square at (4, 4), the text column starts at x = 52, and the 15 px
// title and value meet at the vertical centre, 24. The width share of two fifths stops the knob
// from crowding out the text in narrow rows.
void LabeledKnob::layOutBeside()
{
    auto b = getLocalBounds();
    // A 4 px margin keeps the ring, which reaches 3 px past the knob, inside.
    const int side = juce::jmax (0, juce::jmin (b.getHeight() - 8, b.getWidth() * 2 / 5));
    slider.setBounds (b.getX() + 4, b.getCentreY() - side / 2, side, side);
    b.removeFromLeft (juce::jmin (b.getWidth(), side + 12));
    const int t = juce::jmin (labelHeight, b.getHeight() / 2);
    const int top = b.getCentreY() - t;
    for (auto* label : {&nameLabel, &valueLabel})
    {
        label->setJustificationType (juce::Justification::centredLeft);
        label->setBorderSize ({1, 2, 1, 2});
    }
    nameLabel.setBounds (b.getX(), top, b.getWidth(), t);
    valueLabel.setBounds (b.getX(), top + t, b.getWidth(), t);
    updateValueText();
}

void LabeledKnob::resized()
{
    if (labelsBeside)
    {
        layOutBeside();
        return;
    }
    const auto b = getLocalBounds();
    // Margins and title are each capped by the height still left, so a small component yields zero
    // heights, not negative ones. At height 80 with the defaults the title starts at 6, and the
    // slider at 21 with height 53, leaving 6 below.
    const int m = juce::jmin (b.getHeight(), topMargin);
    int rest = b.getHeight() - m;
    rest -= juce::jmin (rest, topMargin);
    const int t = juce::jmin (rest, labelHeight);
    nameLabel.setBounds (b.getX(), b.getY() + m, b.getWidth(), t);
    slider.setBounds (b.getX(), b.getY() + m + t, b.getWidth(), rest - t);

    const auto s = slider.getBounds();
    if (s.getHeight() > 0)
    {
        valueLabel.setBounds (s.getX() + s.getWidth() / 2 - 25, s.getY() + s.getHeight() / 2 - 7, 50, 14);
        updateValueText();
    }
    if (showRangeLabels)
    {
        const int cx = s.getX() + s.getWidth() / 2;
        // Half the gap between the two range labels: a slider 60 wide and 53 high gives min(35,
        // 60) * 0.3, cut to 10. The minimum ends that far left of the centre and the maximum
        // starts that far right.
        const int d = (int)((float)juce::jmin (s.getHeight() - 18, s.getWidth()) * 0.5f * 0.6f);
        const int ly = s.getY() + s.getHeight() - rangeLabelHeight - 19;
        minLabel.setBounds (cx - d - 40, ly, 40, rangeLabelHeight);
        maxLabel.setBounds (cx + d, ly, 40, rangeLabelHeight);
    }
}

void LabeledKnob::paintOverChildren (juce::Graphics& g)
{
    // Written as a negated range test so that NaN also draws nothing.
    if (!(ringValue >= 0.0f && ringValue <= 1.0f))
        return;
    const auto s = slider.getBounds().toFloat();
    // The radius lies 3 px outside the slider's inscribed circle: 23 for a 40 px knob.
    const float radius = juce::jmin (s.getWidth() - 6.0f, s.getHeight() - 6.0f) * 0.5f + 6.0f;
    juce::Path ring;
    ring.addCentredArc (s.getCentreX(), s.getCentreY(), radius, radius, 0.0f, ringStart, ringStart + ringValue * ringSweep,
                        true);
    const auto stroke = [&] (juce::Colour colour, float width)
    {
        g.setColour (colour);
        g.strokePath (ring, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Wide and faint first, narrow and bright last, so the strokes add up to a glow around a light
    // core.
    stroke (ringColour.withAlpha (0.3f), 5.0f);
    stroke (ringColour.withAlpha (0.8f), 3.0f);
    stroke (juce::Colours::white.withAlpha (0.4f), 1.0f);
}
