/*
 * Runs songs built in memory through the engine's block callback and compares the output with
 * values worked out by hand, or with a second engine given the same song. The tests cover gains
 * and pans, clip timing, note handling around stops, jumps and loops, failing effects and plugins,
 * and MIDI on its way out. The usual path is to fill tracks through the builder or under the
 * engine lock, start the transport and render whole blocks. Gain ramps and the play position carry
 * over between renders, so many tests first render a few blocks to let the ramps settle.
 */
#include "engine/EffectStandIns.h"
#include "plugins/PluginCrashGuard.h"
#include "engine/EngineTestHelpers.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "support/CapturingLogger.h"
#include "support/realtime/RealtimeChecker.h"
#include "engine/midi/QueueMidiOut.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

struct RenderFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // A DC instrument on track t holding one note of velocity 127 (level 1)
    // over the first 64 beats.
    DcInstrument& dcTrack (int t)
    {
        // Track t gets its own instrument, and the returned reference lets a test read its render
        // and note counters.
        auto& dc = build.instrument (t, std::make_unique<DcInstrument>());
        build.notes (t, {{60, 127, 0.0, 64.0}});
        return dc;
    }

    // Writes the fields directly under the engine lock. The audible gain still gets there by a
    // ramp, so exact levels are read some blocks later.
    void setTrack (int t, float volume, float pan)
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (t)->volume = volume;
        engine.getTrack (t)->pan = pan;
    }
};
} // namespace

TEST_F (RenderFixture, NoteClipPlaysThroughTheInstrumentAtTheTrackPanLaw)
{
    struct Case
    {
        // The law is equal power: hard left gives 1 and 0, and the centre gives cos(45 degrees) =
        // 0.7071 on both sides.
        float pan, left, right;
    } cases[] = {{-1.0f, 1.0f, 0.0f}, {0.0f, 0.70710678f, 0.70710678f}, {1.0f, 0.0f, 1.0f}};

    dcTrack (0);
    for (const auto& c : cases)
    {
        setTrack (0, 1.0f, c.pan);
        build.play();
        const auto out = renderBlocks (engine, 6);
        // The pan ramps in within a few blocks; the last block is settled.
        EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), c.left, 1e-5f) << c.pan;
        EXPECT_NEAR (out.getSample (1, out.getNumSamples() - 1), c.right, 1e-5f) << c.pan;
        build.stop();
        // Renders after the stop so that the held note has ended before the next case starts it
        // again.
        renderBlocks (engine, 2);
    }
}

TEST_F (RenderFixture, MasterPanIsUnityNearTheCentreAndEqualPowerBeyond)
{
    struct Case
    {
        // The track's own centre pan already gives 0.7071. At 0.00005 the master adds nothing to
        // that; at 0.0002 its equal-power gains of about 0.7071 come on top, so both sides drop to
        // about 0.5.
        float masterPan, left, right;
    } cases[] = {{0.00005f, 0.70710678f, 0.70710678f},
                 {0.0002f, 0.499921f, 0.500078f},
                 {-1.0f, 0.70710678f, 0.0f},
                 {1.0f, 0.0f, 0.70710678f}};

    dcTrack (0);
    build.play();
    // Lets the track's ramps settle, so that only the master pan moves in the loop below.
    renderBlocks (engine, 8);
    for (const auto& c : cases)
    {
        engine.setMasterPan (c.masterPan);
        // Only one block is rendered after each change, so the new pan must already hold at sample
        // 64.
        const auto out = renderBlocks (engine, 1);
        EXPECT_NEAR (out.getSample (0, 64), c.left, 2e-4f) << c.masterPan;
        EXPECT_NEAR (out.getSample (1, 64), c.right, 2e-4f) << c.masterPan;
    }
}

TEST_F (RenderFixture, VolumeJumpIsSpreadOverFiveMilliseconds)
{
    dcTrack (0);
    setTrack (0, 1.0f, -1.0f); // all on the left: left gain = volume
    build.play();
    renderBlocks (engine, 4);

    // Five milliseconds are 240 samples, so one block of 128 can cover at most 128/240 = 0.533 of
    // a full-scale jump.
    setTrack (0, 0.0f, -1.0f);
    const auto out = renderBlocks (engine, 2);
    // First block: 1.0 -> 1 - 128/240 linearly; second block completes to 0.
    EXPECT_NEAR (out.getSample (0, 0), 1.0f, 1e-6f);
    // The last sample of the block is one step short of its end value: 1 - 0.5333 x 127/128 =
    // 0.4708.
    EXPECT_NEAR (out.getSample (0, 127), 1.0f - (128.0f / 240.0f) * 127.0f / 128.0f, 1e-5f);
    EXPECT_NEAR (out.getSample (0, 128), 1.0f - 128.0f / 240.0f, 1e-5f);
    // The remaining 0.4667 is less than one block's share, so it is used up here. The last sample
    // is one step away from 0: 0.4667 / 128 = 0.0036.
    EXPECT_NEAR (out.getSample (0, 255), 0.0f + (1.0f - 128.0f / 240.0f) / 128.0f, 1e-5f);
}

TEST_F (RenderFixture, MasterVolumeSettingJumpsAndStaysWithinRange)
{
    dcTrack (0);
    setTrack (0, 1.0f, -1.0f);
    build.play();
    renderBlocks (engine, 4);

    engine.setMasterVolume (0.5f);
    auto out = renderBlocks (engine, 1);
    // Sample 0 has the new gain already: unlike a track's volume, this setting has no ramp.
    EXPECT_NEAR (out.getSample (0, 0), 0.5f, 1e-6f);

    engine.setMasterVolume (7.0f); // clamped to 1.5
    out = renderBlocks (engine, 1);
    EXPECT_NEAR (out.getSample (0, 100), 1.5f, 1e-6f);
}

