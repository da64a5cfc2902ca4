#pragma once

#include "effects/dsp/VinylArtifactBank.h"
#include "effects/framework/StatefulEffectProcessor.h"
#include "effects/processors/VinylState.h"

#include <array>
#include <atomic>
#include <vector>

// The "vinyl" effect: a record on a turntable. The rotation drives a wow
// locked to the revolution and scratches that pop once per revolution where
// the seed put them; dust crackles; a recorded bed, hiss and rumble make the
// surface; the music gets a cartridge saturation, an age roll-off, a mono
// bass, an 8.5 kHz limiter and per-type filters. Pops, ticks and the bed come
// from the shared artifact bank (synthesised clicks when it is empty).
//
// Hand-over: the two copies of StatefulEffectProcessor; the rotation phase is
// published as an atomic float for the editor. The bank is read-only. Nothing
// is retired.
class VinylEffectProcessor final : public StatefulEffectProcessor<VinylState>
{
public:
    static constexpr int voiceCount = 12;

    VinylEffectProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    int getLatencySamples() const override { return (int)std::lround (sampleRate * 120.0 / 44100.0); }
    bool producesSoundWithoutInput() const override;
    double getSampleRate() const override { return sampleRate; }

    std::atomic<float> publishedPhase{0.0f};
    const VinylRecordLayout& layout() const noexcept { return recordLayout; }
    // Scratch numbers that fired in the last block, in firing order (for tests and meters).
    int firedScratchCount() const noexcept { return fired; }

private:
    struct Voice
    {
        const VinylArtifact* artifact = nullptr;
        int position = 0;
        float gainL = 0.0f, gainR = 0.0f;
    };
    struct Resonator
    {
        float y1 = 0.0f, y2 = 0.0f;
    };
    struct ChannelState
    {
        float side1 = 0.0f, side2 = 0.0f;
        float bx1 = 0.0f, bx2 = 0.0f, by1 = 0.0f, by2 = 0.0f;
        float age1 = 0.0f, age2 = 0.0f, type1 = 0.0f, type2 = 0.0f, high1 = 0.0f, high2 = 0.0f;
        float hiss1 = 0.0f, hiss2 = 0.0f, rumble = 0.0f;
        Resonator click, thump;
    };

    void startVoice (const VinylArtifact& artifact, float gainL, float gainR) noexcept;
    float coefficient (double hz) const noexcept;

    const VinylArtifactBank* bank = nullptr;
    double sampleRate = 44100.0;
    float baseDelay = 120.0f, wowDepth = 0.0f;
    std::array<std::vector<float>, 2> lines;
    int writeIndex = 0;
    VinylRecordLayout recordLayout;
    int layoutSeed = 0;
    double phase = 0.0;
    std::array<float, 6> smoothed{};
    std::array<Voice, voiceCount> voices;
    size_t bedIndex = 0;
    juce::Random random;
    std::array<ChannelState, 2> channels;
    float limiterEnvelope = 0.0f;
    float clickE = 0.0f, clickW = 0.0f, thumpE = 0.0f, thumpW = 0.0f;
    float bpB0 = 0.0f, bpB2 = 0.0f, bpA1 = 0.0f, bpA2 = 0.0f;
    int fired = 0;
};
