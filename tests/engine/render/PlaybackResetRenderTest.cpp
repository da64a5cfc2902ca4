// What the engine's next block does after a render job asks it to reset
// playback: held voices end and the song's notes are picked up again as
// after a jump.

#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

struct PlaybackResetFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    DcInstrument& instrument (int t) { return build.instrument (t, std::make_unique<DcInstrument>()); }
};
} // namespace

TEST_F (PlaybackResetFixture, HeldVoicesEndAndTheSongsNotesAreChasedAgain)
{
    // A keyboard note on the selected track, and a long note of the song on another.
    auto& keys = instrument (5);
    auto& song = instrument (2);
    engine.setCurrentTrack (5);
    build.notes (2, {{64, 100, 0.0, 64.0}});
    build.graph();
    build.play();
    engine.queueLiveMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8)127));
    renderBlocks (engine, 4, block);
    ASSERT_EQ (keys.held[60], 127);
    ASSERT_EQ (song.held[64], 100);
    ASSERT_EQ (song.noteOns, 1);

    EXPECT_FALSE (engine.requestPlaybackReset());
    const auto out = renderBlocks (engine, 2, block);

    EXPECT_EQ (keys.held[60], 0) << "the keyboard note still sounds";
    EXPECT_EQ (song.noteOns, 2) << "the song's note was not picked up again";
    EXPECT_EQ (song.held[64], 100);
    EXPECT_GT (out.getMagnitude (0, block, block), 0.0f) << "the song goes on sounding";
    EXPECT_FALSE (engine.voiceResetRequested.load());
    EXPECT_FALSE (engine.positionJumpRequested.load());

    // Consumed once: later blocks leave the voices alone.
    renderBlocks (engine, 2, block);
    EXPECT_EQ (song.noteOns, 2);
}
