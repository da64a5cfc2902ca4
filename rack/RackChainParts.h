#pragma once

#include "rack/RackViewModel.h"

#include "theme/PeakMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Virodad::Rack
{
// The small "+" that inserts a device between two slots.
class InsertPlusButton : public juce::Button
{
public:
    InsertPlusButton() : juce::Button ("+") {}
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// A two-bar peak meter after a slot; repaints only when a drawn value moves.
class InlineAudioMeter : public juce::Component
{
public:
    InlineAudioMeter();
    void setLevels (float left, float right, juce::Colour colour);
    void paint (juce::Graphics&) override;
    int getRepaintRequests() const noexcept { return repaintRequests; }

private:
    PeakMeterBallistics leftBallistics, rightBallistics;
    float drawn[4]{-200.0f, -200.0f, -200.0f, -200.0f};
    juce::Colour colour;
    int repaintRequests = 0;
};

// A 128-row note activity strip after a MIDI-effect slot.
class InlineMidiMeter : public juce::Component
{
public:
    InlineMidiMeter();
    void setActivity (const MidiActivity& activity, juce::Colour colour);
    void paint (juce::Graphics&) override;

private:
    MidiActivity activity;
    juce::Colour colour;
};

// The append buttons' and "Map outputs..." colours.
void styleAppendButton (juce::Button& button);
} // namespace Virodad::Rack
