/*
 * Checks the pixel arithmetic of the layout helpers, the styling of small labels and the percent
 * readout of a slider on bare components that are never shown.
 */
#include "widgets/MappedControlLayout.h"

#include <gtest/gtest.h>

TEST (MappedControlLayout, LabelledKnobsAndCentredControls)
{
    juce::Component knob, label;
    // The label takes 13 pixels off the top and a gap of 1 follows, so the knob starts at 20 + 13
    // + 1 = 34. The inset of 2 trims only the sides: 60 - 4 = 56.
    MappedControlHelpers::layoutLabelledKnob ({10, 20, 60, 80}, knob, label, 2, 13, 1);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 20, 60, 13));
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (12, 34, 56, 66));
    MappedControlHelpers::layoutLabelledKnob ({0, 0, 60, 10}, knob, label, 2, 13, 1);
    EXPECT_EQ (knob.getHeight(), 0);
    // Only the horizontal position is centred: x is (100 - 40) / 2 = 30, while y is 13 + 2 = 15.
    MappedControlHelpers::layoutLabelledControlCentred ({0, 0, 100, 80}, knob, label, 40, 13, 2);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (30, 15, 40, 40));
}

TEST (MappedControlLayout, LabelsLetClicksThrough)
{
    juce::Label label;
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    MappedControlHelpers::styleSmallLabel (label, "Mix", juce::Colours::transparentBlack, 2.0f, true);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::red);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 1.0f);
    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (MappedControlLayout, PercentOfRange)
{
    juce::Slider slider;
    slider.setRange (20.0, 220.0);
    MappedControlHelpers::setPercentOfRangeReadout (slider);
    EXPECT_EQ (slider.getTextFromValue (120.0), "50%");
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("25 %"), 70.0);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("250"), 220.0);
    juce::Slider flat;
    flat.setRange (5.0, 5.0 + 1.0e-9);
    EXPECT_EQ (MappedControlHelpers::percentOfRangeText (flat, 5.0), "0%");
}