TEST_F (RenderFixture, SampleClipLandsOnTheExactSampleAtTwoTempi)
{
    struct Case
    {
        double bpm;
        // At 120 BPM beat 2 is 1 s in, at 90 BPM it is 2 x 60/90 = 1.333 s in, which is 64000
        // samples.
        int expectedSample; // beat 2 in samples at 48 kHz
    } cases[] = {{120.0, 48000}, {90.0, 64000}};

    for (const auto& c : cases)
    {
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        e.publishMusicalTime (Virodad::TempoMap (c.bpm), Virodad::MeterMap());

        // A single full-scale sample followed by silence, so the first non-zero output sample is
        // the clip's start.
        juce::AudioBuffer<float> impulse (1, 1000);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        b.sampleClip (0, std::move (impulse), rate, 2.0, 1.0);

        const juce::ScopedLock sl (e.getEngineLock());
        e.getTrack (0)->pan = -1.0f;
        {
            // The lock is needed for the pan only. It is given back while the song plays and taken
            // again at the closing brace, so that the outer guard releases a lock it holds.
            const juce::ScopedUnlock su (e.getEngineLock());
            b.play();
            // Four blocks more than the position needs, so the impulse also shows when it comes a
            // little late.
            const int blocks = c.expectedSample / block + 4;
            const auto out = renderBlocks (e, blocks);
            int first = -1;
            for (int i = 0; i < out.getNumSamples() && first < 0; ++i)
                if (out.getSample (0, i) != 0.0f)
                    first = i;
            EXPECT_EQ (first, c.expectedSample) << c.bpm;
            // The clip has the engine's rate, so the impulse must arrive whole, not spread over
            // its neighbours.
            EXPECT_NEAR (out.getSample (0, c.expectedSample), 1.0f, 1e-6f);
        }
    }
}

TEST_F (RenderFixture, ResampledClipKeepsItsLengthInTime)
{
    // 44.1 kHz material of one second at 120 BPM (2 beats) plays for one second at 48 kHz.
    juce::AudioBuffer<float> ones (1, 44100);
    juce::FloatVectorOperations::fill (ones.getWritePointer (0), 0.5f, 44100);
    // The clip is 4 beats or 2 s long, twice its audio, so the sound ends where the material ends
    // and not at the clip's edge.
    build.sampleClip (0, std::move (ones), 44100.0, 0.0, 4.0);
    setTrack (0, 1.0f, -1.0f);
    build.play();
    const auto out = renderBlocks (engine, 400);

    int last = -1;
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (out.getSample (0, i) != 0.0f)
            last = i;
    // 44100 samples at 44.1 kHz last 1 s, or 48000 samples here. Without resampling they would end
    // near 44100.
    EXPECT_NEAR (last, 48000, 2);
    EXPECT_NEAR (out.getSample (0, 24000), 0.5f, 1e-6f);
}

