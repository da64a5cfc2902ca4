/*
 * Renders audio after a sync and checks that state changes can be heard. The engine runs at 48 kHz
 * in blocks of 128, and the fixture's first track plays a constant level, so one settled sample
 * shows the gain of the whole path. The tests sync, start playback and then render; later edits
 * are synced while the transport keeps running. Nothing here drains the command queue by hand: the
 * rendered blocks pick the values up.
 */
#include "sync/StateStoreSync.h"

#include "engine/EffectStandIns.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VirodadStore;

namespace
{
struct SyncRenderFixture : ::testing::Test
{
    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build{engine, 48000.0, 128};
    StateStoreSync sync{engine};
    AppState state = makeDefaultAppState (2);

    SyncRenderFixture()
    {
        state.tracks[0].armed = false;
        build.instrument (0, std::make_unique<VirodadTest::DcInstrument>());
        // One note from beat 0 to beat 64, 32 s at 120 BPM, which outlasts what the fixture's
        // tests render.
        build.notes (0, {{60, 127, 0.0, 64.0}});
    }

    // The last left sample after enough blocks for every ramp to settle.
    float settledLeft()
    {
        // 20 blocks are 2560 samples, about 53 ms, and each call carries on from where playback
        // stands. The checks use EXPECT because ASSERT does not compile in a function that returns
        // a value.
        const auto out = VirodadTest::renderBlocks (engine, 20);
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                EXPECT_TRUE (std::isfinite (out.getSample (ch, i)));
        return out.getSample (0, out.getNumSamples() - 1);
    }
};
} // namespace

TEST_F (SyncRenderFixture, TrackAndMasterValuesFromTheStateAreHeard)
{
    state.tracks[0].volume = 0.5f;
    sync.syncToEngine (state);
    build.play();
    // A centred track gives each side 0.7071 of its level: 0.5 x 0.7071 = 0.3536. The master at
    // half then brings it to 0.1768.
    EXPECT_NEAR (settledLeft(), 0.5f * 0.70710678f, 1.0e-4f);

    state.project.masterVolume = 0.5f;
    sync.syncToEngine (state);
    EXPECT_NEAR (settledLeft(), 0.25f * 0.70710678f, 1.0e-4f);

    state.tracks[0].mute = true;
    sync.syncToEngine (state);
    EXPECT_NEAR (settledLeft(), 0.0f, 1.0e-6f);
}

TEST_F (SyncRenderFixture, AnEffectInsertedAndRemovedBySyncKeepsTheOutputFinite)
{
    sync.syncToEngine (state);
    build.play();
    const float dry = settledLeft();
    EXPECT_NEAR (dry, 0.70710678f, 1.0e-4f);

    EffectSlotState slot;
    slot.uid = "lim";
    slot.isInternal = true;
    slot.internalPluginId = "limiter";
    slot.mixLevel = 0.0f; // fully dry: the slot is in the chain but changes nothing
    state.tracks[0].effects = {slot};
    sync.syncToEngine (state);
    ASSERT_EQ (engine.getTrack (0)->effectSlots.size(), 1);
    EXPECT_NEAR (settledLeft(), dry, 1.0e-3f);

    state.tracks[0].effects.clear();
    // The chain changes under running playback, and settledLeft checks each sample from the swap
    // on, not just the last.
    sync.syncToEngine (state);
    EXPECT_NEAR (settledLeft(), dry, 1.0e-4f);
}

