#pragma once

#include <array>
#include <cstddef>
#include <vector>

// Softens and blurs the delay's echoes per band of repeats (1, 2, 3-4, 5-8,
// 9-16, 17-32, 33-64): a cascade of one-pole low-passes, more and darker for
// later bands, and a slowly modulated short delay. Driven by a smear and a
// modulation amount. Sized in prepare; nothing allocates afterwards. One
// owner, one thread.
class DelayBandSmear
{
public:
    static constexpr int groups = 7;
    static constexpr int channels = 2;
    static constexpr int maxPoles = 6;

    void prepare (double sampleRate);
    // True when the smear amount changed (the stage design was recomputed).
    bool setAmounts (float smear, float modulation) noexcept;
    void processBand (int channel, int group, float* buffer, int count) noexcept;
    void clearBand (int channel, int group) noexcept;
    void reset() noexcept;

    bool isActive() const noexcept { return active; }
    // Kept for tests: they check the poles and cutoffs each setting makes.
    int polesOf (int group) const noexcept { return settings[(std::size_t)group].poles; }
    float cutoffCoefficientOf (int group) const noexcept { return settings[(std::size_t)group].coefficient; }
    float depthOf (int group) const noexcept { return settings[(std::size_t)group].depth; }

private:
    struct GroupSettings
    {
        int poles = 0;
        float coefficient = 1.0f;
        float depth = 0.0f; // samples
        // Whether the smear and the modulation ran at the last setting; a
        // band that starts either one starts from cleared states.
        bool smearActive = false, modulationActive = false;
    };

    struct Lane
    {
        std::array<float, maxPoles> states{};
        int statesInUse = 0;
        std::vector<float> line;
        int writeIndex = 0;
        int length = 0;
        float phase = 0.0f;
        float increment = 0.0f;
        float maxDepth = 0.0f;
    };

    bool applySettings (float darkness, float drift, bool forceDarkness) noexcept;

    double sampleRate = 44100.0;
    std::array<GroupSettings, groups> settings{};
    std::array<std::array<Lane, groups>, channels> lanes;
    float lastDarkness = 0.0f, lastDrift = 0.0f;
    bool active = false;
};
