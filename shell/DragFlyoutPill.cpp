/*
 * Draws one line of text on a rounded, outlined background and works out the width a label needs.
 * Mouse clicks pass through to whatever lies beneath.
 */
#include "shell/DragFlyoutPill.h"

#include "theme/SharedColours.h"
#include "theme/Typefaces.h"

#include <cmath>

namespace Virodad
{
DragFlyoutPill::DragFlyoutPill (juce::String t) : text (std::move (t))
{
    setInterceptsMouseClicks (false, false);
}

int DragFlyoutPill::widthFor (const juce::String& label)
{
    // Rounded up so a fractional width is not cut short: 150.2 gives 151, plus 24 makes 175.
    const auto textWidth = (int) std::ceil (smallUiFont().getStringWidthFloat (label));
    return juce::jlimit (140, 260, textWidth + 24);
}

void DragFlyoutPill::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (DragFlyoutColours::fill);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (DragFlyoutColours::outline);
    // The half-pixel inset keeps the one-pixel outline wholly inside the bounds.
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                            juce::jmax (0.0f, area.getHeight() - 1.0f), 6.0f, 1.0f);
    g.setColour (DragFlyoutColours::text);
    g.setFont (smallUiFont());
    g.drawText (text, juce::Rectangle<int> (8, 0, juce::jmax (0, getWidth() - 16), getHeight()),
                juce::Justification::centredLeft, true);
}
} // namespace Virodad
