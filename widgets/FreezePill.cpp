/*
 * Shows a track's freeze state as a pill whose width, buttons and text follow from the state and
 * from which callbacks are set. The button rectangles are computed afresh from the current size,
 * and hit testing, hovering, clicking and painting all use them, so they agree. The pill never
 * resizes itself: it reports a changed preferred width and leaves the layout to its owner. Only
 * setFreezeState sends that report, so button callbacks are best set before the state.
 */
#include "widgets/FreezePill.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
namespace
{
// Used for both measuring and drawing, so the measured widths fit the painted text.
const juce::Font& pillFont()
{
    static const juce::Font font (12.0f, juce::Font::bold);
    return font;
}

// Widths measured once per process: the two status texts, "Refreeze", "Unfreeze".
struct PillWidths
{
    float frozenText, staleText, refreeze, unfreeze;
};

const PillWidths& widths()
{
    static const PillWidths w = [] {
        const auto& f = pillFont();
        return PillWidths{f.getStringWidthFloat (FreezePill::statusText (FreezePill::frozen)),
                          f.getStringWidthFloat (FreezePill::statusText (FreezePill::stale)),
                          f.getStringWidthFloat ("Refreeze"), f.getStringWidthFloat ("Unfreeze")};
    }();
    return w;
}
} // namespace

FreezePill::FreezePill()
{
    // Needed here because setFreezeState returns early for the initial notFrozen state and would
    // not hide the pill.
    setVisible (false);
    setAlwaysOnTop (true);
}

juce::String FreezePill::statusText (int state)
{
    if (state == frozen)
        return "Frozen - playback uses the cached render";
    if (state == stale)
        return "Frozen (stale) - refreeze to hear these changes in playback";
    return {};
}

void FreezePill::setFreezeState (int state)
{
    // Values outside the enum go to the nearest state: -1 means notFrozen, 7 means stale.
    state = juce::jlimit (0, 2, state);
    if (state == freezeState)
        return;
    // Taken before the state changes, as the preferred width is derived from it.
    const int before = getPreferredWidth();
    freezeState = state;
    setVisible (state != notFrozen);
    // Runs after state and visibility are updated, so the owner can read the new width from inside
    // the callback.
    if (onPreferredWidthChanged && getPreferredWidth() != before)
        onPreferredWidthChanged();
    repaint();
}

int FreezePill::getPreferredWidth() const
{
    if (freezeState == notFrozen)
        return 0;
    const auto& w = widths();
    // The 37 px are the 27 px that paint leaves before the text for the snowflake and the 10 px it
    // keeps free after it.
    float width = (freezeState == frozen ? w.frozenText : w.staleText) + 37.0f;
    if (hasRefreeze())
        width += w.refreeze + 7.0f + 16.0f;
    if (hasUnfreeze())
        width += w.unfreeze + 7.0f + 16.0f;
    return juce::roundToInt (width);
}

juce::Rectangle<float> FreezePill::unfreezeBounds() const
{
    if (!hasUnfreeze())
        return {};
    // The label gets 9 px on either side, and the button ends 8 px from the pill's right edge.
    const float bw = widths().unfreeze + 18.0f;
    return {(float)getWidth() - 8.0f - bw, 3.0f, bw, (float)getHeight() - 6.0f};
}

juce::Rectangle<float> FreezePill::refreezeBounds() const
{
    if (!hasRefreeze())
        return {};
    const auto& w = widths();
    float right = (float)getWidth() - 8.0f;
    // Makes room for Unfreeze and a 7 px gap; without that button, Refreeze takes the rightmost
    // place.
    if (hasUnfreeze())
        right -= w.unfreeze + 18.0f + 7.0f;
    const float bw = w.refreeze + 18.0f;
    return {right - bw, 3.0f, bw, (float)getHeight() - 6.0f};
}

int FreezePill::hitButton (juce::Point<float> p) const
{
    const auto inside = [p, this] (juce::Rectangle<float> r)
    {
        // An absent button has an empty rectangle and never matches. Right and bottom edges are
        // exclusive.
        return !r.isEmpty() && p.x >= r.getX() && p.x < r.getRight() && p.y >= 3.0f &&
               p.y < (float)getHeight() - 3.0f;
    };
    if (inside (refreezeBounds()))
        return refreezeButton;
    if (inside (unfreezeBounds()))
        return unfreezeButton;
    return noButton;
}

