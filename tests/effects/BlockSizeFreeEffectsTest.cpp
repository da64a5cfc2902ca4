#include "effects/framework/BlockSizeFreeEffects.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "effects/MovedEffectState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 44100.0;

// Tone bursts over a little noise, so gates open and close and dynamics move.
juce::AudioBuffer<float> testSignal (int frames)
{
    juce::AudioBuffer<float> signal (2, frames);
    juce::Random random (62);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        const bool burst = std::fmod (t, 0.7) < 0.35;
        for (int ch = 0; ch < 2; ++ch)
            signal.setSample (ch, i,
                              (float)((burst ? 0.5 : 0.02) *
                                          std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * t) +
                                      0.01 * (random.nextDouble() - 0.5)));
    }
    return signal;
}

// The effect in `state` (its default when void), offline as an export runs it, in blocks of `block`.
bool renderInBlocks (const InternalEffectRegistry::Entry& entry, const juce::var& state, int block,
                     const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    auto processor = entry.processorFactory();
    if (processor == nullptr)
        return false;
    processor->setNonRealtime (true);
    processor->prepareToPlay (rate, block);
    processor->setTempo (120.0);
    processor->setState (state.isVoid() ? processor->getState() : state);
    processor->applyPendingState();

    output.makeCopyOf (input);
    juce::AudioBuffer<float> chunk (2, block);
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const int n = std::min (block, input.getNumSamples() - start);
        chunk.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            chunk.copyFrom (ch, 0, input, ch, start, n);
        processor->processBlock (chunk);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, chunk, ch, 0, n);
    }
    return true;
}

// Whether the effect in `state` (its default when void) says it is free of the block.
bool freeInState (const InternalEffectRegistry::Entry& entry, const juce::var& state)
{
    auto processor = entry.processorFactory();
    if (processor == nullptr)
        return false;
    if (!state.isVoid())
        processor->setState (state);
    return Virodad::isBlockSizeFreeEffect (entry.typeId, processor.get());
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float d = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            largest = std::isfinite (d) ? std::max (largest, d) : 1.0f;
        }
    return largest;
}
} // namespace

// An effect named block-size free gives the same output in the live block and
// in the offline export's larger block, within float rounding (-120 dBFS).
TEST (BlockSizeFreeEffects, NamedEffectsGiveTheSameOutputInLargerBlocks)
{
    registerAllInternalEffects();
    const auto input = testSignal ((int)(rate * 3.0));
    // Every named effect in its default state and two moved ones, and the many-track song's own settings.
    std::vector<std::pair<juce::String, juce::var>> cases;
    for (const auto* entry : listInternalEffects())
        if (Virodad::isBlockSizeFreeEffect (entry->typeId))
        {
            if (freeInState (*entry, juce::var()))
                cases.push_back ({entry->typeId, juce::var()});
            for (const double factor : {0.7, 1.3})
                if (const auto moved = VirodadTest::movedState (*entry, factor); moved.isObject() && freeInState (*entry, moved))
                    cases.push_back ({entry->typeId, moved});
        }
    cases.push_back ({"delay", juce::JSON::parse (R"({"time": 250.0, "timeR": 250.0, "sustain": 0.3, "echoVolume": 0.25,
                                                     "dryWet": 0.25, "stateVersion": 1})")});
    cases.push_back ({"reverb2", juce::JSON::parse (R"({"mode": 1, "mix": 0.3, "stateVersion": 1})")});
    ASSERT_GT (cases.size(), 2u);

    for (const auto& [typeId, state] : cases)
    {
        SCOPED_TRACE (typeId.toStdString() + " " + juce::JSON::toString (state, true).toStdString());
        const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
        ASSERT_NE (entry, nullptr);
        juce::AudioBuffer<float> small, large, odd;
        ASSERT_TRUE (renderInBlocks (*entry, state, 512, input, small));
        ASSERT_TRUE (renderInBlocks (*entry, state, Virodad::largeOfflineBlock, input, large));
        ASSERT_TRUE (renderInBlocks (*entry, state, 1000, input, odd));
        EXPECT_LE (largestDifference (small, large), 1.0e-6f);
        EXPECT_LE (largestDifference (small, odd), 1.0e-6f);
    }
}

TEST (BlockSizeFreeEffects, UnknownAndEmptyIdsAreNotBlockSizeFree)
{
    EXPECT_FALSE (Virodad::isBlockSizeFreeEffect (""));
    EXPECT_FALSE (Virodad::isBlockSizeFreeEffect ("no-such-effect"));
    EXPECT_FALSE (Virodad::isBlockSizeFreeEffect ("Delay"));
    EXPECT_TRUE (Virodad::isBlockSizeFreeEffect ("delay"));
}

// The Aero reverb's shimmer halo moves once per block: with it in use the
// effect follows the block; in its other modes, or without a halo, it does not.
TEST (BlockSizeFreeEffects, AeroIsFreeOfTheBlockUnlessItsHaloIsInUse)
{
    registerAllInternalEffects();
    const auto* entry = InternalEffectRegistry::instance().findByTypeId ("reverb2");
    ASSERT_NE (entry, nullptr);
    struct Case
    {
        const char* state;
        bool free;
    };
    for (const auto& c : {Case{R"({"mode": 0, "shimmer": 0.6, "stateVersion": 1})", false},
                          Case{R"({"mode": 0, "shimmer": 0.0, "stateVersion": 1})", true},
                          Case{R"({"mode": 1, "shimmer": 0.6, "stateVersion": 1})", true},
                          Case{R"({"mode": 2, "shimmer": 0.6, "stateVersion": 1})", true}})
        EXPECT_EQ (freeInState (*entry, juce::JSON::parse (c.state)), c.free) << c.state;
}