TEST (RenderPreparation, ASmallerBlockKeepsTheBuffersAndRendersAsAFreshEngine)
{
    // The same song on an engine prepared at this block and on one prepared
    // at a larger block first.
    const auto song = [] (HostAudioProcessor& e, EngineBuilder& b)
    {
        juce::AudioBuffer<float> noise (1, 30000);
        // The fixed seed gives both engines the same noise, which the exact comparison depends on.
        juce::Random random (62);
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
        b.sampleClip (0, std::move (noise), 44100.0, 0.5, 3.0);
        b.instrument (1, std::make_unique<DcInstrument>());
        b.notes (1, {{60, 100, 0.25, 2.0}});
        const juce::ScopedLock sl (e.getEngineLock());
        e.getTrack (0)->pan = -0.4f;
        e.getTrack (1)->volume = 0.7f;
    };

    HostAudioProcessor fresh;
    EngineBuilder freshBuild (fresh, rate, block);
    HostAudioProcessor shrunk;
    EngineBuilder shrunkBuild (shrunk, rate, 4096);
    // The first two slots and the very last, so that both ends of the track range are looked at.
    const int slots[] = {0, 1, HostAudioProcessor::maxTracks - 1};
    std::vector<const float*> before;
    for (const int t : slots)
        before.push_back (shrunk.getRenderScratchAudio (t));

    // Goes from 4096 down to 128 samples. The addresses noted before must still be the same
    // afterwards: the larger buffers are kept, not allocated again.
    shrunk.prepareToPlay (rate, block);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (shrunk.getRenderScratchAudio (slots[i]), before[i]) << "slot " << slots[i];
    EXPECT_EQ (shrunk.getEngineBlockSize(), block);

    song (fresh, freshBuild);
    song (shrunk, shrunkBuild);
    freshBuild.play();
    shrunkBuild.play();
    // 500 blocks are 64000 samples, or 2.67 beats. The noise starts at beat 0.5 and ends near
    // sample 44650 and the note lasts until beat 2.25, so both starts and both ends are compared.
    const auto expected = renderBlocks (fresh, 500);
    const auto actual = renderBlocks (shrunk, 500);
    // Two silent outputs would be equal as well, so the song must be heard before the comparison
    // means anything.
    ASSERT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.1f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

// A device block four times the prepared one renders as four prepared
// blocks would, to the same samples, with nothing allocated on the audio thread.
TEST (RenderPreparation, ABlockLargerThanPreparedRendersInPreparedPiecesWithoutAllocating)
{
    const auto song = [] (HostAudioProcessor& e, EngineBuilder& b)
    {
        juce::AudioBuffer<float> noise (1, 30000);
        juce::Random random (63);
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
        b.sampleClip (0, std::move (noise), 44100.0, 0.5, 3.0);
        b.instrument (1, std::make_unique<DcInstrument>());
        b.notes (1, {{60, 100, 0.25, 2.0}});
        const juce::ScopedLock sl (e.getEngineLock());
        e.getTrack (0)->pan = 0.3f;
        e.getTrack (1)->volume = 0.6f;
    };

    // Once without render workers and once with two, as the cutting into pieces must hold for both
    // ways of rendering.
    for (const int workers : {0, 2})
    {
        SCOPED_TRACE (workers);
        HostAudioProcessor prepared, oversized;
        EngineBuilder preparedBuild (prepared, rate, block), oversizedBuild (oversized, rate, block);
        prepared.setRenderWorkerCount (workers);
        oversized.setRenderWorkerCount (workers);
        song (prepared, preparedBuild);
        song (oversized, oversizedBuild);
        preparedBuild.play();
        oversizedBuild.play();

        // 125 blocks of 512 and 500 blocks of 128 are the same 64000 samples, so the outputs can
        // be compared one to one.
        constexpr int large = 4 * block, largeBlocks = 125;
        const auto expected = renderBlocks (prepared, largeBlocks * 4);
        // Allocated before the checker exists, so that the loop under it copies into memory that
        // is already there.
        juce::AudioBuffer<float> actual (2, large * largeBlocks), buffer (2, large);
        juce::MidiBuffer midi;
        RealtimeCounts counts;
        {
            // The checker's scope holds the render loop alone, and its counts are taken just
            // before it ends. The assertions come later because they may allocate.
            RealtimeChecker checker (RealtimeChecker::Reach::renderPath);
            for (int b = 0; b < largeBlocks; ++b)
            {
                buffer.clear();
                oversized.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    actual.copyFrom (ch, b * large, buffer, ch, 0, large);
            }
            counts = checker.counts();
        }
        EXPECT_TRUE (counts.clean()) << describe (counts);
        // Taking in blocks of 512 must not change the prepared size of 128.
        EXPECT_EQ (oversized.getEngineBlockSize(), block);

        ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
        ASSERT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.1f);
        // The comparison is exact, without a tolerance: cutting a block into pieces may not change
        // even the rounding.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}

// Prepared large (an export's block), then small (the device's), then widened to a 12-channel layout:
// a device block as large as the first one renders with nothing allocated on the audio thread, the
// master bus included, and sounds on the layout's channels.
TEST (RenderPreparation, AWiderLayoutAfterASmallerBlockRendersTheLargestPreparedBlockWithoutAllocating)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, 8 * block);
    // The engine now works in blocks of 128 but has been prepared for 1024 before. The layout
    // change below must still make room for the larger size.
    engine.prepareToPlay (rate, block);
    build.instrument (1, std::make_unique<DcInstrument>());
    build.notes (1, {{60, 127, 0.0, 64.0}});
    engine.applyMasterLayout (4);
    build.play();
    // Two ordinary blocks go first, so that the counted blocks start from a running engine.
    renderBlocks (engine, 2);

    // Twelve channels of 1024 samples, eight times the block size now in force.
    juce::AudioBuffer<float> buffer (12, 8 * block);
    juce::MidiBuffer midi;
    RealtimeCounts counts;
    {
        RealtimeChecker checker (RealtimeChecker::Reach::renderPath);
        for (int b = 0; b < 4; ++b)
            engine.processBlock (buffer, midi);
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << describe (counts);
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.1f);
}

TEST_F (RenderFixture, NonFiniteTrackAudioIsClearedAndCountedWithItsSlot)
{
    dcTrack (0);
    // 77 is the id given to the slot; it must turn up again as the source of the bad audio.
    auto& slot = build.effect (0, std::make_unique<NanEffect>(), 77);
    juce::ignoreUnused (slot);
    build.play();
    const auto out = renderBlocks (engine, 4);

    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    // One count for each of the four blocks, not one for each bad sample.
    EXPECT_EQ (engine.trackNonFiniteCount[0].load(), 4);
    EXPECT_EQ (engine.getTrackRenderState (0).nonFiniteSource, 77);
}

TEST_F (RenderFixture, NonFiniteMasterAudioIsClearedAndCounted)
{
    dcTrack (0);
    // Track number -1 puts the effect into the master chain.
    build.effect (-1, std::make_unique<NanEffect>(), 91);
    build.play();
    const auto out = renderBlocks (engine, 3);

    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    EXPECT_EQ (engine.masterNonFiniteCount.load(), 3);
    EXPECT_EQ (engine.masterNonFiniteSource, 91);
}

TEST_F (RenderFixture, SilentInstrumentIsSkippedAfterAQuarterSecondAndWakesOnANote)
{
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    engine.currentTrackIndex.store (1); // the keyboard plays another track: the one it plays never sleeps
    build.play();
    // 12000 / 128 is 93.75, cut to 93; the quarter second is therefore complete during the 94th
    // block.
    const int quarter = (int)(rate * 0.25) / block; // 93 blocks
    renderBlocks (engine, quarter + 4);
    const int rendersBefore = dc.renders;
    // 97 blocks were rendered, so at least two of them passed without a call to the instrument.
    EXPECT_LE (rendersBefore, quarter + 2);
    renderBlocks (engine, 10);
    EXPECT_EQ (dc.renders, rendersBefore);
    EXPECT_GT (engine.idleSkippedTracks.load(), 0);

    // A note at the current position brings it back in the same block.
    const double nowBeat = (double)engine.positionSamples.load() / rate * 2.0;
    // 0.01 beat is 240 samples, so the note starts in the second block from here, and the 8 blocks
    // rendered next take it in.
    build.notes (0, {{60, 127, nowBeat + 0.01, 1.0}});
    renderBlocks (engine, 8);
    EXPECT_GT (dc.renders, rendersBefore);
}

