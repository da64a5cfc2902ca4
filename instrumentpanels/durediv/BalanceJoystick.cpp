/*
 * Turns a knob's position inside a disc into two percentages and back. Mouse and key handlers
 * change toneBalance and the partial balance picked by upperToneSelected, repaint, and call
 * report(); onGestureEnded follows once a change is complete. setFromPoint() and knobCentre() are
 * inverse mappings that both rest on getJoystickBounds(), so a change to the geometry or to one
 * formula must keep the other in step.
 */
#include "instrumentpanels/durediv/BalanceJoystick.h"

#include "theme/ThemePalette.h"

#include <cmath>

namespace Virodad::DURediv
{
namespace
{
constexpr float knobRadius = 7.0f;

int toPercent (float v)
{
    return juce::jlimit (0, 100, (int) std::round (v)); // halves away from zero
}

juce::Colour brighterBy (juce::Colour c, float amount)
{
    // Divides each channel's distance from 255 by 1 + amount, so white stays white and a channel
    // of 0 with 0.06 becomes 14. Alpha is kept.
    const auto lift = [amount] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

BalanceJoystick::BalanceJoystick()
{
    setWantsKeyboardFocus (true);
    // The arrow keys need focus, but a click leaves the focus with the component that has it.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle ("D-50 Balance Joystick");
    setTooltip ("Drag vertically for Upper/Lower Tone Balance and horizontally for the selected tone's Partial Balance. "
                "Double-click to center.");
}

// A drag in progress is not consulted: values arriving during one replace the dragged ones until
// the next mouse move sets them again.
void BalanceJoystick::setValues (int tone, int upperPartial, int lowerPartial)
{
    toneBalance = juce::jlimit (0, 100, tone);
    upperPartialBalance = juce::jlimit (0, 100, upperPartial);
    lowerPartialBalance = juce::jlimit (0, 100, lowerPartial);
    repaint();
}

// Switches which partial balance the horizontal axis shows and edits. Neither value changes,
// though the knob may jump to the other tone's position.
void BalanceJoystick::setUpperToneSelected (bool upper)
{
    upperToneSelected = upper;
    repaint();
}

// Leaves margins for the captions and centres a square in the rest. Bounds of 190 x 200 leave 134
// x 160, so the side is 134 and the travel 67 - 7 - 2 = 58, which keeps the knob's rim inside the
// disc. The lower limits on side and radius keep the later divisions by the radius away from zero.
BalanceJoystick::Geometry BalanceJoystick::getJoystickBounds (juce::Rectangle<float> b)
{
    auto inner = b;
    inner.removeFromLeft (juce::jmin (inner.getWidth(), 28.0f));
    inner.removeFromTop (juce::jmin (inner.getHeight(), 20.0f));
    inner.removeFromRight (juce::jmin (inner.getWidth(), 28.0f));
    inner.removeFromBottom (juce::jmin (inner.getHeight(), 20.0f));
    const float side = juce::jmax (20.0f, juce::jmin (inner.getWidth(), inner.getHeight()));
    Geometry g;
    g.pad = juce::Rectangle<float> (side, side).withCentre (inner.getCentre());
    g.radius = juce::jmax (side / 2.0f - knobRadius - 2.0f, 1.0f);
    return g;
}

bool BalanceJoystick::isInsideJoystick (juce::Point<float> p) const
{
    const auto g = getJoystickBounds (getLocalBounds().toFloat());
    return p.getDistanceFrom (g.centre()) <= g.pad.getWidth() / 2.0f;
}

void BalanceJoystick::setFromPoint (juce::Point<float> p)
{
    const auto g = getJoystickBounds (getLocalBounds().toFloat());
    const float r = g.radius;
    float dx = p.x - g.centre().x, dy = p.y - g.centre().y;
    const float d = std::hypot (dx, dy);
    // Beyond the travel, the point is pulled back to the circle along its own direction. With r =
    // 58, a far diagonal drag therefore ends at about 41 on each axis, or 85 percent, not 100 on
    // both.
    if (d > r && d > 0.0f)
    {
        dx *= r / d;
        dy *= r / d;
    }
    // Screen y grows downwards, hence the negative divisor: with r = 58, a point 29 above and 29
    // right of the centre gives 75 on both axes.
    toneBalance = toPercent ((dy - r) * 100.0f / (-2.0f * r));
    selectedPartial() = toPercent ((dx + r) * 100.0f / (2.0f * r));
    repaint();
    report();
}

void BalanceJoystick::report()
{
    if (onBalanceChanged)
        onBalanceChanged (toneBalance, upperPartialBalance, lowerPartialBalance);
}

void BalanceJoystick::mouseDown (const juce::MouseEvent& e)
{
    // The press alone decides whether this is a drag, so the pointer may leave the disc afterwards
    // and still steer the knob.
    dragging = isInsideJoystick (e.position);
    if (dragging)
        setFromPoint (e.position);
}

void BalanceJoystick::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        setFromPoint (e.position);
}

void BalanceJoystick::mouseUp (const juce::MouseEvent&)
{
    // A press outside the disc started no gesture, so its release must not announce the end of
    // one.
    if (!dragging)
        return;
    dragging = false;
    if (onGestureEnded)
        onGestureEnded();
}

void BalanceJoystick::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!isInsideJoystick (e.position))
        return;
    // The press has already moved the knob to the pointer through mouseDown(), so both axes are
    // written again here, and this change gets its own report and gesture end.
    toneBalance = 50;
    selectedPartial() = 50;
    repaint();
    report();
    if (onGestureEnded)
        onGestureEnded();
}

