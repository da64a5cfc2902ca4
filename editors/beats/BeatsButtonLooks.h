#pragma once

#include "widgets/ThemedButtons.h"

// The widget kit's button look with the text padding cut to 2 pixels, for
// the beats editor's narrow buttons ("+4", "+", the row's MIDI note), whose
// texts the kit's 8-pixel padding would cut off.
class BeatsCompactButtonLF : public Virodad::ThemedControls::InstrumentButtonLF
{
public:
    static BeatsCompactButtonLF& instance();
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};

// The mute and solo look of the drum rows: a rounded fill in the on or off
// colour, small text.
class MuteSoloMixerButtonLF : public juce::LookAndFeel_V4
{
public:
    static MuteSoloMixerButtonLF& instance();
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool over, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};
