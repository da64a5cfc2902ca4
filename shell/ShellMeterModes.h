#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The meter modes as "settings.xml" names them, in index order.
namespace Virodad
{
using MeterModeNames = std::array<const char*, 3>;
inline constexpr MeterModeNames masterMeterModeNames{"LUFS", "RMS", "VU"};
inline constexpr MeterModeNames stripMeterModeNames{"Peak", "PeakRMS", "VU"};

// The index of a name compared ignoring case; any other text (one with
// spaces around it too) is the first mode.
inline int meterModeIndex (const juce::String& text, const MeterModeNames& names)
{
    for (int i = 0; i < (int) names.size(); ++i)
        if (text.equalsIgnoreCase (names[(size_t) i]))
            return i;
    return 0;
}

// The master meters' modes as the mixers report a choice.
enum class MeterMode
{
    lufs = 0,
    rms = 1,
    vu = 2
};

// "RMS" for rms, "VU" for vu, "LUFS" for anything else.
inline const char* masterMeterModeName (MeterMode mode)
{
    return mode == MeterMode::rms ? "RMS" : mode == MeterMode::vu ? "VU" : "LUFS";
}

// The name of an index; outside 0..2 the first mode.
inline const char* meterModeName (int index, const MeterModeNames& names)
{
    return names[(size_t) (index >= 0 && index < (int) names.size() ? index : 0)];
}
} // namespace Virodad
