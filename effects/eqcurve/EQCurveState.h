#pragma once

// The curve EQ's state ("eqcurve"): up to nine bands, each parametric and
// optionally dynamic, with its JSON form and the factory presets. Plain
// values; the processor keeps fixed-size copies of the band part.

#include <juce_core/juce_core.h>

#include <array>

enum EQCurveBandType : int32_t
{
    eqPeak = 0,
    eqLowShelf = 1,
    eqHighShelf = 2,
    eqLowCut = 3,
    eqHighCut = 4,
    eqNotch = 5,
    eqAllPass = 6
};

// "Peak" for any value outside 1..6.
juce::String eqCurveBandTypeName (int type);

struct EQBandState
{
    bool enabled = true;
    int32_t type = eqPeak;
    float freq = 1000.0f;
    float gain = 0.0f;
    float q = 1.0f;
    int32_t slope = 2;     // 1..4: 6, 12, 18, 24 dB/oct (cuts only)
    int32_t placement = 0; // 0 stereo, 1 mid, 2 side, 3 left, 4 right
    bool dynOn = false;
    float dynRange = -6.0f;
    float dynThreshold = -30.0f;
    float dynRatio = 2.0f;
    float dynAttack = 10.0f;
    float dynRelease = 180.0f;
    bool dynExt = false; // keyed from the sidechain

    // Peak and shelves can move dynamically; cuts, notch and all-pass cannot.
    bool canBeDynamic() const noexcept { return type == eqPeak || type == eqLowShelf || type == eqHighShelf; }

    juce::var toVar() const;
    static EQBandState fromVar (const juce::var& v);
};

// The part of the state the processing uses.
struct EQCurveDspState
{
    static constexpr int maxBands = 9;

    bool enabled = true;
    int32_t numBands = 3;
    std::array<EQBandState, maxBands> bands{};

    // The processor's change test: disabled bands and bands past numBands do
    // not count; continuous values within 1e-6 are equal.
    bool operator== (const EQCurveDspState& other) const noexcept;
    bool operator!= (const EQCurveDspState& other) const noexcept { return !(*this == other); }
};

struct EQCurveState : EQCurveDspState
{
    juce::String presetName;
    int32_t vizExtraWidth = 0; // 0..600
    int32_t analyzerMode = 0;  // 0 post, 1 pre, 2 off

    // A new curve EQ and the "Flat" preset: low shelf 200 Hz, peak 1 kHz, high shelf 5 kHz.
    static EQCurveState makeInitial();

    juce::var toVar() const;
    static EQCurveState fromVar (const juce::var& v);
};

// The factory presets in table order: the first ten are written once into a
// new Factory folder, the last seven whenever their file is missing.
struct EQCurveFactoryPreset
{
    const char* name;
    EQCurveState state;
};
const std::array<EQCurveFactoryPreset, 17>& eqCurveFactoryPresets();
constexpr int eqCurveFirstFactoryPresets = 10;
