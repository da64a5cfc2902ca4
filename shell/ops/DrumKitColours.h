#pragma once

#include "rack/RackChainComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace Virodad
{
// The drum kit palette takes the track-colour theme's twelve colours, and a
// drum machine panel shown in the rack repaints its strips and master knobs
// in them. Run wherever the theme is applied. Message thread.
void applyDrumKitColours (Rack::RackChainComponent& chain, const std::array<juce::Colour, 12>& trackColours);
} // namespace Virodad
