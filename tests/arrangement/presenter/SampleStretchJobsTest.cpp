/*
 * Tests that changing a sample clip's playtime renders in the background and reaches the store as
 * one undoable step. An intent starts a job and the clip shows as pending; flushSampleStretches
 * waits for the render and applies it, or the message loop does so later. Other cases disturb the
 * job: the clip is edited, the document is replaced, a newer job takes over, an export is running
 * or the presenter is destroyed. The fixture puts one clip of four beats and two seconds on track
 * 1, so a ratio can be checked in both units.
 */
#include "arrangement/presenter/PresenterHarness.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace Virodad::Arrangement;
using ArrangementTest::Harness;

namespace
{
// A 2-second mono sine at 44.1 kHz written as WAV.
juce::File writeTone (const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // An existing file would be opened at its end, so a leftover is removed first.
    file.deleteFile();
    // 88200 samples at 44.1 kHz are the two seconds; a step of 0.05 radians per sample is about
    // 351 Hz.
    juce::AudioBuffer<float> buffer (1, 88200);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the WAV header when it is destroyed on return,
    // before the caller opens the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

struct StretchFixture : ::testing::Test
{
    Harness h{2};
    // A name of its own: the test runner starts these cases in parallel processes.
    juce::File tone = writeTone ("arrangement-stretch-tone-" + juce::Uuid().toString() + ".wav");
    ~StretchFixture() override { tone.deleteFile(); }
    int64_t clip = 0;

    void SetUp() override
    {
        auto s = h.state();
        s.tracks[1].type = VirodadStore::TrackState::Type::Audio;
        h.store.replaceState (s, false);
        VirodadStore::CreateContentAction create;
        create.trackIndex = 1;
        create.type = 1;
        create.startBeat = 4.0;
        create.lengthBeats = 4.0;
        create.name = "Tone";
        create.sampleFilePath = tone.getFullPathName();
        create.sampleRate = 44100.0;
        create.sampleLengthSeconds = 2.0;
        create.sampleLoaded = true;
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        h.store.dispatch (create);
        // Ends with the last id in the map, which is the new clip as long as the default state
        // brings no others.
        for (const auto& [id, c] : h.state().contents)
            clip = id;
    }

    TrackContent* engineClip() { return h.presenter->engineClip (1, clip); }
};

TEST_F (StretchFixture, HalfRatioOnTwoSecondsAddsOneSecondAndCommitsOneUndoStep)
{
    ASSERT_NE (engineClip(), nullptr);
    ASSERT_TRUE (engineClip()->sampleLoaded);
    const auto undoBefore = h.store.getUndoCount();

    // A ratio this close to 1 counts as no change and starts no job.
    h.send (StretchSampleClipIntent{1, clip, 1.0000001, false});
    EXPECT_EQ (h.presenter->pendingStretchCount(), 0);

    h.send (StretchSampleClipIntent{1, clip, 0.5, false});
    EXPECT_EQ (h.presenter->pendingStretchCount(), 1);
    const auto pending = h.presenter->buildViewModel (h.state(), 2);
    // Until the render is applied, the view model carries the ratio while the stored clip keeps
    // its old length.
    EXPECT_EQ (pending.trackClips[1].clips[0].pendingStretchRatio, 0.5);

    ASSERT_TRUE (h.presenter->flushSampleStretches());
    EXPECT_EQ (h.presenter->pendingStretchCount(), 0);
    const auto* c = h.state().findContent (clip);
    ASSERT_NE (c, nullptr);
    EXPECT_DOUBLE_EQ (c->lengthBeats, 2.0);
    EXPECT_DOUBLE_EQ (c->startBeat, 4.0);
    const auto ops = c->sampleEditOpsData;
    ASSERT_TRUE (ops.isArray());
    const auto& last = ops[ops.size() - 1];
    EXPECT_EQ (last["type"].toString(), "timeStretch");
    // The op stores the target length in seconds, not the ratio: 2 s * 0.5 = 1.0.
    EXPECT_NEAR ((double) last["value"], 1.0, 1e-6);
    EXPECT_NEAR (engineClip()->sampleLengthSeconds, 1.0, 0.01);
    EXPECT_EQ (h.store.getUndoCount(), undoBefore + 1);
    EXPECT_EQ (h.store.getUndoLabels()[0], "Stretch clip playtime");
}

TEST_F (StretchFixture, KeepEndBeforeTheSongStartTrimsTheFrontInsteadOfMovingTheEnd)
{
    auto s = h.state();
    s.contents[clip].startBeat = 1.0;
    h.store.replaceState (s, false); // a clip at 1..5
    // Doubled, the clip is 8 beats; with its end kept at 5 it would start at -3. The start stops
    // at 0, so 5 beats remain and the missing 3 become the content offset.
    h.send (StretchSampleClipIntent{1, clip, 2.0, true});
    ASSERT_TRUE (h.presenter->flushSampleStretches());
    const auto* c = h.state().findContent (clip);
    ASSERT_NE (c, nullptr);
    EXPECT_DOUBLE_EQ (c->startBeat, 0.0);
    EXPECT_DOUBLE_EQ (c->startBeat + c->lengthBeats, 5.0); // the end stays
    EXPECT_DOUBLE_EQ (c->contentStartOffset, 3.0);           // the overhang of 3 beats
}

TEST_F (StretchFixture, AClipChangedWhileRenderingDiscardsTheResult)
{
    h.send (StretchSampleClipIntent{1, clip, 1.5, false});
    engineClip()->sampleReverse = true; // part of the render signature
    // True here means that nothing is left pending, not that the stretch was applied: the length
    // stays 4.0 and does not become 6.0.
    ASSERT_TRUE (h.presenter->flushSampleStretches());
    EXPECT_DOUBLE_EQ (h.state().findContent (clip)->lengthBeats, 4.0);
    EXPECT_EQ (h.calls.back(), "status The stretch was discarded: the clip changed while it was rendering");
}

TEST_F (StretchFixture, AReplacedDocumentDropsThePendingResult)
{
    h.send (StretchSampleClipIntent{1, clip, 1.5, false});
    // The same contents are put back, so it is the replacement itself that drops the job, not a
    // difference in the clip.
    h.store.replaceState (h.state(), false);
    h.presenter->flushSampleStretches();
    EXPECT_DOUBLE_EQ (h.state().findContent (clip)->lengthBeats, 4.0);
}

TEST_F (StretchFixture, UndoRestoresTheClipInOneStep)
{
    const auto before = *h.state().findContent (clip);
    h.send (StretchSampleClipIntent{1, clip, 0.5, false});
    ASSERT_TRUE (h.presenter->flushSampleStretches());
    VirodadStore::UndoAction undo;
    h.store.dispatch (undo);
    const auto* c = h.state().findContent (clip);
    EXPECT_DOUBLE_EQ (c->lengthBeats, before.lengthBeats);
    // juce::var compares objects by identity, so the ops are compared by their contents.
    EXPECT_TRUE (Virodad::varDeepEquals (c->sampleEditOpsData, before.sampleEditOpsData));
}

TEST_F (StretchFixture, DestroyingThePresenterWhileARenderRunsIsSafe)
{
    const auto undoBefore = h.store.getUndoCount();
    h.send (StretchSampleClipIntent{1, clip, 0.7, false});
    h.presenter.reset(); // joins the running render
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // posted completions find no presenter
    EXPECT_DOUBLE_EQ (h.state().findContent (clip)->lengthBeats, 4.0);
    EXPECT_EQ (h.store.getUndoCount(), undoBefore);
}

TEST_F (StretchFixture, AJobThatFinishedBeforeThePresenterWentIsDroppedWithIt)
{
    const auto undoBefore = h.store.getUndoCount();
    h.engine.exportInProgress = true; // holds the finished render back from the apply
    h.send (StretchSampleClipIntent{1, clip, 0.5, false});
    EXPECT_FALSE (h.presenter->flushSampleStretches()); // rendered, but not applied during the export
    EXPECT_EQ (h.presenter->pendingStretchCount(), 1);
    h.presenter.reset(); // a completion and a 250 ms retry are still posted
    // The export flag is cleared before the loop runs, and 400 ms covers the 250 ms retry, so the
    // missing presenter is what has to stop the apply.
    h.engine.exportInProgress = false;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    EXPECT_DOUBLE_EQ (h.state().findContent (clip)->lengthBeats, 4.0);
    EXPECT_EQ (h.store.getUndoCount(), undoBefore);
    EXPECT_TRUE (h.calls.empty() || h.calls.back().rfind ("status", 0) != 0);
}

TEST_F (StretchFixture, AnExportDelaysTheApplyUntilItEnds)
{
    h.engine.exportInProgress = true;
    h.send (StretchSampleClipIntent{1, clip, 0.5, false});
    EXPECT_FALSE (h.presenter->flushSampleStretches());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_DOUBLE_EQ (h.state().findContent (clip)->lengthBeats, 4.0); // still exporting
    h.engine.exportInProgress = false;
    // No flush here: the retry has to apply the result on its own. The loop gives it about 20 *
    // 100 ms and ends early once nothing is pending.
    for (int i = 0; i < 20 && h.presenter->pendingStretchCount() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (h.presenter->pendingStretchCount(), 0);
    EXPECT_DOUBLE_EQ (h.state().findContent (clip)->lengthBeats, 2.0);
}

TEST_F (StretchFixture, ASupersededJobIsDroppedAndTheNewerOneApplies)
{
    const auto undoBefore = h.store.getUndoCount();
    h.send (StretchSampleClipIntent{1, clip, 0.5, false});
    // A reloaded document: the next start for the clip forgets the old job and takes its key.
    h.store.replaceState (h.state(), false);
    ASSERT_NE (engineClip(), nullptr);
    h.send (StretchSampleClipIntent{1, clip, 1.5, false});
    EXPECT_EQ (h.presenter->pendingStretchCount(), 1);
    ASSERT_TRUE (h.presenter->flushSampleStretches());
    const auto* c = h.state().findContent (clip);
    ASSERT_NE (c, nullptr);
    // 4.0 * 1.5; with both ratios applied it would be 3.0.
    EXPECT_DOUBLE_EQ (c->lengthBeats, 6.0); // the newer ratio only
    EXPECT_EQ (h.store.getUndoCount(), undoBefore + 1);
    const auto ops = c->sampleEditOpsData;
    ASSERT_TRUE (ops.isArray());
    EXPECT_NEAR ((double) ops[ops.size() - 1]["value"], 3.0, 1e-6);
}
} // namespace

namespace
{
TEST_F (StretchFixture, AFlushThatRunsOutOfTimeSaysSoAndALaterOneApplies)
{
    h.send (StretchSampleClipIntent{1, clip, 0.5, false});
    // With no time to wait the render may or may not be done, so both outcomes pass; if it was
    // not, the job has to stay pending for the next flush.
    if (! h.presenter->flushSampleStretches (0))
    {
        EXPECT_EQ (h.presenter->pendingStretchCount(), 1);
        EXPECT_EQ (h.calls.back(), "status The stretch is still rendering; try again when it is done");
    }
    EXPECT_TRUE (h.presenter->flushSampleStretches());
    EXPECT_DOUBLE_EQ (h.state().findContent (clip)->lengthBeats, 2.0);
}
} // namespace
