/*
 * Gives the knobs and labels of MIDI effect panels one shared look, setting knob colours through a
 * callback that can run again.
 */
#include "widgets/MidiEffectKnobStyle.h"

#include "theme/ThemePalette.h"
#include "widgets/MappedControlLayout.h"

void styleMidiEffectKnob (MappedKnob& knob, juce::Colour colour, int textBoxWidth, int textBoxHeight)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    // Kept through look changes (the knob re-applies its colours then).
    auto* k = &knob;
    // The fill colour is fixed when the callback is made, while the text and background colours
    // are read from the palette on each run. The raw pointer is the knob that holds the callback.
    knob.customColours = [k, colour]
    {
        const auto& p = ThemePalette::instance();
        k->setColour (juce::Slider::rotarySliderFillColourId, colour);
        k->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff222222));
        k->setColour (juce::Slider::textBoxTextColourId, p.text.label);
        k->setColour (juce::Slider::textBoxBackgroundColourId, p.background.gradientStart.withAlpha (0.3f));
        k->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    };
    knob.lookAndFeelChanged();
}

void styleMidiEffectKnobs (EditorControls& controls)
{
    const auto accent = ThemePalette::instance().accent.primary;
    // Controls without a knob, such as choices and toggles, are passed over.
    for (const auto& c : controls.all())
        if (c->knob != nullptr)
            styleMidiEffectKnob (*c->knob, accent, 50, 14);
}

void styleMidiEffectLabels (EditorControls& controls)
{
    // The label's current text is handed back so that styling does not change it.
    for (const auto& c : controls.all())
        if (c->label != nullptr)
            MappedControlHelpers::styleLabel (*c->label, c->label->getText(), juce::Colours::transparentBlack, 10.0f, true);
}
