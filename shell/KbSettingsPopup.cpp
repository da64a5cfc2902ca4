#include "shell/KbSettingsPopup.h"

#include "theme/ThemePalette.h"

namespace Virodad
{
int kbSettingsMenuItem (KbSetting setting, int value)
{
    switch (setting)
    {
        case KbSetting::octave: return 1200 + juce::jlimit (0, 6, value);
        case KbSetting::transpose: return 922 + juce::jlimit (-12, 12, value);
        case KbSetting::velocity: break;
    }
    return 980 + value / 10;
}

KbSettingsPopup::KbSettingsPopup (int octave, int transpose, int velocity)
{
    const struct
    {
        const char* name;
        int low, high, step, value;
    } specs[] = {{"Octave", 0, 6, 1, octave}, {"Transpose", -12, 12, 1, transpose}, {"Velocity", 10, 120, 10, velocity}};
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        row.label.setText (specs[i].name, juce::dontSendNotification);
        row.label.setColour (juce::Label::textColourId, ThemePalette::instance().dialog.titleText);
        row.slider.setRange (specs[i].low, specs[i].high, specs[i].step);
        row.slider.setValue (juce::jlimit (specs[i].low, specs[i].high, specs[i].value), juce::dontSendNotification);
        row.slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 44, rowHeight - 6);
        row.slider.setTitle (specs[i].name);
        row.slider.setComponentID (juce::String ("kb-") + juce::String (specs[i].name).toLowerCase());
        row.slider.onValueChange = [this, i]
        {
            const int v = juce::roundToInt (rows[i].slider.getValue());
            const auto& callback = i == 0 ? onOctaveChanged : (i == 1 ? onTransposeChanged : onVelocityChanged);
            if (callback)
                callback (v);
        };
        addAndMakeVisible (row.label);
        addAndMakeVisible (row.slider);
    }
    setSize (labelWidth + sliderWidth + 2 * margin, (int) rows.size() * rowHeight + 2 * margin);
}

void KbSettingsPopup::resized()
{
    auto area = getLocalBounds().reduced (margin);
    for (auto& row : rows)
    {
        auto line = area.removeFromTop (rowHeight);
        row.label.setBounds (line.removeFromLeft (labelWidth));
        row.slider.setBounds (line.reduced (0, 2));
    }
}

void KbSettingsPopup::paint (juce::Graphics& g) { g.fillAll (ThemePalette::instance().dialog.background); }
} // namespace Virodad