TEST_F (RenderFixture, MutedTrackRampsOutThenStopsRendering)
{
    auto& dc = dcTrack (0);
    setTrack (0, 1.0f, -1.0f);
    build.play();
    renderBlocks (engine, 4);

    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->muted = true;
    }
    const auto out = renderBlocks (engine, 4);
    // Muting uses the same ramp as the volume: after one block 128/240 of the way is done and
    // 0.4667 is left.
    EXPECT_NEAR (out.getSample (0, 128), 1.0f - 128.0f / 240.0f, 1e-5f);
    EXPECT_EQ (out.getSample (0, 3 * 128 + 5), 0.0f);

    // The ramp is over by now, so the instrument must no longer be called. Had rendering stopped
    // at the moment of muting, the fade would have had nothing to play.
    const int renders = dc.renders;
    renderBlocks (engine, 4);
    EXPECT_EQ (dc.renders, renders);
}

TEST_F (RenderFixture, StoppingEndsHeldClipNotesBeforeAnythingElse)
{
    auto& dc = dcTrack (0);
    build.play();
    renderBlocks (engine, 4);
    EXPECT_EQ (dc.noteOns, 1);

    build.stop();
    renderBlocks (engine, 2);
    // Two blocks were rendered after the stop, and the note-off must come just once, at sample 0
    // of its block.
    EXPECT_EQ (dc.noteOffs, 1);
    EXPECT_EQ (dc.lastNoteOffSample, 0);
    EXPECT_EQ (dc.level(), 0.0f);
}

TEST_F (RenderFixture, JumpIntoALongNoteStartsItAtSampleZero)
{
    auto& dc = dcTrack (0);
    // The note's start on beat 0 lies in none of the rendered blocks, so the engine has to look
    // for notes already sounding at the position it starts from.
    build.play ((int64_t)(rate * 3.0)); // beat 6 of the held note
    const auto out = renderBlocks (engine, 4);
    EXPECT_EQ (dc.noteOns, 1);
    // Only the sign is checked, because the gain may still be ramping at the very first sample.
    EXPECT_GT (out.getSample (0, 0), 0.0f);
}

TEST_F (RenderFixture, CleanRenderLogsNoRealtimeComplaint)
{
    CapturingLogger log;
    dcTrack (0);
    // With a held note and an effect at work, an empty log speaks for a render that has something
    // to do.
    build.effect (0, std::make_unique<GainEffect> (0.5f), 5);
    build.play();
    renderOnAudioThread (engine, 50, 2, block);
    EXPECT_TRUE (log.linesContaining ("[RT-SANITY]").isEmpty());
}

TEST_F (RenderFixture, LoopWrapEndsClipNotesAtTheWrapSampleAndReplaysFromTheLoopStart)
{
    // Loop [0, 1.01 s): the wrap falls at sample 48480, 96 samples into block 378.
    engine.loopEnabled.store (true);
    engine.loopState.setLoopRange (0.0, 1.01);
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    // The note would last until 2.5 s, far past the loop end at 1.01 s, so the note-off counted
    // below can only come from the wrap.
    build.notes (0, {{60, 127, 1.0, 4.0}}); // from 0.5 s, held across the loop end
    setTrack (0, 1.0f, -1.0f);
    build.play();

    const auto out = renderBlocks (engine, 380);
    EXPECT_EQ (dc.noteOffs, 1);
    EXPECT_NEAR (out.getSample (0, 48480 - 2), 1.0f, 1e-6f);
    // The loop start lies half a second before the note, so the tail of the wrapped block must be
    // silent and not go on with the old level.
    EXPECT_EQ (out.getSample (0, 48480), 0.0f) << "after the wrap, the loop start has no note yet";
    EXPECT_EQ (out.getSample (0, 48480 + 100), 0.0f);
    // 48640 - 48480 = 160 samples into the second pass.
    EXPECT_EQ (engine.positionSamples.load(), 380 * 128 - 48480);

    // Half a second after the loop start the note plays again.
    const auto more = renderBlocks (engine, 200);
    // The note sounds 24000 samples after the wrap, which is sample 23840 of this second render.
    // Its 25600 samples stop well short of the next wrap.
    const int again = 48480 + 24000 - 380 * 128;
    EXPECT_EQ (more.getSample (0, again - 1), 0.0f);
    EXPECT_NEAR (more.getSample (0, again + 1), 1.0f, 1e-6f);
    EXPECT_EQ (dc.noteOns, 2);
}

TEST_F (RenderFixture, TransportStopsAtTheSongEnd)
{
    dcTrack (0);
    // Set by hand to 0.5 s, although the note lasts 64 beats, so the stop comes from this value
    // and not from the clip running out.
    engine.songEnd.store (0.5);
    engine.songEndValid.store (true);
    build.play();
    renderBlocks (engine, 200);
    EXPECT_FALSE (engine.playing.load());
    EXPECT_TRUE (engine.stoppedAtEnd.load());
    // 24000 is 187.5 blocks, so the end falls inside a block. The position must stop there and not
    // at the block's edge, 24064.
    EXPECT_EQ (engine.positionSamples.load(), 24000);
}

TEST_F (RenderFixture, ATakeRunsPastTheSongEndAndTheTransportStopsThereOnceItEnds)
{
    dcTrack (0);
    engine.songEnd.store (0.5);
    engine.songEndValid.store (true);
    build.play();
    engine.setRecordingActive (true);
    // 200 blocks are 25600 samples, 1600 more than the song has.
    renderBlocks (engine, 200);
    EXPECT_TRUE (engine.playing.load()) << "recording goes on past the song's end";
    EXPECT_FALSE (engine.stoppedAtEnd.load());
    const auto past = engine.positionSamples.load();
    EXPECT_GT (past, 24000);

    // The take over, the next block is past the end: the transport stops where it is.
    engine.setRecordingActive (false);
    // One block is enough: the end is checked against a position already past it, not only when a
    // block crosses it.
    renderBlocks (engine, 1);
    EXPECT_FALSE (engine.playing.load());
    EXPECT_TRUE (engine.stoppedAtEnd.load());
}

