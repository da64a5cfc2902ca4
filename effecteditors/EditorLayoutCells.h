#pragma once

#include "widgets/EditorControls.h"

// Placing one named control of an editor by hand, for panels whose layout is
// fixed rather than the shared grid. Names not found are skipped.
namespace EditorLayoutCells
{
inline void place (EditorControls& controls, const char* name, juce::Rectangle<int> bounds)
{
    if (auto* c = controls.find (name))
        for (auto* part : c->parts())
            if (part != c->label.get())
                part->setBounds (bounds);
}
inline void placeLabel (EditorControls& controls, const char* name, juce::Rectangle<int> bounds)
{
    if (auto* c = controls.find (name); c != nullptr && c->label != nullptr)
        c->label->setBounds (bounds);
}
// A rectangle of at most that height taken off the top (never more than is left).
inline juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jlimit (0, juce::jmax (0, area.getHeight()), height));
}
} // namespace EditorLayoutCells
