#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Virodad::DURediv
{
// The DU Rediv panel's two-axis balance control: up and down is the
// Upper/Lower Tone Balance, left and right the selected tone's Partial 1/2
// Balance. Dragged, double-clicked to centre or stepped by the arrow keys;
// every change is reported through the callbacks, and setValues shows the
// engine's values without reporting. Message thread.
class BalanceJoystick : public juce::Component, public juce::SettableTooltipClient
{
public:
    BalanceJoystick();

    std::function<void (int toneBalance, int upperPartialBalance, int lowerPartialBalance)> onBalanceChanged;
    std::function<void()> onGestureEnded;

    void setValues (int tone, int upperPartial, int lowerPartial);
    void setUpperToneSelected (bool upper);

    int getToneBalance() const noexcept { return toneBalance; }
    int getUpperPartialBalance() const noexcept { return upperPartialBalance; }
    int getLowerPartialBalance() const noexcept { return lowerPartialBalance; }

    struct Geometry
    {
        juce::Rectangle<float> pad;
        float radius = 1.0f; // the knob's travel
        juce::Point<float> centre() const { return pad.getCentre(); }
    };
    static Geometry getJoystickBounds (juce::Rectangle<float> bounds);
    // Where the knob is drawn for the values shown.
    juce::Point<float> knobCentre() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    bool isInsideJoystick (juce::Point<float> p) const;
    void setFromPoint (juce::Point<float> p);
    int& selectedPartial() noexcept { return upperToneSelected ? upperPartialBalance : lowerPartialBalance; }
    int selectedPartialValue() const noexcept { return upperToneSelected ? upperPartialBalance : lowerPartialBalance; }
    void report();

    int toneBalance = 50, upperPartialBalance = 50, lowerPartialBalance = 50;
    bool upperToneSelected = true, dragging = false;
};
} // namespace Virodad::DURediv
