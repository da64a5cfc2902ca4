// Where the computer-keyboard piano listens and how long a status message
// stays, in the running window: the piano keeps to the shell and its own
// windows, and a message is readable before the instrument line returns.

#include "dialogs/KeyboardPianoDialog.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/ops/TypingPianoKeys.h"
#include "widgets/DialogTestWindows.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Keys", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 930,
  "tracks": [{"trackId": 912, "index": 0, "type": 0, "name": "Piano", "internalInstrumentId": "synth",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class TypingPianoFocus : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
    }
};

// With the keyboard focus in another of the program's windows (here the
// Keyboard Piano window, which plays its own notes) the shell's piano neither
// plays nor polls the keys; back in the main window it does again.
TEST_F (TypingPianoFocus, AnotherWindowWithTheFocusKeepsTheKeysFromTheShellsPiano)
{
    ASSERT_TRUE (openWindow (project));
    auto& arrangement = shell->getArrangementPanel();
    arrangement.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.hasKeyboardFocus (true); }, 3000));
    ASSERT_TRUE (shell->shouldRouteKeysToTypingPiano (nullptr));

    chooseMenuItem (4, "Keyboard Piano");
    KeyboardPianoDialogContent* dialog = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (dialog = DialogTest::lastOpened<KeyboardPianoDialogContent>()) != nullptr
                                                 && dialog->hasKeyboardFocus (true); }, 3000));
    EXPECT_FALSE (shell->shouldRouteKeysToTypingPiano (nullptr)) << "the keys belong to the focused window";
    EXPECT_FALSE (shell->shouldRouteKeysToTypingPiano (dialog));

    DialogTest::closeAll();
    arrangement.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.hasKeyboardFocus (true); }, 3000));
    EXPECT_TRUE (shell->shouldRouteKeysToTypingPiano (nullptr));
}

// The window coming back with the keyboard focus nowhere in it gives the
// keys to the tracks area.
TEST_F (TypingPianoFocus, ActivationGivesTheKeysToTheTracksArea)
{
    ASSERT_TRUE (openWindow (project));
    shell->handleMainWindowActiveChanged (false);
    juce::Component::unfocusAllComponents();
    ASSERT_FALSE (shell->hasKeyboardFocus (true));
    shell->handleMainWindowActiveChanged (true);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getArrangementPanel().hasKeyboardFocus (true); }, 2000));
}

// A message given no hold of its own is still readable for a quarter second
// before the instrument line comes back.
TEST_F (TypingPianoFocus, AStatusMessageStaysAtLeastAQuarterSecond)
{
    ASSERT_TRUE (openWindow (project));
    auto& status = shell->getStatusLabel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("Instrument: "); }, 3000));
    const auto shown = juce::Time::getMillisecondCounterHiRes();
    shell->showStatusMessage ("Clip moved", 0);
    pumpMessages (1);
    while (juce::Time::getMillisecondCounterHiRes() - shown < 150.0)
        pumpMessages (1);
    if (juce::Time::getMillisecondCounterHiRes() - shown < 240.0) // a slow machine cannot tell
    {
        EXPECT_EQ (status.getText(), "Clip moved");
    }
    EXPECT_TRUE (pumpMessagesUntil ([&] { return status.getText().startsWith ("Instrument: "); }, 3000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - shown, 250.0);
}

