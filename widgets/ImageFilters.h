#pragma once

#include <juce_graphics/juce_graphics.h>

// Small whole-picture filters, in place on an ARGB or RGB image. Message thread
// (or any one thread per image); each runs synchronously over every pixel.
namespace Virodad::ImageFilters
{
void applySepia (juce::Image& image);
// amount, radius and falloff 0..1: how dark the edge gets, where the darkening starts
// (as a share of the half-diagonal) and over how much of the rest it fades in.
void applyVignette (juce::Image& image, float amount, float radius, float falloff);
void applySoften (juce::Image& image);  // 3 x 3 average
void applySharpen (juce::Image& image); // 3 x 3 cross kernel, centre 5
void applyInvert (juce::Image& image);  // colour only, alpha kept
// amount -100..100: 0 leaves the picture, 100 doubles the distance from mid grey.
void applyContrast (juce::Image& image, float amount);
// hue -180..180 degrees; saturation and lightness -100..100.
void applyHueSaturationLightness (juce::Image& image, float hue, float saturation, float lightness);
// The triangle-weighted blur of the given radius (2..254), both directions, edges held.
void applyStackBlur (juce::Image& image, int radius);
} // namespace Virodad::ImageFilters
