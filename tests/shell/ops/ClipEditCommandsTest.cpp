/*
 * Drives the clip merge, split, delete and gain commands of the shell and checks their effect in
 * the store. The fixture builds a shell on a real engine and adds one track; its helpers then
 * dispatch store actions to create and select clips and to set the loop. Most tests compare the
 * list of undo labels before and after a command, since an unchanged list shows that the command
 * did nothing. Store changes reach the engine through the message loop, so the helpers pump
 * messages before a test goes on.
 */
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "shell/ops/ClipEditRules.h"
#include "store/actions/ClipActions.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// The bounds are plus and minus 30 dB as linear factors: 10^(30/20) = 31.6228 and 10^(-30/20) =
// 0.0316228. A gain of zero therefore ends at the lower bound, not at silence.
TEST (ClipEditRules, SampleGainStaysWithinThirtyDecibels)
{
    EXPECT_NEAR (Virodad::clampSampleGain (100.0f), 31.6228f, 1e-3f);
    EXPECT_NEAR (Virodad::clampSampleGain (0.0f), 0.0316228f, 1e-6f);
    EXPECT_FLOAT_EQ (Virodad::clampSampleGain (2.0f), 2.0f);
}

class ClipEditCommands : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    int track = -1;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = VirodadTest::makeShell (engine, devices, true);
        auto& store = shell->getStore();
        VirodadStore::AddTrackAction add;
        add.insertIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        store.dispatch (add);
        // The new track is taken to be the last one, which holds because the add with index -1
        // appends it.
        track = (int)store.getState().tracks.size() - 1;
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (track) != nullptr; }, 2000));
    }
    void TearDown() override
    {
        // The shell was built on engine and devices, so it goes first, while both still exist.
        shell.reset();
        ShellHomeFixture::TearDown();
    }
    // Type 0 makes a notes clip and type 1 an audio clip. The id is read back from the selection,
    // which relies on a new clip being selected on creation.
    juce::int64 addClip (int type, double start, double length)
    {
        VirodadStore::CreateContentAction create;
        create.trackIndex = track;
        create.type = type;
        create.startBeat = start;
        create.lengthBeats = length;
        create.sampleFilePath = type == 1 ? "/nowhere/loop.wav" : "";
        create.undo = VirodadStore::makeActionUndoInfo ("Create clip", true, false);
        shell->getStore().dispatch (create);
        const auto id = shell->getStore().getState().editorView.selectedContentIds.front();
        if (type == 0)
        {
            VirodadStore::SetContentNotesAction notes; // a clip without notes has nothing to merge
            notes.contentId = id;
            notes.notesData = juce::JSON::parse (R"([{"note": 60, "velocity": 100, "start": 0.5, "duration": 1}])");
            notes.undo = VirodadStore::makeActionUndoInfo ("Edit notes", true, false);
            shell->getStore().dispatch (notes);
        }
        return id;
    }
    void select (std::vector<juce::int64> ids)
    {
        VirodadStore::SelectContentsAction select;
        select.contentIds = ids;
        select.undo = VirodadStore::makeActionUndoInfo ("Select clips", false, false);
        shell->getStore().dispatch (select);
        // Waits until the engine's own selection has as many clips as were asked for. Only the
        // count is compared, not the ids.
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil (
            [&] { return Virodad::collectSelectedClips (engine).ids.size() == ids.size(); }, 2000));
    }
    // Owner 0 sets the song's loop; a clip id makes it that clip's own loop. Neither adds an undo
    // label, so tests may call this between two readings of labels().
    void setLoop (double start, double end, juce::int64 owner = 0)
    {
        VirodadStore::SetLoopRangeAction loop;
        loop.startBeat = start;
        loop.endBeat = end;
        loop.ownerContentId = owner;
        loop.undo = VirodadStore::makeActionUndoInfo ("Set loop range", false, false);
        shell->getStore().dispatch (loop);
    }
    // The newest step comes first, so labels()[0] names the last command that took effect.
    juce::StringArray labels() const { return shell->getStore().getUndoLabels(); }
};
} // namespace

TEST_F (ClipEditCommands, MergeNeedsTwoNotesClipsAndIsOneUndoStep)
{
    const auto a = addClip (0, 0.0, 4.0);
    const auto audio = addClip (1, 4.0, 4.0);
    select ({a, audio});
    const auto before = labels();
    shell->mergeSelectedClips (track);
    EXPECT_EQ (labels(), before) << "one notes clip and one audio clip do not merge";

    const auto b = addClip (0, 8.0, 4.0);
    // The audio clip stays selected between the two notes clips: it must neither block the merge
    // nor be counted in it, so the total falls by exactly one.
    select ({a, audio, b});
    const auto clipsBefore = shell->getStore().getState().contents.size();
    shell->mergeSelectedClips (track);
    EXPECT_EQ (labels()[0], "Merge clips");
    EXPECT_EQ (shell->getStore().getState().contents.size(), clipsBefore - 1) << "two notes clips became one";
    ASSERT_TRUE (shell->performUndo());
    EXPECT_EQ (shell->getStore().getState().contents.size(), clipsBefore);
}

TEST_F (ClipEditCommands, SplitRunsOnlyAtASongLoopStartStrictlyInsideASelectedClip)
{
    // The clip covers beats 2 to 6, so a loop start at 2 lies on its edge and one at 3 lies
    // inside.
    const auto a = addClip (0, 2.0, 4.0);
    select ({a});
    const auto before = labels();
    setLoop (2.0, 8.0); // exactly at the clip's start
    shell->splitSelectedClips();
    setLoop (3.0, 8.0, a); // the clip's own loop
    shell->splitSelectedClips();
    EXPECT_EQ (labels(), before);

    setLoop (3.0, 8.0);
    shell->splitSelectedClips();
    EXPECT_EQ (labels()[0], "Split clips");
    EXPECT_EQ (shell->getStore().getState().tracks[(size_t)track].contentIds.size(), 2u);
}

TEST_F (ClipEditCommands, DeleteTakesTheSelectionAndNothingWithoutOne)
{
    const auto a = addClip (0, 0.0, 4.0);
    // Creating the clip left it selected, so the selection has to be emptied first.
    select ({});
    const auto before = labels();
    shell->deleteSelectedClips();
    EXPECT_EQ (labels(), before);
    select ({a});
    shell->deleteSelectedClips();
    EXPECT_EQ (labels()[0], "Delete selected clips");
    EXPECT_EQ (shell->getStore().getState().findContent (a), nullptr);
}

TEST_F (ClipEditCommands, GainIsClampedAndADragIsOneUndoStep)
{
    const auto clip = addClip (1, 0.0, 4.0);
    const auto steps = labels().size();
    shell->setClipSampleGain (clip, 100.0f);
    EXPECT_NEAR (shell->getStore().getState().findContent (clip)->sampleGain, 31.6228f, 1e-3f);
    shell->setClipSampleGain (clip, 2.0f);
    shell->setClipSampleGain (clip, 0.0f);
    EXPECT_NEAR (shell->getStore().getState().findContent (clip)->sampleGain, 0.0316228f, 1e-6f);
    EXPECT_EQ (labels().size(), steps + 1) << "the drag's steps merge";
    EXPECT_EQ (labels()[0], "Set sample gain");
    shell->setClipSampleGain (clip, 0.0316228f + 0.000005f); // too small a change
    // An id that no clip has must leave the undo list alone as well.
    shell->setClipSampleGain (424242, 1.0f);
    EXPECT_EQ (labels().size(), steps + 1);
}
