#pragma once

// The two small buttons of the EQ editors: "Add band" (a rounded square with
// a plus) and a band's "listen" toggle (a headphone mark, lit while on).
// Colours from the theme. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class EQAddBandButton : public juce::Button
{
public:
    EQAddBandButton();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class EQListenButton : public juce::Button
{
public:
    EQListenButton();
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
