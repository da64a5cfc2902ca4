#include "effects/dsp/JpReverbEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// The engine's output, bit for bit, against what it gave before its reads at
// steady line lengths took their short way: steady sizes, sizes that move
// (the smoothed reads), rates, modulation depths. A change of the engine's
// arithmetic shows here; a deliberate one updates the hashes. The modulation
// is the sine and cosine of every sample here, as it was when the hashes were
// taken (its rotation is held to them below).
TEST (JpReverbEngine, OutputIsTheSameToTheBit)
{
    struct Case
    {
        double rate;
        float decay, size, damping, early, depth, lowCut, highCut, laterSize;
        uint64_t hash;
    };
    const Case cases[] = {
        {44100.0, 0.8f, 1.0f, 0.3f, 0.7f, 0.1f, 500.0f, 2000.0f, 1.0f, 0x5238ffe1f2ab4eeaull},
        {48000.0, 2.0f, 2.3f, 0.6f, 0.5f, 0.0f, 300.0f, 4000.0f, 2.3f, 0x98b3d4501416937aull},
        {44100.0, 0.5f, 0.5f, 0.1f, 0.2f, 0.5f, 800.0f, 1500.0f, 1.7f, 0x2bc68c0b3fe1f4daull},
        {96000.0, 5.0f, 4.9f, 0.9f, 0.75f, 1.0f, 200.0f, 8000.0f, 0.6f, 0xe0e393d8fd7fdc19ull},
    };
    for (const auto& c : cases)
    {
        JpReverbEngine engine;
        engine.exactLfoForTest = true;
        engine.prepare (c.rate);
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        uint64_t hash = 1469598103934665603ull; // FNV-1a over the output's bits
        float feedbackL = 0.0f, feedbackR = 0.0f;
        for (int block = 0; block < 600; ++block)
        {
            engine.updateParameters (c.decay, block < 200 ? c.size : c.laterSize, c.damping, c.early, c.depth,
                                     c.lowCut, c.highCut);
            for (int i = 0; i < 512; ++i)
            {
                // Noise, then single clicks into the tail.
                const float in = block < 100 ? noise (random) : (block % 50 == 0 ? noise (random) : 0.0f);
                float left = 0.0f, right = 0.0f;
                engine.feedbackL = feedbackL;
                engine.feedbackR = feedbackR;
                engine.process (in, -0.5f * in, 1.0f, 0.9f, 0.8f, 0.6f, left, right);
                feedbackL = 0.1f * left;
                feedbackR = 0.1f * right;
                for (const float v : {left, right})
                {
                    uint32_t bits = 0;
                    std::memcpy (&bits, &v, sizeof bits);
                    hash = (hash ^ bits) * 1099511628211ull;
                }
            }
        }
        EXPECT_EQ (hash, c.hash) << c.rate << " Hz, size " << c.size << " then " << c.laterSize;
    }
}

// The modulation by a rotation per sample moves the output by less than a
// millionth of full scale (-120 dB) from a sine and cosine per sample, over a
// minute of deep, fast and slow modulation, at rates that change,
// in blocks of any size.
TEST (JpReverbEngine, TheRotatingModulationStaysWithin120DecibelsOfTheSineAndCosine)
{
    struct Case
    {
        double rate;
        float depth;
        int blockSize;
    };
    for (const auto& c : {Case{44100.0, 0.1f, 2048}, Case{48000.0, 1.0f, 512}, Case{96000.0, 0.5f, 333}})
    {
        JpReverbEngine exact, rotating;
        exact.exactLfoForTest = true;
        exact.prepare (c.rate);
        rotating.prepare (c.rate);
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::vector<float> inL ((size_t)c.blockSize), inR ((size_t)c.blockSize);
        std::vector<float> outs[4];
        for (auto& o : outs)
            o.resize ((size_t)c.blockSize);
        float worst = 0.0f, loudest = 0.0f;
        const int blocks = (int)(60.0 * c.rate) / c.blockSize;
        for (int b = 0; b < blocks; ++b)
        {
            const float lfoRate = b < blocks / 2 ? 0.5f : 3.7f;
            for (auto* engine : {&exact, &rotating})
                engine->updateParameters (2.0f, 1.0f, 0.4f, 0.6f, c.depth, 400.0f, 3000.0f);
            for (int i = 0; i < c.blockSize; ++i)
            {
                inL[(size_t)i] = b % 40 < 20 ? noise (random) : 0.0f;
                inR[(size_t)i] = -0.7f * inL[(size_t)i];
            }
            exact.processBlock (inL.data(), inR.data(), c.blockSize, 1.0f, 0.9f, 0.8f, lfoRate, outs[0].data(),
                                outs[1].data());
            rotating.processBlock (inL.data(), inR.data(), c.blockSize, 1.0f, 0.9f, 0.8f, lfoRate, outs[2].data(),
                                   outs[3].data());
            for (int i = 0; i < c.blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    worst = std::max (worst, std::abs (outs[ch][(size_t)i] - outs[ch + 2][(size_t)i]));
                    loudest = std::max (loudest, std::abs (outs[ch][(size_t)i]));
                }
        }
        EXPECT_GT (loudest, 0.05f);
        EXPECT_LT (worst, 1.0e-6f) << c.rate << " Hz, depth " << c.depth << ", blocks of " << c.blockSize;
    }
}

