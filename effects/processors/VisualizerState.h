#pragma once

#include "realtime/RelaxedValue.h"

#include <juce_core/juce_core.h>

// The "visualizer" effect's state record. Display mode and width are the
// editor's; the processor uses the smoothing and the channel mode.
struct VisualizerState
{
    Virodad::RelaxedValue<bool> enabled = true;
    Virodad::RelaxedValue<int> displayMode = 4; // 0 waveform, 1 spectrum, 2 spectrogram, 3 meters, 4 scope, 5 3D field
    Virodad::RelaxedValue<int> channelMode = 0; // 0 each channel, 1 mono
    Virodad::RelaxedValue<int> extraWidth = 190;
    Virodad::RelaxedValue<float> smoothing = 0.8f;

    void limit() noexcept;
    // Older states carry "sizeMode" (0, 1, 2) instead of "extraWidth".
    static VisualizerState fromVar (const juce::var& v);
    juce::var toVar() const;
};
