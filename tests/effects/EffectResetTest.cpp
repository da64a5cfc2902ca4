#include "support/realtime/RealtimeChecker.h"

#include "effects/framework/InternalEffectRegistry.h"
#include "effects/MovedEffectState.h"
#include "support/SameSamples.h"

#include <gtest/gtest.h>

#include <cmath>

// After a reset an effect sounds as if nothing had played through it before:
// a render of one track after another on the same engine depends only on that
// track. Every built-in effect, in its default state and in moved ones.
namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;

// Noise over a tone sweep, seeded, so lines, tails, LFOs and envelopes all hold something.
juce::AudioBuffer<float> testSignal (int frames, int seed)
{
    juce::AudioBuffer<float> signal (2, frames);
    juce::Random random (seed);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            signal.setSample (ch, i,
                              0.4f * std::sin ((float)i * (0.02f + 0.003f * (float)ch + 1.0e-7f * (float)i))
                                  + 0.2f * (random.nextFloat() - 0.5f));
    return signal;
}

void renderInBlocks (InternalEffectProcessor& processor, const juce::AudioBuffer<float>& input,
                     juce::AudioBuffer<float>& output)
{
    output.makeCopyOf (input);
    juce::AudioBuffer<float> chunk (2, block);
    for (int start = 0; start < input.getNumSamples(); start += block)
    {
        const int n = std::min (block, input.getNumSamples() - start);
        chunk.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            chunk.copyFrom (ch, 0, input, ch, start, n);
        processor.applyPendingState();
        processor.processBlock (chunk);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, chunk, ch, 0, n);
    }
}

// What an export renders after its reset: `before` played first (or nothing), then `after`.
bool renderAfterReset (const InternalEffectRegistry::Entry& entry, const juce::var& state,
                       const juce::AudioBuffer<float>* before, const juce::AudioBuffer<float>& after,
                       juce::AudioBuffer<float>& output)
{
    auto processor = entry.processorFactory();
    if (processor == nullptr)
        return false;
    // In the order a project's load gives them.
    processor->setState (state.isVoid() ? processor->getState() : state);
    processor->setNonRealtime (true);
    processor->setTempo (120.0);
    processor->prepareToPlay (rate, block);
    processor->applyPendingState();
    if (before != nullptr)
    {
        juce::AudioBuffer<float> ignored;
        renderInBlocks (*processor, *before, ignored);
    }
    {
        // A reset may run on the audio thread: it clears, it neither allocates nor frees.
        VirodadTest::RealtimeChecker armed;
        processor->reset();
        const auto counts = armed.counts();
        EXPECT_EQ (counts.allocations, 0) << entry.typeId;
        EXPECT_EQ (counts.frees, 0) << entry.typeId;
    }
    renderInBlocks (*processor, after, output);
    return true;
}

} // namespace

TEST (EffectReset, WhatPlayedBeforeTheResetIsNotHeardAfterIt)
{
    registerAllInternalEffects();
    const auto before = testSignal ((int)(rate * 3.0), 7);
    const auto after = testSignal ((int)(rate * 2.0), 19);
    std::vector<std::pair<juce::String, juce::var>> cases;
    for (const auto* entry : listInternalEffects())
    {
        // Their noise is drawn from a generator seeded at construction: no two instances sound alike.
        if (entry->typeId == "tape" || entry->typeId == "vinyl")
            continue;
        cases.push_back ({entry->typeId, juce::var()});
        for (const double factor : {0.7, 1.3})
            if (const auto moved = VirodadTest::movedState (*entry, factor); moved.isObject())
                cases.push_back ({entry->typeId, moved});
    }
    for (const int mode : {0, 1, 2})
        cases.push_back ({"reverb2", juce::JSON::parse (R"({"mode": )" + juce::String (mode)
                                                        + R"(, "mix": 0.35, "stateVersion": 1})")});
    cases.push_back ({"delay", juce::JSON::parse (R"({"time": 130.0, "timeR": 170.0, "tone": 0.4, "drift": 0.6,
                                                     "stereoLinked": false, "stateVersion": 1})")});
    ASSERT_GT (cases.size(), 10u);

    for (const auto& [typeId, state] : cases)
    {
        SCOPED_TRACE (typeId.toStdString() + " " + juce::JSON::toString (state, true).toStdString());
        const auto* entry = InternalEffectRegistry::instance().findByTypeId (typeId);
        ASSERT_NE (entry, nullptr);
        juce::AudioBuffer<float> fresh, played;
        ASSERT_TRUE (renderAfterReset (*entry, state, nullptr, after, fresh));
        ASSERT_TRUE (renderAfterReset (*entry, state, &before, after, played));
        EXPECT_TRUE (VirodadTest::sameSamples (fresh, played));
    }
}
