/*
 * Checks which block size an offline render uses: a large one when nothing in the song depends on
 * the block, the requested one otherwise. One song of clips, busses and effects is the base for
 * every test. The tests render it in both sizes and compare the samples, add one change and read
 * the size chosen, run the render under a realtime checker, or send it through the song export.
 * Sessions take the engine to their own format and reset it first, which is why two renders on one
 * engine can be compared.
 */
#include "engine/export/OfflineBlockSize.h"
#include "Common/RenderPathGuard.h"
#include "effects/framework/BlockSizeFreeEffects.h"
#include "effects/framework/InternalEffectRegistry.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportSession.h"
#include "engine/export/SongExport.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"
#include "support/realtime/RealtimeChecker.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using VirodadTest::EngineBuilder;

// Differs from the 48 kHz of most clips, so the comparison also covers resampling across block
// edges.
constexpr double rate = 44100.0;
constexpr int liveBlock = 512;

// A decaying sine with a little noise, the right channel at twice the frequency. The decay
// restarts every 12000 samples, falling from 1 to about 0.22 each time, which gives the compressor
// and limiter changing levels. The fixed seed makes the noise repeat from run to run. The pitch is
// computed for 48 kHz, so a clip declared as 44.1 kHz sounds lower: 220 Hz plays at about 202.
juce::AudioBuffer<float> tone (int frames, double frequency, int seed)
{
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (seed);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (
                ch, i,
                (float)(0.4 * std::exp (-3.0 * std::fmod (i / 24000.0, 0.5)) *
                            std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (1 + ch) * i / 48000.0) +
                        0.02 * (random.nextDouble() - 0.5)));
    return audio;
}

// Adds a built-in effect to track `t`, or to the master when `t` is -1. `typeId` must be a
// registered one, and a state of "{}" leaves the processor at its defaults.
EffectSlot& addEffect (EngineBuilder& build, int t, const char* typeId, const char* stateJson = "{}")
{
    // The registry has to be filled before the lookup on the next line.
    registerAllInternalEffects();
    auto processor = InternalEffectRegistry::instance().findByTypeId (typeId)->processorFactory();
    if (juce::String (stateJson) != "{}")
        processor->setState (juce::JSON::parse (stateJson));
    auto& slot = build.effect (t, std::move (processor));
    // The choice of block size depends on this id: a slot without it counts as unknown and keeps
    // the live block, as one of the cases below shows.
    slot.builtInTypeId = typeId;
    return slot;
}

// Two audio tracks into a bus: 48 kHz clips read at 44.1 kHz and one at the
// render's rate, starting inside a block (on a sample: 0.08 beat is 1764
// samples at 120 BPM), some ending inside their audio, a delay on one, a
// compressor and a limiter (with its latency) on the bus, a third track beside
// it delayed to match, the master's EQ.
void buildAudioSong (EngineBuilder& build)
{
    // Sample 1764 is three blocks of 512 plus 228, so this clip starts in the middle of the fourth
    // block.
    build.sampleClip (0, tone (96000, 220.0, 1), 48000.0, 0.08, 4.0);
    build.sampleClip (0, tone (96000, 330.0, 2), 48000.0, 6.12, 1.5);
    // 1.111 beats are 0.5555 s, or 24497.55 samples, so this clip ends between two samples and
    // well before its audio does.
    build.sampleClip (0, tone (96000, 220.0, 6), 44100.0, 8.0, 1.111);
    build.sampleClip (1, tone (144000, 110.0, 3), 48000.0, 1.04, 6.0);
    addEffect (
        build, 1, "delay",
        R"({"time": 250.0, "timeR": 250.0, "sustain": 0.3, "echoVolume": 0.25, "dryWet": 0.25, "stateVersion": 1})");
    build.bus (2);
    addEffect (build, 2, "compressor");
    addEffect (build, 2, "limiter");
    addEffect (build, -1, "eqcurve3");
    build.route (0, {{2, 0.8f}});
    build.route (1, {{2, 1.0f}});
    build.sampleClip (3, tone (88200, 165.0, 7), 44100.0, 2.0, 4.0); // to the master beside the limited bus
    build.engine.getTrack (0)->pan = -0.4f;
    build.engine.getTrack (1)->volume = 0.7f;
    build.graph();
}

// Asks for the size directly, without opening a session, so the engine keeps its live format. The
// engine lock is held while the song is examined.
int chosenBlock (HostAudioProcessor& engine)
{
    const juce::ScopedLock sl (engine.getEngineLock());
    return Virodad::offlineBlockSizeFor (engine, rate, liveBlock);
}

