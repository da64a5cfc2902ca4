#pragma once

// Turns a "routing.gesture" command's parameters into a scripted gesture on
// the routing graph's canvas: nodes, ports and edges by their anchors, wheel
// zooms and the keys that delete. Message thread; keeps no state.
#include "widgets/gestures/SyntheticPointerGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RoutingGraphPanel;

namespace Virodad::RoutingGesture
{
struct Built
{
    SyntheticPointerGesture::Spec spec; // in the canvas's coordinates
    juce::StringArray labels;           // shown while the gesture holds, such as "Wheel up"
    juce::String keyLabel;
};

juce::Result build (RoutingGraphPanel& panel, const juce::var& params, Built& out);
} // namespace Virodad::RoutingGesture
