#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// A MIDI note's name under the user's octave numbering ("--" outside
// 0..127), and the drum kit palette that follows the track-colour theme.
// Message thread.
juce::String midiNoteName (int note);

const std::array<juce::Colour, 12>& drumKitPalette();
void setDrumKitPalette (const std::array<juce::Colour, 12>& colours);
// Along the palette, t in 0..1.
juce::Colour drumKitPaletteColourAt (float t);
