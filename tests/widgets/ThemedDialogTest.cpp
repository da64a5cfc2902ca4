/*
 * Opens themed dialogs on the desktop, drives them with clicks, key presses and direct calls, and
 * checks what the callbacks, the open-dialog count and the painted pixels say. The show functions
 * return while the dialog is still up, so a test looks its window up with openDialogs() or
 * lastOpened() and then pumps messages until it has gone. The listener and the count are shared
 * between tests, so each one has to start with no listener and no dialog left over. Sizes, the
 * button row and the wheel are tested on components built directly, without a window.
 */
#include "widgets/ThemedDialog.h"

#include "DialogTestWindows.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace Dialogs = Virodad::ThemedDialog;
using namespace DialogTest;

namespace
{
class ThemedDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirodadTest::prepareDesktopForWindows())
            GTEST_SKIP() << "no display";
        ThemePalette::resetToDefaultsForTesting();
    }
    void TearDown() override
    {
        // Removed before the windows close: closing them can report false to a listener whose
        // captured vector went out of scope with the test body.
        Dialogs::setTopLevelDialogListener ({});
        closeAll();
    }
};

TEST_F (ThemedDialogs, ListenerSeesOneTrueAndOneFalseForTwoDialogsClosedInEitherOrder)
{
    // The false has to wait for the last window, whichever of the two that is, so both closing
    // orders are played.
    for (const bool firstClosesFirst : {true, false})
    {
        std::vector<bool> calls;
        // In the second round this replaces a listener that refers to the first round's vector,
        // already destroyed; no dialog is open in between to call it.
        Dialogs::setTopLevelDialogListener ([&] (bool open) { calls.push_back (open); });
        Dialogs::showMessage ("One", "First");
        Dialogs::showMessage ("Two", "Second");
        auto windows = openDialogs();
        ASSERT_EQ (windows.size(), 2u);
        EXPECT_EQ (Dialogs::openTopLevelDialogCount(), 2);
        if (!firstClosesFirst)
            std::swap (windows[0], windows[1]);
        // Goes null if the component is deleted, so the check further down can tell whether
        // closing one dialog took the other with it.
        juce::Component::SafePointer<juce::Component> second (windows[1]);
        // The title-bar close button of one, then of the other.
        windows[0]->closeButtonPressed();
        VirodadTest::pumpMessagesUntil ([] { return openDialogs().size() == 1; }, 3000);
        // Still a single true: the second dialog opening added no call, and closing one of two
        // does not yet leave none open.
        EXPECT_EQ (calls, (std::vector<bool>{true}));
        ASSERT_NE (second.getComponent(), nullptr);
        pressEscape (*second);
        VirodadTest::pumpMessagesUntil ([] { return openDialogs().empty(); }, 3000);
        EXPECT_EQ (calls, (std::vector<bool>{true, false})) << (firstClosesFirst ? "first closed first" : "second closed first");
        EXPECT_EQ (Dialogs::openTopLevelDialogCount(), 0);
    }
}

TEST_F (ThemedDialogs, ListenerInstalledWhileADialogIsOpenHearsTrueAtOnce)
{
    Dialogs::showMessage ("Open", "Already here");
    std::vector<bool> calls;
    // The change from none to one open came before this call, so the current state has to be
    // delivered during it; the check follows without pumping any messages.
    Dialogs::setTopLevelDialogListener ([&] (bool open) { calls.push_back (open); });
    EXPECT_EQ (calls, (std::vector<bool>{true}));
}

TEST_F (ThemedDialogs, EmbeddedDialogIsNotCountedAndIgnoresEscape)
{
    juce::Component host;
    host.setSize (300, 200);
    int calls = 0;
    Dialogs::setTopLevelDialogListener ([&] (bool) { ++calls; });
    // The host is never put on the desktop. The dialog becomes its child component, so it is no
    // top-level window and the listener stays silent.
    auto* window = Dialogs::launchEmbedded (std::make_unique<Dialogs::detail::MessageDialogContent> ("Inside", ""),
                                            "Embedded", &host);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getParentComponent(), &host);
    EXPECT_EQ (Dialogs::openTopLevelDialogCount(), 0);
    EXPECT_EQ (calls, 0);
    // Centred in the host and no larger than it.
    EXPECT_TRUE (host.getLocalBounds().contains (window->getBounds()));
    // False means the key was not consumed, which lets JUCE offer it to the parent components.
    EXPECT_FALSE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (window->isVisible());
    // A JUCE parent does not own its child components, so the test has to delete the window, and
    // does so while the host still exists.
    delete window;
}

