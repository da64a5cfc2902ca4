#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The headphones toggle that solos the selected band for listening.
class EQListenButton : public juce::Button
{
public:
    EQListenButton() : juce::Button ("listen") { setClickingTogglesState (true); }
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