TEST_F (RenderFixture, HostedInstrumentWithOneOutputIsHeardOnBothChannels)
{
    // The plugin has a single mono output, so a second channel has to be made from the first.
    auto* plugin = new FakePluginInstance (FakePluginInstance::Buses().withOutput ("Out", juce::AudioChannelSet::mono()));
    plugin->monoValue = 0.5f;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (0);
        track.kind = 0;
        track.hostedInstrument = plugin;
        engine.prepareTrackPlugins (0);
    }
    build.play();
    const auto out = renderBlocks (engine, 4);

    EXPECT_GT (plugin->calls, 0);
    // The mono value at the centre pan: 0.5 x 0.7071 = 0.3536 on the left, and the same on the
    // right.
    EXPECT_NEAR (out.getSample (0, 300), 0.5f * 0.70710678f, 1e-6f);
    EXPECT_NEAR (out.getSample (1, 300), 0.5f * 0.70710678f, 1e-6f);
}

TEST_F (RenderFixture, HostedInstrumentThatFailsIsSilencedAndNeverCalledAgain)
{
    auto* plugin = new FakePluginInstance();
    plugin->throwOnProcess = true;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (0);
        track.kind = 0;
        track.hostedInstrument = plugin;
        engine.prepareTrackPlugins (0);
    }
    // Cleared after the plugin was prepared, so that a true value later on can only come from the
    // render.
    engine.latencyRefreshRequested.store (false);
    build.play();
    const auto out = renderBlocks (engine, 4);

    // Four blocks but one call: the first failure shuts the instrument out for good.
    EXPECT_EQ (plugin->calls, 1);
    EXPECT_TRUE (engine.getTrack (0)->instrumentCrashed.load());
    EXPECT_TRUE (engine.latencyRefreshRequested.load()) << "the message thread looks at the latencies again";
    EXPECT_TRUE (Virodad::isCrashedInstance (plugin));
    // The block in which the plugin threw must be silent too, not just those after it.
    EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}

TEST_F (RenderFixture, MidiEffectChainWorksOnWhatTheInstrumentHearsUnlessMuted)
{
    struct Case
    {
        bool muted;
        // With the blocker at work no note reaches the instrument, so 0. With the slot muted the
        // note passes and sounds at its full level of 1, as the track is panned hard left.
        float expected;
    } cases[] = {{false, 0.0f}, {true, 1.0f}};

    for (const auto& c : cases)
    {
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        b.instrument (0, std::make_unique<DcInstrument>());
        b.notes (0, {{60, 127, 0.0, 8.0}});
        auto slot = std::make_unique<MidiEffectSlot>();
        slot->isBuiltIn = true;
        slot->muted = c.muted;
        slot->builtInProcessor = std::make_unique<MidiBlocker>();
        auto& track = *e.getTrack (0);
        track.pan = -1.0f;
        // release() gives the slot up to the track's list, so the unique_ptr does not free it a
        // second time.
        track.midiEffectSlots.add (slot.release());
        // Publishing hands the chain to the render, so the slot is filled in and added first.
        track.publishMidiEffectChain();

        b.play();
        const auto out = renderBlocks (e, 4);
        EXPECT_NEAR (out.getSample (0, 300), c.expected, 1e-6f) << c.muted;
    }
}

TEST_F (RenderFixture, VolumeAndPanLanesDriveTheTrackGains)
{
    dcTrack (0);
    auto& track = *engine.getTrack (0);
    {
        // The lanes are replaced under their own lock. It is released before publishing, because a
        // juce::SpinLock is not re-entrant.
        const juce::SpinLock::ScopedLockType sl (track.lanesLock);
        AutomationLane volume, pan;
        volume.parameterId = "volume";
        // A lane value is a share of the parameter's range: 0.25 of a volume range up to 2 is 0.5.
        volume.points = {{0.0, 0.25f}};
        pan.parameterId = "track:pan";
        // The pan lane's 0 is its lowest value, hard left or -1, and not the centre.
        pan.points = {{0.0, 0.0f}};
        track.automationLanes = {volume, pan};
    }
    track.publishAutomationLanes();

    build.play();
    const auto out = renderBlocks (engine, 6);
    const int last = out.getNumSamples() - 1;
    EXPECT_NEAR (out.getSample (0, last), 0.5f, 1e-6f); // volume 2 x 0.25, all on the left
    EXPECT_NEAR (out.getSample (1, last), 0.0f, 1e-6f);
    // The values the lanes arrive at can also be read from outside the render; the track's own
    // volume and pan fields are not changed by this test.
    EXPECT_NEAR (track.automatedVolume.load(), 0.5f, 1e-6f);
    EXPECT_NEAR (track.automatedPan.load(), -1.0f, 1e-6f);
}

