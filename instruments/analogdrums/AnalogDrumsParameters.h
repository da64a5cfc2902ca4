#pragma once

// The drum machine's knob parameters: the voice strips' four and the kit's
// four master values, with the ranges and defaults the panel's knobs use.
namespace AnalogDrums::Parameters
{
struct Parameter
{
    const char* id;
    const char* name;
    double min;
    double max;
    double defaultValue;
};

inline constexpr Parameter decay{"decay", "Decay", 0.01, 2.0, 0.2};
inline constexpr Parameter pitch{"pitch", "Pitch", 0.0, 1.0, 0.5};
inline constexpr Parameter gain{"gain", "Level", 0.0, 1.0, 0.8};
inline constexpr Parameter pan{"pan", "Pan", 0.0, 1.0, 0.5};
inline constexpr Parameter masterCutoff{"masterCutoff", "Cutoff", 20.0, 20000.0, 20000.0};
inline constexpr Parameter masterReso{"masterReso", "Resonance", 0.1, 10.0, 0.7};
inline constexpr Parameter chorus{"chorus", "Chorus", 0.0, 1.0, 0.0};
inline constexpr Parameter maximize{"maximize", "Maximize", 0.0, 1.0, 0.0};
} // namespace AnalogDrums::Parameters
