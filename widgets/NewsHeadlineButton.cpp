/*
 * Paints a rounded, accent-coloured button whose text is chosen at each paint from the loading
 * flag and the headline.
 */
#include "widgets/NewsHeadlineButton.h"

#include "theme/ThemePalette.h"
#include "widgets/VisualizerPainters.h"

NewsHeadlineButton::NewsHeadlineButton() : juce::Button ("newsHeadlineButton")
{
    setTooltip ("Open News");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Assigning headline alone repaints nothing; this call does. Only the start of loading resets the
// tooltip, so the end of it leaves the current one.
void NewsHeadlineButton::setLoading (bool isLoading)
{
    loading = isLoading;
    if (loading)
        setTooltip ("Open News");
    repaint();
}

juce::String NewsHeadlineButton::displayedText() const
{
    // Loading wins even over a headline already held.
    if (loading)
        return juce::translate ("Loading...");
    return headline.isNotEmpty() ? headline : juce::translate ("Latest News");
}

void NewsHeadlineButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto base = ThemePalette::instance().accent.primary;
    base = down ? base.darker (0.35f) : highlighted ? base.brighter (0.12f) : base;
    // The half-pixel inset keeps the one-pixel outline inside the bounds.
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (base);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (base.contrasting (0.35f).withAlpha (0.4f));
    g.drawRoundedRectangle (box, 5.0f, 1.0f);
    Virodad::paintNewsHeadlineText (g, displayedText(), getLocalBounds(), base, juce::Justification::centredLeft,
                                    isEnabled());
}
