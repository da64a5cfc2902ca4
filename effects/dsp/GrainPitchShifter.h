#pragma once

#include <cstdint>
#include <vector>

// A two-tap windowed grain pitch shifter: the taps read the ring `ratio`
// times faster than it is written, each under its own window, half a grain
// apart. Sized in prepare; process allocates nothing.
class GrainPitchShifter
{
public:
    struct Config
    {
        int grainLength44k = 3600; // grain length in samples at 44.1 kHz
        float jitter = 0.25f;      // 0..0.5
        bool sineWindow = true;    // false: raised cosine
    };

    void prepare (double sampleRate, double ratio, double maxRatio, const Config& config);
    void reset() noexcept;
    // A new ratio without a new prepare: kept within the ratio range the ring was sized for.
    void setRatio (double ratio) noexcept;
    float process (float x) noexcept;

    // Kept for tests: they check the grain and delay sizes per rate.
    int grainLength() const noexcept { return baseGrain; }
    int baseDelay() const noexcept { return baseDelaySamples; }
    int maximumDelay() const noexcept { return maxDelay; }
    int ringLength() const noexcept { return (int)ring.size(); }

private:
    float draw() noexcept;
    float readAt (double delay) const noexcept;

    std::vector<float> ring;
    int writeIndex = 0;
    int baseGrain = 64, currentGrain = 64;
    float jitter = 0.0f;
    bool sine = true;
    float gain = 1.0f;
    double step = 0.0;
    int baseDelaySamples = 0, maxDelay = 0;
    int grainSpan = 64;
    double maximumRatio = 1.0;
    double delay[2]{}, phase[2]{};
    uint32_t random = 0x9e3779b9u;
};
