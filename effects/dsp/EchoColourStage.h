#pragma once

#include <array>
#include <cstddef>
#include <vector>

// Per echo group of the delay: a cascade of one-pole low-passes that darkens
// later echoes more, and a slowly modulated short delay that makes them
// wander more. Sized in prepare; nothing allocates afterwards.
class EchoColourStage
{
public:
    static constexpr int groups = 7;
    static constexpr int channels = 2;
    static constexpr int maxPoles = 6;

    void prepare (double sampleRate);
    void setColour (float darkness, float drift) noexcept;
    void processGroup (int channel, int group, float* buffer, int count) noexcept;
    void clearGroup (int channel, int group) noexcept;
    void reset() noexcept;

    bool isActive() const noexcept { return active; }
    int polesOf (int group) const noexcept { return settings[(std::size_t)group].poles; }
    float cutoffCoefficientOf (int group) const noexcept { return settings[(std::size_t)group].coefficient; }
    float depthOf (int group) const noexcept { return settings[(std::size_t)group].depth; }

private:
    struct GroupSettings
    {
        int poles = 0;
        float coefficient = 1.0f;
        float depth = 0.0f; // samples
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

    void applySettings (float darkness, float drift, bool forceDarkness) noexcept;

    double sampleRate = 44100.0;
    std::array<GroupSettings, groups> settings{};
    std::array<std::array<Lane, groups>, channels> lanes;
    float lastDarkness = 0.0f, lastDrift = 0.0f;
    bool active = false;
};
