/*
 * Paints a slot's body from back to front: gradient, title column, muted veil, optional divider
 * and, last, the outline, which therefore stays on top of the rest.
 */
#include "rack/RackSlotFrame.h"

#include "theme/ThemePalette.h"
#include "widgets/RackSidebarComponent.h"

namespace Virodad::Rack
{
void paintSlotFrame (juce::Graphics& g, juce::Rectangle<float> b, juce::Colour slotColour, bool selected, bool muted,
                     int columnWidth, int dividerTop)
{
    const auto& p = ThemePalette::instance();
    const float alpha = muted ? 0.45f : 1.0f;
    g.setGradientFill (juce::ColourGradient (p.rack.top.withMultipliedAlpha (alpha), 0.0f, b.getY(),
                                             p.rack.bottom.withMultipliedAlpha (alpha), 0.0f, b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);

    // The column sits 2 px inside the body and shrinks with it: a body 20 px wide leaves it at
    // most 16 px, and one under 4 px gives an empty column instead of a negative size.
    const auto column = juce::Rectangle<float> (b.getX() + 2.0f, b.getY() + 2.0f,
                                                juce::jmin ((float) columnWidth, juce::jmax (0.0f, b.getWidth() - 4.0f)),
                                                juce::jmax (0.0f, b.getHeight() - 4.0f));
    RackSidebarComponent::paintTitleColumn (g, column, slotColour, {}, selected);
    if (muted)
    {
        g.setColour (juce::Colour (0x40000000));
        g.fillRoundedRectangle (column, 3.0f);
    }
    // The default dividerTop of -1 draws no line, nor does a body no wider than the column.
    if (dividerTop > 0 && b.getWidth() > (float) columnWidth)
    {
        g.setColour (p.border.divider);
        g.drawHorizontalLine ((int) b.getY() + dividerTop, b.getX() + (float) columnWidth, b.getRight() - 2.0f);
    }
    g.setColour (selected ? p.accent.primary : juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (b, 4.0f, selected ? 1.5f : 1.0f);
}
} // namespace Virodad::Rack
