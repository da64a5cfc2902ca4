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
    bool operator== (const PuckName&) const = default;
};

constexpr int puckNameHeight = 14, puckNameMaxWidth = 110;

// One rectangle per name, in the given order. A name sits under its puck
// when that place is free; otherwise at the nearest place above or under it,
// rows further out, or right or left of it (clear of its meters) that covers
// no earlier name and no other puck; where none is free, the one covering
// fewest. A name at an edge slides inside the area. Names of pucks at one
// spot stack instead of hiding one another.
std::vector<juce::Rectangle<int>> layoutPuckNames (const std::vector<PuckName>& names, juce::Rectangle<int> area);
} // namespace Virodad::VisualMixer
