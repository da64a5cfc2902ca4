#pragma once

#include "rack/ModulatorStripGeometry.h"

#include "Common/ModulatorSlot.h"

#include <juce_graphics/juce_graphics.h>

// Draws the modulator strip's column: its well and divider and the eight
// tiles, each with its kind's preview (the oscillator's waveform, the
// envelope, the MIDI source's label, the step bars), a plus on an empty tile,
// the open and hovered outlines. Message thread (reads the theme).
namespace Virodad::Rack
{
// `bounds`: the area the strip is laid out in.
void paintModulatorColumn (juce::Graphics& g, juce::Rectangle<int> bounds, int x0,
                           const RackSlotStyle::ModulatorSlots& slots, int hoveredIndex, int scroll);
// The picture inside one tile (already inset).
void paintModulatorPreview (juce::Graphics& g, juce::Rectangle<float> tile, const RackSlotStyle::ModulatorSlot& slot);
// The tile text of a MIDI source ("MOD", "AT", ...; the number for a CC; empty outside 0..7).
juce::String midiSourceShortLabel (const RackSlotStyle::ModulatorSlot& slot);
} // namespace Virodad::Rack
