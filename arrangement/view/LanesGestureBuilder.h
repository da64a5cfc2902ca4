#pragma once

// Turns a "lanes.gesture" command's parameters into a scripted gesture on the
// ruler lanes above the arrangement: row headers, spots, markers and flags,
// time-signature changes, tempo points and chords. Message thread; keeps no state.

#include "widgets/gestures/SyntheticPointerGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TracksArrangementPanel;

namespace Virodad::LanesGesture
{
struct Built
{
    SyntheticPointerGesture::Spec spec;
    juce::Component* target = nullptr; // not owned
};

juce::Result build (TracksArrangementPanel& panel, const juce::var& params, Built& out);
} // namespace Virodad::LanesGesture
