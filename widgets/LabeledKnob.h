#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary knob with its title above, its value written on it, optional
// range labels under it and an optional ring arc over it (a second value
// such as a modulation amount). Owners set the public members and then call
// resized or repaint. Message thread only.
class LabeledKnob : public juce::Component, private juce::Slider::Listener
{
public:
    // Drag sensitivity follows the value steps; Shift drags ten times finer;
    // a right click offers "Reset"; the wheel acts only over the knob itself.
    class KnobSlider : public juce::Slider
    {
    public:
        double resetValue = 0.0;
        bool hasResetValue = false;
        bool resetMenuEnabled = true;
        bool wheelActive = false;
        int effectiveSensitivity = 0;
        int savedSensitivity = 0;
        bool fineMode = false;

        // The value "Reset" sets.
        double chooseResetValue() const;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    private:
        void applyShiftRule (bool shiftDown);
        JUCE_DECLARE_WEAK_REFERENCEABLE (KnobSlider)
    };

    LabeledKnob();
    ~LabeledKnob() override;

    juce::Label nameLabel;
    KnobSlider slider;
    juce::Label valueLabel, minLabel, maxLabel;
    int topMargin = 6; // also left free at the bottom
    int labelHeight = 15;
    int rangeLabelHeight = 10;
    bool showRangeLabels = false;
    bool valueBackground = true;
    // The knob on the left with the title and value stacked at its right, for
    // narrow rows where a value written on the knob would crowd it.
    bool labelsBeside = false;
    float ringValue = -1.0f; // 0..1 draws the ring; anything else none
    juce::Colour ringColour;

    void updateValueText();
    void applyThemeColours();

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void layOutBeside();
    void sliderValueChanged (juce::Slider*) override;
};
