#pragma once

// Where the modulator strip's column of eight tiles and the open slot's
// settings sit in an area of a given height (x0: the strip's left edge).
// Plain values, any thread.

#include <juce_graphics/juce_graphics.h>

namespace Virodad::Rack
{
constexpr int modulatorColumnWidth = 40;
constexpr int modulatorTileSize = 32;
constexpr int modulatorTileCount = 8;

struct ModulatorColumnMetrics
{
    int top = 6;
    int usableHeight = 0;
    int spacing = 3;
    int contentHeight = 0;
    int firstTileOffset = 6; // from the area's top, before scrolling
};

ModulatorColumnMetrics modulatorColumnGeometry (int height);
int modulatorColumnMaxScroll (int height);
// The hit area of the tiles.
juce::Rectangle<int> modulatorColumnBounds (juce::Rectangle<int> bounds, int x0);
juce::Rectangle<int> modulatorSlotBounds (juce::Rectangle<int> bounds, int x0, int index, int scroll);
// Right of the column: where the open slot's controls are laid out.
juce::Rectangle<int> modulatorSettingsBounds (juce::Rectangle<int> bounds, int x0, int columnWidth, int settingsWidth);
// The tile under a point; -1 outside the column or between tiles.
int modulatorSlotAt (juce::Rectangle<int> bounds, int x0, juce::Point<int> point, int scroll);
// One tile pitch per unit of wheel movement, kept inside 0..max scroll.
int modulatorColumnScrolledBy (int height, int scroll, float deltaY);
} // namespace Virodad::Rack