TEST_F (RenderFixture, MonitoredMonoInputIsHeardOnBothChannelsWithItsGain)
{
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (0);
        track.kind = 1;
        track.monitoring = true;
        // Input 1 is the second device channel. Channel 0 carries 0.9, so picking the wrong one
        // would give about 0.319 instead of 0.177.
        track.audioInputChannel = 1;
        track.audioInputStereo = false;
        track.audioInputGainDb = -6.0f;
    }

    juce::AudioBuffer<float> device (2, block);
    juce::MidiBuffer midi;
    // The buffer holds the output after each call, so both inputs are written again before the
    // next. Three blocks give the gains time to settle.
    for (int b = 0; b < 3; ++b)
    {
        juce::FloatVectorOperations::fill (device.getWritePointer (0), 0.9f, block);
        juce::FloatVectorOperations::fill (device.getWritePointer (1), 0.5f, block);
        engine.processBlock (device, midi);
    }
    // -6 dB is a gain of 0.5012; times the input of 0.5 and the centre pan of 0.7071 that makes
    // about 0.1772.
    const float gain = std::pow (10.0f, -6.0f / 20.0f) * 0.5f * 0.70710678f;
    EXPECT_NEAR (device.getSample (0, 64), gain, 1e-6f);
    EXPECT_NEAR (device.getSample (1, 64), gain, 1e-6f);
}

TEST_F (RenderFixture, InputMonitoringSwitchedByCommandIsHeardFromItsBlockAndEndsWithIt)
{
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (0);
        track.kind = 1;
        track.audioInputChannel = 0;
        track.audioInputStereo = true;
        track.audioInputGainDb = 0.0f;
    }
    // Commands name the track by its engine id, not by its index.
    const auto id = engine.getTrack (0)->engineId;

    juce::AudioBuffer<float> device (2, block);
    juce::MidiBuffer midi;
    // Renders one block with 0.5 on both inputs and returns its last sample, where a ramp that
    // began in this block has come furthest.
    const auto renderInput = [&]
    {
        juce::FloatVectorOperations::fill (device.getWritePointer (0), 0.5f, block);
        juce::FloatVectorOperations::fill (device.getWritePointer (1), 0.5f, block);
        engine.processBlock (device, midi);
        return device.getSample (0, block - 1);
    };

    for (int b = 0; b < 3; ++b)
        EXPECT_EQ (renderInput(), 0.0f) << "nobody monitors: the input is not heard";

    enqueueTrackCommand (engine, Virodad::SetTrackMonitor{id, true});
    // Fully faded in the level would be 0.5 x 0.7071 = 0.354. The limit of 0.1 leaves room for a
    // gain still on its way up.
    EXPECT_GT (renderInput(), 0.1f) << "heard in the block the command arrives";

    enqueueTrackCommand (engine, Virodad::SetTrackMonitor{id, false});
    // Gives the fade-out 1024 samples to finish before silence is required.
    for (int b = 0; b < 8; ++b)
        renderInput();
    EXPECT_EQ (renderInput(), 0.0f);
}

namespace
{
// A hosted effect that sends `count` note-ons per block.
class MidiSpewer : public FakePluginInstance
{
public:
    bool producesMidi() const override { return true; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The base class does its own work first, such as counting the call, and the events
        // already in the buffer stay there beside the new ones.
        FakePluginInstance::processBlock (buffer, midi);
        // Pitches and sample positions wrap round, so more events than there are pitches or
        // samples remain valid.
        for (int i = 0; i < count; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8)100), i % buffer.getNumSamples());
    }
    // More than the 4096 events the ring can hold.
    int count = 5000;
};
} // namespace

TEST_F (RenderFixture, HostedMasterEffectMidiFillsTheRingAndTheRestIsDropped)
{
    auto* slot = new EffectSlot();
    slot->hostedPlugin = new MidiSpewer();
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.masterEffectSlots.add (slot);
        // Prepared while the engine lock is held, before the chain with this slot is published.
        slot->prepare (rate, block);
    }
    engine.publishMasterEffectChain();

    // The transport is not running; the master chain is processed all the same.
    renderBlocks (engine, 1);
    EXPECT_EQ (engine.midiOutRing.unread(), 4096);
    // The 904 events that found no room are counted, so the loss can be seen.
    EXPECT_EQ (engine.midiOutRing.getDropped(), 5000 - 4096);

    int sent = 0;
    engine.midiOutput = [&] (const juce::MidiBuffer& buffer) { sent += buffer.getNumEvents(); };
    engine.drainMidiOutRing (512);
    // One drain delivers at most the number asked for, and the other 3584 wait in the ring for the
    // next.
    EXPECT_EQ (sent, 512);
    EXPECT_EQ (engine.midiOutRing.unread(), 4096 - 512);
}

TEST_F (RenderFixture, HostedTrackEffectMidiKeepsTheFirst256AndCountsTheOverflowAsDropped)
{
    dcTrack (0);
    auto* slot = new EffectSlot();
    auto* spewer = new MidiSpewer();
    // Above the 256 events a track can collect in one block, but far below the ring's 4096, so it
    // is the track's list that overflows here.
    spewer->count = 300;
    slot->hostedPlugin = spewer;
    {
        const juce::ScopedLock sl (engine.getEngineLock());
        engine.getTrack (0)->effectSlots.add (slot);
        slot->prepare (rate, block);
    }
    engine.getTrack (0)->publishEffectChain();

    build.play();
    renderBlocks (engine, 1);
    // The events pass through the track's list first and reach the ring from there, so the smaller
    // limit decides.
    EXPECT_EQ (engine.midiOutRing.unread(), 256);
    // The effect passes on the track's own note-on besides its 300.
    EXPECT_EQ (engine.midiOutRing.getDropped(), 301 - 256);
}

