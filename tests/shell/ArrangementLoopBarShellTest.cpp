// The loop range in the running window's arrangement: dragged out on the
// ruler's loop bar as one undo step, played as a loop, cleared by a click on
// its lone start, and a click that sets the loop start inside a clip makes
// "Split clip" there; an Alt click splits at the clicked beat.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/RulerLaneStack.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollContainer.h"
#include "editors/sample/SampleEditorContainer.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "editors/pianoroll/PlaybackLoopBarComponent.h"
#include "shell/MainToolbar.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Loops", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 60, "nextTrackId": 50,
  "tracks": [{"trackId": 44, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [52]}],
  "contents": [{"id": 52, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 0.0, "lengthBeats": 16.0,
                "lengthIsManual": true,
                "notesData": [{"note": 48, "start": 0.0, "duration": 16.0, "velocity": 90}]}]
})";

class ArrangementLoopBar : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        engine.prepareToPlay (48000.0, 480);
    }

    LoopMarkerBar& bar() { return shell->getArrangementPanel().getRulerLanes().loopBar; }
    juce::Point<float> barAt (double beat)
    {
        return {(float) (beat * shell->getArrangementPanel().getPixelsPerBeat()) + 0.5f, bar().getHeight() * 0.5f};
    }
    const VirodadStore::ProjectState& song() { return shell->getStore().getState().project; }
    double engineBeat()
    {
        return engine.getTempoMap().secondsToBeat ((double) engine.positionSamples.load() / 48000.0);
    }
    // Blocks as the audio device takes them, between message-loop passes.
    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
        pumpMessages (2);
    }
};

TEST_F (ArrangementLoopBar, ADragOnTheRulerSetsTheLoopAsOneStepAndPlaybackLoopsIt)
{
    ASSERT_TRUE (bar().isShowing());
    screenshot ("loop_bar_before");
    const auto undoBefore = shell->getStore().getUndoCount();
    press (bar(), barAt (4.0));
    for (double beat : {5.0, 6.0, 7.0, 8.0})
        dragTo (bar(), barAt (beat));
    EXPECT_LT (song().loopEndBeat, 0.0) << "kept only when the drag ends";
    release (bar(), barAt (8.0));
    pumpMessages (10);
    EXPECT_DOUBLE_EQ (song().loopStartBeat, 4.0);
    EXPECT_DOUBLE_EQ (song().loopEndBeat, 8.0);
    EXPECT_TRUE (song().isLoopingEnabled);
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Set loop range");
    EXPECT_DOUBLE_EQ (shell->getStore().getState().transport.positionBeats, 4.0) << "the playhead goes to the loop";
    screenshot ("loop_bar_after");

    // Played: the playhead comes back to beat 4 instead of running on to the song's end.
    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    double furthest = 0.0;
    bool wrapped = false;
    for (int i = 0; i < 1000 && !wrapped; ++i)
    {
        const double before = engineBeat();
        play (1);
        furthest = std::max (furthest, engineBeat());
        wrapped = engineBeat() < before;
    }
    EXPECT_TRUE (wrapped);
    EXPECT_LE (furthest, 8.05);
    EXPECT_GE (engineBeat(), 4.0);
    click (shell->getToolbar().stopButton);

    // Undo takes the range back in one step.
    key ('z', juce::ModifierKeys::ctrlModifier);
    pumpMessages (10);
    EXPECT_LT (song().loopEndBeat, 0.0);
}

