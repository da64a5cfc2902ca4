#include "Common/RenderPathGuard.h"
#include "effects/framework/BlockSizeFreeEffects.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportSession.h"
#include "engine/export/ExportTestSupport.h"
#include "engine/export/SongExport.h"
#include "engine/workers/RenderWorkerPool.h"
#include "engine/support/RenderSpeedSong.h"
#include "support/realtime/RealtimeChecker.h"
#include "support/SongExportArgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
namespace Song = VirodadTest::RenderSpeedSong;
using VirodadTest::EngineBuilder;

// Two reverb tracks among sixteen, two loops each.
constexpr int tracks = 16;
constexpr int bars = 8;
} // namespace

// However many workers share the render, the exported file is the one a
// render without workers writes, to the byte.
TEST (RenderSpeedSongExport, AnyNumberOfWorkersWritesTheFileOfNone)
{
    VirodadTest::ScratchFolder scratch;
    std::vector<juce::MemoryBlock> files;
    for (const int workers : {0, 3, 8})
    {
        SCOPED_TRACE (workers);
        // The setting comes before preparation, as the shell loads it: workers start with it.
        HostAudioProcessor engine;
        engine.setRenderWorkerCount (workers);
        EngineBuilder build (engine, Song::rate, 512);
        ASSERT_TRUE (Song::build (build, tracks, bars));

        VirodadTest::SongExportArgs request;
        request.file = scratch.folder.getChildFile ("workers" + juce::String (workers) + ".wav");
        request.bitDepth = 32;
        request.sampleRate = Song::rate;
        request.dither = false;
        request.endSeconds = Song::seconds (bars);
        juce::String error;
        ASSERT_TRUE (VirodadTest::exportSongToWavFile (engine, request, error)) << error;
        EXPECT_EQ (engine.getRenderWorkerPool().getThreadCount(), workers);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (request.file.loadFileAsData (bytes));
        files.push_back (std::move (bytes));
    }

    const auto song = VirodadTest::readAudioFile (scratch.folder.getChildFile ("workers0.wav"));
    ASSERT_EQ (song.audio.getNumSamples(), (int)(Song::rate * (Song::seconds (bars) + 2.0))) << "the song and its tail";
    EXPECT_GT (song.audio.getMagnitude (0, 0, (int)Song::rate), 0.02f);
    EXPECT_GT (song.audio.getMagnitude (1, (int)(Song::rate * Song::seconds (bars)), (int)Song::rate), 1.0e-4f)
        << "the echoes and the reverb ring on after the loops";
    EXPECT_TRUE (files[1] == files[0]) << "3 workers";
    EXPECT_TRUE (files[2] == files[0]) << "8 workers";
}

// The whole song in the large offline block with eight workers, its tail
// included, under the checker: the render thread and every worker.
TEST (RenderSpeedSongExport, AWholeRenderWithEightWorkersAllocatesLocksAndWaitsForNothing)
{
    HostAudioProcessor engine;
    engine.setRenderWorkerCount (8);
    EngineBuilder build (engine, Song::rate, 512);
    ASSERT_TRUE (Song::build (build, tracks, bars));

    Virodad::ExportSession::Options options;
    options.sampleRate = Song::rate;
    options.blockSize = 512;
    options.largeBlockWhereFree = true;
    Virodad::ExportSession session (engine, options);
    ASSERT_EQ (session.getBlockSize(), Virodad::largeOfflineBlock);
    ASSERT_EQ (engine.getRenderWorkerPool().getThreadCount(), 8);

    juce::AudioBuffer<float> block (2, session.getBlockSize());
    const auto end = (int64_t)(Song::rate * (Song::seconds (bars) + 2.0));
    float loudest = 0.0f;
    const juce::ScopedLock sl (engine.getEngineLock()); // as the session's renderBlock holds it
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker checker (VirodadTest::RealtimeChecker::Reach::renderPath);
        const Virodad::RenderPathScope renderPath;
        for (int64_t at = 0; at < end; at += block.getNumSamples())
        {
            block.clear();
            engine.renderBlock (block);
            engine.offlinePositionSamples.store (at + block.getNumSamples());
            loudest = std::max (loudest, block.getMagnitude (0, 0, block.getNumSamples()));
        }
        counts = checker.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_GT (loudest, 0.02f);
}