// A block computed stage by stage, four samples at a time, gives what the
// samples one by one give, each fed back as the next one's feedback: steady
// and moving sizes, modulation shallow enough for four at a time or too deep,
// and blocks of odd lengths, the shortest that take four at a time among them,
// and the offline render's long blocks, whose runs between wraps skip the checks.
TEST (JpReverbEngine, ABlockIsTheSamplesOneByOneToTheBit)
{
    struct Case
    {
        double rate;
        float size, depth, laterSize;
        int blockSize;
    };
    const Case cases[] = {
        {44100.0, 1.0f, 0.1f, 1.0f, 512}, {48000.0, 2.3f, 0.0f, 2.3f, 511}, {44100.0, 0.5f, 0.5f, 1.7f, 64},
        {96000.0, 4.9f, 1.0f, 0.6f, 97},  {44100.0, 1.0f, 0.02f, 1.0f, 1},  {44100.0, 1.0f, 0.1f, 0.7f, 5},
        {44100.0, 1.0f, 0.1f, 1.0f, 8},   {96000.0, 5.0f, 0.0f, 5.0f, 333}, {44100.0, 1.0f, 0.1f, 1.0f, 2048},
        {48000.0, 0.5f, 0.1f, 3.0f, 2048},
    };
    for (const auto& c : cases)
    {
        JpReverbEngine single, block;
        single.prepare (c.rate);
        block.prepare (c.rate);
        std::mt19937 random (2);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::vector<float> inL ((size_t)c.blockSize), inR ((size_t)c.blockSize), outL ((size_t)c.blockSize),
            outR ((size_t)c.blockSize);
        int differences = 0;
        for (int b = 0; b < 300 * 512 / c.blockSize; ++b)
        {
            const float size = b * c.blockSize < 100 * 512 ? c.size : c.laterSize;
            for (auto* engine : {&single, &block})
                engine->updateParameters (3.0f, size, 0.4f, 0.6f, c.depth, 400.0f, 3000.0f);
            for (int i = 0; i < c.blockSize; ++i)
            {
                inL[(size_t)i] = b * c.blockSize < 50 * 512 ? noise (random) : 0.0f;
                inR[(size_t)i] = -0.7f * inL[(size_t)i];
            }
            block.processBlock (inL.data(), inR.data(), c.blockSize, 1.0f, 0.9f, 0.8f, 0.6f, outL.data(),
                                outR.data());
            for (int i = 0; i < c.blockSize; ++i)
            {
                float left = 0.0f, right = 0.0f;
                single.process (inL[(size_t)i], inR[(size_t)i], 1.0f, 0.9f, 0.8f, 0.6f, left, right);
                single.feedbackL = left;
                single.feedbackR = right;
                differences += std::memcmp (&left, &outL[(size_t)i], sizeof left) != 0
                               || std::memcmp (&right, &outR[(size_t)i], sizeof right) != 0;
            }
        }
        EXPECT_EQ (differences, 0) << c.rate << " Hz, size " << c.size << ", depth " << c.depth << ", blocks of "
                                   << c.blockSize;
    }
}
} // namespace