TEST_F (ThemedDialogs, NullContentLaunchesNothing)
{
    EXPECT_EQ (Dialogs::launchWindow (nullptr, "x", false, nullptr), nullptr);
    EXPECT_EQ (Dialogs::openTopLevelDialogCount(), 0);
}

TEST_F (ThemedDialogs, StockContentSizesFollowTheirTexts)
{
    const juce::Label reference;
    const auto border = reference.getBorderSize();
    // Three lines of 13 pixels plus 6 make 45; with a border of 1 above and below that is 47,
    // which beats the floor of 40. One line would need only 21 and be raised to 40.
    const int threeLines = juce::jmax (40, border.getTopAndBottom() + 3 * 13 + 6);
    Dialogs::detail::MessageDialogContent message ("one\ntwo\nthree", "");
    EXPECT_EQ (message.getWidth(), 440);
    EXPECT_EQ (message.getHeight(), 64 + threeLines);

    struct Case
    {
        juce::String details;
        int box;
    };
    juce::StringArray forty;
    for (int i = 0; i < 40; ++i)
        forty.add ("line " + juce::String (i));
    // The two ends of the range: one line still gets 61 pixels, while forty lines stop at 214,
    // little more than 5 pixels each, so the box is capped and not fitted to the text.
    for (const auto& c : {Case{"just one", 61}, Case{forty.joinIntoString ("\n"), 214}})
    {
        Dialogs::detail::MessageWithDetailsDialogContent details ("Message", c.details, "");
        EXPECT_EQ (details.detailsHeight, c.box);
        details.resized();
        EXPECT_EQ (details.details.getHeight(), c.box);
        EXPECT_EQ (details.getWidth(), 500);
    }

    Dialogs::detail::TextInputDialogContent single ("Name:", "", "", "", false);
    Dialogs::detail::TextInputDialogContent multi ("Name:", "", "", "", true);
    // Only the editor differs between the two, so the difference is its height alone: 104 for
    // several lines less 26 for one, 78.
    EXPECT_EQ (multi.getHeight() - single.getHeight(), 104 - 26);
    Dialogs::detail::NumericInputDialogContent number ("Tempo:", "120", 1.0, 0);
    EXPECT_EQ (number.getWidth(), 380);
    EXPECT_EQ (number.getHeight(), Dialogs::measureMessageHeight ("Tempo:", 348, 20) + 100);
}

TEST_F (ThemedDialogs, ButtonRowPutsCancelAtTheRightAndOkBesideIt)
{
    juce::TextButton ok ("OK"), cancel ("Cancel");
    // In the 300 by 100 area the row is 22 high, so it starts at 100 - 22 = 78. Cancel spans 222
    // to 300, a gap of 8 follows, and OK spans 136 to 214. Another gap of 8 above the row leaves
    // 78 - 8 = 70 pixels of height to the caller.
    const auto rest = Dialogs::layoutButtonRow ({0, 0, 300, 100}, ok, &cancel);
    EXPECT_EQ (cancel.getBounds(), juce::Rectangle<int> (222, 78, 78, 22));
    EXPECT_EQ (ok.getBounds(), juce::Rectangle<int> (136, 78, 78, 22));
    EXPECT_EQ (rest, juce::Rectangle<int> (0, 0, 300, 70));
    juce::TextButton wide ("A much longer button text");
    EXPECT_EQ (Dialogs::measureButtonWidth (juce::Font (12.0f), wide),
               (int) std::ceil (juce::Font (12.0f).getStringWidthFloat (wide.getButtonText())) + 24);
}

