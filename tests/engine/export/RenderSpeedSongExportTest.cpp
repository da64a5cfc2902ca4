#include "Common/RenderPathGuard.h"
#include "effects/framework/BlockSizeFreeEffects.h"
#include "engine/HostAudioProcessor.h"
#include "engine/export/ExportSession.h"
#include "engine/export/ExportTestSupport.h"
#include "engine/export/SongExport.h"
#include "engine/workers/RenderWorkerPool.h"
#include "engine/support/RenderSpeedSong.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <vector>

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

        Virodad::SongExportRequest request;
        request.file = scratch.folder.getChildFile ("workers" + juce::String (workers) + ".wav");
        request.bitDepth = 32;
        request.sampleRate = Song::rate;
        request.dither = false;
        request.endSeconds = Song::seconds (bars);
        juce::String error;
        ASSERT_TRUE (Virodad::exportSong (engine, request, error)) << error;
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
