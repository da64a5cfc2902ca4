/*
 * Sets a volume fader up with no text box and a double-click return to 0 dB, while the value text
 * and silence floor are left to the fader.
 */
#include "effecteditors/OutputGainSlider.h"

#include "widgets/KnobValueText.h"

juce::String outputGainValueText (double db, float silenceDb)
{
    return VerticalDbVolumeSlider::valueText (db, silenceDb);
}

void refreshOutputGainTooltip (VerticalDbVolumeSlider& fader, float silenceDb)
{
    fader.setSilenceFloorDb (silenceDb);
}

void configureOutputGainSlider (VerticalDbVolumeSlider& fader, float silenceDb)
{
    auto& s = fader.getSlider();
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setDoubleClickReturnValue (true, 0.0);
    refreshOutputGainTooltip (fader, silenceDb);
}
