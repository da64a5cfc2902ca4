#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The 12-colour gradient 0xff2696ce -> 0xff553ac0 -> 0xffc910a5 that the
// visualizer's 3D field colours its rows with. Built once on first use
// (thread-safe static) and never changed; any thread may read it.
const std::array<juce::Colour, 12>& spectrumGradientColours();
