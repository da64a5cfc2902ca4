/*
 * Checks how one audio block is cut into contiguous runs at loop wraps, the song end and tempo
 * points, and how a published transport snapshot is read back and used to place live events. The
 * plan tests fill a request, pass it to BlockSegmentPlan::make and compare the runs and the
 * position the next block starts from. Where a test follows playback over several blocks, it feeds
 * nextPosition back in as the next request's position. The snapshot tests use a second thread as
 * writer and fixed times as event input.
 */
#include "engine/transport/BlockSegmentPlan.h"
#include "engine/HostAudioProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Virodad::BlockSegmentPlan;
using Virodad::BlockSegmentRequest;

constexpr double rate = 1000.0; // one sample per millisecond keeps the numbers plain

// Loop, boundary and tempo map keep the request's own defaults, so a test sets only the fields it
// is about.
BlockSegmentRequest playingAt (int64_t position, int n = 512)
{
    BlockSegmentRequest r;
    r.position = position;
    r.numSamples = n;
    r.sampleRate = rate;
    r.playing = true;
    return r;
}

// Flags left out of a run are still compared: they are expected to be false.
struct Run
{
    int offset, length;
    int64_t position;
    bool wrapped = false;
    bool endsAtBoundary = false;
};

void expectRuns (const BlockSegmentPlan& plan, std::vector<Run> runs)
{
    // A wrong count ends this helper before the loop indexes the plan; the calling test carries
    // on.
    ASSERT_EQ (plan.count, (int)runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
    {
        const auto& s = plan.segments[i];
        EXPECT_EQ (s.offset, runs[i].offset) << "run " << i;
        EXPECT_EQ (s.length, runs[i].length) << "run " << i;
        EXPECT_EQ (s.position, runs[i].position) << "run " << i;
        EXPECT_EQ (s.wrapped, runs[i].wrapped) << "run " << i;
        EXPECT_EQ (s.endsAtBoundary, runs[i].endsAtBoundary) << "run " << i;
    }
}

// The discontinuity flag still reaches the run while stopped, and nextPosition equals the position
// given, so a following block would plan the same place again.
TEST (BlockSegmentPlan, AStoppedTransportIsOneRunThatDoesNotMove)
{
    auto r = playingAt (700);
    r.playing = false;
    r.discontinuity = true;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 512, 700}});
    EXPECT_TRUE (plan.segments[0].discontinuity);
    EXPECT_EQ (plan.nextPosition, 700);
}

TEST (BlockSegmentPlan, NothingToRenderWithoutSamplesOrRate)
{
    auto r = playingAt (5, 0);
    EXPECT_EQ (BlockSegmentPlan::make (r).count, 0);
    EXPECT_EQ (BlockSegmentPlan::make (r).nextPosition, 5);
    r.numSamples = 64;
    r.sampleRate = 0.0;
    EXPECT_EQ (BlockSegmentPlan::make (r).count, 0);
}

// The loop end at 1.0 s is sample 1000, so 200 samples play from 800 and the remaining 312 start
// at 0. The discontinuity belongs to the first run only; the jump at the wrap is reported by its
// own flag.
TEST (BlockSegmentPlan, TheLoopWrapCutsTheBlock)
{
    auto r = playingAt (800);
    r.boundarySeconds = 1.0;
    r.loopEnabled = true;
    r.discontinuity = true;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 200, 800}, {200, 312, 0, true}});
    EXPECT_TRUE (plan.segments[0].discontinuity);
    EXPECT_FALSE (plan.segments[1].discontinuity);
    EXPECT_EQ (plan.nextPosition, 312);
    EXPECT_FALSE (plan.stopReached);
}

// 488 + 512 lands exactly on sample 1000. The position is left there rather than moved to 250, so
// the wrapped flag appears on the next block's first run, which ends at 250 + 512 = 762.
TEST (BlockSegmentPlan, ABlockEndingOnTheLoopEndWrapsAtTheNextBlock)
{
    auto r = playingAt (488, 512);
    r.boundarySeconds = 1.0;
    r.loopEnabled = true;
    r.loopStartSeconds = 0.25;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 512, 488}});
    EXPECT_EQ (plan.nextPosition, 1000);

    r.position = plan.nextPosition;
    const auto next = BlockSegmentPlan::make (r);
    expectRuns (next, {{0, 512, 250, true}});
    EXPECT_EQ (next.nextPosition, 762);
}

