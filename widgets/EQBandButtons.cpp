#include "widgets/EQBandButtons.h"

#include "theme/ThemePalette.h"

EQAddBandButton::EQAddBandButton() : juce::Button ("addBand") { setTooltip (TRANS ("Add band")); }

void EQAddBandButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = ThemePalette::instance();
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (palette.button.background);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (highlighted ? palette.accent.primary : palette.button.border);
    g.drawRoundedRectangle (r, 3.0f, highlighted ? 1.5f : 1.0f);
    if (down)
    {
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRoundedRectangle (r, 3.0f);
    }
    const float arm = juce::jmin (r.getWidth(), r.getHeight()) * 0.28f;
    const auto c = r.getCentre();
    g.setColour (palette.button.text);
    g.drawLine (c.x - arm, c.y, c.x + arm, c.y, 1.5f);
    g.drawLine (c.x, c.y - arm, c.x, c.y + arm, 1.5f);
}

EQListenButton::EQListenButton() : juce::Button ("listen") { setClickingTogglesState (true); }

void EQListenButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = ThemePalette::instance();
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    const bool on = getToggleState();
    g.setColour (on ? palette.accent.primary.withAlpha (0.85f) : palette.button.background);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (highlighted ? palette.button.borderHover : palette.button.border);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    if (down)
    {
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRoundedRectangle (r, 3.0f);
    }
    // A headphone: the band over the head and two ear cups.
    const auto icon = r.reduced (r.getWidth() * 0.22f, r.getHeight() * 0.22f);
    juce::Path band;
    band.addCentredArc (icon.getCentreX(), icon.getCentreY() + icon.getHeight() * 0.1f, icon.getWidth() * 0.45f,
                        icon.getHeight() * 0.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::halfPi, true);
    g.setColour (on ? palette.text.bright : palette.button.text);
    g.strokePath (band, juce::PathStrokeType (1.3f));
    const float cupW = icon.getWidth() * 0.22f, cupH = icon.getHeight() * 0.38f;
    g.fillRoundedRectangle (icon.getX(), icon.getBottom() - cupH, cupW, cupH, 1.0f);
    g.fillRoundedRectangle (icon.getRight() - cupW, icon.getBottom() - cupH, cupW, cupH, 1.0f);
}
