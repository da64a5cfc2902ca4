#pragma once

#include "widgets/MappedKnob.h"
#include "widgets/VerticalDbVolumeSlider.h"

// Set-ups and value hand-overs the instrument panels share. Message thread.
namespace PanelControls
{
// A rotary knob without a text box: range, default (also on double-click),
// the accent fill over the knob outline colour, its name and tooltip.
void setupRotaryKnob (MappedKnob& knob, const juce::String& name, double minimum, double maximum, double defaultValue,
                      const juce::String& tooltip = {});
// An engine value onto a knob without notifying; a knob being dragged keeps its own.
void showEngineValue (MappedKnob& knob, double value);
// The output fader: -60..+6 dB in the accent, its default on double-click;
// its read-out says "-inf" at the bottom of the range.
void setupOutputFader (VerticalDbVolumeSlider& fader, double initialDb, const juce::String& tooltip);
// Decibels on the fader from the engine, clamped to its range, without notifying.
void showFaderDb (VerticalDbVolumeSlider& fader, double db);

// Where a pop-up opened from a control points: the pointer when it is over
// the control (a 1 x 1 area), else the control's screen bounds.
juce::Rectangle<int> popupTargetArea (juce::Component& control);
} // namespace PanelControls
