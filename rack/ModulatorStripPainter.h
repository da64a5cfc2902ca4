#pragma once

// Draws the modulator strip: its well and the eight slot buttons, each with
// its kind's glyph, the open, hovered and connection-mode highlights and a
// dot that pulses with the animation phase. Message thread (reads the theme).

#include "Common/ModulatorSlot.h"
#include "rack/ModulatorStripGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::Rack
{
void paintModulatorStrip (juce::Graphics& g, const ModulatorStripGeometry& geometry,
                          const RackSlotStyle::ModulatorSlots& slots, float animationPhase, int hoverSlot,
                          int connectionModeSlot, int scrollOffset);
} // namespace Virodad::Rack
