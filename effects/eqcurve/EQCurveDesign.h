#pragma once

// The curve EQ's filter design: one band becomes one or two second-order
// sections (JUCE's IIR designs), and the magnitude responses the graph draws
// and the tests check. Any thread; nothing allocates.

#include "effects/eqcurve/EQCurveState.h"

#include <array>
#include <vector>

struct EQBandDesign
{
    // b0, b1, b2, a0, a1, a2; first-order designs have b2 = a2 = 0.
    std::array<float, 6> one{};
    std::array<float, 6> two{};
    int32_t sectionCount = 0;
};

// From already clamped values; `gainFactor` is linear.
EQBandDesign designBandFilter (int type, double sampleRate, float frequency, float q, float gainFactor, int slope);

// Clamps the band (frequency 20 .. 0.49 x rate, Q 0.1..10, the gain -24..24 dB) and designs it.
EQBandDesign designBandSections (const EQBandState& band, double sampleRate, float gainDb);

// The frequency a band is designed at: 20 .. max (20, 0.49 x rate).
float clampBandFrequency (float frequency, double sampleRate) noexcept;

// |H (f)| of one section (normalised by a0; a0 near 0 gives 0) and of a design.
double sectionMagnitude (const std::array<float, 6>& section, double sampleRate, double frequency) noexcept;
double designMagnitude (const EQBandDesign& design, double sampleRate, double frequency) noexcept;

// The gain change a detector at 0 dBFS would give a dynamic band: what the
// graph shows as the band's dynamic extreme; 0 when the band is not dynamic.
float dynamicExtremeDb (const EQBandState& band) noexcept;

// Per frequency the linear magnitude of the band, and of its dynamic extreme
// when it has one (else `dynamicMagnitudes` is left empty).
void bandResponseCurves (const EQBandState& band, double sampleRate, const std::vector<float>& frequencies,
                         std::vector<float>& magnitudes, std::vector<float>& dynamicMagnitudes);

// The summed response in dB of the enabled bands among the first numBands,
// at their own gains, never below -100 dB.
double totalResponseDb (const EQCurveDspState& state, double sampleRate, double frequency);
