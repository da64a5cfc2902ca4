#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the volume plot writes the names of its pucks. Pure functions.
namespace Virodad::VisualMixer
{
struct PuckName
{
    juce::Rectangle<int> puck; // the puck's square
    int textWidth = 0;         // the name's width in the plot's name font
};

constexpr int puckNameHeight = 14, puckNameMaxWidth = 110;

// One rectangle per name, in the given order. A name sits under its puck
// when that place is free; otherwise above it, right or left of it (clear of
// its meters), or a row further out, whichever covers no earlier name and the
// fewest pucks; a name at an edge slides inside the area. Names of pucks at one spot
// stack instead of hiding one another.
std::vector<juce::Rectangle<int>> layoutPuckNames (const std::vector<PuckName>& names, juce::Rectangle<int> area);
} // namespace Virodad::VisualMixer
