/*
 * Renders one track with a built-in effect on a second thread while the test thread keeps
 * switching that effect between two JSON states. The render thread counts its blocks and checks
 * each sample for NaN and infinity. After the join the test sets one final state, reads one of its
 * numbers back through getState and checks that later blocks still carry sound.
 */
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/HostAudioProcessor.h"
#include "engine/support/EngineBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The rack's editors hand new states to effects while the engine renders
// their track: each renderBlock sees every number of a state whole (old or new),
// the render never waits, and the last state is what plays and is saved.
// The thread sanitizer's build reports any field shared plainly.
namespace
{
using VirodadTest::EngineBuilder;

constexpr double renderRate = 48000.0;
constexpr int renderBlock = 256;

juce::AudioBuffer<float> steadyStateTone (int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            audio.setSample (ch, i, (float)(0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / renderRate)));
    return audio;
}

struct StateCase
{
    const char* typeId;
    const char* first;
    const char* second;
    const char* key; // a number of `second` that getState must give back
    double expected;
};
} // namespace

TEST (EffectStateWhileRendering, StatesFromTheMessageThreadReachTheRenderWholeAndTheLastHolds)
{
    registerAllInternalEffects();
    const StateCase cases[] = {
        {"phaser", R"({"rate": 0.2, "depth": 0.1, "feedback": 0.0, "tempoSync": false})",
         R"({"rate": 7.5, "depth": 0.9, "feedback": 0.8, "tempoSync": false})", "feedback", 0.8},
        {"tape", R"({"wow": 0.0, "drive": 0.0, "type": 0})", R"({"wow": 0.9, "drive": 0.9, "type": 2})", "drive", 0.9},
        {"jchorus", R"({"mode": 1, "rate": 0.5, "mix": 0.1, "tempoSync": false})",
         R"({"mode": 3, "rate": 4.0, "mix": 0.9, "tempoSync": false})", "mix", 0.9},
        {"microshift", R"({"mix": 0.1, "detune": 2.0})", R"({"mix": 0.9, "detune": 20.0})", "detune", 20.0},
        {"bitcrusher", R"({"bitDepth": 16.0, "sampleRate": 48000.0})", R"({"bitDepth": 3.0, "sampleRate": 2000.0})",
         "bitDepth", 3.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typeId);
        HostAudioProcessor engine;
        EngineBuilder build (engine, renderRate, renderBlock);
        build.sampleClip (0, steadyStateTone ((int)renderRate * 4), renderRate, 0.0, 8.0);
        auto processor = InternalEffectRegistry::instance().findByTypeId (c.typeId)->processorFactory();
        // The raw pointer is taken before the processor is moved into its slot, because setState
        // and getState are still called on it once ownership has passed on.
        auto* effect = processor.get();
        build.effect (0, std::move (processor)).builtInTypeId = c.typeId;
        build.graph();
        build.play();

        // Both states are parsed before the thread starts, so the loop below spends its time on
        // setState and not on reading JSON.
        const auto first = juce::JSON::parse (c.first), second = juce::JSON::parse (c.second);
        std::atomic<bool> done {false};
        std::atomic<int> renderedBlocks {0};
        // A plain bool will do: while the render thread runs only that thread touches it, and the
        // test reads it after join, which orders the two.
        bool finite = true;
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, renderBlock);
            juce::MidiBuffer midi;
            // 300 blocks of 256 frames are 1.6 s, and the 20 blocks after the join end at about
            // 1.7 s, well inside the 4 s of tone.
            for (int b = 0; b < 300; ++b)
            {
                buffer.clear();
                engine.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < renderBlock; ++i)
                        finite = finite && std::isfinite (buffer.getSample (ch, i));
                renderedBlocks.store (b + 1);
            }
            done.store (true);
        });
        int states = 0;
        // Even calls hand over the first state and odd calls the second. The loop may end after
        // either one, so the second is set once more after the join to make the expected value
        // certain.
        while (!done.load())
            effect->setState ((states++ & 1) != 0 ? second : first);
        audio.join();
        effect->setState (second);

        EXPECT_TRUE (finite);
        EXPECT_EQ (renderedBlocks.load(), 300);
        // More than one call means that both states were handed over at least once.
        EXPECT_GT (states, 1);
        EXPECT_NEAR ((double)effect->getState().getProperty (c.key, {}), c.expected, 1.0e-6);
        const auto after = VirodadTest::renderBlocks (engine, 20, renderBlock);
        EXPECT_GT (after.getMagnitude (0, 0, after.getNumSamples()), 0.01f);
    }
}
