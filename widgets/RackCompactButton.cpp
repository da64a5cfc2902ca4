/*
 * Draws and runs a small button from its public colours, text and optional icon. A release inside
 * the bounds flips the state of a toggle and then calls onClick. Painting chooses its colours from
 * that state, the enabled flag and the mouse; style 1 goes to paintRound, which ignores the icon.
 * The constructor only copies theme colours as defaults, so an owner can replace them.
 */
#include "widgets/RackCompactButton.h"

#include "theme/ThemePalette.h"

#include <utility>

RackCompactButton::RackCompactButton (juce::String t) : text (std::move (t))
{
    const auto& p = ThemePalette::instance();
    offBackground = p.button.backgroundIdle.withSaturation (0.0f);
    onBackground = p.accent.primary.darker (0.3f);
    offText = p.button.text;
    onText = p.text.bright;
    // Hover and press change the look (the round style's text shows only then).
    setRepaintsOnMouseActivity (true);
}

void RackCompactButton::setIcon (const juce::Image& image)
{
    icon = image;
    repaint();
}

void RackCompactButton::showOn (bool on)
{
    // exchange stores the new state and returns the old one, so a call that changes nothing causes
    // no repaint.
    if (std::exchange (toggledOn, on) != on)
        repaint();
}

void RackCompactButton::mouseUp (const juce::MouseEvent& e)
{
    // A release outside the button cancels the click: neither the state nor onClick is touched.
    if (getLocalBounds().contains (e.getPosition()))
    {
        if (toggleable)
            toggledOn = !toggledOn;
        // Tells after the callback whether the button still exists, since repaint() must not run
        // on a deleted one.
        juce::WeakReference<RackCompactButton> self (this);
        if (auto callback = onClick) // a copy: the call may delete this button
            callback();
        if (self == nullptr)
            return;
    }
    repaint();
}

void RackCompactButton::paintRound (juce::Graphics& g, bool over, bool down)
{
    const auto b = getLocalBounds().toFloat();
    // The 2 pixels leave room for the outline: a button of 20 by 16 gets a centred circle 14
    // across.
    const float d = juce::jmin (b.getWidth(), b.getHeight()) - 2.0f;
    const auto circle = juce::Rectangle<float> (d, d).withCentre (b.getCentre());
    const auto fill = toggleable && toggledOn ? onBackground : offBackground;
    auto colour = isEnabled() ? fill : fill.withMultipliedAlpha (0.5f);
    if (down)
        colour = colour.darker (0.2f);
    g.setColour (colour);
    g.fillEllipse (circle);
    g.setColour (fill.darker (0.4f).withAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawEllipse (circle, 0.6f);
    if (over || down)
    {
        g.setColour (fill.darker (0.9f)); // the fill's own shade, not the pressed one
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (text, b, juce::Justification::centred, false);
    }
}

void RackCompactButton::paint (juce::Graphics& g)
{
    const bool enabled = isEnabled();
    // A disabled button looks neither hovered nor pressed, in both styles.
    const bool over = enabled && isMouseOver();
    const bool down = enabled && isMouseButtonDown();
    if (style == 1)
    {
        paintRound (g, over, down);
        return;
    }
    const auto& palette = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    const bool on = toggleable && toggledOn;
    // Here the icon is a mask: its alpha channel is filled with the darkened accent and its own
    // colours are ignored. Without a valid icon the button is drawn as usual, with onBackground.
    if (filledWhenOn && on && icon.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setColour (palette.accent.primary);
        g.fillRoundedRectangle (b, 3.0f);
        g.setColour (palette.accent.primary.darker (1.0f));
        g.drawImageWithin (icon, (int)b.getX() + 2, (int)b.getY() + 2, (int)b.getWidth() - 4, (int)b.getHeight() - 4,
                           juce::RectanglePlacement::centred, true);
        return;
    }
    auto background = on ? onBackground : offBackground;
    if (enabled)
        background = down ? background.darker (0.2f) : (over ? background.brighter (0.1f) : background);
    else
        background = background.withMultipliedAlpha (0.5f);
    g.setColour (background);
    g.fillRoundedRectangle (b, 3.0f);

    auto foreground = on ? onText : offText;
    if (!enabled)
        foreground = foreground.withMultipliedAlpha (0.5f);
    g.setColour (foreground);
    if (icon.isValid())
    {
        g.setOpacity (enabled ? 0.7f : 0.35f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The icon keeps its own colours and is never enlarged. In a 16-pixel button a 10-pixel
        // icon stays at 10 here, but grows to 12 in the filled look above.
        g.drawImageWithin (icon, (int)b.getX() + 2, (int)b.getY() + 2, (int)b.getWidth() - 4, (int)b.getHeight() - 4,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, false);
        g.setOpacity (1.0f);
        return;
    }
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (text, b, juce::Justification::centred, false);
}
