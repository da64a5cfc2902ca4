#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad
{
// A slider that moves at one tenth of the pointer speed while Shift is held
// during a drag, in the styles that follow the pointer's position (linear ones
// that snap to the mouse, two- and three-value ones); otherwise a plain slider.
class FineDragSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    bool dragsFinely() const;
    juce::Point<float> lastMousePosition, fineOffset;
};
} // namespace Virodad