TEST_F (ArrangementLoopBar, AClickPlacesTheLoopStartWhereTheClipSplitsAndAnAltClickSplitsWhereItLands)
{
    clickAt (bar(), barAt (6.0));
    pumpMessages (10);
    EXPECT_DOUBLE_EQ (song().loopStartBeat, 6.0);
    EXPECT_LT (song().loopEndBeat, 0.0);

    // The clip's menu offers the split at the loop start.
    auto* lane = shell->getArrangementPanel().getLane (0);
    const auto ppb = shell->getArrangementPanel().getPixelsPerBeat();
    const juce::Point<float> onClip ((float) (2.0 * ppb), lane->getHeight() * 0.5f);
    clickAt (*lane, onClip, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Split clip") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    screenshotOf (*openMenuWindow ("Split clip"), "loop_split_menu");
    ASSERT_TRUE (chooseOpenMenuItem ("Split clip"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[0].contentIds.size() == 2; }, 3000));
    const auto& state = shell->getStore().getState();
    std::vector<std::pair<double, double>> pieces;
    for (const auto id : state.tracks[0].contentIds)
        pieces.push_back ({state.findContent (id)->startBeat, state.findContent (id)->lengthBeats});
    std::sort (pieces.begin(), pieces.end());
    EXPECT_EQ (pieces, (std::vector<std::pair<double, double>>{{0.0, 6.0}, {6.0, 10.0}}));

    // An Alt click on the second piece splits it at the clicked beat.
    clickAt (*lane, {(float) (11.0 * ppb), lane->getHeight() * 0.5f}, juce::ModifierKeys::altModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[0].contentIds.size() == 3; }, 3000));

    // A click on the lone loop start clears the loop.
    ASSERT_TRUE (song().isLoopingEnabled || song().loopEndBeat < 0.0);
    clickAt (bar(), barAt (6.0));
    pumpMessages (10);
    EXPECT_LT (song().loopEndBeat, 0.0);
    EXPECT_FALSE (song().isLoopingEnabled);
    EXPECT_GT (shell->getStore().getState().transport.positionBeats, 0.0) << "the playhead stays where it was";
}
// A loop drawn over the clip in the piano roll previews the clip there; the
// song played from the arrangement, or a take started, is the song's again:
// the clip's loop range and its preview are gone.
TEST_F (ArrangementLoopBar, AClipEditorsLoopGivesWayWhenTheSongPlaysOrATakeStarts)
{
    shell->setBottomPanelVisible (true);
    auto& panel = shell->getArrangementPanel();
    auto* lane = panel.getLane (0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane->isShowing(); }, 3000));
    auto& roll = shell->getPianoRoll();
    auto& clipLoop = roll.getLoopBar();
    const auto xAt = [&] (double beat)
    {
        for (int x = 0; x < clipLoop.getWidth(); ++x)
            if (clipLoop.beatAtX ((float) x) >= beat)
                return (float) x + 0.5f;
        return -1.0f;
    };
    struct Case
    {
        const char* how;
        juce::Button& button;
    };
    const Case cases[] = {{"Play", shell->getToolbar().playPauseButton}, {"Record", shell->getToolbar().recordButton}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        doubleClickAt (*lane, {(float) (1.0 * panel.getPixelsPerBeat()), lane->getHeight() * 0.5f});
        ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContent() == 52 && clipLoop.isShowing(); }, 3000));
        pumpMessages (10);
        const juce::Point<float> from (xAt (1.0), clipLoop.getHeight() * 0.75f), to (xAt (3.0), from.y);
        ASSERT_GT (to.x, from.x);
        press (clipLoop, from);
        for (float x = from.x; x <= to.x; x += 4.0f)
            dragTo (clipLoop, {x, from.y});
        dragTo (clipLoop, to);
        release (clipLoop, to);
        pumpMessages (10);
        ASSERT_EQ (song().loopOwnerContentId, 52) << "the clip's loop";
        ASSERT_EQ (engine.loopState.kind.load(), LoopStateManager::midiPreview);

        // Back in the arrangement, below the clip.
        clickAt (*lane, {(float) (20.0 * panel.getPixelsPerBeat()), lane->getHeight() * 0.5f});
        click (c.button);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
        EXPECT_EQ (song().loopOwnerContentId, 0) << "the clip's loop is still the project's";
        EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::noPreview) << "the clip still previews";
        EXPECT_LE (song().loopEndBeat, song().loopStartBeat) << "the arrangement has no loop of its own";
        // The song runs past the clip's loop instead of wrapping inside it.
        play (300); // 3 s at 120 BPM: 6 beats
        EXPECT_GT (engineBeat(), 4.0);
        click (shell->getToolbar().stopButton);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load() && !shell->getStore().getState().transport.recording; }, 3000));
        pumpMessages (10);
    }
}
} // namespace
