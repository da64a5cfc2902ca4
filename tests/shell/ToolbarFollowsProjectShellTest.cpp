// The running window's toolbar and the views beside it follow the project as
// it loads and as the user changes it: tempo, signature, key and scale, the
// master's volume and pan, loop and metronome, and the record button, which
// needs an armed instrument or audio track.

#include "arrangement/headers/TrackInfoComponent.h"
#include "editors/PianoRollComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/ProjectSettingsActions.h"
#include "store/actions/SelectionTransportProjectActions.h"

#include "widgets/MusicalSettingsButton.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A signature the toolbar does not offer (5/16), a bus that is armed (it does
// not count) and an instrument track that is not.
constexpr const char* followProject = R"({
  "version": 1, "projectTitle": "Follow",
  "global": {"bpm": 92.5, "beatsPerBar": 5, "beatUnit": 16, "scaleRoot": 7, "scaleType": 1,
             "masterVolume": 0.5, "masterPan": -0.25, "isLoopingEnabled": true, "metronomeEnabled": true},
  "nextContentId": 5, "nextTrackId": 90,
  "tracks": [
    {"trackId": 67, "index": 0, "type": 3, "name": "Verb Bus", "armed": true,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 81, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "robot", "armed": false,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class ToolbarFollowsProject : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (followProject));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return header (1) != nullptr && header (1)->isShowing(); }, 5000));
        pumpMessages (20);
    }

    TrackInfoComponent* header (int track) { return shell->getArrangementPanel().getHeader (track); }
};

TEST_F (ToolbarFollowsProject, TheLoadedProjectReachesTheToolbarArrangementAndPianoRoll)
{
    auto& t = shell->getToolbar();
    EXPECT_DOUBLE_EQ (t.bpmKnob.getValue(), 92.5);
    EXPECT_EQ (t.bpmValueLabel.getText(), "92.5");
    EXPECT_EQ (t.sigSelector.getSelectedId(), 3) << "a signature not offered shows 4/4";
    EXPECT_EQ (t.keySelector.getSelectedId(), 8);
    EXPECT_EQ (t.scaleSelector.getSelectedId(), 2);
    EXPECT_EQ (t.musicalSettingsButton.getButtonText(), "G Natural Minor 4/4");
    // The summary button draws the abbreviated key and scale over the signature.
    auto* summary = dynamic_cast<Virodad::MusicalSettingsButton*> (static_cast<juce::Component*> (&t.musicalSettingsButton));
    ASSERT_NE (summary, nullptr);
    EXPECT_EQ (summary->getFirstLine(), "G Nat. Min.");
    EXPECT_EQ (summary->getSecondLine(), "4/4");
    EXPECT_EQ (summary->getTooltip(), "Key, scale and time signature");
    EXPECT_EQ (t.volumeValueLabel.getText(), "-6");
    EXPECT_TRUE (t.loopButton.getToggleState());
    EXPECT_TRUE (t.metronomeButton.getToggleState());

    auto* master = header (-1);
    ASSERT_NE (master, nullptr);
    EXPECT_NEAR (master->volumeKnob.getValue(), 0.5, 1e-6);
    EXPECT_NEAR (master->panKnob.getValue(), -0.25, 1e-6);
    // No clip is open, and the piano roll still takes the project's key.
    EXPECT_EQ (shell->getPianoRoll().getRoll().keyRoot, 7);

    EXPECT_FALSE (t.recordButton.isEnabled()) << "an armed bus records nothing";
    EXPECT_FALSE (t.undoButton.isEnabled());
}

TEST_F (ToolbarFollowsProject, ArmingAnInstrumentTrackEnablesRecordAndItsUndoTheUndoButton)
{
    auto& t = shell->getToolbar();
    click (header (1)->armButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[1].armed; }, 2000));
    pumpMessages (10);
    EXPECT_TRUE (t.recordButton.isEnabled());

    click (header (1)->armButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !shell->getStore().getState().tracks[1].armed; }, 2000));
    pumpMessages (10);
    EXPECT_FALSE (t.recordButton.isEnabled());

    // A loop switched off from the store (a remote client, an undo) reaches the button.
    shell->getStore().dispatch (VirodadStore::SetLoopEnabledAction{false, VirodadStore::makeActionUndoInfo ("Toggle loop", true, false)});
    pumpMessages (10);
    EXPECT_FALSE (t.loopButton.getToggleState());
    EXPECT_TRUE (t.undoButton.isEnabled());
}
// Loop and metronome moved from elsewhere (undo, remote control from its own
// thread) reach their buttons on the message thread, and the loop flag is kept
// for the next start.
TEST_F (ToolbarFollowsProject, LoopAndMetronomeFromElsewhereReachTheirButtons)
{
    auto& t = shell->getToolbar();
    auto& store = shell->getStore();
    const auto step = [] (const char* label) { return VirodadStore::makeActionUndoInfo (label, true, false); };
    store.dispatch (VirodadStore::SetLoopEnabledAction{false, step ("Toggle loop")});
    store.dispatch (VirodadStore::SetMetronomeAction{false, 0.5f, step ("Set metronome")});
    pumpMessages (10);
    EXPECT_FALSE (t.loopButton.getToggleState());
    EXPECT_FALSE (t.metronomeButton.getToggleState());
    EXPECT_FALSE (shell->settingsValues().loopEnabled);

    // Undo is a change from elsewhere like any other.
    store.dispatch (VirodadStore::UndoAction{});
    pumpMessages (10);
    EXPECT_TRUE (t.metronomeButton.getToggleState());
    EXPECT_FALSE (t.loopButton.getToggleState());

    std::thread remote ([&] { store.dispatch (VirodadStore::SetLoopEnabledAction{true, step ("Toggle loop")}); });
    remote.join();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return t.loopButton.getToggleState(); }, 2000));
    EXPECT_TRUE (shell->settingsValues().loopEnabled);
}
// The undo and redo buttons are drawn faded while there is nothing to undo or redo.
TEST_F (ToolbarFollowsProject, UndoAndRedoButtonsFadeWhileTheyCannotAct)
{
    auto& t = shell->getToolbar();
    EXPECT_FALSE (t.undoButton.isEnabled());
    EXPECT_FLOAT_EQ (t.undoButton.getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ (t.redoButton.getAlpha(), 0.4f);

    click (header (1)->armButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return t.undoButton.isEnabled(); }, 2000));
    EXPECT_FLOAT_EQ (t.undoButton.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (t.redoButton.getAlpha(), 0.4f);
    screenshotOf (t.undoButton.getParentComponent() != nullptr ? *t.undoButton.getParentComponent() : t.undoButton, "toolbar-undo-enabled");

    click (t.undoButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return t.redoButton.isEnabled(); }, 2000));
    EXPECT_FLOAT_EQ (t.redoButton.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (t.undoButton.getAlpha(), 0.4f);
}
} // namespace
