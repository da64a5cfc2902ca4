/*
 * Checks the previews behind the pitch shift and playtime popups, and the start and end of the
 * background pitch analysis. beginOpsPreview remembers the clip's operation list as a base, the
 * preview calls write a list built from that base into the clip, and a commit reports one edit if
 * the result differs from the base. Ending with true puts the base back, unless the clip's list
 * was changed elsewhere meanwhile. The analysis tests count requests and run the message loop,
 * through which a finished contour reaches the editor.
 */
#include "editors/sample/SampleEditorFixture.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using Virodad::SampleEditorContainer;

namespace
{
// A ten-second clip at a low rate, so stretches stay quick.
struct TenSecondClip : SampleEditorFixture
{
    // 10000 samples at 1000 Hz make the ten seconds. The base fixture has already shown its own
    // clip, so the new audio must be set and processed before the editor reloads it.
    TenSecondClip()
    {
        juce::AudioBuffer<float> b (1, 10000);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, 0.3f * (float)std::sin (i * 0.2));
        clip.setSourceAudio (b, 1000.0);
        clip.rebuildProcessedAudio();
        editor.reloadContent();
    }
};
} // namespace

TEST (SamplePlaytimePreview, APitchPreviewKeepsItsBaseAndMovingBackReportsNothing)
{
    SampleEditorFixture f;
    // The fields are type, start and end in seconds, value and algorithm; start and end both 0
    // mean the whole clip.
    f.clip.sampleEditOps = {{SampleEditOp::reverse, 0, 0, 0, 0}};
    f.clip.rebuildProcessedAudio();
    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.previewPitchShift (2.0);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 2u);
    EXPECT_FLOAT_EQ (f.clip.sampleEditOps[1].value, 2.0f);
    f.editor.previewPitchShift (5.0);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 2u) << "each step starts again from the base list";
    EXPECT_FLOAT_EQ (f.clip.sampleEditOps[1].value, 5.0f);
    f.editor.previewPitchShift (0.0);
    // Zero semitones gives the base list again, so the commit closes the preview without a report.
    f.editor.commitPitchShift (0.0);
    EXPECT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_TRUE (f.reports.empty());
    EXPECT_FALSE (f.editor.getOpsPreview().active);
}

TEST (SamplePlaytimePreview, ApplyIsOneReportAndCancelPutsTheOldListBack)
{
    SampleEditorFixture f;
    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.previewPitchShift (3.0);
    f.editor.previewPitchShift (4.0);
    // The clip already holds 4.0 from the preview, yet this is reported: the commit compares with
    // the base list, which was empty, and not with what the clip holds now.
    f.editor.commitPitchShift (4.0);
    ASSERT_EQ (f.reports.size(), 1u);
    EXPECT_EQ (f.reports[0].label, "Pitch shift clip");
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::pitchShift);
    EXPECT_EQ (f.clip.sampleEditOps[0].algorithm, 1);

    ASSERT_TRUE (f.editor.beginOpsPreview());
    // The base now holds a shift of 4. A whole-clip shift replaces the earlier one instead of
    // adding to it, so 7 is the total, and committing 4 again further down changes nothing.
    f.editor.previewPitchShift (7.0);
    f.editor.endOpsPreview (true); // the popup's cancel
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_FLOAT_EQ (f.clip.sampleEditOps[0].value, 4.0f);
    EXPECT_EQ (f.reports.size(), 1u);

    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.commitPitchShift (4.0);
    EXPECT_EQ (f.reports.size(), 1u) << "the same shift again is no edit";
}

