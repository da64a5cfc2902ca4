#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad::VisualMixer
{
// A dashed anti-aliased line of a pixel or a few wide, blended straight into an
// RGB or ARGB image: each pixel's cover across the line's width, dashes counted
// from the start in whole pixels along its longer axis. For the room's many long
// stems this is a fraction of stroking each dash as a path. Coordinates, width
// and dash lengths are the image's pixels; nothing is drawn outside clip.
void drawDashedHairline (juce::Image& image, juce::Rectangle<int> clip, juce::Point<float> from, juce::Point<float> to, float width,
                         float on, float off, juce::Colour colour);
} // namespace Virodad::VisualMixer
