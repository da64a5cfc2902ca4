#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Virodad::VisualMixer
{
// Lines and bars of the room's pucks blended straight into an RGB or ARGB
// image, for shapes the room draws by the hundred every frame while playing.
//
// A dashed anti-aliased line of a pixel or a few wide, blended straight into an
// RGB or ARGB image: each pixel's cover across the line's width, dashes counted
// from the start in whole pixels along its longer axis. For the room's many long
// stems this is a fraction of stroking each dash as a path. Coordinates, width
// and dash lengths are the image's pixels; nothing is drawn outside clip.
void drawDashedHairline (juce::Image& image, juce::Rectangle<int> clip, juce::Point<float> from, juce::Point<float> to, float width,
                         float on, float off, juce::Colour colour);

// A bar from one point to another with round ends (a thick line with round caps), each pixel
// covered by how far its centre lies inside the bar's edge. Same units and clip as above.
void fillRoundedBar (juce::Image& image, juce::Rectangle<int> clip, juce::Point<float> from, juce::Point<float> to, float thickness,
                     juce::Colour colour);
} // namespace Virodad::VisualMixer
