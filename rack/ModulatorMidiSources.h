#pragma once

// The MIDI sources a modulator slot can follow: their menu names and the short
// labels its tile shows. One table for the strip's menu and its painter.
// Plain values, any thread.

#include <juce_core/juce_core.h>

namespace Virodad::Rack
{
constexpr int midiSourceCount = 8;
// Empty outside 0..7.
juce::String midiSourceName (int index);
// "MOD", "AT", ...; "CC" for source 7, whose tile shows the controller number instead.
juce::String midiSourceShortLabel (int index);
} // namespace Virodad::Rack
