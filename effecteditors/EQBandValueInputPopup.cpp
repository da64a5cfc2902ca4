#include "effecteditors/EQBandValueInputPopup.h"

#include "theme/ThemePalette.h"
#include "widgets/KnobValueText.h"

EQBandValueInputPopup::EQBandValueInputPopup (float value, float mn, float mx) : minimum (mn), maximum (mx)
{
    editor.setText (Virodad::formatCompactNumber (value), false);
    editor.setJustification (juce::Justification::centred);
    editor.selectAll();
    editor.onReturnKey = [this] {
        const auto v = juce::jlimit (minimum, maximum, editor.getText().getFloatValue());
        if (onValue)
            onValue (v);
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    addAndMakeVisible (editor);
    setSize (140, 48);
}

void EQBandValueInputPopup::resized() { editor.setBounds (getLocalBounds().reduced (6).withTrimmedTop (16)); }

void EQBandValueInputPopup::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::instance().text.label);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText (getName(), getLocalBounds().reduced (6, 2).removeFromTop (16), juce::Justification::centredLeft, true);
}
