#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The record set around every mouse event a scripted gesture delivers, so
// components that tell a click from a drag on mouse-up see the gesture's
// answer rather than the real mouse source's. Message thread only, no lock.
namespace Virodad
{
struct SyntheticMouseDispatch
{
    static inline int depth = 0; // 0: no scripted event is being delivered
    static inline bool wasDragged = false;

    // While a scripted event is delivered: whether its gesture dragged;
    // otherwise whether the event's source moved significantly since the press.
    static bool mouseWasDragged (const juce::MouseEvent& e)
    {
        return depth > 0 ? wasDragged : e.source.hasMovedSignificantlySincePressed();
    }

    // Saves the record, marks one more delivery and puts the record back on
    // the way out, also when the callback throws.
    class Scope
    {
    public:
        explicit Scope (bool dragged) noexcept : savedDepth (depth), savedDragged (wasDragged)
        {
            ++depth;
            wasDragged = dragged;
        }
        ~Scope()
        {
            depth = savedDepth;
            wasDragged = savedDragged;
        }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        int savedDepth;
        bool savedDragged;
    };
};
} // namespace Virodad