// The loop spans samples 100 to 116, so each run holds 16. Sixteen runs cover 256 of the 512
// samples; the rest of the block has no run, and the next block resumes at the loop start.
TEST (BlockSegmentPlan, ATinyLoopFillsSixteenRunsAndLeavesTheRest)
{
    auto r = playingAt (100);
    r.loopStartSeconds = 0.1;
    r.boundarySeconds = 0.116;
    r.loopEnabled = true;
    const auto plan = BlockSegmentPlan::make (r);
    ASSERT_EQ (plan.count, 16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (plan.segments[(size_t)i].offset, 16 * i);
        EXPECT_EQ (plan.segments[(size_t)i].length, 16);
        EXPECT_EQ (plan.segments[(size_t)i].position, 100);
    }
    EXPECT_EQ (plan.nextPosition, 100);
}

// Without a loop the boundary is an end: only the 200 samples up to 2000 get a run, and stopOffset
// says where in the block the stop falls.
TEST (BlockSegmentPlan, TheSongEndStopsTheTransportInsideTheBlock)
{
    auto r = playingAt (1800);
    r.boundarySeconds = 2.0;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 200, 1800, false, true}});
    EXPECT_TRUE (plan.stopReached);
    EXPECT_EQ (plan.stopOffset, 200);
    EXPECT_EQ (plan.nextPosition, 2000);
}

// Starting beyond the end gives a full-length run with the stop at offset 0, and the position is
// pulled back to the end at 2000.
TEST (BlockSegmentPlan, ABlockPastTheEndIsOneStoppingRun)
{
    auto r = playingAt (2500);
    r.boundarySeconds = 2.0;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 512, 2500, false, true}});
    EXPECT_TRUE (plan.stopReached);
    EXPECT_EQ (plan.stopOffset, 0);
    EXPECT_EQ (plan.nextPosition, 2000);
}

// The loop start (1500) lies after its end (1000). The wrap still happens once at 1000, then the
// remaining 412 samples run on without wrapping again.
TEST (BlockSegmentPlan, AnEmptyLoopPlaysOnFromItsStart)
{
    auto r = playingAt (900);
    r.loopStartSeconds = 1.5;
    r.boundarySeconds = 1.0;
    r.loopEnabled = true;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 100, 900}, {100, 412, 1500, true}});
    EXPECT_EQ (plan.nextPosition, 1500 + 412);
}

// The loop start of 0.5 s is ignored in preview mode: the wrap goes to 0, not 500.
TEST (BlockSegmentPlan, APreviewLoopsToZero)
{
    auto r = playingAt (900);
    r.previewMode = true;
    r.loopStartSeconds = 0.5;
    r.boundarySeconds = 1.0;
    r.loopEnabled = true;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 100, 900}, {100, 412, 0, true}});
    EXPECT_TRUE (plan.segments[1].previewMode);
}

TEST (BlockSegmentPlan, TempoPointsSplitRunsAndKeepTheFlagsOnTheFirstPart)
{
    Virodad::TempoMap map;
    // At 120 BPM beat 2 lies at 1 s: sample 1000.
    map.setPoints ({{0.0, 120.0}, {2.0, 60.0}});
    auto r = playingAt (900);
    r.tempoMap = &map;
    r.discontinuity = true;
    expectRuns (BlockSegmentPlan::make (r), {{0, 100, 900}, {100, 412, 1000}});

    // A map with a single tempo has nothing to split at, so the block stays whole.
    Virodad::TempoMap single (90.0);
    r.tempoMap = &single;
    expectRuns (BlockSegmentPlan::make (r), {{0, 512, 900}});

    // Wrapped into the loop start just before the point: only the first part is marked.
    r.tempoMap = &map;
    // 50 samples reach the loop end at 2000, 50 more go from 950 to the tempo point at 1000, and
    // 412 are left.
    r.position = 1950;
    r.loopEnabled = true;
    r.loopStartSeconds = 0.95;
    r.boundarySeconds = 2.0;
    const auto plan = BlockSegmentPlan::make (r);
    expectRuns (plan, {{0, 50, 1950}, {50, 50, 950, true}, {100, 412, 1000}});
    EXPECT_TRUE (plan.segments[0].discontinuity);
    EXPECT_FALSE (plan.segments[2].discontinuity);
}

