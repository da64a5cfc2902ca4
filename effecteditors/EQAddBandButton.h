#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "+" button that adds a band to an equaliser or multiband graph.
class EQAddBandButton : public juce::Button
{
public:
    EQAddBandButton() : juce::Button ("addBand") {}
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
