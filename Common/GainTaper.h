#pragma once

#include <juce_core/juce_core.h>

// The program's gain taper: silence at position 0, a fixed knee curve from
// `minDb` up to 0 dB at `unityPosition`, then linear in dB to `maxDb` at the
// top. Level knobs, track volume controls and the mixer faders share it.
// Pure functions, single precision; any thread, no allocation.
namespace Virodad
{
struct GainTaper
{
    float minDb = -65.0f;
    float maxDb = 6.0206f; // 20 log10 (end), here for an end of gain 2
    float unityPosition = 0.8f;
};

// The taper of a gain range 0..end: -65 dB at the bottom, 0 dB at 0.8.
GainTaper gainTaperForEnd (float end) noexcept;

// Position 0..1 of a dB value (0 dB sits at unityPosition, at 1 when maxDb is not above 0).
float taperPositionFromDb (const GainTaper& taper, float db) noexcept;
// The inverse: the dB value at a position.
float taperDbFromPosition (const GainTaper& taper, float position) noexcept;

// 0 for a gain of 0 or less.
float gainToTaperPosition (const GainTaper& taper, float gain) noexcept;
// 0 (silence) at position 0.
float taperPositionToGain (const GainTaper& taper, float position) noexcept;

// A linear gain range start..end on the taper of end (start and end only
// bound the range; the taper alone maps). Interval 0: callers set theirs.
juce::NormalisableRange<double> gainTaperRange (double start, double end);
} // namespace Virodad