// Each key press is a whole gesture: one step, one report, one end, even when the value already
// stands at its limit. Other keys return false so that they can be handled elsewhere.
bool BalanceJoystick::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey)
        selectedPartial() = juce::jlimit (0, 100, selectedPartial() - 1);
    else if (code == juce::KeyPress::rightKey)
        selectedPartial() = juce::jlimit (0, 100, selectedPartial() + 1);
    else if (code == juce::KeyPress::upKey)
        toneBalance = juce::jlimit (0, 100, toneBalance + 1);
    else if (code == juce::KeyPress::downKey)
        toneBalance = juce::jlimit (0, 100, toneBalance - 1);
    else
        return false;
    repaint();
    report();
    if (onGestureEnded)
        onGestureEnded();
    return true;
}

juce::Point<float> BalanceJoystick::knobCentre() const
{
    const auto g = getJoystickBounds (getLocalBounds().toFloat());
    const float r = g.radius;
    float dx = -r + (float) selectedPartialValue() * 2.0f * r / 100.0f;
    float dy = r - (float) toneBalance * 2.0f * r / 100.0f;
    const float d = std::hypot (dx, dy);
    // The values form a square but the travel is a circle. Both at 100 with r = 58 would put the
    // knob 82 from the centre, so it is drawn on the rim at about 41 per axis while the stored
    // values stay 100.
    if (d > r)
    {
        dx *= r / d;
        dy *= r / d;
    }
    return g.centre() + juce::Point<float> (dx, dy);
}

void BalanceJoystick::paint (juce::Graphics& g)
{
    const auto& palette = ThemePalette::instance();
    const auto geometry = getJoystickBounds (getLocalBounds().toFloat());
    const auto pad = geometry.pad;
    const auto text = palette.button.text;
    g.setColour (text.withAlpha (0.85f));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText (juce::translate ("Tone Balance (Y)") + ": " + juce::String (toneBalance), juce::Rectangle<int> (0, 0, getWidth(), 18),
                juce::Justification::centred, true);
    g.setFont (juce::Font (10.0f));
    const int padX = (int) pad.getX(), padY = (int) pad.getY(), padRight = (int) pad.getRight(), padBottom = (int) pad.getBottom();
    const int side = (int) pad.getWidth();
    g.drawText (juce::translate ("Upper"), juce::Rectangle<int> (0, padY - 1, 28, 14), juce::Justification::centredRight, true);
    g.drawText (juce::translate ("Lower"), juce::Rectangle<int> (0, padBottom - 13, 28, 14), juce::Justification::centredRight, true);
    g.drawText ("P1", juce::Rectangle<int> (padX, padBottom + 2, 24, 14), juce::Justification::centredLeft, true);
    g.drawText ("P2", juce::Rectangle<int> (padRight - 24, padBottom + 2, 24, 14), juce::Justification::centredRight, true);
    g.drawText (juce::translate ("Partial Balance (X)") + ": " + juce::String (selectedPartialValue()),
                juce::Rectangle<int> (padX + 24, padBottom + 2, juce::jmax (0, side - 48), 14), juce::Justification::centred, true);

    g.setColour (brighterBy (palette.dialog.inputBg, 0.06f));
    g.fillEllipse (pad);
    g.setColour (text.withAlpha (0.24f));
    g.drawEllipse (pad, 1.0f);
    const int cx = (int) pad.getCentreX(), cy = (int) pad.getCentreY();
    g.drawVerticalLine (cx, pad.getY(), pad.getBottom());
    g.drawHorizontalLine (cy, pad.getX(), pad.getRight());

    const auto k = knobCentre();
    const auto accent = palette.accent.primary;
    g.setColour (accent.withAlpha (0.3f));
    // The two guides run from the cross's axes to the knob, so their lengths show how far each
    // balance is drawn from 50. The knob is painted afterwards and covers their ends.
    g.drawLine (pad.getCentreX(), k.y, k.x, k.y, 2.0f);
    g.drawLine (k.x, pad.getCentreY(), k.x, k.y, 2.0f);
    g.setColour (accent);
    g.fillEllipse (k.x - knobRadius, k.y - knobRadius, 2.0f * knobRadius, 2.0f * knobRadius);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.drawEllipse (k.x - knobRadius, k.y - knobRadius, 2.0f * knobRadius, 2.0f * knobRadius, 1.0f);
}
} // namespace Virodad::DURediv