// Keys typed into text stay text: a focused text editor (read-only ones too,
// whose copy key copies their text), a label whose editor is open, or the
// editor the key came from; then the piano does not play.
TEST_F (TypingPianoFocus, TextInputKeepsTheKeysFromThePiano)
{
    ASSERT_TRUE (openWindow (project));
    auto& arrangement = shell->getArrangementPanel();

    juce::TextEditor readOnly;
    readOnly.setReadOnly (true);
    readOnly.setText ("a log line");
    juce::Label name;
    name.setEditable (true);
    name.setText ("Clip name", juce::dontSendNotification);
    juce::TextEditor unfocused;
    for (auto* c : std::initializer_list<juce::Component*>{&readOnly, &name, &unfocused})
    {
        c->setBounds (10, 10, 120, 24);
        shell->addAndMakeVisible (*c);
    }

    readOnly.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return readOnly.hasKeyboardFocus (false); }, 3000));
    EXPECT_TRUE (AppShell::isTextInputEventContext (nullptr)) << "a read-only text editor";
    EXPECT_FALSE (shell->shouldRouteKeysToTypingPiano (nullptr));

    name.showEditor();
    ASSERT_NE (name.getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (AppShell::isTextInputEventContext (&name)) << "a label whose editor is open";
    name.hideEditor (true);

    arrangement.grabKeyboardFocus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return arrangement.hasKeyboardFocus (true); }, 3000));
    EXPECT_FALSE (AppShell::isTextInputEventContext (nullptr));
    EXPECT_TRUE (AppShell::isTextInputEventContext (&unfocused)) << "the key came from a text editor";
    EXPECT_TRUE (shell->shouldRouteKeysToTypingPiano (nullptr));
    for (auto* c : std::initializer_list<juce::Component*>{&readOnly, &name, &unfocused})
        shell->removeChildComponent (c);
}

// A key let go in a popped-out tab's window reaches the piano at once, so its
// note ends without waiting for the next frame's poll.
TEST_F (TypingPianoFocus, AKeyLetGoInAPoppedOutTabWindowEndsItsNoteAtOnce)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_TRUE (shell->popOutBottomTab ("Mixer"));
    juce::TopLevelWindow* tabWindow = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == "Mixer" && shell->isInPoppedOutTabWindow (w))
                tabWindow = w;
        return tabWindow != nullptr && tabWindow->getPeer() != nullptr;
    }, 3000));
    auto& piano = shell->getTypingPiano();
    int key = 0;
    for (int k = 'A'; k <= 'Z' && key == 0; ++k)
        if (k != 'Z' && k != 'X' && k != 'C' && k != 'V' && piano.isPianoKey (k, 0))
            key = k;
    ASSERT_NE (key, 0);
    const auto heldNotes = [&piano]
    {
        int count = 0;
        for (int note = 0; note < 128; ++note)
            count += piano.heldCount (note);
        return count;
    };
    ASSERT_TRUE (piano.keyDown (key, 0));
    ASSERT_EQ (heldNotes(), 1);

    tabWindow->getPeer()->handleKeyUpOrDown (false);
    EXPECT_EQ (heldNotes(), 0);
    EXPECT_TRUE (shell->dockPoppedOutTab ("Mixer"));
}
} // namespace

// Any key going down in a popped-out tab's window polls the piano at once
// too: a note whose key is no longer held ends then.
namespace
{
TEST_F (TypingPianoFocus, AKeyGoingDownInAPoppedOutTabWindowPollsThePianoAtOnce)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_TRUE (shell->popOutBottomTab ("Rack"));
    juce::TopLevelWindow* tabWindow = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == "Rack" && shell->isInPoppedOutTabWindow (w))
                tabWindow = w;
        return tabWindow != nullptr && tabWindow->getPeer() != nullptr;
    }, 3000));
    auto& piano = shell->getTypingPiano();
    int key = 0;
    for (int k = 'A'; k <= 'Z' && key == 0; ++k)
        if (k != 'Z' && k != 'X' && k != 'C' && k != 'V' && piano.isPianoKey (k, 0))
            key = k;
    ASSERT_NE (key, 0);
    int held = 0;
    ASSERT_TRUE (piano.keyDown (key, 0));
    for (int note = 0; note < 128; ++note)
        held += piano.heldCount (note);
    ASSERT_EQ (held, 1);

    tabWindow->getPeer()->handleKeyUpOrDown (true); // the piano key itself is not down on this display
    held = 0;
    for (int note = 0; note < 128; ++note)
        held += piano.heldCount (note);
    EXPECT_EQ (held, 0) << "the press waited for the next frame's poll";
    EXPECT_TRUE (shell->dockPoppedOutTab ("Rack"));
}
} // namespace