// The song's first `frames` through an export session, as the song export runs it.
juce::AudioBuffer<float> renderOffline (HostAudioProcessor& engine, bool largeBlockWhereFree, int frames,
                                        int& blockUsed)
{
    Virodad::ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = liveBlock;
    options.largeBlockWhereFree = largeBlockWhereFree;
    Virodad::ExportSession session (engine, options);
    // The session may pick a larger block than the one asked for, so the buffers below are sized
    // from its answer and not from the options.
    blockUsed = session.getBlockSize();

    juce::AudioBuffer<float> out (2, frames), block (2, blockUsed);
    juce::MidiBuffer midi;
    for (int at = 0; at < frames; at += blockUsed)
    {
        // The last block is cut to what remains. In blocks of 512, 264600 frames make 516 full
        // blocks and a last one of 408.
        const int n = std::min (blockUsed, frames - at);
        // Shrinks the buffer within the memory it already has.
        block.setSize (2, n, false, false, true);
        block.clear();
        // The position passed is the end of this block, not its start.
        session.renderBlock (block, midi, at + n);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, at, block, ch, 0, n);
    }
    return out;
}
} // namespace

// A song of audio clips, busses and block-size free effects renders in the
// large offline block to the same samples, within float rounding (-120 dBFS),
// without and with workers.
TEST (OfflineBlockSize, AnAudioSongRendersTheSameInTheLargeBlock)
{
    for (const int workers : {0, 4})
    {
        SCOPED_TRACE (workers);
        HostAudioProcessor engine;
        EngineBuilder build (engine, rate, liveBlock);
        engine.setRenderWorkerCount (workers);
        buildAudioSong (build);

        // Six seconds are 12 beats. The last clip ends just after beat 9, so the comparison covers
        // every clip and the tails that follow.
        const int frames = (int)(rate * 6.0);
        int small = 0, large = 0;
        const auto reference = renderOffline (engine, false, frames, small);
        const auto rendered = renderOffline (engine, true, frames, large);
        EXPECT_EQ (small, liveBlock);
        EXPECT_EQ (large, Virodad::largeOfflineBlock);
        // Two silent renders would also match, so the reference has to be audible.
        ASSERT_GT (reference.getMagnitude (0, frames), 0.05f);
        // Makes sure track 3 really is delayed to match the limited bus; otherwise the comparison
        // would not cover latency compensation.
        ASSERT_GT (engine.engineGraph.readForAudio()->routing.latency.compensationDelay[3], 0)
            << "the limiter's latency";

        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                largest = std::max (largest, std::abs (reference.getSample (ch, i) - rendered.getSample (ch, i)));
        EXPECT_LE (largest, 1.0e-6f);
    }
}

// Whatever steps at the block rate keeps the block the song would render in.
TEST (OfflineBlockSize, WhatStepsAtTheBlockRateKeepsTheLiveBlock)
{
    struct Case
    {
        const char* name;
        std::function<void (EngineBuilder&)> change;
        int expected;
    };
    // Each change is laid over the base song, whose own result is the first case, so a different
    // size comes from the change alone.
    const std::vector<Case> cases = {
        {"nothing", [] (EngineBuilder&) {}, Virodad::largeOfflineBlock},
        {"a track lane",
         [] (EngineBuilder& b)
         {
             // A single default point is enough: the lane counts even though its value never
             // moves.
             auto& track = *b.engine.getTrack (1);
             track.automationLanes.resize (1);
             track.automationLanes[0].parameterId = "volume";
             track.automationLanes[0].points.push_back ({});
             track.publishAutomationLanes();
         },
         liveBlock},
        {"a master lane",
         [] (EngineBuilder& b)
         {
             b.engine.masterAutomationLanes.resize (1);
             b.engine.masterAutomationLanes[0].parameterId = "master:volume";
             b.engine.masterAutomationLanes[0].points = {{0.0, 0.5f, 0.0f, AutomationPoint::curveShape}};
             b.engine.publishMasterAutomationLanes();
         },
         liveBlock},
        // Clips are placed by their own times, not by the blocks that cut them.
        {"a clip between two samples",
         [] (EngineBuilder& b) { b.sampleClip (1, tone (4800, 440.0, 4), 48000.0, 9.37, 0.5); },
         Virodad::largeOfflineBlock},
        {"a looped clip", [] (EngineBuilder& b) { b.sampleClip (1, tone (22050, 440.0, 5), 44100.0, 10.0, 2.0, 0.5); },
         Virodad::largeOfflineBlock},
        {"a tempo change",
         [] (EngineBuilder& b)
         {
             // The base song has one tempo and gets the large block; the second point, at beat 8,
             // is what takes it away.
             Virodad::TempoMap map;
             map.setPoints ({{0.0, 120.0}, {8.0, 90.0}});
             b.engine.publishMusicalTime (map, {});
         },
         liveBlock},
        {"an instrument", [] (EngineBuilder& b) { b.instrument (4, std::make_unique<VirodadTest::DcInstrument>()); },
         liveBlock},
        {"an effect whose output follows the block", [] (EngineBuilder& b) { addEffect (b, 0, "phaser"); }, liveBlock},
        {"one on the master", [] (EngineBuilder& b) { addEffect (b, -1, "tape"); }, liveBlock},
        {"a built-in slot of unknown type",
         [] (EngineBuilder& b) { addEffect (b, 0, "gain").builtInTypeId = juce::String(); }, liveBlock},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh engine for each case keeps the changes from adding up.
        HostAudioProcessor engine;
        EngineBuilder build (engine, rate, liveBlock);
        buildAudioSong (build);
        c.change (build);
        EXPECT_EQ (chosenBlock (engine), c.expected);
    }
}

