/*
 * Derives the tile column from the area's height. modulatorColumnGeometry works out spacing,
 * content height and first offset, and the tile bounds, hit test and scroll limit build on it, so
 * what is drawn and what is hit agree. The bounds passed in supply just their height; positions
 * count from x0 and from 0 at the top.
 */
#include "rack/ModulatorStripGeometry.h"

#include <cmath>

namespace Virodad::Rack
{
ModulatorColumnMetrics modulatorColumnGeometry (int height)
{
    ModulatorColumnMetrics m;
    m.usableHeight = juce::jmax (0, height - 12);
    // Eight tiles take 256 pixels and seven gaps share the rest: height 320 gives usable 308,
    // spacing 52 / 7 = 7 and content 305. Below 278 the spacing stays 3, and content is 277.
    m.spacing = m.usableHeight < 278 ? 3 : juce::jmin (14, (m.usableHeight - 256) / 7);
    m.contentHeight = modulatorTileCount * modulatorTileSize + (modulatorTileCount - 1) * m.spacing;
    m.firstTileOffset = juce::jmax (0, (m.usableHeight - m.contentHeight) / 2) + m.top;
    return m;
}

int modulatorColumnMaxScroll (int height)
{
    const auto m = modulatorColumnGeometry (height);
    return juce::jmax (0, m.contentHeight - m.usableHeight);
}

juce::Rectangle<int> modulatorColumnBounds (juce::Rectangle<int> bounds, int x0)
{
    return {x0 + 4, 6, modulatorTileSize, modulatorColumnGeometry (bounds.getHeight()).usableHeight};
}

juce::Rectangle<int> modulatorSlotBounds (juce::Rectangle<int> bounds, int x0, int index, int scroll)
{
    if (index < 0 || index >= modulatorTileCount)
        return {};
    const auto m = modulatorColumnGeometry (bounds.getHeight());
    return {x0 + 4, m.firstTileOffset + index * (modulatorTileSize + m.spacing) - scroll, modulatorTileSize,
            modulatorTileSize};
}

juce::Rectangle<int> modulatorSettingsBounds (juce::Rectangle<int> bounds, int x0, int columnWidth, int settingsWidth)
{
    return {x0 + columnWidth + 2, 6, juce::jmax (0, settingsWidth - 4), juce::jmax (0, bounds.getHeight() - 10)};
}

int modulatorSlotAt (juce::Rectangle<int> bounds, int x0, juce::Point<int> point, int scroll)
{
    // Keeps tiles scrolled beyond the column's ends from being hit.
    if (!modulatorColumnBounds (bounds, x0).contains (point))
        return -1;
    for (int i = 0; i < modulatorTileCount; ++i)
        if (modulatorSlotBounds (bounds, x0, i, scroll).contains (point))
            return i;
    return -1;
}

int modulatorColumnScrolledBy (int height, int scroll, float deltaY)
{
    const int most = modulatorColumnMaxScroll (height);
    if (most <= 0)
        return scroll;
    const auto pitch = (float) (modulatorTileSize + modulatorColumnGeometry (height).spacing);
    // A positive delta lowers the scroll. At height 200 the pitch is 35 and the limit 89, so -1
    // from 70 gives 105, held at 89.
    return juce::jlimit (0, most, scroll + (int) std::lround (pitch * -deltaY));
}
} // namespace Virodad::Rack
