/*
 * Places a label above a knob or control, styles labels and makes a slider read as a percentage.
 * Both layout functions cut the label's strip and the gap off the top first, then fit the control
 * into the rest. The percentage text and its parser are inverses over the slider's current range,
 * apart from rounding.
 */
#include "widgets/MappedControlLayout.h"

namespace MappedControlHelpers
{
namespace
{
juce::Rectangle<int> placeLabel (juce::Rectangle<int> area, juce::Component& label, int labelHeight, int gap)
{
    // Label 14 and gap 4 in a height of 40 leave 22; a height of 10 gives it all to the label and
    // leaves an empty rest, not a negative one.
    label.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), labelHeight)));
    area.removeFromTop (juce::jmin (gap, area.getHeight()));
    return area;
}

void style (juce::Label& label, const juce::String& text, juce::Colour colour, float height, bool bold)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    if (!colour.isTransparent())
        label.setColour (juce::Label::textColourId, colour);
    // styleSmallLabel takes 2 off the height, so the floor of 1 keeps tiny sizes valid.
    label.setFont (juce::Font (juce::jmax (height, 1.0f), bold ? juce::Font::bold : juce::Font::plain));
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

void layoutLabelledKnob (const juce::Rectangle<int>& area, juce::Component& knob, juce::Component& label, int sideInset,
                         int labelHeight, int gap)
{
    const auto rest = placeLabel (area, label, labelHeight, gap);
    knob.setBounds (rest.getX() + sideInset, rest.getY(), juce::jmax (0, rest.getWidth() - 2 * sideInset),
                    juce::jmax (0, rest.getHeight()));
}

void layoutLabelledControlCentred (const juce::Rectangle<int>& area, juce::Component& control, juce::Component& label,
                                   int size, int labelHeight, int gap)
{
    const auto rest = placeLabel (area, label, labelHeight, gap);
    // A rest of 60 by 30 with size 40 gives 40 by 30, starting 10 in from the left.
    const int w = juce::jmin (rest.getWidth(), size), h = juce::jmin (rest.getHeight(), size);
    control.setBounds (rest.getX() + (rest.getWidth() - w) / 2, rest.getY(), w, h);
}

void styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour, float fontHeight, bool bold)
{
    style (label, text, colour, fontHeight, bold);
}

void styleSmallLabel (juce::Label& label, const juce::String& text, juce::Colour colour, float fontHeight, bool bold)
{
    style (label, text, colour, fontHeight - 2.0f, bold);
}

juce::String percentOfRangeText (const juce::Slider& slider, double value)
{
    const double span = slider.getMaximum() - slider.getMinimum();
    // Written negated so that a NaN span also ends here, before the division.
    if (!(span > 0.0))
        return "0%";
    return juce::String (juce::roundToInt ((value - slider.getMinimum()) / span * 100.0)) + "%";
}

void setPercentOfRangeReadout (juce::Slider& slider)
{
    // The slider appends its suffix to the function's text, so one left in place would follow the
    // percent sign.
    slider.setTextValueSuffix ({});
    auto* s = &slider;
    slider.textFromValueFunction = [s] (double v) { return percentOfRangeText (*s, v); };
    slider.valueFromTextFunction = [s] (const juce::String& text)
    {
        // On -12..12, "75%" gives 6 and "150" is held to 100; text without digits reads as 0, the
        // minimum.
        const double number = juce::jlimit (0.0, 100.0, text.retainCharacters ("0123456789.-").getDoubleValue());
        return s->getMinimum() + number / 100.0 * (s->getMaximum() - s->getMinimum());
    };
}
} // namespace MappedControlHelpers
