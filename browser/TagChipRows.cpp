/*
 * Places text chips left to right in lines within an area, and measures and paints them. The
 * layout has no side effects, so a caller can run it once to reserve height and again to draw.
 */
#include "browser/TagChipRows.h"

#include <cmath>

namespace Virodad
{
TagChipLayout layoutTagChips (const juce::StringArray& tags, int count, const juce::Font& font,
                              juce::Rectangle<int> area, int paneHeight)
{
    constexpr int chipHeight = 20, lineStep = 25, gap = 5, padding = 14;
    TagChipLayout layout;
    // The tighter of two limits wins: the pane's bottom margin or the area's own bottom edge.
    const int lowest = juce::jmin (paneHeight - 10, area.getBottom());
    int x = area.getX(), y = area.getY();
    for (int i = 0; i < juce::jmin (count, tags.size()); ++i)
    {
        const int w = juce::jmin (area.getWidth(), chipTextWidth (font, tags[i]) + padding);
        // With an area 100 wide at x 0, chips of 60 and 50 need 65 + 50 = 115, so the second moves
        // to x 0, 25 lower. A chip already at the left edge stays, as wrapping it would gain no
        // room.
        if (x + w > area.getRight() && x != area.getX()) // not the first chip of its line
        {
            x = area.getX();
            y += lineStep;
        }
        if (y + chipHeight > lowest)
            break; // this and the rest do not fit
        layout.chips.emplace_back (x, y, w, chipHeight);
        x += w + gap;
    }
    layout.usedHeight = juce::jmin (area.getHeight(), y - area.getY() + chipHeight);
    return layout;
}

int chipTextWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

void drawPresetChip (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Colour c,
                     const juce::Font& font)
{
    const auto area = r.toFloat();
    g.setColour (c);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (c.contrasting (0.35f).withAlpha (0.4f));
    g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);
    g.setColour (c.contrasting (0.82f));
    g.setFont (font);
    g.drawText (text, r, juce::Justification::centred, true);
}
} // namespace Virodad
