/*
 * Draws two buttons whose marks scale with their bounds, so no image files are needed. Both read
 * the palette again on each paint, so a theme change shows at the next repaint. The add button
 * acts as a plain push button, while the listen button holds its own toggle state and paints from
 * it.
 */
#include "widgets/EQBandButtons.h"

#include "theme/ThemePalette.h"

EQAddBandButton::EQAddBandButton() : juce::Button ("addBand") { setTooltip (TRANS ("Add band")); }

void EQAddBandButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    g.setColour (palette.button.background);
    g.fillRoundedRectangle (b, 4.0f);
    // Half a pixel in, so the 1 px outline lands on whole pixels.
    const juce::Rectangle<float> outline (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                          juce::jmax (0.0f, b.getHeight() - 1.0f));
    g.setColour (highlighted ? palette.button.borderHover : palette.button.border);
    g.drawRoundedRectangle (outline, 4.0f, highlighted ? 1.5f : 1.0f);
    if (down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.fillRoundedRectangle (b, 4.0f);
    }
    // Half the length of the plus: a 20 pixel button gives 5.6, so each bar is 11.2 long and 1.5
    // thick.
    const float s = juce::jmin (b.getWidth(), b.getHeight()) * 0.28f;
    const auto c = b.getCentre();
    g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.98f : 0.85f));
    g.fillRect (juce::Rectangle<float> (2.0f * s, 1.5f).withCentre (c));
    g.fillRect (juce::Rectangle<float> (1.5f, 2.0f * s).withCentre (c));
}

EQListenButton::EQListenButton() : juce::Button ("listen") { setClickingTogglesState (true); }

void EQListenButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& palette = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const bool on = getToggleState();
    g.setColour (on ? palette.accent.primary.darker (0.35f) : juce::Colour (0xff151515).withAlpha (0.55f));
    g.fillRoundedRectangle (b, 2.0f);
    if (highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (b, 2.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (on ? 0.98f : 0.72f));
    // A headphone: the upper half of an ellipse over two ear cups.
    juce::Path band;
    // Angles run clockwise from the top, so this goes from the left side over the top to the
    // right.
    band.addArc (x + 0.24f * w, y + 0.26f * h, 0.52f * w, 0.72f * h, -juce::MathConstants<float>::halfPi,
                 juce::MathConstants<float>::halfPi, true);
    g.strokePath (band, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The cups overlap the ends of the band. At 20 x 20 the arc ends at y 12.4, while the cups
    // reach from about 9.5 to 14.8.
    const float m = 0.52f * w * 0.32f, k = 0.48f * h * 0.55f, top = y + 0.26f * h + 0.48f * h - k;
    g.fillRoundedRectangle (x + 0.24f * w - 0.4f * m, top, m, k, 1.2f);
    g.fillRoundedRectangle (x + 0.24f * w + 0.52f * w - 0.6f * m, top, m, k, 1.2f);
}
