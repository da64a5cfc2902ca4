#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// A MIDI note's name under the user's octave numbering ("--" outside
// 0..127), the drum kit palette that follows the track-colour theme, and the
// instrument panels' knob caption style. Message thread.
juce::String midiNoteName (int note);

const std::array<juce::Colour, 12>& drumKitPalette();
void setDrumKitPalette (const std::array<juce::Colour, 12>& colours);
// Along the palette, t in 0..1.
juce::Colour drumKitPaletteColourAt (float t);

// A knob caption: the text, 9.5 points plain, centred, shown in the parent.
void styleCaption (juce::Component& parent, juce::Label& label, const juce::String& text);