TEST (MidiOutRing, AScratchTakes256EventsAndTheFlushEmptiesItIntoTheRing)
{
    HostAudioProcessor engine;
    TrackRenderScratch scratch;
    scratch.resize (2, 64, 2);
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8)90);
    // Events with and without a device name share the one list and count alike towards its limit.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (scratch.queueMidiOutEvent (i % 2 == 0 ? nullptr : "Synth", note, i % 64)) << i;
    EXPECT_FALSE (scratch.queueMidiOutEvent (nullptr, note, 0)) << "the list is full";
    const juce::uint8 big[100] = {0xf0};
    EXPECT_FALSE (scratch.queueMidiOutEvent (nullptr, juce::MidiMessage (big, 100), 0)) << "too long to form";
    EXPECT_EQ (scratch.midiOutCount, 256);
    // Both refused events count as dropped, the one too many and the one too long.
    EXPECT_EQ (scratch.midiOutDropped, 2);

    // The flush moves the events and the drop count to the ring and sets both back to 0. Left in
    // the scratch, they would be counted again at the next flush.
    engine.flushScratchMidiOut (scratch);
    EXPECT_EQ (scratch.midiOutCount, 0);
    EXPECT_EQ (scratch.midiOutDropped, 0);
    EXPECT_EQ (engine.midiOutRing.unread(), 256);
    EXPECT_EQ (engine.midiOutRing.getDropped(), 2);

    // The ring's 4096 entries: what does not fit is dropped, not written.
    Virodad::MidiOutEvent event;
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, nullptr, note, 0));
    // The 256 flushed events are in the ring already, so 3840 more fill it to the last place.
    for (int i = 256; i < Virodad::MidiOutRing::capacity; ++i)
        ASSERT_TRUE (engine.pushMidiOutEvent (event)) << i;
    EXPECT_FALSE (engine.pushMidiOutEvent (event));
    EXPECT_EQ (engine.midiOutRing.unread(), Virodad::MidiOutRing::capacity);
    // Two drops brought over from the scratch and one from the push just refused.
    EXPECT_EQ (engine.midiOutRing.getDropped(), 3);
}

TEST (MidiOutRing, EventsKeepTheirDeviceNameAndOrder)
{
    Virodad::MidiOutRing ring;
    Virodad::MidiOutEvent event;
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 3));
    ring.push (event);
    // One character more than an event keeps: the name arrives cut to 127.
    const std::string longName (128, 'x');
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, longName.c_str(), juce::MidiMessage::noteOff (2, 61), 7));
    ring.push (event);
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, nullptr, juce::MidiMessage::noteOff (1, 60), 9));
    ring.push (event);

    juce::StringArray log;
    // Unnamed events go to the first callback, named ones to the second, in the order they were
    // pushed. The two unnamed ones arrive as separate buffers, because joining them would carry
    // the last event past the named one.
    ring.drain (
        10, [&] (const juce::MidiBuffer& b) { log.add ("out " + juce::String (b.getNumEvents())); },
        [&] (const juce::String& name, const juce::MidiBuffer& b)
        { log.add ("device " + juce::String (name.length()) + " " + juce::String (b.getNumEvents())); });
    EXPECT_EQ (log.joinIntoString (","), "out 1,device 127 1,out 1");

    const juce::uint8 big[100] = {0xf0};
    EXPECT_FALSE (Virodad::fillMidiOutEvent (event, nullptr, juce::MidiMessage (big, 100), 0));
}

TEST_F (RenderFixture, LoopEndMovedBehindThePlayHeadSendsTheTransportToTheLoopStart)
{
    build.play();
    renderBlocks (engine, 20);
    ASSERT_EQ (engine.positionSamples.load(), 20 * 128);

    // A range behind the play head while the loop is switched off: played on.
    engine.loopState.setLoopRange (0.0, 1000.0 / 48000.0);
    renderBlocks (engine, 1);
    EXPECT_EQ (engine.positionSamples.load(), 21 * 128);

    // Switched on behind the play head: back to the loop start at once.
    engine.loopEnabled.store (true);
    renderBlocks (engine, 1);
    // The jump comes before the block is rendered, so the position is the loop start plus one
    // whole block.
    EXPECT_EQ (engine.positionSamples.load(), 128);

    // A seek past an unchanged loop end plays on.
    {
        const Virodad::TransportMutationScope sanctioned;
        // The position goes to 3000, past the loop end at 1000, while neither the range nor the
        // switch changes. Being past the end is not enough for a jump; a change of the loop is.
        engine.setPlayPositionSeconds (3000.0 / 48000.0);
    }
    renderBlocks (engine, 1);
    EXPECT_EQ (engine.positionSamples.load(), 3128);

    // Its end moved behind the play head while switched on: back to the loop start.
    engine.loopState.setLoopRange (0.0, 2000.0 / 48000.0);
    // 2000 is later than the old end but still behind the play head at 3128, and that change is
    // what triggers the jump.
    renderBlocks (engine, 1);
    EXPECT_EQ (engine.positionSamples.load(), 128);
}

