#include "widgets/FineDragSlider.h"

namespace Virodad
{
void FineDragSlider::mouseDown (const juce::MouseEvent& e)
{
    lastMousePosition = e.position;
    fineOffset = {};
    juce::Slider::mouseDown (e);
}

bool FineDragSlider::dragsFinely() const
{
    switch (getSliderStyle())
    {
        case TwoValueHorizontal:
        case TwoValueVertical:
        case ThreeValueHorizontal:
        case ThreeValueVertical: return true;
        case LinearHorizontal:
        case LinearVertical:
        case LinearBar:
        case LinearBarVertical: return getSliderSnapsToMousePosition();
        default: return false; // rotary knobs and increment buttons drag by their own rules
    }
}

// With Shift, nine tenths of each movement are held back, so the slider sees
// the pointer travel at a tenth of its speed; the offset stays when Shift is
// let go, so the value does not jump.
void FineDragSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragsFinely())
        return juce::Slider::mouseDrag (e);
    if (e.mods.isShiftDown())
        fineOffset += (e.position - lastMousePosition) * 0.9f;
    lastMousePosition = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (e.position - fineOffset));
}
} // namespace Virodad