TEST_F (ThemedDialogs, NumericWheelStepsButNeverGoesBelowZero)
{
    Dialogs::detail::NumericInputDialogContent content ("Value:", "0.05", 0.1, 2);
    const auto e = VirodadTest::mouseEventOn (content, {5.0f, 5.0f});
    juce::MouseWheelDetails down{};
    down.deltaY = -0.2f;
    // 0.05 - 0.1 would be -0.05, so the value stops at 0 and is written with the two decimals
    // asked for.
    content.mouseWheelMove (e, down);
    EXPECT_EQ (content.editor.getText(), "0.00");
    juce::MouseWheelDetails up{};
    up.deltaY = 0.2f;
    // Each event adds one step of 0.1, starting from the clamped 0 and not from -0.05: 0.00, 0.10,
    // 0.20.
    content.mouseWheelMove (e, up);
    content.mouseWheelMove (e, up);
    EXPECT_EQ (content.editor.getText(), "0.20");
}

TEST_F (ThemedDialogs, OkCancelReportsButtonsButNotEscape)
{
    std::vector<bool> results;
    Dialogs::showOkCancel ("Ask", "Proceed?", [&] (bool r) { results.push_back (r); });
    auto* content = lastOpened<Dialogs::detail::OkCancelDialogContent>();
    ASSERT_NE (content, nullptr);
    DialogTest::saveScreenshot (*content->getTopLevelComponent(), "dialog-okcancel");
    // triggerClick() only posts the click, so nothing has happened yet when it returns; the pump
    // below delivers it.
    content->okButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return !results.empty() && openDialogs().empty(); }, 3000);
    EXPECT_EQ (results, (std::vector<bool>{true}));

    Dialogs::showOkCancel ("Ask", "Proceed?", [&] (bool r) { results.push_back (r); });
    lastOpened<Dialogs::detail::OkCancelDialogContent>()->cancelButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return results.size() == 2 && openDialogs().empty(); }, 3000);
    EXPECT_EQ (results, (std::vector<bool>{true, false}));

    Dialogs::showOkCancel ("Ask", "Proceed?", [&] (bool r) { results.push_back (r); });
    ASSERT_EQ (openDialogs().size(), 1u);
    pressEscape (*openDialogs()[0]);
    VirodadTest::pumpMessagesUntil ([] { return openDialogs().empty(); }, 3000);
    // A callback that must not come cannot be waited for, so messages run 50 ms longer to let a
    // late one show up as a third result.
    VirodadTest::pumpMessages (50);
    EXPECT_EQ (results.size(), 2u);
}

TEST_F (ThemedDialogs, TextInputHandsOverTrimmedTextOnReturnAndNothingWhenBlank)
{
    std::vector<juce::String> got;
    Dialogs::showTextInput ("Rename", "New name:", "  Bass  ", [&] (const juce::String& t) { got.push_back (t); });
    auto* content = lastOpened<Dialogs::detail::TextInputDialogContent>();
    ASSERT_NE (content, nullptr);
    VirodadTest::pumpMessages (30);
    DialogTest::saveScreenshot (*content->getTopLevelComponent(), "dialog-textinput");
    // The key goes through the native window's peer, which passes it to the focused component, so
    // the editor needs both a peer and the focus before Return can reach it.
    ASSERT_NE (content->editor.getPeer(), nullptr);
    content->editor.grabKeyboardFocus();
    content->editor.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    VirodadTest::pumpMessagesUntil ([&] { return openDialogs().empty(); }, 3000);
    EXPECT_EQ (got, (std::vector<juce::String>{"Bass"}));

    // Three blanks trim to an empty string: OK closes the dialog, but the callback is not called
    // and got keeps its one entry.
    Dialogs::showTextInput ("Rename", "New name:", "   ", [&] (const juce::String& t) { got.push_back (t); });
    lastOpened<Dialogs::detail::TextInputDialogContent>()->okButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([] { return openDialogs().empty(); }, 3000);
    VirodadTest::pumpMessages (30);
    EXPECT_EQ (got.size(), 1u);
}

