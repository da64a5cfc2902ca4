#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small text or icon button of rack slot headers; optionally a toggle,
// and with style 1 the round look of the rack header. Message thread.
class RackCompactButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit RackCompactButton (juce::String text = {});

    std::function<void()> onClick;
    juce::String text;
    bool toggleable = false, toggledOn = false, filledWhenOn = false;
    juce::Colour offBackground, onBackground, offText, onText;
    juce::Image icon;
    int style = 0;

    void setIcon (const juce::Image& image);
    // Shows the toggle's state without a click being sent.
    void showOn (bool on);

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void paintRound (juce::Graphics&, bool over, bool down);
    JUCE_DECLARE_WEAK_REFERENCEABLE (RackCompactButton)
};
