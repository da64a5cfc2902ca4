/*
 * Copies the curve and closes the copy down to the area's bottom edge, leaving the caller's path
 * unchanged.
 */
#include "widgets/CurvePaths.h"

namespace Virodad
{
juce::Path closePathAlongBottom (const juce::Path& path, juce::Rectangle<float> area)
{
    auto shape = path;
    shape.lineTo (area.getRight(), area.getBottom());
    shape.lineTo (area.getX(), area.getBottom());
    shape.closeSubPath();
    return shape;
}
} // namespace Virodad
