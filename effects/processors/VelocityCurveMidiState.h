#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Four curve nodes on 0..1 scales: input velocities (x, rising) and output
// velocities (y, free, so a curve may fall).
struct VelocityCurveMidiState
{
    std::array<float, 4> nodeX{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    std::array<float, 4> nodeY{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    juce::String presetName;

    static VelocityCurveMidiState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// The view settings of the MIDI monitor, saved with its slot.
struct MidiMonitorState
{
    juce::String instanceId = juce::Uuid().toString(); // 32 lower-case hex digits
    int mode = 0;                                      // 0 "Active Notes", 1 "Raw Data"
    float keyboardZoom = 1.0f;
    int keyboardFirstVisibleNote = 0;
    int previewOutputChannel = 1;

    static MidiMonitorState fromVar (const juce::var& v);
    juce::var toVar() const;
};

// The 128 output velocities of a monotone cubic (Fritsch-Carlson) through the
// nodes; entry 0 stays 0 and no played note becomes silent.
std::array<std::uint8_t, 128> buildVelocityCurveTable (const std::array<float, 4>& x, const std::array<float, 4>& y);
