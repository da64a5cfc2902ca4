#pragma once

#include "effects/eq/MatchedBandFilter.h"
#include "effects/framework/InternalEffectProcessor.h"
#include "effects/processors/ThreeBandEQState.h"

#include <array>
#include <atomic>

namespace eq3_detail
{
// A three-band equaliser (low shelf, bell, high shelf) of matched sections
// whose nine band parameters follow modulation within the block. Subclasses
// hang analysis on the three hooks.
//
// Hand-over: setState writes the record into atomic pending fields and
// raises pendingStateDirty; applyPendingState copies them into the live
// parameters that modulation targets. getState reads the pending fields.
// Nothing is retired.
class ThreeBandEQProcessorBase : public InternalEffectProcessor
{
public:
    static constexpr int numParameters = 9;
    using Parameters = std::array<float, numParameters>;

    ThreeBandEQProcessorBase();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setState (const juce::var& state) override;
    void applyPendingState() override;
    juce::var getState() const override;
    double getSampleRate() const override { return sampleRate; }

    virtual void prepareAnalysis (double sampleRate);
    virtual void analyseBlock (const juce::AudioBuffer<float>& processed);
    virtual void resetAnalysis();

    const MatchedBandFilter& band (int i) const noexcept { return bands[(size_t)i]; }
    const Parameters& liveParameters() const noexcept { return live; }

private:
    struct Pending
    {
        std::atomic<bool> enabled{true};
        std::array<std::atomic<float>, numParameters> values;
        std::atomic<int> vizExtraWidth{0};
    };
    ThreeBandEQState pendingState() const noexcept;
    void setBandParameters (const Parameters& values, bool force) noexcept;
    void runBank (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;

    std::array<MatchedBandFilter, 3> bands{};
    double sampleRate = 44100.0;
    Pending pending;
    Parameters live{200.0f, 0.0f, 0.707f, 1000.0f, 0.0f, 1.0f, 5000.0f, 0.0f, 0.707f};
    std::array<ParameterRamp*, numParameters> ramps{};
    Parameters lastApplied{};
    bool lastAppliedValid = false;
};
} // namespace eq3_detail
