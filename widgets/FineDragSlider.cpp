#include "widgets/FineDragSlider.h"

namespace Virodad
{
void FineDragSlider::mouseDown (const juce::MouseEvent& e)
{
    lastMousePosition = e.position;
    fineOffset = {};
    juce::Slider::mouseDown (e);
}

// With Shift, nine tenths of each movement are held back, so the slider sees
// the pointer travel at a tenth of its speed.
void FineDragSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isShiftDown())
        fineOffset += (e.position - lastMousePosition) * 0.9f;
    lastMousePosition = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (e.position - fineOffset));
}

void FineDragSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e.withNewPosition (e.position - fineOffset));
    fineOffset = {};
}
} // namespace Virodad
