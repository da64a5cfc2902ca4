#include "effecteditors/OutputGainSlider.h"

#include "widgets/KnobValueText.h"

juce::String outputGainValueText (double db, float silenceDb)
{
    return db <= (double) silenceDb + 0.001 ? juce::String ("-inf") : Virodad::formatCompactNumber (db);
}

void refreshOutputGainTooltip (VerticalDbVolumeSlider& fader, float silenceDb)
{
    fader.getSlider().setTooltip ("Effect Output: " + outputGainValueText (fader.getSlider().getValue(), silenceDb)
                                  + " dB (double-click reset, right-click for menu)");
}

void configureOutputGainSlider (VerticalDbVolumeSlider& fader, float silenceDb)
{
    auto& s = fader.getSlider();
    s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    s.setDoubleClickReturnValue (true, 0.0);
    refreshOutputGainTooltip (fader, silenceDb);
}