bool FreezePill::hitTest (int x, int y)
{
    // Where this is false, JUCE treats the pointer as outside the pill, so moving from a button
    // onto the pill's body arrives as mouseExit, which clears the highlight.
    return hitButton ({(float)x, (float)y}) != noButton;
}

void FreezePill::mouseMove (const juce::MouseEvent& e)
{
    const int over = hitButton (e.position);
    if (over == hovered)
        return;
    hovered = over;
    setMouseCursor (over != noButton ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void FreezePill::mouseExit (const juce::MouseEvent&)
{
    if (hovered == noButton)
        return;
    hovered = noButton;
    repaint();
}

void FreezePill::mouseUp (const juce::MouseEvent& e)
{
    // The release position decides, so sliding off the buttons before letting go cancels the
    // click.
    const int over = hitButton (e.position);
    if (over == refreezeButton && onRefreeze)
        onRefreeze();
    else if (over == unfreezeButton && onUnfreeze)
        onUnfreeze();
}

void FreezePill::drawPillButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text,
                                 int id) const
{
    const bool over = hovered == id;
    const float radius = bounds.getHeight() * 0.5f;
    g.setColour (juce::Colours::white.withAlpha (over ? 0.32f : 0.18f));
    g.fillRoundedRectangle (bounds, radius);
    g.setColour (juce::Colours::white.withAlpha (over ? 0.9f : 0.6f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), radius, 1.0f);
    g.setColour (juce::Colours::white);
    g.setFont (pillFont());
    g.drawFittedText (text, bounds.toNearestInt(), juce::Justification::centred, 1);
}

void FreezePill::paint (juce::Graphics& g)
{
    if (freezeState == notFrozen)
        return;
    const auto& palette = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    const float h = b.getHeight(), w = b.getWidth();
    const auto base = freezeState == frozen ? palette.accent.primary : palette.accent.secondary;
    g.setColour (base.withMultipliedBrightness (0.7f).withAlpha (0.92f));
    g.fillRoundedRectangle (b, h * 0.5f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f),
                            h * 0.5f, 1.0f);

    juce::Path flake;
    const float cx = 15.0f, cy = h / 2.0f;
    // Three 10 px strokes through one centre, 60 degrees apart, make the six arms.
    for (int i = 0; i < 3; ++i)
    {
        const float a = (float)i * juce::MathConstants<float>::pi / 3.0f;
        flake.addLineSegment ({cx - std::sin (a) * 5.0f, cy - std::cos (a) * 5.0f, cx + std::sin (a) * 5.0f,
                               cy + std::cos (a) * 5.0f},
                              1.4f);
    }
    g.setColour (juce::Colours::white);
    g.fillPath (flake);

    // The text starts at 27 px, or at the right edge of a narrower pill, and its width is held at
    // zero or more. In a 300 px pill it starts with 263 px; a button whose label is 50 px wide
    // takes 75, leaving 188.
    const float l = juce::jmin (w, 27.0f);
    float m = juce::jmax (w - l - 10.0f, 0.0f);
    const auto& widthsNow = widths();
    if (hasUnfreeze())
    {
        drawPillButton (g, unfreezeBounds(), "Unfreeze", unfreezeButton);
        m = juce::jmax (0.0f, m - (widthsNow.unfreeze + 18.0f + 7.0f));
    }
    if (hasRefreeze())
    {
        drawPillButton (g, refreezeBounds(), "Refreeze", refreezeButton);
        m = juce::jmax (0.0f, m - (widthsNow.refreeze + 18.0f + 7.0f));
    }
    g.setColour (juce::Colours::white);
    // Set again because a pill without buttons has not chosen a font yet.
    g.setFont (pillFont());
    g.drawFittedText (statusText (freezeState), juce::Rectangle<float> (l, 0.0f, m, h).toNearestInt(),
                      juce::Justification::centredLeft, 1);
}
} // namespace Virodad
