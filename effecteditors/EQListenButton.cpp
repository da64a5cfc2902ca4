/*
 * Paints a headphones icon scaled to the button's bounds, over a plate tinted with the theme
 * accent while the toggle is on.
 */
#include "effecteditors/EQListenButton.h"

#include "theme/ThemePalette.h"

void EQListenButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto b = getLocalBounds().toFloat();
    const bool on = getToggleState();
    g.setColour (on ? ThemePalette::instance().accent.primary.darker (0.35f) : juce::Colour (0xff151515).withAlpha (0.55f));
    g.fillRoundedRectangle (b, 2.0f);
    if (highlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (b, 2.0f);
    }
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    g.setColour (juce::Colours::white.withAlpha (on ? 0.98f : 0.72f));
    juce::Path band;
    // Angles run clockwise from twelve o'clock, so this is the upper half of an ellipse: its
    // centre at 0.62 h less the radius 0.36 h puts the crown at 0.26 h.
    band.addCentredArc (x + 0.5f * w, y + 0.26f * h + 0.36f * h, 0.26f * w, 0.36f * h, 0.0f,
                        -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (band, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    const float m = 0.52f * w * 0.32f, k = 0.48f * h * 0.55f;
    // Both cups end at 0.74 h, below the band's ends.
    const float top = y + 0.26f * h + 0.48f * h - k;
    g.fillRoundedRectangle (x + 0.24f * w - 0.4f * m, top, m, k, 1.2f);
    g.fillRoundedRectangle (x + 0.24f * w + 0.52f * w - 0.6f * m, top, m, k, 1.2f);
}
