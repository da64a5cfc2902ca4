#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// One band: 0 high-pass, 1 low-pass, 2 peak, 3 low shelf, 4 high shelf,
// 5 notch, 6 band-pass; any other type acts as a peak.
struct EqChainBand
{
    int type = 2;
    float frequency = 1000.0f;
    float q = 0.707f;
    float gainDb = 0.0f;
    bool enabled = true;
};

struct EqChainSettings
{
    int bandCount = 0; // above 8 acts as 8
    std::array<EqChainBand, 8> bands{};
};

EqChainSettings initEightBandEqSettings();

using EqCoefficientsPtr = juce::dsp::IIR::Coefficients<float>::Ptr;

// The band's design at `sampleRate` (44100 when not positive), with the
// frequency, Q and gain limits applied.
EqCoefficientsPtr makeEqBandCoefficients (const EqChainBand& band, double sampleRate);
// The same design, not normalised: b0, b1, b2, a0, a1, a2. Never allocates.
std::array<float, 6> makeEqBandBiquad (const EqChainBand& band, double sampleRate) noexcept;

// Coefficients for all eight bands computed away from the audio thread; the
// chain only takes references to them.
struct EQPrecomputedLayout
{
    EQPrecomputedLayout (const EqChainSettings& settings, double sampleRate);

    EqChainSettings settings;
    std::array<EqCoefficientsPtr, 8> coefficients;
};

// The eight-band equaliser shared by the effects and instruments: one
// second-order section per band and channel, bands run in index order.
//
// Threads: prepare, setSettings and applyLayout's layout construction on the
// message thread; process, updateSettings and applyLayout on the audio
// thread. Replaced coefficient objects are released by reference count, so
// the last release may happen on the audio thread (a small free, never a lock).
class ParametricEqChain
{
public:
    ParametricEqChain() = default;
    // A copy takes the settings and rate, not the filters: prepare it before use.
    ParametricEqChain (const ParametricEqChain& other) : settings (other.settings), sampleRate (other.sampleRate) {}
    ParametricEqChain& operator= (const ParametricEqChain& other)
    {
        if (this != &other)
            *this = ParametricEqChain (other);
        return *this;
    }
    ParametricEqChain (ParametricEqChain&&) = default;
    ParametricEqChain& operator= (ParametricEqChain&&) = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::AudioBuffer<float>& buffer) noexcept;
    void reset() noexcept;

    void setSettings (const EqChainSettings& newSettings);
    // Only changed bands are recomputed, in place: no allocation in the steady state.
    void updateSettings (const EqChainSettings& newSettings) noexcept;
    void applyLayout (const EQPrecomputedLayout& layout) noexcept;

    const EqChainSettings& getSettings() const noexcept { return settings; }
    const juce::dsp::IIR::Filter<float>& filter (int band, int channel) const
    {
        return filters[(size_t)band][(size_t)channel];
    }
    size_t getNumChannels() const noexcept { return channels; }

private:
    // The only place that may allocate: a new channel count or a longer block.
    void ensureChannels (size_t numChannels, int blockSize);
    void assignBand (int band, const EqCoefficientsPtr& coefficients) noexcept;

    std::array<std::vector<juce::dsp::IIR::Filter<float>>, 8> filters;
    EqChainSettings settings;
    double sampleRate = 44100.0;
    int largestBlock = 0;
    size_t channels = 0;
};
