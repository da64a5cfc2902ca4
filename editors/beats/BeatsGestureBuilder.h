#pragma once

// Turns a "beats.gesture" command's parameters into a scripted gesture on the
// drum-step editor: steps, step values, drum-row knobs and toolbar controls.
// Message thread; keeps no state.
#include "Common/gestures/GestureAnchors.h"
#include "widgets/gestures/SyntheticPointerGesture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BeatsEditorContainer;

namespace Virodad::BeatsGesture
{
struct Built
{
    SyntheticPointerGesture::Spec spec;
    juce::Component* target = nullptr; // not owned
    std::function<juce::PopupMenu()> menu;
    juce::String keyLabel;
};

juce::Result build (BeatsEditorContainer& container, const juce::var& params, Built& out, juce::Component* popupHost);
} // namespace Virodad::BeatsGesture
