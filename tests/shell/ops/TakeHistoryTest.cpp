/*
 * Checks that a discarded recording can be cut out of the undo history without disturbing older
 * steps, and that a take is placed on the time line with its latency taken off. The history tests
 * set a mark, start a take through startTake, add steps on a store with a settable clock, and
 * compare the labels after the cut. The placement tests are plain arithmetic and need no store.
 */
#include "shell/ops/TakeHistoryMark.h"
#include "shell/ops/TakePlacement.h"
#include "shell/ops/UndoMaintenance.h"
#include "shell/ops/OpsTestStore.h"

#include "store/actions/ClipActions.h"

#include <gtest/gtest.h>

namespace
{
void startTake (VirodadTest::ClockedStore& s, Virodad::TakeHistoryMark& mark, juce::int64 atMs)
{
    // The mark comes before the transaction, so that the take's own step lies behind it and is cut
    // with the rest.
    mark.markStart (s.store);
    s.nowMs = atMs;
    // The group stays open until the function returns and makes one undo entry of what is
    // dispatched inside it, so a take's start counts as a single step.
    VirodadStore::StateStore::ScopedTransaction group (s.store, "Start recording");
    VirodadStore::CreateContentAction clip;
    clip.trackIndex = 0;
    clip.lengthBeats = 1.0;
    clip.name = "Recording";
    clip.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
    s.store.dispatch (clip);
}

std::vector<juce::String> labels (const VirodadStore::StateStore& store)
{
    std::vector<juce::String> out;
    // The sequence number is part of the text, so a step that was removed and made again would not
    // pass for the old one even with an equal label.
    for (const auto& item : store.getUndoHistory())
        out.push_back (item.label + "#" + juce::String (item.sequence));
    return out;
}
} // namespace

TEST (TakeHistoryMark, DiscardCutsTheTakeAndLaterStepsOnly)
{
    VirodadTest::ClockedStore s;
    s.rename (0, "A", 100);
    s.rename (0, "B", 200);
    const auto before = labels (s.store);
    Virodad::TakeHistoryMark mark;
    startTake (s, mark, 300);
    s.rename (1, "during", 400);
    // Two renames, the take's group and the rename during the take make four; the cut returns 2,
    // the number of steps it removed.
    EXPECT_EQ (s.store.getUndoCount(), 4u);
    EXPECT_EQ (mark.cutBack (s.store), 2u);
    EXPECT_EQ (labels (s.store), before);
    EXPECT_EQ (mark.cutBack (s.store), 0u) << "the mark is used once";
}

TEST (TakeHistoryMark, TrimsOfOldStepsDuringTheTakeDoNotMoveTheMark)
{
    // A mark by entry count would leave the take's group behind here; the sequence mark does not.
    VirodadTest::ClockedStore s;
    // S0 to S48 take the sequences 0 to 48. With the take's group that is 50 entries, the most the
    // store keeps, so the next rename pushes S0 out.
    for (int i = 0; i < 49; ++i)
        s.rename (0, "S" + juce::String (i), 100 + i);
    Virodad::TakeHistoryMark mark;
    startTake (s, mark, 1000);
    s.rename (1, "during", 1100); // 51 entries: the store drops its oldest
    ASSERT_EQ (s.store.getUndoCount(), 50u);
    const auto kept = s.store.getUndoHistory();
    mark.cutBack (s.store);
    // S1 to S48 remain: 50 entries less the group and the rename made during the take.
    ASSERT_EQ (s.store.getUndoCount(), 48u);
    EXPECT_EQ (s.store.getUndoHistory().back().sequence, 48) << "S48 stays, the take's group is gone";
    EXPECT_EQ (s.store.getUndoHistory().front().sequence, kept.front().sequence);
}

