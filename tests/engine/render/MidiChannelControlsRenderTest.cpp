/*
 * Plays one constant note through the whole engine and checks how channel volume, pan and
 * expression change its level on each side. Those three reach the track through atomics written on
 * a second thread, while the track's own volume and pan are set under the engine lock. The tests
 * start playback first, then alternate a store with a render long enough for the gains to settle,
 * and compare only the last sample.
 */
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <thread>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// A DC instrument on track 0 at volume 1 and centre pan, whose channel
// volume, pan and expression are stored from a thread of their own, as the
// MIDI input thread stores them.
struct ChannelControlsFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    void SetUp() override
    {
        build.instrument (0, std::make_unique<DcInstrument>());
        // The note outlasts the tests: the longer one renders 60 blocks, 7680 samples or 0.16 s,
        // far less than 64 beats.
        build.notes (0, {{60, 127, 0.0, 64.0}});
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->volume = 1.0f;
        engine.getTrack (0)->pan = 0.0f;
    }

    void storeFromMidiThread (float volume, float pan, float expression)
    {
        std::thread midi (
            [&]
            {
                auto* track = engine.getTrack (0);
                track->midiChannelVolume.store (volume, std::memory_order_relaxed);
                track->midiChannelPan.store (pan, std::memory_order_relaxed);
                track->midiExpression.store (expression, std::memory_order_relaxed);
            });
        // Relaxed stores order nothing by themselves; the join does, so the next render sees all
        // three values and never a mix of two cases.
        midi.join();
    }

    // The settled last sample of each side after the gain and pan ramps.
    std::pair<float, float> settledOutput()
    {
        // 8 blocks are 1024 samples. A gain move of 1.0 is spread over 5 ms, 240 samples at 48
        // kHz, so the ramps end well before the last sample.
        const auto out = renderBlocks (engine, 8);
        const int last = out.getNumSamples() - 1;
        return {out.getSample (0, last), out.getSample (1, last)};
    }
};
} // namespace

TEST_F (ChannelControlsFixture, ChannelVolumePanAndExpressionShapeTheRenderedTrack)
{
    constexpr float centre = 0.70710678f;
    // About 0.254, which on each side at centre pan gives 0.7071 x 0.254 = 0.1796. The track takes
    // the finished gain, so the squaring happens here.
    const float halfVolume = (64.0f / 127.0f) * (64.0f / 127.0f); // controller 7 at 64
    struct Case
    {
        const char* what;
        float volume, pan, expression, left, right;
    } cases[] = {
        {"untouched", 1.0f, 0.0f, 1.0f, centre, centre},
        {"volume 64", halfVolume, 0.0f, 1.0f, centre * halfVolume, centre * halfVolume},
        {"pan hard left", 1.0f, -1.0f, 1.0f, 1.0f, 0.0f},
        {"pan hard right", 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {"expression half", 1.0f, 0.0f, 0.5f, centre * 0.5f, centre * 0.5f},
        {"expression 0 silences", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"volume and expression multiply", 0.5f, 0.0f, 0.5f, centre * 0.25f, centre * 0.25f},
    };

    build.play();
    renderBlocks (engine, 4);
    for (const auto& c : cases)
    {
        // The engine runs on between cases, so each one ramps from the gains of the case before.
        storeFromMidiThread (c.volume, c.pan, c.expression);
        const auto [left, right] = settledOutput();
        EXPECT_NEAR (left, c.left, 1e-4f) << c.what;
        EXPECT_NEAR (right, c.right, 1e-4f) << c.what;
    }
}

TEST_F (ChannelControlsFixture, ChannelPanAddsToTheTrackPanAndStaysInRange)
{
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->pan = -0.5f;
    }
    build.play();
    renderBlocks (engine, 4);

    // -0.5 and -0.5 make hard left; -0.5 and -1 stay hard left, not beyond.
    for (const float channelPan : {-0.5f, -1.0f})
    {
        storeFromMidiThread (1.0f, channelPan, 1.0f);
        const auto [left, right] = settledOutput();
        EXPECT_NEAR (left, 1.0f, 1e-4f) << channelPan;
        EXPECT_NEAR (right, 0.0f, 1e-4f) << channelPan;
    }
    // +0.5 brings it back to the centre.
    storeFromMidiThread (1.0f, 0.5f, 1.0f);
    const auto [left, right] = settledOutput();
    EXPECT_NEAR (left, 0.70710678f, 1e-4f);
    EXPECT_NEAR (right, 0.70710678f, 1e-4f);
}
