#pragma once

#include "Common/GainTaper.h"

#include <juce_graphics/juce_graphics.h>

// Small pieces the mixer strips share: the menu chevron of a button that
// opens a list, the "N more" label of an area too short for its rows, the
// strips' toggle buttons and the fader. Message thread.
void drawMenuChevron (juce::Graphics& g, juce::Rectangle<int> area);
void drawMoreLabel (juce::Graphics& g, juce::Rectangle<int> area, int count);

// A rounded button in its state's colour; the state's image when it is valid, else the text.
void drawToggleButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool on,
                       juce::Colour onColour, juce::Colour offColour, juce::Colour onTextColour,
                       juce::Colour offTextColour, const juce::Image& onImage = {}, const juce::Image& offImage = {});

// The slot, the level below the thumb, the unity mark and the thumb at the gain's place on the taper.
void drawFader (juce::Graphics& g, juce::Rectangle<int> area, float gain, const Virodad::GainTaper& taper,
                juce::Colour stripColour);