TEST (SamplePlaytimePreview, APlaytimeChangeOnASelectionMovesTheSlices)
{
    TenSecondClip f;
    f.clip.slicePoints = {500, 1500, 3000};
    f.editor.reloadContent();
    std::vector<int> reported;
    f.editor.onSliceMarkersChanged = [&] (auto, const std::vector<int>& m) { reported = m; };
    juce::StringArray transactions;
    // The editor hands over the edit as a step to run, so the handler has to call it as well as
    // note the label.
    f.editor.onRunUndoableEdit = [&] (const juce::String& label, std::function<void()> step)
    {
        transactions.add (label);
        step();
    };
    f.select (1.0, 2.0);
    ASSERT_TRUE (f.editor.beginOpsPreview());
    // The length is that of the selection, not the clip: 1.0 + 1.5 puts its end at 2.5 s. The true
    // asks for a time stretch; false would resample.
    f.editor.previewPlaytime (1.5, true);
    EXPECT_NEAR (f.editor.getSelection().second, 2.5, 1.0e-9) << "the selection follows the preview";
    f.editor.commitPlaytime (1.5, true);

    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    const auto& op = f.clip.sampleEditOps[0];
    EXPECT_EQ (op.type, SampleEditOp::timeStretch);
    // The operation keeps the range as it was before the stretch, 1 to 2 s, although the selection
    // now ends at 2.5 s.
    EXPECT_DOUBLE_EQ (op.startSec, 1.0);
    EXPECT_DOUBLE_EQ (op.endSec, 2.0);
    // The value is the new length of the whole clip: 10 - 1 + 1.5 = 10.5 s.
    EXPECT_FLOAT_EQ (op.value, 10.5f);
    EXPECT_EQ (op.algorithm, 1);
    // The operation and the moved slices share one transaction, so a single undo step covers both.
    EXPECT_EQ (transactions, juce::StringArray ("Stretch clip playtime"));
    ASSERT_EQ (f.reports.size(), 1u);
    // Slices are in samples, here 1000 a second. 500 lies before the selection and stays; 1500 is
    // half way in and becomes 1000 + 500 x 1.5 = 1750; 3000 lies after it and moves by the added
    // 500.
    EXPECT_EQ (reported, (std::vector<int>{500, 1750, 3500}));
    EXPECT_NEAR (f.editor.getSelection().first, 1.0, 1.0e-9);
    EXPECT_NEAR (f.editor.getSelection().second, 2.5, 1.0e-9);
    EXPECT_EQ (f.editor.getLastPlaytimeMode(), 2);
}

TEST (SamplePlaytimePreview, AWholeClipPlaytimeReplacesEveryWholeClipRateChange)
{
    TenSecondClip f;
    // A resample to 11 s followed by a reverse. The commit drops the old resample and appends the
    // new one, so the reverse comes first afterwards. The value is a length in seconds, so the
    // clip ends up at 12 s whatever the old resample did.
    f.clip.sampleEditOps = {{SampleEditOp::resample, 0, 0, 11.0f, 1}, {SampleEditOp::reverse, 0, 0, 0, 0}};
    f.clip.rebuildProcessedAudio();
    f.editor.reloadContent();
    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.commitPlaytime (12.0, false);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 2u);
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::reverse);
    EXPECT_EQ (f.clip.sampleEditOps[1].type, SampleEditOp::resample);
    EXPECT_FLOAT_EQ (f.clip.sampleEditOps[1].value, 12.0f);
    EXPECT_EQ (f.reports.size(), 1u);
    EXPECT_EQ (f.reports[0].label, "Resample clip playtime");
    EXPECT_NEAR (f.clip.sampleLengthSeconds, 12.0, 0.01);

    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.commitPlaytime (f.clip.sampleLengthSeconds, false);
    EXPECT_EQ (f.reports.size(), 1u) << "the same length again is no edit";
}

TEST (SamplePlaytimePreview, AClipChangedUnderThePreviewEndsItWithoutRollback)
{
    SampleEditorFixture f;
    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.previewPitchShift (2.0);
    f.clip.sampleEditOps = {{SampleEditOp::reverse, 0, 0, 0, 0}}; // an undo from elsewhere
    // The clip's list is no longer the one the preview wrote, so the commit gives up: it reports
    // nothing, keeps the other change and closes the preview.
    f.editor.commitPitchShift (3.0);
    EXPECT_TRUE (f.reports.empty());
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::reverse);
    EXPECT_FALSE (f.editor.getOpsPreview().active);
}

TEST (SamplePlaytimePreview, ListRulesTable)
{
    // count is the expected length of the list and lastValue the value of its last operation,
    // which is not looked at when the list is empty.
    struct Case
    {
        const char* name;
        SampleEditOpList list;
        bool selection;
        double semitones;
        size_t count;
        float lastValue;
    };
    const SampleEditOp ranged{SampleEditOp::pitchShift, 1.0, 2.0, 2.0f, 1};
    for (const auto& c : std::vector<Case>{
             {"new", {}, false, 3.0, 1, 3.0f},
             {"zero adds nothing", {}, false, 0.00005, 0, 0.0f},
             {"same ranged stays", {ranged}, true, 2.0, 1, 2.0f},
             {"ranged changes", {ranged}, true, -1.0, 1, -1.0f},
             {"ranged removed at zero", {ranged}, true, 0.0, 0, 0.0f},
             {"a whole-clip shift leaves the ranged one", {ranged}, false, 5.0, 2, 5.0f},
         })
    {
        // The range 1 to 2 s is passed for every row, but counts only when the selection flag is
        // set. With the flag off, a shift of 5 leaves the ranged shift of 2 alone and is added
        // behind it, giving two operations.
        const auto out = SampleEditorContainer::withPitchShift (c.list, c.selection, 1.0, 2.0, c.semitones);
        ASSERT_EQ (out.size(), c.count) << c.name;
        if (!out.empty())
        {
            EXPECT_FLOAT_EQ (out.back().value, c.lastValue) << c.name;
        }
    }
    // The lengths differ by 5e-7 s. With the selection flag off, the -1 bounds are not used.
    EXPECT_TRUE (SampleEditorContainer::withPlaytime ({}, 10.0, false, -1, -1, 10.0000005, true).empty())
        << "below 1e-6 s is no change";
}

