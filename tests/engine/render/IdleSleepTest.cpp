#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// The stand-in delay as an echo (no reported latency, as an echo effect
// reports none), counting the blocks it is given.
class CountingDelay : public DelayEffect
{
public:
    using DelayEffect::DelayEffect;
    int getLatencySamples() const override { return 0; }
    void processBlock (juce::AudioBuffer<float>& buffer) override
    {
        ++blocks;
        DelayEffect::processBlock (buffer);
    }
    int blocks = 0;
};

struct StoppedEngine : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};
    juce::AudioBuffer<float> device{2, block};
    juce::MidiBuffer midi;

    // One live block as the device asks for it; its output's peak.
    float renderBlock()
    {
        device.clear();
        engine.processBlock (device, midi);
        return device.getMagnitude (0, block);
    }

    // The loudest block over the next seconds.
    float renderSeconds (double seconds)
    {
        float peak = 0.0f;
        for (int i = 0; i < (int)(seconds * rate / block); ++i)
            peak = std::max (peak, renderBlock());
        return peak;
    }

    void liveNote (int track, bool on)
    {
        engine.currentTrackIndex = track;
        engine.queueLiveMidi (on ? juce::MidiMessage::noteOn (1, 60, (juce::uint8)127) : juce::MidiMessage::noteOff (1, 60));
    }
};
} // namespace

// A stopped song: a note played live, its echo 9.5 s later after a silent
// gap, then nothing: the echo is heard whole, then the engine stops rendering
// its tracks; a live note on another track sounds in the very block it comes
// in, and the engine renders again from then on.
TEST_F (StoppedEngine, SoundsItsTailsAndLiveNotesAndSleepsOnlyInBetween)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    auto& echo = dynamic_cast<CountingDelay&> (
        *build.effect (0, std::make_unique<CountingDelay> ((int)(9.5 * rate))).builtInProcessor);

    liveNote (0, true);
    renderSeconds (0.1);
    liveNote (0, false);
    EXPECT_LT (renderSeconds (9.3), 1.0e-6f) << "the gap before the echo";
    EXPECT_GT (renderSeconds (0.4), 0.5f) << "the echo comes after 9.5 s of silence";
    EXPECT_EQ (engine.idleSleptBlocks.load(), 0);

    // Quiet for longer than the hold: the tracks are no longer rendered.
    EXPECT_LT (renderSeconds (13.0), 1.0e-6f);
    const auto slept = engine.idleSleptBlocks.load();
    EXPECT_GT (slept, 0);
    const int echoBlocks = echo.blocks;
    renderSeconds (1.0);
    EXPECT_EQ (echo.blocks, echoBlocks) << "asleep: the chain is not run";
    EXPECT_GT (engine.idleSleptBlocks.load(), slept);
    build.instrument (1, std::make_unique<DcInstrument>());

    // A live note sounds in its first block and the engine stays awake.
    liveNote (1, true);
    EXPECT_GT (renderBlock(), 0.5f);
    const auto sleptBefore = engine.idleSleptBlocks.load();
    EXPECT_GT (renderSeconds (0.5), 0.5f);
    liveNote (1, false);
    EXPECT_LT (renderSeconds (1.0), 1.0e-6f);
    EXPECT_EQ (engine.idleSleptBlocks.load(), sleptBefore);
    EXPECT_GT (echo.blocks, echoBlocks);
}

// What keeps the stopped engine awake, each found after the engine fell asleep:
// playing, a seek, the test tone and live MIDI.
TEST_F (StoppedEngine, WakesForPlayASeekTheTestToneAndLiveMidi)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    auto& chainEffect = dynamic_cast<CountingDelay&> (
        *build.effect (0, std::make_unique<CountingDelay> (4)).builtInProcessor);
    struct Case
    {
        const char* what;
        std::function<void()> wake, undo;
    };
    const std::vector<Case> cases = {
        {"play", [&] { build.play (engine.positionSamples.load()); }, [&] { build.stop(); }},
        {"seek", [&] { engine.pendingSeek = 4800; }, [] {}},
        {"test tone", [&] { engine.testToneEnabled = true; }, [&] { engine.testToneEnabled = false; }},
        {"live MIDI", [&] { liveNote (0, true); }, [&] { liveNote (0, false); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        renderSeconds (12.5);
        const auto slept = engine.idleSleptBlocks.load();
        ASSERT_GT (slept, 0);
        renderSeconds (0.2);
        ASSERT_GT (engine.idleSleptBlocks.load(), slept);
        const int blocksBefore = chainEffect.blocks;
        c.wake();
        renderBlock();
        EXPECT_EQ (chainEffect.blocks, blocksBefore + 1) << "the waking block renders the tracks";
        const auto sleptAtWake = engine.idleSleptBlocks.load();
        renderSeconds (1.0);
        c.undo();
        renderSeconds (1.0);
        EXPECT_EQ (engine.idleSleptBlocks.load(), sleptAtWake) << "awake for the hold again";
    }
}
