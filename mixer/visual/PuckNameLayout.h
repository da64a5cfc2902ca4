#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the visual mixer's views write the names of their pucks. Pure functions.
namespace Virodad::VisualMixer
{
struct PuckName
{
    juce::Rectangle<int> puck; // the puck's square
    int textWidth = 0;         // the name's width in the plot's name font
    bool operator== (const PuckName&) const = default;
};

constexpr int puckNameHeight = 14, puckNameMaxWidth = 110;

// Where a view writes a name when nothing is in the way, and how far a name beside its puck keeps
// off it. The plot writes under its pucks, clear of the meters beside them; the room right of them.
struct PuckNameStyle
{
    bool besideFirst = false;
    int sideGap = 12;
    int maxWidth = puckNameMaxWidth;
};

// One rectangle per name, in the given order. A name sits at its view's
// first place when that is free; otherwise at the nearest place above or under
// it, rows further out, or right or left of it that covers no earlier name and
// no other puck; where none is free, the one covering fewest. A name at an edge
// slides inside the area. Names of pucks at one spot stack instead of hiding
// one another.
std::vector<juce::Rectangle<int>> layoutPuckNames (const std::vector<PuckName>& names, juce::Rectangle<int> area,
                                                   const PuckNameStyle& style = {});
} // namespace Virodad::VisualMixer
