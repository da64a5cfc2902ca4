#pragma once

#include "mixer/MixerIntents.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

// The presenter's cached picture of every mixer strip. The presenter fills
// the strip fields at a rebuild; the mixer panel writes the meter fields in
// place between rebuilds, and a rebuild carries them over. Message thread.
namespace Virodad::Mixer
{
struct MixerViewInputs
{
    int trackTypeFilter = 15; // bit n shows track kind n
    bool masterSelected = false;
    bool masterMuted = false;
};

struct InsertVM
{
    juce::String label;
    InsertKind kind = InsertKind::AudioEffect;
    int slotIndex = 0;
    bool active = true;
    float mix = 1.0f;
};

struct SendVM
{
    juce::String label;
    juce::int64 targetId = 0;
    float level = 1.0f;
};

struct SidechainTargetOption
{
    int slotIndex = -1; // -1: the instrument's modulator input
    juce::String label;
};

struct ChannelVM
{
    juce::String name, inputLabel, outputLabel, panText, peakText;
    juce::Colour colour{0xff4488ff};
    juce::Image icon;
    juce::int64 trackId = 0;
    int trackIndex = -1;
    int number = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    bool isAudio = false;
    float inputTrim = 0.833f;
    bool hasMidiInput = false;
    int delaySamples = 0;
    int compensationSamples = 0;
    int chainLatencySamples = 0;
    // Written by the panel's meter pass.
    float peakDbL = -60.0f, peakDbR = -60.0f;
    float secondaryDbL = -200.0f, secondaryDbR = -200.0f;
    bool clipL = false, clipR = false;
    bool mute = false, solo = false, armed = false, monitor = false;
    bool hasArmButton = true;
    bool hasMonitorButton = false;
    bool isMaster = false;
    bool selected = false;
    bool dimmed = false;
    int trackType = 0;
    bool mixerCollapsed = false;
    std::vector<InsertVM> inserts;
    std::vector<SendVM> sends;
    juce::String layoutName;
    std::vector<float> channelLevelsDb;
    bool hasMasterEffects = false;
    bool discreteFallback = false, binauralFallback = false;
    bool surroundActive = false;
    bool surroundMoved = false;
    float surroundAzimuthDeg = 0.0f;
};

// "0" near the centre, else "L" or "R" and the percentage ("L25", "R100").
inline juce::String formatPanText (float pan)
{
    if (std::abs (pan) < 0.01f)
        return "0";
    return juce::String (pan < 0.0f ? "L" : "R") + juce::String (juce::roundToInt (std::abs (pan) * 100.0f));
}

struct MixerViewModel
{
    std::vector<ChannelVM> channels; // tracks in state order, the master last
    std::vector<std::pair<int, juce::String>> hardwareOutputs;
    juce::int64 version = 0;
    juce::int64 meterVersion = 0;
    std::uint64_t signature = ~std::uint64_t{0};
};
} // namespace Virodad::Mixer