// The large block with workers, under the checker over the whole song.
TEST (OfflineBlockSize, AWholeRenderInTheLargeBlockWithWorkersAllocatesLocksAndWaitsForNothing)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, liveBlock);
    engine.setRenderWorkerCount (4);
    buildAudioSong (build);

    Virodad::ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = liveBlock;
    options.largeBlockWhereFree = true;
    Virodad::ExportSession session (engine, options);
    // In the smaller block the rest of the test would pass without touching what it is meant to
    // cover.
    ASSERT_EQ (session.getBlockSize(), Virodad::largeOfflineBlock);

    // Allocated before the checker starts, as an allocation inside its scope would be counted.
    juce::AudioBuffer<float> block (2, session.getBlockSize());
    // Taken before the checker starts, and the reason the loop calls the engine directly: the lock
    // is then not taken again for each block under the checker.
    const juce::ScopedLock sl (engine.getEngineLock()); // as the session's renderBlock holds it
    int64_t at = 0;
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker checker (VirodadTest::RealtimeChecker::Reach::renderPath);
        const Virodad::RenderPathScope renderPath;
        // Twelve seconds are 24 beats, well past the last clip, so the effects' tails and the
        // silence after them are checked too.
        for (; at < (int64_t)(rate * 12.0); at += block.getNumSamples())
        {
            block.clear();
            engine.renderBlock (block);
            // Moves the render position by hand to the end of this block, where the next one
            // begins.
            engine.offlinePositionSamples.store (at + block.getNumSamples());
        }
        // Copied out while the checker is still alive; the report below builds its text after the
        // scope has ended, so that work is not counted.
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
}

// The realtime option wins over `largeBlockWhereFree`: the same song gets the large block when
// only the latter is set.
TEST (OfflineBlockSize, ARealtimeExportKeepsItsBlock)
{
    HostAudioProcessor engine;
    EngineBuilder build (engine, rate, liveBlock);
    buildAudioSong (build);
    Virodad::ExportSession::Options options;
    options.sampleRate = rate;
    options.blockSize = liveBlock;
    options.largeBlockWhereFree = true;
    options.realtime = true;
    const Virodad::ExportSession session (engine, options);
    EXPECT_EQ (session.getBlockSize(), liveBlock);
}

// The song export renders in 512-sample blocks, also a song that would render
// the same in a larger one.
TEST (OfflineBlockSize, TheSongExportRendersInBlocksOf512)
{
    HostAudioProcessor engine;
    // The live block is 256 so that a reading of 512 can come neither from the device's format nor
    // from the large block.
    EngineBuilder build (engine, rate, 256);
    buildAudioSong (build);
    // Without this the test would prove little, because a song tied to its block would stay at 512
    // anyway.
    ASSERT_EQ (chosenBlock (engine), Virodad::largeOfflineBlock) << "a song free of the block size";

    const auto file = juce::File::createTempFile (".wav");
    VirodadTest::SongExportArgs request;
    request.file = file;
    request.sampleRate = rate;
    request.endSeconds = 2.0;
    std::vector<int> blocks;
    // Runs during the export, when the engine is prepared at the export's size, so each call
    // records the block in use at that moment.
    request.progress = [&] (double)
    {
        blocks.push_back (engine.getEngineBlockSize());
        return true;
    };
    juce::String error;
    ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, request, error)) << error;
    file.deleteFile();
    // The iterators below may only be dereferenced when at least one size was recorded.
    ASSERT_FALSE (blocks.empty());
    // With smallest and largest both 512, every recorded size is 512.
    EXPECT_EQ (*std::min_element (blocks.begin(), blocks.end()), 512);
    EXPECT_EQ (*std::max_element (blocks.begin(), blocks.end()), 512);
    EXPECT_EQ (engine.getEngineBlockSize(), 256) << "the live block comes back";
}
