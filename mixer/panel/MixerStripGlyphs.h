#pragma once

#include <juce_graphics/juce_graphics.h>

// Small marks the mixer strips share: the menu chevron of a button that
// opens a list, and the "N more" label of an area too short for its rows.
// Colours come from the theme palette. Message thread.
void drawMenuChevron (juce::Graphics& g, juce::Rectangle<int> area);
void drawMoreLabel (juce::Graphics& g, juce::Rectangle<int> area, int count);
