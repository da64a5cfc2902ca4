#pragma once

#include "rack/ModulatorStripGeometry.h"

#include "Common/ModulatorSlot.h"

#include <juce_graphics/juce_graphics.h>

// Draws the modulator strip's column: its well and divider and the eight
// tiles, each with its kind's preview (the oscillator's waveform, the
// envelope, the MIDI source's label, the step bars), a plus on an empty tile,
// the open, hovered and connection-mode outlines and a dot that pulses while
// the slot drives targets. Message thread (reads the theme).
namespace Virodad::Rack
{
void paintModulatorStrip (juce::Graphics& g, const ModulatorStripGeometry& geometry,
                          const RackSlotStyle::ModulatorSlots& slots, float animationPhase, int hoverSlot,
                          int connectionModeSlot, int scrollOffset);
// The picture inside one tile (already inset).
void paintModulatorPreview (juce::Graphics& g, juce::Rectangle<float> tile, const RackSlotStyle::ModulatorSlot& slot);
// The tile text of a MIDI source ("MOD", "AT", ...; the number for a CC; empty outside 0..7).
juce::String midiSourceShortLabel (const RackSlotStyle::ModulatorSlot& slot);
} // namespace Virodad::Rack