TEST_F (SyncRenderFixture, ASampleClipFromTheStateIsHeardUntilItLeavesTheTable)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("virodad-sync-render.wav");
    {
        // The end of this scope closes the writer, which completes the WAV file before the sync
        // loads it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        // 96000 samples are 2 s at 48 kHz, which is the clip's 4 beats at 120 BPM.
        juce::AudioBuffer<float> buffer (1, 96000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    state.tracks[0].mute = true;
    state.tracks[1].type = TrackState::Type::Audio;
    ContentState clip;
    clip.id = 5;
    clip.sourceContentId = 5;
    clip.trackIndex = 1;
    clip.type = ContentState::Type::Sample;
    clip.lengthBeats = 4.0;
    clip.sampleFilePath = file.getFullPathName();
    clip.sampleRate = 48000.0;
    clip.sampleLengthSeconds = 2.0;
    state.contents[5] = clip;
    state.tracks[1].contentIds = {5};

    sync.syncToEngine (state);
    ASSERT_NE (sync.findEngineContent (5), nullptr);
    ASSERT_TRUE (sync.findEngineContent (5)->sampleLoaded);
    build.play();
    const float heard = settledLeft();
    EXPECT_GT (std::abs (heard), 0.1f);
    EXPECT_LT (std::abs (heard), 1.0f);

    state.contents.clear();
    state.tracks[1].contentIds.clear();
    sync.syncToEngine (state);
    EXPECT_EQ (sync.findEngineContent (5), nullptr);
    // Only about 107 ms of the 2 s clip have gone by, so the silence comes from its removal and
    // not from its end.
    EXPECT_NEAR (settledLeft(), 0.0f, 1.0e-6f);
    file.deleteFile();
}

TEST_F (SyncRenderFixture, AnEffectsSendBeforeTheFaderReachesTheBusItNamesByTheProjectsTrackId)
{
    state.tracks[0].trackId = 70002;
    // Track hard left and bus hard right keep the two paths apart. A send taken after the fader
    // would give 0.25 on the right instead of 0.5.
    state.tracks[0].pan = -1.0f;
    state.tracks[0].volume = 0.5f;
    state.tracks[1].trackId = 70001;
    state.tracks[1].type = TrackState::Type::Bus;
    state.tracks[1].pan = 1.0f;
    sync.syncToEngine (state);
    build.effect (0, std::make_unique<VirodadTest::SendingEffect> (70001), 9);
    // The effect went straight into the engine after the sync, so the graph is built again before
    // playing.
    build.graph();
    build.play();

    const auto out = VirodadTest::renderBlocks (engine, 20);
    const int last = out.getNumSamples() - 1;
    EXPECT_NEAR (out.getSample (0, last), 0.5f, 1.0e-4f); // the track itself, after its fader, all left
    EXPECT_NEAR (out.getSample (1, last), 0.5f, 1.0e-4f); // the send at half, before the fader, through the bus
}

// The song's end that playback stops at follows the state while it plays: a
// song end moved later during playback lets the transport run on to it.
TEST (SyncSongEnd, ASongEndMovedWhilePlayingIsWhereTheTransportStops)
{
    HostAudioProcessor engine;
    VirodadTest::EngineBuilder build{engine, 48000.0, 128};
    StateStoreSync sync{engine};
    auto state = makeDefaultAppState (1);
    state.tracks[0].armed = false;
    sync.syncToEngine (state);
    {
        const Virodad::TransportMutationScope sanctioned;
        engine.play(); // an empty song: one bar, 2 s at 120 BPM
    }
    VirodadTest::renderBlocks (engine, 10);
    ASSERT_TRUE (engine.playing.load());

    state.project.songEndBeat = 16.0; // 8 s
    sync.syncToEngine (state);
    // 1125 blocks are 3 s: past the old end at 2 s, well short of the new one at 8 s.
    VirodadTest::renderBlocks (engine, 3 * 48000 / 128); // past the old end
    EXPECT_TRUE (engine.playing.load());
    EXPECT_FALSE (engine.stoppedAtEnd.load());

    state.project.songEndBeat = 8.0; // 4 s: behind the playhead's next block soon
    sync.syncToEngine (state);
    // Another 2 s take the playhead from about 3 s to about 5 s, over the end at 4 s.
    VirodadTest::renderBlocks (engine, 2 * 48000 / 128);
    EXPECT_FALSE (engine.playing.load());
    EXPECT_TRUE (engine.stoppedAtEnd.load());
}
