/*
 * Paints a rounded button with a plus sign from the theme's button colours, with a stronger border
 * and sign under the mouse and a dark veil while pressed.
 */
#include "effecteditors/EQAddBandButton.h"

#include "theme/ThemePalette.h"

void EQAddBandButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = ThemePalette::instance();
    const auto b = getLocalBounds().toFloat();
    g.setColour (p.button.background);
    g.fillRoundedRectangle (b, 4.0f);
    // Inset by half a pixel because the line is drawn centred on its path, so a 1 px border stays
    // inside the bounds.
    const juce::Rectangle<float> outline (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f),
                                          juce::jmax (0.0f, b.getHeight() - 1.0f));
    g.setColour (highlighted ? p.button.borderHover : p.button.border);
    g.drawRoundedRectangle (outline, 4.0f, highlighted ? 1.5f : 1.0f);
    if (down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.fillRoundedRectangle (b, 4.0f);
    }
    // Half the length of each arm: a 20 px button gives 5.6, so the bars are 11.2 px long.
    const float s = juce::jmin (b.getWidth(), b.getHeight()) * 0.28f;
    g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.98f : 0.85f));
    g.fillRect (juce::Rectangle<float> (2.0f * s, 1.5f).withCentre (b.getCentre()));
    g.fillRect (juce::Rectangle<float> (1.5f, 2.0f * s).withCentre (b.getCentre()));
}
