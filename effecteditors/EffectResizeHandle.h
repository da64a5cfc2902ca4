#pragma once

#include "engine/mixing/EdgeGrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
// The 7 px grip at an editor's right edge that widens its graph, placed by
// rightEdgeGripBounds: the drag callbacks get the horizontal distance from
// the press; a double-click resets.
class EffectResizeHandle : public juce::Component, public juce::SettableTooltipClient
{
public:
    EffectResizeHandle() { setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); }

    std::function<void (const juce::MouseEvent&)> onDragStart, onDoubleClick;
    std::function<void (int)> onDrag;

    // The usual wiring: a drag widens from the width at the press; a
    // double-click sets resetWidth unless the width is that already.
    void bindWidth (std::function<int()> current, std::function<void (int)> set, int resetWidth = 0)
    {
        onDragStart = [this, current] (const juce::MouseEvent&) { widthAtPress = current(); };
        onDrag = [this, set] (int dx) { set (widthAtPress + dx); };
        onDoubleClick = [this, current, set, resetWidth] (const juce::MouseEvent&)
        {
            widthAtPress = resetWidth;
            if (current() != resetWidth)
                set (resetWidth);
        };
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown() && onDragStart)
            onDragStart (e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown() && onDrag)
            onDrag (e.getDistanceFromDragStartX());
    }
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (onDoubleClick)
            onDoubleClick (e);
    }
    // Drawn only under the pointer, so the hover look needs a repaint on both edges.
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void paint (juce::Graphics& g) override
    {
        if (!isMouseOverOrDragging())
            return;
        g.setColour (juce::Colour (0xffaaaab0));
        const auto c = getLocalBounds().toFloat().getCentre();
        for (int i = -1; i <= 1; ++i)
            g.fillRect (c.x - 1.5f, c.y + 7.0f * (float) i - 1.5f, 3.0f, 3.0f);
    }

private:
    int widthAtPress = 0;
};
} // namespace Virodad
