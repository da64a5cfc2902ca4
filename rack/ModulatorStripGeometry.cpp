#include "rack/ModulatorStripGeometry.h"

#include <cmath>

namespace Virodad::Rack
{
ModulatorStripGeometry::ModulatorStripGeometry (int hostHeight, int stripX)
    : d (juce::jmax (0, hostHeight - 12)), gap (d < 278 ? 3 : juce::jmin (14, (d - 256) / 7)), x0 (stripX)
{
}

juce::Rectangle<int> ModulatorStripGeometry::stripBounds() const { return {x0 + 4, 6, buttonSize, d}; }

int ModulatorStripGeometry::maximumScroll() const { return juce::jmax (0, 7 * gap + 256 - d); }

int ModulatorStripGeometry::clampScroll (int offset) const { return juce::jlimit (0, maximumScroll(), offset); }

juce::Rectangle<int> ModulatorStripGeometry::buttonBounds (int slot, int scrollOffset) const
{
    if (slot < 0 || slot >= slotCount)
        return {};
    const int top = 6 + juce::jmax (0, (d - 7 * gap - 256) / 2) + slot * (buttonSize + gap) - scrollOffset;
    return {x0 + 4, top, buttonSize, buttonSize};
}

int ModulatorStripGeometry::slotAt (juce::Point<int> p, int scrollOffset) const
{
    if (!stripBounds().contains (p))
        return -1;
    for (int i = 0; i < slotCount; ++i)
        if (buttonBounds (i, scrollOffset).contains (p))
            return i;
    return -1;
}

int ModulatorStripGeometry::scrolledBy (int scrollOffset, float deltaY) const
{
    if (maximumScroll() <= 0)
        return scrollOffset;
    return clampScroll (scrollOffset + (int) std::lround ((float) (gap + buttonSize) * -deltaY));
}

juce::Rectangle<int> ModulatorStripGeometry::columnBounds (int hostHeight, int columnWidth) const
{
    return {x0 + 42, 6, juce::jmax (0, columnWidth - 4), juce::jmax (0, hostHeight - 10)};
}
} // namespace Virodad::Rack