TEST (BlockSegmentPlan, PlanningDoesNotAllocate)
{
    Virodad::TempoMap map;
    map.setPoints ({{0.0, 120.0}, {2.0, 60.0}, {2.5, 90.0}});
    auto r = playingAt (800);
    r.boundarySeconds = 1.3;
    r.loopEnabled = true;
    r.tempoMap = &map;

    // Armed only after the map has its points, so just the planning is counted.
    VirodadTest::RealtimeChecker checker;
    int total = 0;
    for (int i = 0; i < 100; ++i)
    {
        const auto plan = BlockSegmentPlan::make (r);
        total += plan.count;
        r.position = plan.nextPosition;
    }
    EXPECT_TRUE (checker.counts().clean());
    // Every block yields at least one run, so a total above 100 shows that some blocks really were
    // split. The first one is: 800 to 1000, 1000 to 1300, then 12 samples from 0.
    EXPECT_GT (total, 100);
}

TEST (TransportSnapshot, ReadersSeeWholeSnapshotsOnly)
{
    Virodad::TransportSnapshot snap;
    Virodad::TransportSnapshotFields out;
    EXPECT_FALSE (snap.read (out));

    snap.write ({1.0, 10, 48000.0, 1, true});
    std::atomic<bool> stop{false};
    std::thread writer (
        [&]
        {
            // All fields derive from the same i, so a read mixing two writes would break the
            // ratios asserted below.
            for (int64_t i = 1; !stop.load(); ++i)
                snap.write ({(double)i, i * 10, 48000.0, (int32_t)i, true});
        });
    // A writer spinning flat out can starve the reader for a while on a
    // loaded machine: keep trying until some whole snapshots came through.
    int good = 0;
    for (int i = 0; i < 20000 || (good < 50 && i < 50000000); ++i)
        if (snap.read (out))
        {
            ++good;
            ASSERT_EQ (out.positionSamples, (int64_t)out.wallTimeSeconds * 10);
            ASSERT_EQ (out.numSamples, (int32_t)out.wallTimeSeconds);
        }
    stop = true;
    writer.join();
    EXPECT_GT (good, 0);
}

TEST (TransportSnapshot, LiveEventsLandInTheBlockOrFallBack)
{
    const Virodad::TransportSnapshotFields s{100.0, 48000, 48000.0, 512, true};
    // Starts true so that the check below proves the call clears it.
    bool fellBack = true;
    // 5 ms after the snapshot is 240 samples at 48 kHz; the last position argument, 40, is
    // subtracted.
    EXPECT_NEAR (HostAudioProcessor::liveEventSampleOffset (&s, 100.005, 0.0, 40.0, fellBack), 48000 + 240 - 40, 1e-6);
    EXPECT_FALSE (fellBack);
    // Later than the block's end: held at the end.
    EXPECT_DOUBLE_EQ (HostAudioProcessor::liveEventSampleOffset (&s, 100.2, 0.0, 0.0, fellBack), 48512);
    // 0.3 s away: the given position.
    EXPECT_DOUBLE_EQ (HostAudioProcessor::liveEventSampleOffset (&s, 100.3, 777.0, 7.0, fellBack), 770.0);
    EXPECT_TRUE (fellBack);
    // With no snapshot the given position is used, but 5 - 7 would be negative and the result is
    // 0.
    EXPECT_DOUBLE_EQ (HostAudioProcessor::liveEventSampleOffset (nullptr, 1.0, 5.0, 7.0, fellBack), 0.0);
}
} // namespace