TEST_F (ThemedDialogs, NumericInputHandsOverTheTextUnparsed)
{
    juce::String got;
    Dialogs::showNumericInput ("Tempo", "Enter tempo:", "120", 1.0, 0, [&] (const juce::String& t) { got = t; });
    auto* content = lastOpened<Dialogs::detail::NumericInputDialogContent>();
    ASSERT_NE (content, nullptr);
    VirodadTest::pumpMessages (30);
    DialogTest::saveScreenshot (*content->getTopLevelComponent(), "dialog-numeric");
    // Only the outer blanks are trimmed. The unit stays in, so callers have to parse the text
    // themselves and cope with text that is no number.
    content->editor.setText ("  98.5 bpm ");
    content->okButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return got.isNotEmpty(); }, 3000);
    EXPECT_EQ (got, "98.5 bpm");
}

// A dialog page of its own: one button that applies and closes.
struct OneButtonPage : juce::Component
{
    explicit OneButtonPage (std::function<void (const juce::String&)> note)
    {
        // The handler keeps its own copy of note, because the constructor's parameter is gone by
        // the time of the click.
        apply.onClick = [this, note]
        {
            note ("apply");
            // Looked up on each click, since the page has no parent while it is being built.
            // Leaving the modal state ends the dialog; a page outside a DialogWindow only sends
            // its note.
            if (auto* w = findParentComponentOfClass<juce::DialogWindow>())
                w->exitModalState (1);
        };
        addAndMakeVisible (apply);
        apply.setBounds (10, 10, 80, 22);
        setSize (200, 60);
    }
    juce::TextButton apply{"Apply"};
};

// The keys of the framework's alert windows, with no click first: Return
// presses the default control (or the one Tab moved to), Escape closes
// asking nothing; also when a window behind took the focus.
TEST_F (ThemedDialogs, EveryDialogAnswersReturnTabAndEscapeWithNoClickFirst)
{
    juce::Component behind;
    behind.setWantsKeyboardFocus (true);
    behind.setBounds (0, 0, 300, 200);
    behind.addToDesktop (0);
    behind.setVisible (true);

    std::vector<juce::String> got;
    auto note = [&] (const juce::String& what) { got.push_back (what); };
    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::vector<juce::KeyPress> keys;
        bool focusBehind;
        // What the callbacks noted, in order; an empty list means the dialog closes without
        // reporting anything.
        std::vector<juce::String> expected;
    };
    const juce::KeyPress enter (juce::KeyPress::returnKey), tab (juce::KeyPress::tabKey),
        escape (juce::KeyPress::escapeKey);
    auto okCancel = [&] { Dialogs::showOkCancel ("Ask", "Proceed?", [&] (bool r) { note (r ? "ok" : "cancel"); }); };
    // Tab wraps between OK and Cancel: one Tab reaches Cancel, two return to OK. With the focus on
    // the window behind, the first Tab only brings it to OK, so the same two Tabs end on Cancel.
    // The page names no default button, so Return has to find its only one.
    const std::vector<Case> cases{
        {"message, Return", [&] { Dialogs::showMessage ("Note", "Done."); }, {enter}, false, {}},
        {"OK/Cancel, Return", okCancel, {enter}, false, {"ok"}},
        {"OK/Cancel, Tab, Return", okCancel, {tab, enter}, false, {"cancel"}},
        {"OK/Cancel, Tab, Tab, Return", okCancel, {tab, tab, enter}, false, {"ok"}},
        {"OK/Cancel, Escape", okCancel, {escape}, false, {}},
        {"OK/Cancel, Return, focus behind", okCancel, {enter}, true, {"ok"}},
        {"OK/Cancel, Tab, Tab, Return, focus behind", okCancel, {tab, tab, enter}, true, {"cancel"}},
        {"text, Return", [&] { Dialogs::showTextInput ("Rename", "New name:", " Bass ", note); }, {enter}, false, {"Bass"}},
        {"number, Return", [&] { Dialogs::showNumericInput ("Tempo", "Enter tempo:", "120", 1.0, 0, note); },
         {enter}, false, {"120"}},
        {"page, Return", [&] { Dialogs::launchWindow (std::make_unique<OneButtonPage> (note), "Page", false, nullptr); },
         {enter}, true, {"apply"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        got.clear();
        c.open();
        ASSERT_EQ (openDialogs().size(), 1u);
        auto* window = openDialogs()[0];
        // Lets the focus messages of the opening window run first, so that they cannot undo the
        // focus change below.
        VirodadTest::pumpMessages (30);
        if (c.focusBehind)
            behind.grabKeyboardFocus();
        // A key may close and delete the window, so the loop checks this before each one instead
        // of using a dangling pointer.
        juce::Component::SafePointer<juce::Component> open (window);
        for (const auto& key : c.keys)
            if (open != nullptr)
                open->getPeer()->handleKeyPress (key);
        EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return openDialogs().empty(); }, 3000)) << "still open";
        VirodadTest::pumpMessages (10);
        EXPECT_EQ (got, c.expected);
        // A case that failed to close its dialog would otherwise break the count of one in the
        // next case as well.
        closeAll();
    }
}

