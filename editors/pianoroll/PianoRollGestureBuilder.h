#pragma once

// Turns a "pianoroll.gesture" command's parameters into a scripted gesture on
// the piano roll: the press and end points in the target component's
// coordinates and, where a real press would open a pop-up or press a button,
// a press action instead. Message thread; keeps no state.
#include "Common/gestures/GestureAnchors.h"
#include "widgets/gestures/SyntheticPointerGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad
{
class PianoRollContainer;

namespace PianoRollGesture
{
struct Built
{
    SyntheticPointerGesture::Spec spec;
    juce::Component* target = nullptr;    // not owned
    std::function<juce::PopupMenu()> menu; // for clicks that open a pop-up menu: a copy of it
    juce::String keyLabel;                 // the key pressed after the gesture, for example Ctrl+Z
};

// Fails with the first problem, a sentence that ends with the offending text.
juce::Result build (PianoRollContainer& container, const juce::var& params, Built& out, juce::Component* popupHost);
} // namespace PianoRollGesture
} // namespace Virodad