TEST (SamplePitchAnalysis, ThePitchViewAnalysesOnAWorkerOnce)
{
    SampleEditorFixture f;
    f.clip.sourceContentId = 0;
    const int shown = f.editor.getPitchRequest(); // showing the clip counts one
    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (f.editor.getPitchRequest(), shown + 1);
    // The contour arrives through the message loop, so the wait has to keep running it. The 20
    // second limit turns a lost result into a failed assertion instead of a hang.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (f.editor.getShownContour() == nullptr && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    EXPECT_FLOAT_EQ (f.editor.getPitchProgress(), 1.0f);
    f.editor.startPitchAnalysisIfNeeded();
    EXPECT_EQ (f.editor.getPitchRequest(), shown + 1) << "a cached contour starts nothing";
}

TEST (SamplePitchAnalysis, ACancelledOrAbandonedAnalysisDeliversNothing)
{
    // Held by pointer so that the editor can be destroyed in the middle of the test.
    auto f = std::make_unique<SampleEditorFixture>();
    // A full minute of audio, so that the analysis is still running when the test cancels it or
    // destroys the editor.
    juce::AudioBuffer<float> longer (1, 8000 * 60);
    for (int i = 0; i < longer.getNumSamples(); ++i)
        longer.setSample (0, i, 0.3f * (float)std::sin (i * 0.07));
    f->clip.setSourceAudio (longer, 8000.0);
    f->clip.rebuildProcessedAudio();
    f->editor.reloadContent();
    const int shown = f->editor.getPitchRequest();
    f->editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (f->editor.isPitchAnalysisRunning());
    f->editor.cancelPitchAnalysis();
    // Gives a late result the chance to arrive, without which the check for no contour would prove
    // little.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (f->editor.getShownContour(), nullptr);

    f->editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync);
    f->editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    // The cancelled run left no contour to reuse, so returning to the pitch view starts a second
    // request.
    EXPECT_EQ (f->editor.getPitchRequest(), shown + 2);
    f.reset(); // the editor goes mid-analysis: the job is joined, its result finds nobody
    // Handles whatever the job left in the message queue, now that the editor it was meant for is
    // gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// A popup cancelled after something else changed the clip's operations (an
// undo from elsewhere) leaves that change alone: only the preview's own list
// is taken back.
TEST (SamplePlaytimePreview, ACancelAfterTheClipChangedElsewhereKeepsTheChange)
{
    SampleEditorFixture f;
    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.previewPitchShift (2.0);
    f.clip.sampleEditOps = {{SampleEditOp::reverse, 0, 0, 0, 0}}; // an undo from elsewhere
    // True asks for the base list back, but that happens only while the clip still holds the list
    // the preview wrote.
    f.editor.endOpsPreview (true); // the popup's cancel
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u) << "the preview rolled back over the other change";
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::reverse);
    EXPECT_FALSE (f.editor.getOpsPreview().active);
}

// A clip that goes away while its popup previews is let go as it stands: its
// operations are not rebuilt for a clip about to be gone.
TEST (SamplePlaytimePreview, ARemovedClipEndsThePreviewWithoutPuttingItsListBack)
{
    SampleEditorFixture f;
    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.previewPitchShift (2.0);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u);
    f.editor.contentRemoved (f.clip.uniqueId);
    EXPECT_FALSE (f.editor.getOpsPreview().active);
    // 0 means that no clip is shown.
    EXPECT_EQ (f.editor.getContent(), 0);
    ASSERT_EQ (f.clip.sampleEditOps.size(), 1u) << "the removal rolled the preview back";
    EXPECT_EQ (f.clip.sampleEditOps[0].type, SampleEditOp::pitchShift);
}

// A preview step that asks for the list the clip already has re-renders and
// reports nothing.
TEST (SamplePlaytimePreview, AnUnchangedStepIsSilent)
{
    SampleEditorFixture f;
    ASSERT_TRUE (f.editor.beginOpsPreview());
    f.editor.previewPitchShift (3.0);
    const int previews = f.previews;
    // Shows that the counter does move, so the equality below cannot pass merely because both
    // sides are 0.
    ASSERT_GT (previews, 0);
    // True here means that the preview still stands, not that something changed: the list passed
    // in is the one the clip already has.
    EXPECT_TRUE (f.editor.applyPreviewOps (f.clip.sampleEditOps));
    f.editor.previewPitchShift (3.0);
    EXPECT_EQ (f.previews, previews);
    EXPECT_TRUE (f.editor.getOpsPreview().active);
}