// The small song's stages end with its one reverb track: seven workers
// could only wait for it. Those past what its cost leaves them sleep through
// the render instead of watching every stage, and the file is the same.
TEST (RenderSpeedSongExport, WorkersASmallSongCannotUseSleepThroughItsRender)
{
    constexpr int smallSong = 8; // one reverb track among eight
    HostAudioProcessor engine;
    engine.setRenderWorkerCount (0);
    engine.setOfflineRenderWorkerCount (7);
    EngineBuilder build (engine, Song::rate, 512);
    ASSERT_TRUE (Song::build (build, smallSong, bars));

    Virodad::ExportSession::Options options;
    options.sampleRate = Song::rate;
    options.blockSize = 512;
    Virodad::ExportSession session (engine, options);
    auto& pool = engine.getRenderWorkerPool();
    ASSERT_EQ (pool.getThreadCount(), 7);

    juce::AudioBuffer<float> block (2, session.getBlockSize());
    juce::MidiBuffer midi;
    const auto end = (int64_t)(Song::rate * Song::seconds (bars));
    int blocks = 0, mostlyAsleep = 0;
    float loudest = 0.0f;
    for (int64_t at = 0; at < end; at += block.getNumSamples(), ++blocks)
    {
        block.clear();
        session.renderBlock (block, midi, at + block.getNumSamples());
        loudest = std::max (loudest, block.getMagnitude (0, 0, block.getNumSamples()));
        if (pool.sleepingWorkersForTest() >= 4)
            ++mostlyAsleep;
    }
    EXPECT_GT (loudest, 0.02f);
    EXPECT_GT (mostlyAsleep, blocks / 2) << mostlyAsleep << " of " << blocks << " blocks found four or more workers asleep";
}

#if defined(__GLIBC__)
// A process renders many times, each loaded project's engine after another's:
// the second engine's render in the large offline block gives the first's
// samples with the same workers, and neither engine's buffers stay with the
// heap once it is gone, whatever large block the process freed before.
TEST (RenderSpeedSongExport, ASecondEngineRendersTheSameSamplesAndTheHeapKeepsNeithersBuffers)
{
    // A large block freed before the renders, as a window frees a picture or a read file.
    void* volatile freed = std::malloc (8 << 20);
    std::free (freed);
    constexpr size_t megabyte = 1 << 20;
    const auto heapBefore = mallinfo2();

    const auto end = (int64_t)(Song::rate * (Song::seconds (bars) + 2.0));
    std::vector<juce::AudioBuffer<float>> renders;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        auto engine = std::make_unique<HostAudioProcessor>();
        engine->setRenderWorkerCount (0);
        engine->setOfflineRenderWorkerCount (3);
        {
            EngineBuilder build (*engine, Song::rate, 512);
            ASSERT_TRUE (Song::build (build, tracks, bars));

            Virodad::ExportSession::Options options;
            options.sampleRate = Song::rate;
            options.blockSize = 512;
            options.largeBlockWhereFree = true;
            Virodad::ExportSession session (*engine, options);
            ASSERT_EQ (session.getBlockSize(), Virodad::largeOfflineBlock);
            EXPECT_EQ (engine->getRenderWorkerPool().getThreadCount(), 3);

            auto& render = renders.emplace_back (2, (int)end);
            juce::AudioBuffer<float> block (2, session.getBlockSize());
            juce::MidiBuffer midi;
            for (int64_t at = 0; at < end; at += block.getNumSamples())
            {
                const int n = (int)std::min<int64_t> (block.getNumSamples(), end - at);
                block.clear();
                session.renderBlock (block, midi, at + block.getNumSamples());
                for (int ch = 0; ch < 2; ++ch)
                    render.copyFrom (ch, (int)at, block, ch, 0, n);
            }

            // The large block's buffers (about a gigabyte, most never written)
            // are mappings of their own, not blocks the heap zeroes and keeps.
            const auto heapNow = mallinfo2();
            EXPECT_LT (heapNow.uordblks, heapBefore.uordblks + 512 * megabyte)
                << "heap in use with the engine: " << (heapNow.uordblks - heapBefore.uordblks) / megabyte << " MB more";
        }
        engine.reset();
        const auto heapAfter = mallinfo2();
        EXPECT_LT (heapAfter.arena, heapBefore.arena + 128 * megabyte)
            << "heap kept after the engine: " << (heapAfter.arena - heapBefore.arena) / megabyte << " MB more";
        // The song's samples (the renders here) are the only mapped blocks left.
        EXPECT_LE (heapAfter.hblkhd, heapBefore.hblkhd + (size_t)renders.size() * (size_t)end * 2 * sizeof (float) + megabyte);
    }

    ASSERT_EQ (renders.size(), 2u);
    EXPECT_GT (renders[0].getMagnitude (0, 0, (int)Song::rate), 0.02f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (renders[0].getReadPointer (ch), renders[1].getReadPointer (ch), (size_t)end * sizeof (float)), 0)
            << "channel " << ch;
}
#endif
