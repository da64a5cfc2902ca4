#include "browser/TagChipRows.h"

#include <cmath>

namespace Virodad
{
TagChipLayout layoutTagChips (const juce::StringArray& tags, int count, const juce::Font& font,
                              juce::Rectangle<int> area, int paneHeight)
{
    constexpr int chipHeight = 20, lineStep = 25, gap = 5, padding = 14;
    TagChipLayout layout;
    const int lowest = juce::jmin (paneHeight - 10, area.getBottom());
    int x = area.getX(), y = area.getY();
    for (int i = 0; i < juce::jmin (count, tags.size()); ++i)
    {
        const int w = juce::jmin (area.getWidth(), (int)std::ceil (font.getStringWidthFloat (tags[i])) + padding);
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
} // namespace Virodad
