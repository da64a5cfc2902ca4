#pragma once

#include "engine/metering/LoudnessAnalyzer.h"
#include "widgets/LoudnessMeterComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

class HostAudioProcessor;

// The master output's one loudness measurement, shared by every mixer view
// of the same engine: each view's tick feeds it what the engine's output tap
// gained since it last read, so every sample is measured once whichever view
// asks, and every view's meter reads the same figures (a reset from one
// resets them all). Message thread only; the views hold it by shared_ptr.
class MasterLoudnessFeed
{
public:
    // The engine's feed, made when no view holds one.
    static std::shared_ptr<MasterLoudnessFeed> forEngine (HostAudioProcessor& engine);

    explicit MasterLoudnessFeed (HostAudioProcessor& engine);

    // Measures what the tap holds since the last read.
    void update();
    const LoudnessAnalyzer& getAnalyser() const noexcept { return analyser; }
    // A meter's source reading this measurement.
    LoudnessMeterComponent::Source makeSource();
    // Samples measured so far (for tests).
    int64_t getSamplesMeasured() const noexcept { return measured; }

private:
    HostAudioProcessor& engine;
    LoudnessAnalyzer analyser;
    int64_t tapPosition = 0;
    int64_t measured = 0;
    std::vector<float> left, right;
};
