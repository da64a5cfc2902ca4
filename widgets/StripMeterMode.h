#pragma once

// How a strip's level meter reads the signal; the mixer strips and the track
// headers share the choice.
namespace Virodad
{
enum class StripMeterMode
{
    peak = 0,
    peakRms = 1,
    vu = 2
};
} // namespace Virodad
