#pragma once

#include "widgets/VerticalDbVolumeSlider.h"

// A fader set up as an effect's output gain: its tooltip carries the value
// ("-inf" at or below the silence threshold) and how to reset it. Call
// refreshOutputGainTooltip after the value changed. Message thread.
void configureOutputGainSlider (VerticalDbVolumeSlider& fader, float silenceDb);
void refreshOutputGainTooltip (VerticalDbVolumeSlider& fader, float silenceDb);

// "-inf" at or below the silence threshold (plus a thousandth), else the compact number.
juce::String outputGainValueText (double db, float silenceDb);