// On a busy machine the window's own focus arrives after its default button
// took the keys; it hands them back, so Tab still starts from that button.
TEST_F (ThemedDialogs, TheWindowsLateFocusGoesBackToTheDefaultControl)
{
    std::vector<juce::String> got;
    Dialogs::showOkCancel ("Ask", "Proceed?", [&] (bool r) { got.push_back (r ? "ok" : "cancel"); });
    ASSERT_EQ (openDialogs().size(), 1u);
    auto* window = openDialogs()[0];
    VirodadTest::pumpMessages (30);
    window->grabKeyboardFocus();
    EXPECT_NE (juce::Component::getCurrentlyFocusedComponent(), window);
    juce::Component::SafePointer<juce::Component> open (window);
    // From OK, Tab goes to Cancel, Tab back to OK, and Return presses it. Had the focus stayed on
    // the window, the first Tab would only reach OK and the answer would be cancel.
    for (const auto& key : {juce::KeyPress (juce::KeyPress::tabKey), juce::KeyPress (juce::KeyPress::tabKey),
                            juce::KeyPress (juce::KeyPress::returnKey)})
        if (open != nullptr)
            open->getPeer()->handleKeyPress (key);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return openDialogs().empty(); }, 3000)) << "still open";
    EXPECT_EQ (got, std::vector<juce::String>{"ok"});
    closeAll();
}

TEST_F (ThemedDialogs, ClickOutsideDrawsTheAccentFrameFor450Ms)
{
    Dialogs::showMessage ("Note", "Something happened.");
    auto* window = openDialogs().at (0);
    EXPECT_FALSE (window->isFlashing());
    // JUCE calls this on a modal component when the user clicks elsewhere in the application; the
    // direct call needs no second window.
    window->inputAttemptWhenModal();
    EXPECT_TRUE (window->isFlashing());
    const auto accent = ThemePalette::instance().accent.primary;
    {
        const auto shot = window->createComponentSnapshot (window->getLocalBounds());
        // The middle of the top row lies on the frame, so it has the bare accent while flashing
        // and another colour afterwards.
        EXPECT_EQ (shot.getPixelAt (window->getWidth() / 2, 0).getARGB(), accent.getARGB());
    }
    VirodadTest::pumpMessages (Dialogs::GuardableDialogWindow::flashMs + 30);
    EXPECT_FALSE (window->isFlashing());
    const auto shot = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_NE (shot.getPixelAt (window->getWidth() / 2, 0).getARGB(), accent.getARGB());
}

