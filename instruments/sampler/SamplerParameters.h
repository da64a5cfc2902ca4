/*
 * Two plain structs hold the sampler's settings: continuous values that can be modulated, and
 * switches and modes that can't. Their defaults equal the fallbacks setState uses for missing
 * keys, so change both together.
 */
#pragma once

#include <cstdint>

// The sampler's 28 modulatable settings; the engine keeps them twice
// (stored and live).
struct SamplerModulatedValues
{
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 1.0f;
    float release = 0.3f;
    float masterLevel = 0.8f;
    float sampleGain = 1.0f;
    float filterCutoff = 20000.0f;
    float filterResonance = 0.707f;
    float filterDrive = 0.0f;
    float filtEnvAmount = 0.0f;
    float pitchEnvAmount = 0.0f;
    // Sample and loop points are fractions of the layer's length: 0.25 of 48000 frames is frame
    // 12000.
    float sampleStart = 0.0f;
    float sampleEnd = 1.0f;
    float loopStart = 0.0f;
    float loopEnd = 1.0f;
    float filtEnvAttack = 0.005f;
    float filtEnvDecay = 0.2f;
    float filtEnvSustain = 0.0f;
    float filtEnvRelease = 0.3f;
    float pitchEnvAttack = 0.005f;
    float pitchEnvDecay = 0.2f;
    float pitchEnvSustain = 0.0f;
    float pitchEnvRelease = 0.3f;
    float velToFilter = 0.0f;
    float velToVolume = 1.0f;
    float pitchBendRange = 2.0f;
    float tuneSemitones = 0.0f;
    float tuneCents = 0.0f;
};

// Unlike the modulated values, render uses these directly, without a live copy.
struct SamplerFixedSettings
{
    std::int32_t rootNote = 60;
    std::int32_t loopMode = 0;   // 0 none, 1 forward, 2 backward, 3 ping-pong
    std::int32_t filterMode = 0; // 0 off, 1 low-pass, 2 high-pass, 3 band-pass, 4 notch
    // Any nonzero value counts as bypassed; setState writes 0 or 1.
    std::int32_t filterBypass = 0, filterEnvBypass = 0, ampEnvBypass = 0, pitchEnvBypass = 0;
    std::int32_t velocityCurve = 0; // 0 linear, 1 squared, 2 square root
    bool normalizeEnabled = false, removeDCEnabled = false, reverseEnabled = false, reversePolarity = false;
};
