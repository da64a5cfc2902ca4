/*
 * Paints buttons whose glyphs are worked out afresh from the current bounds at each paint. A size
 * function turns width and height into a glyph size, and the paths are then laid out as fractions
 * of it around a centre rounded to whole pixels. Backgrounds go down first, so a button too small
 * for its glyph still shows its hover or toggle fill. The plus and the record-arm face are free
 * functions that take an area and state, which lets other components draw the same face without
 * owning such a button. Colours come from the theme palette or the button at paint time, and no
 * paths are cached.
 */
#include "widgets/GlyphButtons.h"

#include "theme/ThemePalette.h"
#include "widgets/CommandShortcuts.h"

#include <cmath>

namespace Virodad
{
namespace
{
// Halves round away from zero, so a 25 pixel wide button has its centre at 13, not 12.5.
juce::Point<float> roundedCentre (const juce::Component& c)
{
    return {(float) std::round (c.getWidth() / 2.0f), (float) std::round (c.getHeight() / 2.0f)};
}

// Pressed wins over highlighted, and a button at rest gets no fill at all.
void fillWash (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted, bool down)
{
    if (!highlighted && !down)
        return;
    g.setColour (juce::Colours::white.withAlpha (down ? 0.14f : 0.08f));
    g.fillRoundedRectangle (area, 2.0f);
}

// Leaves a one pixel margin on each side. The clamp keeps a component narrower than two pixels at
// zero width instead of a negative one.
juce::Rectangle<float> reducedByOne (const juce::Component& c)
{
    return {1.0f, 1.0f, (float) juce::jmax (0, c.getWidth() - 2), (float) juce::jmax (0, c.getHeight() - 2)};
}

// Mitred joints keep the bracket and box corners sharp, and square caps lengthen each open end by
// half the thickness.
const juce::PathStrokeType squareStroke (float t)
{
    return juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
}

const juce::PathStrokeType roundStroke (float t)
{
    return juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
} // namespace

float zoomToFitGlyphSize (int width, int height)
{
    // Takes 80% of the smaller side in whole pixels, at most 11. A 20 x 12 button gives 9.6, so 9;
    // a 7 x 7 one gives 5.6, so 5, which is below 6 and returns 0 for "do not draw".
    const float d = juce::jmin (std::floor ((float) juce::jmin (width, height) * 0.8f), 11.0f);
    return d < 6.0f ? 0.0f : d;
}

float popOutGlyphSize (int width, int height)
{
    // Same scheme with 85% and a limit of 13: a smaller side of 12 gives 10.2, so 10, and one of 7
    // gives 5, so 0.
    const float d = juce::jmin (std::floor ((float) juce::jmin (width, height) * 0.85f), 13.0f);
    return d < 6.0f ? 0.0f : d;
}

float plusArmLength (int width, int height)
{
    // Rounding down before doubling keeps the full length even, so half of it is a whole number of
    // pixels on either side of the centre. A side of 16 gives 4.8, then 4, then a length of 8; a
    // side of 3 gives 0.
    const float g = std::floor ((float) juce::jmin (width, height) * 0.3f);
    return juce::jmin (2.0f * g, 12.0f);
}

// Zoom to fit ---------------------------------------------------------------

ZoomToFitButton::ZoomToFitButton() : juce::Button ("zoomToFit")
{
    setButtonText (juce::translate ("Zoom to Fit"));
    setWantsKeyboardFocus (false);
    // Needed besides the call above: a click on a component that wants no focus can otherwise hand
    // the focus to a parent.
    setMouseClickGrabsKeyboardFocus (false);
    setCommandIdProperty (*this, "view.zoomToFit");
}

ZoomToFitButton::~ZoomToFitButton() = default;

juce::String ZoomToFitButton::getTooltip()
{
    return juce::translate ("Zoom to Fit") + "\n"
           + juce::translate ("Frames the selection, or everything. Click again to go back.");
}

void ZoomToFitButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto accent = ThemePalette::instance().accent.primary;
    const auto area = reducedByOne (*this);
    juce::Colour colour;
    // The accent fill replaces the wash, so hovering does not change a button that is on; pressing
    // it still does.
    if (getToggleState())
    {
        g.setColour (accent.withAlpha (down ? 0.3f : 0.2f));
        g.fillRoundedRectangle (area, 2.0f);
        colour = accent;
    }
    else
    {
        fillWash (g, area, highlighted, down);
        colour = juce::Colours::white.withAlpha (highlighted ? 0.98f : 0.72f);
    }
    if (!isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    // Zero ends the painting here, with the background already drawn.
    const float d = zoomToFitGlyphSize (getWidth(), getHeight());
    if (d <= 0.0f)
        return;
    const auto c = roundedCentre (*this);
    // Here a is the arm length of each corner bracket. With d = 10 the arms are 3 long, and the
    // stroke below is 1.3, as 1.4 is over its limit.
    const float left = c.x - d / 2, top = c.y - d / 2, right = left + d, bottom = top + d, a = 0.3f * d;
    const float t = juce::jmin (0.14f * d, 1.3f);
    juce::Path brackets;
    // dx and dy are signs that point from the corner into the glyph, which is why the right-hand
    // corners pass -1 for dx and the bottom ones -1 for dy. Each bracket is one sub-path, so its
    // corner gets a proper joint.
    auto corner = [&] (float x, float y, float dx, float dy)
    {
        brackets.startNewSubPath (x + dx * a, y);
        brackets.lineTo (x, y);
        brackets.lineTo (x, y + dy * a);
    };
    corner (left, top, 1, 1);
    corner (right, top, -1, 1);
    corner (left, bottom, 1, -1);
    corner (right, bottom, -1, -1);
    g.setColour (colour);
    g.strokePath (brackets, squareStroke (t));

    juce::Path arrow;
    // A double-headed horizontal arrow, inset by a fifth of the glyph on both sides. With d = 10
    // the shaft is 6 long, and each head reaches 2 back and 2 up and down.
    const float x0 = left + 0.2f * d, x1 = right - 0.2f * d, h = 0.2f * d;
    arrow.startNewSubPath (x0, c.y);
    arrow.lineTo (x1, c.y);
    arrow.startNewSubPath (x0 + h, c.y - h);
    arrow.lineTo (x0, c.y);
    arrow.lineTo (x0 + h, c.y + h);
    arrow.startNewSubPath (x1 - h, c.y - h);
    arrow.lineTo (x1, c.y);
    arrow.lineTo (x1 - h, c.y + h);
    g.strokePath (arrow, roundStroke (t));
}

// Plus ------------------------------------------------------------------------

PlusGlyphButton::PlusGlyphButton() : juce::TextButton ("+") {}

PlusGlyphButton::~PlusGlyphButton() = default;

void PlusGlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    const auto background = findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    // Only the look's background is drawn here; the button's "+" text is never painted, as the
    // glyph takes its place in the same text colour.
    getLookAndFeel().drawButtonBackground (g, *this, background, highlighted, down);
    drawPlusGlyph (g, getLocalBounds().toFloat(),
                   findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId), isEnabled());
}

void drawPlusGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool enabled)
{
    const float m = plusArmLength ((int) area.getWidth(), (int) area.getHeight());
    // The thickness never exceeds the length, so a length of 0 leaves both bars empty and nothing
    // is drawn.
    const float t = juce::jmin (m, 2.0f);
    const juce::Point<float> c ((float) std::round (area.getCentreX()), (float) std::round (area.getCentreY()));
    g.setColour (colour.withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.fillRect (c.x - m / 2, c.y - t / 2, m, t);
    g.fillRect (c.x - t / 2, c.y - m / 2, t, m);
}

// Pop out ----------------------------------------------------------------------

PopOutGlyphButton::PopOutGlyphButton() : juce::Button ("popOutTab") {}

PopOutGlyphButton::~PopOutGlyphButton() = default;

void PopOutGlyphButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    fillWash (g, getLocalBounds().toFloat(), highlighted, down);
    auto colour = highlighted ? hoverColour : idleColour;
    if (!isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    const float d = popOutGlyphSize (getWidth(), getHeight());
    if (d <= 0.0f)
        return;
    const auto c = roundedCentre (*this);
    // The box takes 72% of the glyph and starts 28% down, so it fills the lower left corner
    // exactly: with d = 10 it is 7.2 wide and runs from 2.8 to 10 below the top.
    const float left = c.x - d / 2, top = c.y - d / 2, b = 0.72f * d, bt = top + 0.28f * d;
    const float t = juce::jmin (0.14f * d, 1.4f);
    juce::Path box;
    // Runs from partway down the right side round the bottom and left to partway along the top,
    // leaving the upper right corner open for the arrow.
    box.startNewSubPath (left + b, bt + 0.45f * b);
    box.lineTo (left + b, bt + b);
    box.lineTo (left, bt + b);
    box.lineTo (left, bt);
    box.lineTo (left + 0.45f * b, bt);
    g.setColour (colour);
    g.strokePath (box, squareStroke (t));

    const juce::Point<float> from (left + b / 2, bt + b / 2), tip (left + d, top);
    const float length = from.getDistanceFrom (tip);
    if (length <= 0.0f)
        return;
    // A unit vector along the shaft and one at right angles to it let the head be built without
    // angles. With d = 10 the barbs start 3.4 behind the tip and 1.87 to either side of the shaft.
    const auto along = (tip - from) / length;
    const juce::Point<float> across (-along.y, along.x);
    const float h = 0.34f * d;
    const auto back = tip - along * h;
    juce::Path arrow;
    arrow.startNewSubPath (from);
    arrow.lineTo (tip);
    arrow.startNewSubPath (back + across * (0.55f * h));
    arrow.lineTo (tip);
    arrow.lineTo (back - across * (0.55f * h));
    g.strokePath (arrow, roundStroke (t));
}

// Record arm ---------------------------------------------------------------------

RecordArmButton::RecordArmButton() : MixerStyleButton (ThemePalette::instance().app.trackButtons.recordArmOn, "R")
{
}

// The pressed state is ignored: the face changes only with arming and hovering.
void RecordArmButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    drawRecordArmButton (g, getLocalBounds().toFloat(), getToggleState(), highlighted, 2.0f);
}