TEST_F (ThemedDialogs, MessageDialogsLookThemed)
{
    Dialogs::showMessageWithDetails ("Load problems", "Some plug-ins could not be loaded.",
                                     "Missing: Foo.vst3\nMissing: Bar.clap\nCrashed: Baz.vst3\nTimed out: Qux.clap");
    auto* content = lastOpened<Dialogs::detail::MessageWithDetailsDialogContent>();
    ASSERT_NE (content, nullptr);
    VirodadTest::pumpMessages (30);
    auto* window = content->getTopLevelComponent();
    DialogTest::saveScreenshot (*window, "dialog-details");
    // The component paints the snapshot off screen, so other windows lying over the dialog cannot
    // change the pixels.
    const auto shot = window->createComponentSnapshot (window->getLocalBounds());
    // The title bar is the accent at half brightness.
    EXPECT_EQ (shot.getPixelAt (4, 4).getARGB(),
               ThemePalette::instance().accent.primary.withMultipliedBrightness (0.5f).getARGB());
    closeAll();
    Dialogs::showMessage ("Note", "Saved.");
    auto* message = lastOpened<Dialogs::detail::MessageDialogContent>();
    ASSERT_NE (message, nullptr);
    VirodadTest::pumpMessages (30);
    DialogTest::saveScreenshot (*message->getTopLevelComponent(), "dialog-message");
    EXPECT_EQ (message->okButton.getButtonText(), "OK");
}

TEST_F (ThemedDialogs, OverwritePromptNamesTheFileOnly)
{
    auto folder = juce::File::createTempFile ("overwrite");
    folder.createDirectory();
    const auto existing = folder.getChildFile ("Song.kelv");
    existing.replaceWithText ("x");

    std::vector<bool> answers;
    Dialogs::confirmOverwrite (folder.getChildFile ("missing.kelv"), [&] (bool r) { answers.push_back (r); });
    EXPECT_EQ (answers, (std::vector<bool>{true})); // before returning
    // A folder exists but is no file, so this too is answered on the spot and opens no dialog.
    Dialogs::confirmOverwrite (folder, [&] (bool r) { answers.push_back (r); });
    EXPECT_EQ (answers.size(), 2u);
    EXPECT_TRUE (openDialogs().empty());

    Dialogs::confirmOverwrite (existing, [&] (bool r) { answers.push_back (r); });
    auto* content = lastOpened<Dialogs::detail::OkCancelDialogContent>();
    ASSERT_NE (content, nullptr);
    // Only the file's own name appears, without the folder it lies in.
    EXPECT_EQ (content->message.getText(), "File \"Song.kelv\" exists.\n\nOverwrite?");
    EXPECT_EQ (content->getTopLevelComponent()->getName(), "File Exists");
    content->cancelButton.triggerClick();
    VirodadTest::pumpMessagesUntil ([&] { return answers.size() == 3; }, 3000);
    EXPECT_FALSE (answers.back());
    folder.deleteRecursively();
}

// Content that also implements CloseGuard: the dialog asks canClose() before it closes, and the
// test flips allow to change the answer.
struct RefusingContent : juce::Component, Dialogs::CloseGuard
{
    RefusingContent() { setSize (200, 100); }
    bool canClose() override { return allow; }
    bool allow = false;
};

TEST_F (ThemedDialogs, ACloseGuardCanRefuseTheCloseButtonAndEscape)
{
    auto* window = Dialogs::launchWindow (std::make_unique<RefusingContent>(), "Guarded", true, nullptr);
    ASSERT_NE (window, nullptr);
    auto* content = contentOf<RefusingContent> (window);
    window->closeButtonPressed();
    EXPECT_TRUE (window->isVisible());
    // True although nothing closes: a refused Escape is still consumed and is not passed on to
    // another component.
    EXPECT_TRUE (window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (window->isVisible());
    // The window owns this content, so it may be touched only until the close below succeeds.
    content->allow = true;
    window->closeButtonPressed();
    VirodadTest::pumpMessagesUntil ([] { return openDialogs().empty(); }, 3000);
    EXPECT_TRUE (openDialogs().empty());
}

TEST_F (ThemedDialogs, CentredOnAPointStaysInsideTheDisplay)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The centre is one pixel inside the lower right corner of the usable area, which would leave
    // about three quarters of the window outside. It has to be moved in, with at least 12 pixels
    // kept to every edge.
    auto* window = Dialogs::launchWindow (std::make_unique<Dialogs::detail::MessageDialogContent> ("Edge", ""),
                                          "Edge", false, nullptr, 28, area.getBottomRight() - juce::Point<int> (1, 1));
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (area.reduced (12).contains (window->getBounds()));
}
} // namespace
