#include "rack/RackSlotFrame.h"

#include "theme/ThemePalette.h"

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

    auto column = b.withWidth (juce::jmin ((float) columnWidth, b.getWidth()));
    juce::Path columnPath;
    columnPath.addRoundedRectangle (column.getX(), column.getY(), column.getWidth(), column.getHeight(), 4.0f, 4.0f,
                                    true, false, true, false);
    g.setColour (slotColour.withMultipliedSaturation (muted ? 0.2f : 0.8f).withMultipliedBrightness (0.55f));
    g.fillPath (columnPath);
    if (dividerTop > 0 && b.getWidth() > (float) columnWidth)
    {
        g.setColour (p.border.divider);
        g.drawHorizontalLine ((int) b.getY() + dividerTop, b.getX() + (float) columnWidth, b.getRight() - 2.0f);
    }
    g.setColour (selected ? p.accent.primary : juce::Colour (0xff3a3a3a));
    g.drawRoundedRectangle (b, 4.0f, selected ? 1.5f : 1.0f);
}
} // namespace Virodad::Rack
