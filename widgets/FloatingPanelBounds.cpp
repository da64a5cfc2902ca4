/*
 * Limits a panel's wanted size first, then its position, which depends on that size.
 */
#include "widgets/FloatingPanelBounds.h"

namespace Virodad
{
void clampFloatingPanelBounds (juce::Component& panel, juce::Rectangle<int> wanted, juce::Point<int> minimumSize,
                               juce::Point<int> maximumSize)
{
    auto* parent = panel.getParentComponent();
    if (parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
        return;
    const auto area = parent->getLocalBounds();
    // The inner jmax keeps the limits in order: if a maximum is below its minimum, the minimum
    // wins.
    const int w = juce::jlimit (minimumSize.x, juce::jmax (minimumSize.x, maximumSize.x), wanted.getWidth());
    const int h = juce::jlimit (minimumSize.y, juce::jmax (minimumSize.y, maximumSize.y), wanted.getHeight());
    // In an 800 px wide parent, a 300 px panel may have x from -180 to 680.
    const int x = juce::jlimit (area.getX() - w + 120, juce::jmax (area.getX() - w + 120, area.getRight() - 120), wanted.getX());
    const int y = juce::jlimit (area.getY() - h + 70, juce::jmax (area.getY() - h + 70, area.getBottom() - 70), wanted.getY());
    panel.setBounds (x, y, w, h);
}
} // namespace Virodad
