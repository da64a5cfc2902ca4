#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad
{
// Multiplies every pixel's saturation and brightness in place (each limited
// to 0..1); alpha stays. Used to grey out the drawing of a muted slot.
void scaleImageSaturationAndBrightness (juce::Image& image, float saturation, float brightness);
} // namespace Virodad
