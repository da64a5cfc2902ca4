// The Content tab popped out into its own window: with that window active,
// Space plays the clip shown there, as it does with the docked tab focused.
// Another window's editing keys reach the clip editors only while they are in front.

#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollContainer.h"
#include "editors/PianoRollComponent.h"
#include "shell/ops/ShellKeyRouting.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Window", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 60,
  "tracks": [{"trackId": 57, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": [64]}],
  "contents": [{"id": 64, "trackIndex": 0, "type": 0, "name": "Hook", "startBeat": 0.0, "lengthBeats": 8.0,
                "lengthIsManual": true, "notesData": [{"note": 62, "start": 0.0, "duration": 2.0, "velocity": 90}]}]
})";

class ContentTabWindowPlay : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ContentTabWindowPlay, SpaceInThePoppedOutContentWindowPlaysItsClip)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 64));
    engine.prepareToPlay (48000.0, 480);
    ASSERT_EQ (shell->getStore().getState().editorView.selectedContentIds, std::vector<juce::int64> {64});
    ASSERT_TRUE (shell->popOutBottomTab ("Content"));
    juce::TopLevelWindow* popped = nullptr;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == "Content")
            popped = w;
    ASSERT_NE (popped, nullptr);
    popped->toFront (true);
    if (!pumpMessagesUntil ([&] { return shell->getActivePoppedOutTabWindow() == popped; }, 2000))
        GTEST_SKIP() << "the display gives the popped-out window no activation";
    shell->getPianoRoll().getRoll().grabKeyboardFocus();
    pumpMessages (10);

    ASSERT_NE (popped->getPeer(), nullptr);
    popped->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    EXPECT_EQ ((int) engine.loopState.playMode.load(), 2) << "the song played instead of the clip";
    EXPECT_EQ (engine.loopState.playContentId.load(), 64);
    pumpMessages (200); // the same key again within 120 ms is taken as a bounce
    popped->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.playing.load(); }, 3000));
    shell->dockAllPoppedOutTabs();
}
// Editing keys from another of the shell's windows (an effect detail window,
// the lobby) leave the roll's notes alone while the tracks area is the active
// panel, and edit the selected note once the Content tab is in front.
TEST_F (ContentTabWindowPlay, AnotherWindowsDeleteReachesTheRollOnlyWithTheContentTabInFront)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 64));
    auto& roll = shell->getPianoRoll().getRoll();
    ASSERT_EQ (roll.getNotes().size(), 1u);
    auto& listener = static_cast<juce::KeyListener&> (*shell);
    juce::Component elsewhere;
    const juce::KeyPress nudgeUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);
    auto press = [&] (const juce::KeyPress& k)
    {
        roll.setSelection ({0});
        listener.keyPressed (k, &elsewhere);
        pumpMessages (5);
        return shell->getLastKeyStage();
    };

    shell->setActivePanel (0);
    pumpMessages (5);
    EXPECT_NE (press (nudgeUp), Virodad::ShellKeyStage::clipEditor) << "the tracks area is in front";
    ASSERT_EQ (roll.getNotes().size(), 1u);
    EXPECT_EQ (roll.getNotes()[0].pitch, 62);

    shell->setActivePanel (2);
    ASSERT_TRUE (shell->selectBottomTabByName ("Content"));
    pumpMessages (5);
    EXPECT_EQ (press (nudgeUp), Virodad::ShellKeyStage::clipEditor);
    ASSERT_EQ (roll.getNotes().size(), 1u);
    EXPECT_EQ (roll.getNotes()[0].pitch, 63);
    EXPECT_EQ (press (juce::KeyPress (juce::KeyPress::deleteKey)), Virodad::ShellKeyStage::clipEditor);
    EXPECT_TRUE (roll.getNotes().empty()) << "the Content tab is in front";
}

// With the Content and Mixer tabs both in windows of their own, the Mixer
// window's editing keys leave the roll alone; the Content window's edit it.
TEST_F (ContentTabWindowPlay, ThePoppedOutMixersKeysDoNotEditTheRollOfThePoppedOutContentTab)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 64));
    auto& roll = shell->getPianoRoll().getRoll();
    ASSERT_TRUE (shell->popOutBottomTab ("Content"));
    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    juce::Component* content = nullptr;
    juce::Component* mixer = nullptr;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == "Content" || w->getName() == "Mixer")
            (w->getName() == "Content" ? content : mixer) = w;
    ASSERT_NE (content, nullptr);
    ASSERT_NE (mixer, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.isShowing(); }, 2000));
    shell->setActivePanel (0);
    pumpMessages (5);
    auto& listener = static_cast<juce::KeyListener&> (*shell);
    const juce::KeyPress nudgeUp (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);

    roll.setSelection ({0});
    listener.keyPressed (nudgeUp, mixer);
    pumpMessages (5);
    EXPECT_NE (shell->getLastKeyStage(), Virodad::ShellKeyStage::clipEditor) << "a key from the Mixer window";
    ASSERT_EQ (roll.getNotes().size(), 1u);
    EXPECT_EQ (roll.getNotes()[0].pitch, 62);

    roll.setSelection ({0});
    listener.keyPressed (nudgeUp, content);
    pumpMessages (5);
    EXPECT_EQ (shell->getLastKeyStage(), Virodad::ShellKeyStage::clipEditor) << "a key from the Content window";
    ASSERT_EQ (roll.getNotes().size(), 1u);
    EXPECT_EQ (roll.getNotes()[0].pitch, 63);
    shell->dockAllPoppedOutTabs();
}

} // namespace