TEST (TakeHistoryMark, AnEmptyTakeLeavesTheHistoryAsItWasWhileTheClockTrimsAreHeld)
{
    VirodadTest::ClockedStore s;
    for (int i = 0; i < 40; ++i)
        s.rename (0, "S" + juce::String (i), 100 + i);
    std::deque<juce::int64> gestureTimes;
    // Times 10 to 21 lie before the renames at 100 to 139, so these twelve are the oldest steps of
    // all.
    for (int i = 0; i < 12; ++i)
        gestureTimes.push_back (10 + i);
    // The callbacks are matched by position. The third reads front(), which needs a queue that is
    // not empty, and the fourth drops one entry whatever number it is asked for.
    Virodad::UndoMaintenance upkeep (
        s.store, {[&] { return (int)gestureTimes.size(); }, [] { return 0; }, [&] { return gestureTimes.front(); },
                  [&] (int) { gestureTimes.pop_front(); return 1; }});
    const auto before = labels (s.store);
    Virodad::TakeHistoryMark mark;
    // Trims are held before the mark is set and released after the cut, so the two upkeep runs
    // between them cannot take away old steps that a discarded take should leave in place.
    upkeep.setTrimsHeld (true);
    startTake (s, mark, 1000);
    upkeep.run (5000);
    upkeep.run (40000);
    mark.cutBack (s.store);
    upkeep.setTrimsHeld (false);
    EXPECT_EQ (labels (s.store), before);
    EXPECT_EQ (gestureTimes.size(), 12u);
}

TEST (TakePlacement, TenMillisecondsOfLatencyAtBeatZeroBecomeAHeadTrim)
{
    Virodad::TakePlacementInput in;
    in.startBeat = 0.0;
    in.takeSeconds = 2.0;
    in.sampleRate = 48000.0;
    in.inputLatencySamples = 240;
    in.outputLatencySamples = 240; // 480 samples: 10 ms
    // Half a second per beat and two beats per second both mean 120 BPM. The three functions have
    // to agree, since the placement mixes beats and seconds.
    in.beatsToSeconds = [] (double b) { return b * 0.5; };
    in.secondsToBeats = [] (double s) { return s * 2.0; };
    in.tempoAt = [] (double) { return 120.0; };
    const auto placed = Virodad::placeAudioTake (in);
    // Moved 10 ms earlier the take would start at beat -0.02. It is held at 0, the 10 ms come off
    // its head, and the 4 beats of 2 seconds shrink to 3.98.
    EXPECT_DOUBLE_EQ (placed.startBeat, 0.0);
    EXPECT_NEAR (placed.trimSeconds, 0.01, 1e-12);
    EXPECT_NEAR (placed.contentStartOffset, 0.02, 1e-12) << "10 ms at 120 BPM";
    EXPECT_NEAR (placed.lengthBeats, 3.98, 1e-9);
    const auto line = Virodad::takePlacementLogLine (3, placed, 240, 240);
    EXPECT_TRUE (line.contains ("placed 480 samples (10.0 ms) earlier")) << line;
    EXPECT_TRUE (line.contains ("(start clamped to beat 0, 10.0 ms taken off the head as a trim)")) << line;

    in.startBeat = 4.0; // 2 s in: simply earlier, no trim
    const auto later = Virodad::placeAudioTake (in);
    // Beat 4 is at 2 s, and 1.99 s is beat 3.98. That this equals the length above is chance: here
    // it is the start that moved.
    EXPECT_NEAR (later.startBeat, 3.98, 1e-9);
    EXPECT_DOUBLE_EQ (later.trimSeconds, 0.0);
    EXPECT_FALSE (Virodad::takePlacementLogLine (3, later, 240, 240).contains ("trim"));
}

TEST (TakePlacement, CountInIsOneBar)
{
    // The tempo counts quarter notes: 3 x 500 ms = 1500 ms. In 6/8 the six eighths are three
    // quarters, at 90 BPM 3 x 666.7 ms = 2000 ms.
    EXPECT_DOUBLE_EQ (Virodad::countInMilliseconds (3, 4, 120.0), 1500.0);
    EXPECT_DOUBLE_EQ (Virodad::countInMilliseconds (4, 4, 120.0), 2000.0);
    EXPECT_DOUBLE_EQ (Virodad::countInMilliseconds (6, 8, 90.0), 2000.0);
}