// Clips at the engine's rate against their plain sum; with render workers as
// without, and nothing on the render path allocates or locks.
TEST (ClipRunRender, ClipsAtTheEngineRateAddUpToTheirSamplesWithAndWithoutWorkers)
{
    constexpr int length = 30000, clipSamples = 24000; // a clip of one beat at 120 BPM, shorter than its audio
    juce::AudioBuffer<float> noise (1, length);
    juce::Random random (7);
    // Noise of at most 0.05 either way, so overlapping clips add up far from full scale.
    for (int i = 0; i < length; ++i)
        noise.setSample (0, i, 0.1f * (random.nextFloat() - 0.5f));
    // The clips cover 12000 to 36000, 30000 to 54000 and 36000 to 60000. Two overlap, one ends on
    // the very sample where another starts, and none of the starts lies on a block edge.
    const int starts[] = {12000, 30000, 36000}; // beats 0.5, 1.25 and 1.5

    std::vector<juce::AudioBuffer<float>> outputs;
    for (const int workers : {0, 2})
    {
        HostAudioProcessor engine;
        EngineBuilder build (engine, rate, block);
        engine.publishMusicalTime (Virodad::TempoMap (120.0), Virodad::MeterMap());
        engine.setRenderWorkerCount (workers);
        for (int t = 0; t < 3; ++t)
        {
            build.sampleClip (t, noise, rate, starts[t] / 24000.0, 1.0);
            const juce::ScopedLock sl (engine.getEngineLock());
            // Hard left gives a gain of 1, so the left channel is the plain sum of the clips.
            engine.getTrack (t)->pan = -1.0f;
        }
        build.play();
        // 546 blocks or 69888 samples, so the last clip's end at 60000 is included.
        const int blocks = 70000 / block;
        // Both buffers exist before the checker does, since allocating them under it would be
        // counted.
        juce::AudioBuffer<float> all (2, blocks * block), buffer (2, block);
        juce::MidiBuffer midi;
        RealtimeCounts counts;
        {
            RealtimeChecker checker (RealtimeChecker::Reach::renderPath);
            for (int b = 0; b < blocks; ++b)
            {
                buffer.clear();
                engine.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    all.copyFrom (ch, b * block, buffer, ch, 0, block);
            }
            counts = checker.counts();
        }
        EXPECT_TRUE (counts.clean()) << workers << ": " << describe (counts);
        outputs.push_back (std::move (all));
    }

    const auto& out = outputs[0];
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        float expected = 0.0f;
        // The end is exclusive: at sample 36000 the first clip has stopped and the third has
        // begun. The noise itself goes on for 6000 samples more, so a clip that ran past its
        // length would show.
        for (const int start : starts)
            if (i >= start && i < start + clipSamples)
                expected += noise.getSample (0, i - start);
        ASSERT_NEAR (out.getSample (0, i), expected, 1e-6f) << i;
    }
    // The run with workers must match the one without to the last bit, so the order in which
    // tracks finish may not affect the sum.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), outputs[1].getSample (ch, i)) << ch << " " << i;
}

// The song end with the loop switched on: back to the loop start when one is
// set, else to where play started, and counted as one pass; switched off,
// the transport stops there. A loop end past the song end comes too late.
TEST_F (RenderFixture, TheSongEndGoesRoundWhileTheLoopIsSwitchedOn)
{
    struct Case
    {
        const char* how;
        bool loopOn;
        // Loop points are in seconds and the cursor in beats. An end of -1 means that none is set.
        double loopStart, loopEnd, cursorBeat;
        bool playing;
        // Playing from beat 1 leaves 96000 - 24000 = 72000 samples to the song end, and the other
        // 30400 follow the jump back. With a loop start at 0.25 s play begins there and not at the
        // cursor, so 84000 samples come first and 18400 after the jump.
        int64_t position; // after 800 blocks, 102400 samples
    };
    // One empty bar at 120 BPM: the song ends at 96000.
    const Case cases[] = {
        {"loop off: stops at the song end", false, 0.0, -1.0, 0.0, false, 0},
        {"loop on, no start: back to where play started", true, 0.0, -1.0, 1.0, true, 24000 + 30400},
        {"loop on, a start: back to the loop start", true, 0.25, -1.0, 1.0, true, 12000 + 18400},
        {"loop on, an end past the song end", true, 0.25, 3.0, 0.0, true, 12000 + 18400},
    };
    build.graph();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        engine.loopEnabled.store (c.loopOn);
        engine.loopState.setLoopRange (c.loopStart, c.loopEnd);
        engine.playCursorBeat = c.cursorBeat;
        // The counter runs on through the cases, which share one engine, so each one looks at the
        // difference.
        const auto passes = engine.songEndPasses.load();
        {
            // Each case starts from a stopped transport at 0, as the one before may have left it
            // running.
            const Virodad::TransportMutationScope sanctioned;
            engine.stop();
            engine.positionSamples.store (0);
            engine.play();
        }
        ASSERT_DOUBLE_EQ (engine.getSongLengthSeconds(), 2.0);
        renderBlocks (engine, 800);
        EXPECT_EQ (engine.playing.load(), c.playing);
        EXPECT_EQ (engine.stoppedAtEnd.load(), !c.playing);
        // Stopping at the end counts as one pass as well. A second pass cannot occur, since at
        // most 30400 samples are left after the first.
        EXPECT_EQ (engine.songEndPasses.load() - passes, 1u);
        // Only the cases that go round have a position to compare; the one in the stopping case is
        // a placeholder.
        if (c.playing)
        {
            EXPECT_EQ (engine.positionSamples.load(), c.position);
        }
    }
}

TEST (MidiOutRing, QueueMidiOutPushesWhatFitsAndCountsTheRestAsDropped)
{
    Virodad::MidiOutRing ring;
    std::vector<uint8_t> longSysex (70, 0x11);
    // createSysExMessage adds the start and end bytes, so the message is 72 bytes long, too long
    // for one ring entry.
    const auto tooLong = juce::MidiMessage::createSysExMessage (longSysex.data(), (int)longSysex.size());

    EXPECT_TRUE (Virodad::queueMidiOut (ring, nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 2));
    EXPECT_FALSE (Virodad::queueMidiOut (ring, "Synth", tooLong, 4));
    EXPECT_TRUE (Virodad::queueMidiOut (ring, "Synth", juce::MidiMessage::noteOff (3, 62), 5));
    EXPECT_EQ (ring.unread(), 2);
    // The refused message is counted as dropped and takes no place in the ring, so the note-off
    // after it still goes in.
    EXPECT_EQ (ring.getDropped(), 1);

    juce::StringArray log;
    ring.drain (
        10, [&] (const juce::MidiBuffer& b) { log.add ("out " + juce::String (b.getNumEvents())); },
        [&] (const juce::String& name, const juce::MidiBuffer& b) { log.add (name + " " + juce::String (b.getNumEvents())); });
    EXPECT_EQ (log.joinIntoString ("|"), "out 1|Synth 1");
}