void drawRecordArmButton (juce::Graphics& g, juce::Rectangle<float> bounds, bool armed, bool hover, float cornerSize)
{
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;
    const auto& buttons = ThemePalette::instance().app.trackButtons;
    g.setColour (buttons.muteSoloOff);
    g.fillRoundedRectangle (bounds, cornerSize);
    if (hover)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (bounds, cornerSize);
    }
    const float s = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // Sized from the smaller side with a floor of 2 pixels: 20 x 30 gives a dot of 9.6 and, when
    // armed, a ring 1.5 thick.
    const float dot = juce::jmax (0.48f * s, 2.0f);
    if (armed)
    {
        const float t = juce::jmax (0.075f * s, 1.0f);
        // A stroke straddles its outline, so the rectangle shrinks by one thickness in total, half
        // on each side, to keep the ring inside the bounds.
        const auto inner = bounds.withSizeKeepingCentre (juce::jmax (0.0f, bounds.getWidth() - t),
                                                         juce::jmax (0.0f, bounds.getHeight() - t));
        g.setColour (buttons.recordArmOn);
        g.drawRoundedRectangle (inner, cornerSize, t);
    }
    g.setColour (armed ? buttons.recordArmOn : buttons.muteSoloOffText);
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (bounds.getCentre()));
}
} // namespace Virodad
