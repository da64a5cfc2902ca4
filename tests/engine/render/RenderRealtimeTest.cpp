/*
 * Runs one busy engine, with eight sine tracks, a drum track and four render workers, under a
 * checker that counts what a realtime thread must not do. Everything is set up and published
 * before playback, and a few unchecked blocks come before the counted ones. The same engine is
 * then taken through a router reset and a stop, and finally its output and its log are examined.
 */
#include "engine/EffectStandIns.h"
#include "engine/EngineTestHelpers.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// Clicks once per triggered step; allocation-free.
class TickDrums : public BeatsEngine
{
public:
    void triggerVoice (int, float gain, float, int32_t start) noexcept override
    {
        // The array is fixed so that a trigger never allocates; a 17th trigger before the next
        // render is dropped.
        if (count < 16)
            starts[(size_t)count++] = {start, gain};
    }
    void renderRows (juce::AudioBuffer<float>& buffer, int numSamples) noexcept override
    {
        for (int i = 0; i < count; ++i)
            if (starts[(size_t)i].first < numSamples)
                buffer.addSample (0, starts[(size_t)i].first, starts[(size_t)i].second);
        // Triggers last for one render only: one whose start lies at or past the block's end is
        // discarded, not carried over.
        count = 0;
    }
    std::array<std::pair<int, float>, 16> starts{};
    int count = 0;
};
} // namespace

// Everything the render does at once, with workers, under the checker: drums,
// a router, a released MIDI effect, listened and trimmed inputs, a modulator
// input, the test tone, stereo width, a loop wrap inside a block.
TEST (RenderRealtime, AWholeRenderWithWorkersAllocatesLocksAndWaitsForNothing)
{
    HostAudioProcessor engine;
    // Set before the builder prepares the engine, the same order the worker pool tests use.
    engine.setRenderWorkerCount (4);
    EngineBuilder build (engine, rate, block);

    for (int t = 0; t < 8; ++t)
    {
        build.instrument (t, std::make_unique<SineInstrument>());
        build.notes (t, {{60 + t, 100, 0.0, 0.5}, {64 + t, 90, 1.0, 0.75}});
        auto& track = *engine.getTrack (t);
        track.uid = "t" + juce::String (t);
        // A width of 1 leaves a track untouched, so 0.5 is needed to put the width stage to work.
        engine.setTrackStereoWidth (t, 0.5f);
    }
    build.effect (0, std::make_unique<GainEffect> (0.5f), 3);

    auto* router = new MidiEffectSlot();
    router->isBuiltIn = true;
    // The first target matches the uid given to track 5 in the loop above, so track 1 feeds
    // another instrument track.
    router->builtInProcessor = std::make_unique<RouterSendsTo> (juce::StringArray{"t5", "device:out"});
    engine.getTrack (1)->midiEffectSlots.add (router);
    engine.getTrack (1)->publishMidiEffectChain();

    auto* drums = new TickDrums();
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (9);
        track.kind = 2;
        track.beatsEngine = drums;
        const Track::ContentsLockedModifier edit (&track);
        auto* clip = track.contents.add (new TrackContent());
        clip->type = TrackContent::beatsKind;
        clip->lengthBeats = 4.0;
        clip->loopLengthBeats = 1.0;
        clip->beatsStepData->numSteps = 4;
        clip->beatsStepData->steps[0][0] = clip->beatsStepData->steps[2][2] = true;
    }

    engine.publishInputChannelTable ({"In 1", "In 2"}, {0, 1});
    engine.getTrack (2)->instrumentSidechainSourceId = -1001;
    engine.publishInputListenMask (1u);
    engine.publishInputTrimDb (0, -3.0f);
    engine.loopEnabled.store (true);
    // A beat is 24000 samples here, or 187.5 blocks, so the first wrap falls 64 samples into a
    // block. The 600 counted blocks pass the loop end three times.
    engine.loopState.setLoopRange (0.0, 1.0);
    engine.startTestTone();
    build.graph();
    build.play();
    // These blocks take any work done only once after starting, so the counts below describe
    // steady playback.
    renderBlocks (engine, 4);

    CapturingLogger log;
    const auto counts = renderArmed (engine, 600, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);

    // The router leaves, bypass and stop on the way.
    router->resetRequested.store (true);
    renderArmed (engine, 2, block);
    build.stop();
    const auto stopped = renderArmed (engine, 4, block);
    EXPECT_TRUE (stopped.clean()) << describe (stopped);

    const auto out = renderBlocks (engine, 2);
    // ASSERT ends the test at the first NaN or infinity instead of reporting up to 512 samples.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));
    EXPECT_TRUE (log.linesContaining ("[RT-SANITY]").isEmpty());
}
