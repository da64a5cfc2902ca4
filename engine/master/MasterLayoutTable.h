#pragma once

#include "Common/MasterLayout.h"
#include "engine/routing/EngineRouting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace Virodad
{
// One speaker of a master layout: its direction and its gains into the stereo fold-down.
struct MasterSpeaker
{
    const char* label = "";
    float azimuth = 0.0f; // degrees, negative = left
    float elevation = 0.0f;
    bool isLfe = false;
    float foldLeft = 0.0f;
    float foldRight = 0.0f;
};

// One row of the fixed master layout table; the first `channelCount` speakers are used.
struct MasterLayoutInfo
{
    uint16_t id = 0;
    const char* name = "";
    uint16_t channelCount = 2;
    bool hasHeight = false;
    std::array<MasterSpeaker, 12> speakers{};
};

constexpr int masterLayoutCount = 5;
constexpr int maxMasterChannels = 12;

// The row of a layout id; ids outside 0..4 give the stereo row.
const MasterLayoutInfo& masterLayoutInfo (int layoutId) noexcept;

// The channel types of a layout, in channel order, for multichannel files.
juce::AudioChannelSet masterLayoutChannelSet (int layoutId);

// The master bus description the engine graph carries: kind 1 plain stereo,
// kind 2 a layout of the table.
BusFormat masterBusDescription (int layoutId) noexcept;

// The row a description names: the stereo row unless the kind is 2.
const MasterLayoutInfo& masterLayoutInfo (const BusFormat& description) noexcept;
} // namespace Virodad
