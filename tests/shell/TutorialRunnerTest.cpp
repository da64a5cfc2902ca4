#include "Common/AppLog.h"
#include "ShellMaker.h"
#include "remote/tutorial/TutorialPlayer.h"
#include "shell/ops/TypingPianoKeys.h"
#include "shell/MainToolbar.h"
#include "Common/MidiTrafficLog.h"
#include "shell/AppShell.h"
#include "shell/ops/ShellKeyRouting.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
#include "shell/MidiController.h"
#include "shell/TutorialLessonIndex.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "widgets/ThemedDialogContents.h"
#include "widgets/tutorial/TutorialControlBar.h"
#include "widgets/tutorial/TutorialInputShield.h"
#include "shell/ShellTitleBar.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <thread>

// An embedded lesson played through the real window: started from the Help
// menu and the browser, behind its input shield, with its control bar;
// menus and keys held back while it runs, Escape and the stop button end it.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The open Yes/No question, if any.
Virodad::ThemedDialog::detail::OkCancelDialogContent* openQuestion()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (auto* c = dynamic_cast<Virodad::ThemedDialog::detail::OkCancelDialogContent*> (w->getContentComponent()))
                return c;
    return nullptr;
}

class TutorialRunner : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1400, 1000);
        pumpMessages (20);
        shell->handleMainWindowActiveChanged (true);
    }

    // The Help menu's Tutorial submenu: lesson names and their ids.
    std::vector<std::pair<juce::String, int>> tutorialItems()
    {
        std::vector<std::pair<juce::String, int>> items;
        const auto help = shell->getMenuForIndex (4, "Help");
        for (juce::PopupMenu::MenuItemIterator it (help); it.next();)
            if (it.getItem().text == "Tutorial" && it.getItem().subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*it.getItem().subMenu); sub.next();)
                    items.emplace_back (sub.getItem().text, sub.getItem().itemID);
        return items;
    }

    bool loaded() { return ! shell->getTutorialPlayer().steps.empty(); }
    bool running() { return shell->tutorialRunning.load(); }
    bool componentsGone() { return shell->getLessonControlBar() == nullptr && shell->getLessonInputShield() == nullptr; }

    // When the lesson's scene `n` (0 first) starts.
    double sceneStartMs (int n)
    {
        const auto& player = shell->getTutorialPlayer();
        for (size_t i = 0; i < player.steps.size(); ++i)
            if (player.steps[i].sceneStart && n-- == 0)
                return player.startTimes[i];
        return player.totalMs;
    }

    // The lesson steps that failed while `work` ran, as the log has them.
    template <typename Work>
    juce::StringArray tutorialFailures (Work&& work)
    {
        const auto previousLog = Virodad::AppLog::getLogFile();
        const auto logFile = juce::File::createTempFile ("log");
        Virodad::AppLog::setLogFile (logFile);
        work();
        Virodad::AppLog::setLogFile (previousLog);
        juce::StringArray failures;
        for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
            if (line.contains ("[Tutorial] '"))
                failures.add (line.fromFirstOccurrenceOf ("[Tutorial] ", true, false));
        logFile.deleteFile();
        return failures;
    }
};

TEST_F (TutorialRunner, TheHelpMenuStartsALessonThatHoldsMenusAndKeysUntilEscape)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    const auto items = tutorialItems();
    ASSERT_EQ (items.size(), lessons.size());
    ASSERT_GE (items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ (items[i].first, lessons[i].name);
    ASSERT_FALSE (shell->getStore().getState().isDirty) << "a clean project starts without a question";

    // A piano key held when the lesson starts ends with the start.
    ASSERT_TRUE (shell->keyPressed (juce::KeyPress ('q', {}, 0)));
    ASSERT_EQ (shell->getTypingPiano().heldCount (60), 1);
    shell->menuItemSelected (items[0].second, 4);
    ASSERT_TRUE (running());
    EXPECT_EQ (shell->getTypingPiano().heldCount (60), 0);
    auto* bar = shell->getLessonControlBar();
    auto* shield = shell->getLessonInputShield();
    ASSERT_NE (bar, nullptr);
    ASSERT_NE (shield, nullptr);
    EXPECT_EQ (shield->getBounds(), shell->getLocalBounds());
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> ((shell->getWidth() - 832) / 2, shell->getHeight() - 56, 832, 46));
    EXPECT_FALSE (loaded()) << "the first step waits 400 ms";

    for (int index = 0; index < 5; ++index)
    {
        const auto menu = shell->getMenuForIndex (index, shell->getMenuBarNames()[index]);
        ASSERT_EQ (menu.getNumItems(), 1);
        juce::PopupMenu::MenuItemIterator it (menu);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, "Unavailable during tutorial");
        EXPECT_FALSE (it.getItem().isEnabled);
    }
    const bool browserShown = shell->isBrowserVisible();
    shell->menuItemSelected (848, 2);
    EXPECT_EQ (shell->isBrowserVisible(), browserShown) << "menu ids do nothing meanwhile";

    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded(); }, 3000));
    EXPECT_TRUE (shell->getTutorialPlayer().playing);
    ASSERT_NE (shell->getTutorialOverlay(), nullptr);
    if (! shield->hasKeyboardFocus (false))
    {
        // Another test's window on the shared display held the focus when the shield asked for it:
        // the shield must have the keys once this window is active again (the program's window
        // tells the shell when it is).
        if (! shell->getPeer()->isFocused())
            shell->getPeer()->grabFocus();
        pumpMessagesUntil ([&] { return shell->getPeer()->isFocused(); }, 2000);
        shell->handleMainWindowActiveChanged (true);
    }
    EXPECT_TRUE (shield->hasKeyboardFocus (false)) << "the shield has the keys";
    if (shell->getPeer()->isFocused())
    {
        // The keys moved elsewhere in the window, which then went away and came back: the shield has them again.
        shell->grabKeyboardFocus();
        shell->handleMainWindowActiveChanged (false);
        shell->handleMainWindowActiveChanged (true);
        EXPECT_TRUE (shield->hasKeyboardFocus (false)) << "the shield has the keys again";
    }

    // Every key is consumed: space does not start the transport, a piano key plays nothing.
    const bool playing = shell->getStore().getState().transport.playing;
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress (' ')));
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('a'), shell.get()));
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (shield->keyPressed (juce::KeyPress ('s')));
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('q', {}, 0)));
    EXPECT_EQ (shell->getLastKeyStage(), Virodad::ShellKeyStage::tutorial);
    EXPECT_EQ (shell->getTypingPiano().heldCount (60), 0) << "the piano plays nothing";
    pumpMessages (30);
    EXPECT_EQ (shell->getStore().getState().transport.playing, playing);
    EXPECT_TRUE (running());

    // Only the title bar's background and window buttons let a click through.
    EXPECT_TRUE (shield->hitTest (shell->getWidth() / 2, shell->getHeight() / 2)) << "the shield takes the click";
    auto* titleBar = shell->getTitleBar();
    ASSERT_NE (titleBar, nullptr);
    {
        // The bar's bare background moves the window: it passes.
        juce::Point<int> background;
        for (int x = 0; x < titleBar->getWidth() && background.isOrigin(); x += 4)
            if (titleBar->getComponentAt (x, titleBar->getHeight() / 2) == titleBar)
                background = shell->getLocalPoint (titleBar, juce::Point<int> (x, titleBar->getHeight() / 2));
        ASSERT_FALSE (background.isOrigin());
        EXPECT_TRUE (shell->tutorialClickPassesThrough (background));
        EXPECT_FALSE (shield->hitTest (background.x, background.y));
        const auto menuCentre = shell->getLocalArea (&titleBar->getMenuBar(), titleBar->getMenuBar().getLocalBounds()).getCentre();
        EXPECT_FALSE (shell->tutorialClickPassesThrough (menuCentre)) << "the menu stays blocked";
        const auto toggle = shell->getLocalArea (&titleBar->getBrowserToggle(), titleBar->getBrowserToggle().getLocalBounds()).getCentre();
        EXPECT_FALSE (shell->tutorialClickPassesThrough (toggle)) << "so do the panel buttons";
    }
    EXPECT_FALSE (shell->tutorialClickPassesThrough (shell->getLocalBounds().getCentre()));

    EXPECT_TRUE (shell->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (running());
    EXPECT_FALSE (shell->getTutorialPlayer().playing);
    EXPECT_FALSE (shell->getTutorialPlayer().isTimerRunning());
    EXPECT_TRUE (shell->getTutorialPlayer().steps.empty());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
    EXPECT_GT (shell->getMenuForIndex (0, "File").getNumItems(), 1) << "the menus are back";
    EXPECT_FALSE (shell->getTutorialOverlay()->isBusy()) << "the overlay cleared";
}

// A lesson holds back the keys of the main window and of its popped-out tabs;
// another window of the program (a plug-in editor) keeps its own, and its
// Escape does not end the lesson.
TEST_F (TutorialRunner, AnotherWindowsKeysPassALessonAndItsEscapeLeavesTheLessonRunning)
{
    const auto items = tutorialItems();
    ASSERT_FALSE (items.empty());
    shell->menuItemSelected (items[0].second, 4);
    ASSERT_TRUE (running());

    juce::Component editorWindow;
    editorWindow.setSize (200, 120);
    editorWindow.addToDesktop (0);
    shell->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &editorWindow);
    EXPECT_NE (shell->getLastKeyStage(), Virodad::ShellKeyStage::tutorial);
    EXPECT_TRUE (running()) << "the other window's Escape is not the lesson's";

    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('a'), shell.get()));
    EXPECT_EQ (shell->getLastKeyStage(), Virodad::ShellKeyStage::tutorial) << "the main window's keys stay held";
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (running());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
}

TEST_F (TutorialRunner, UnsavedChangesAreAskedAboutFirst)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    ASSERT_TRUE (ok (run ("transport.setTempo", R"({"bpm": 97})")));
    ASSERT_TRUE (shell->getStore().getState().isDirty);
    for (const bool yes : {false, true})
    {
        shell->startTutorialWithConfirm (lessons[0].name);
        ASSERT_TRUE (pumpMessagesUntil ([] { return openQuestion() != nullptr; }, 3000));
        auto* question = openQuestion();
        EXPECT_EQ (question->message.getText(), "This starts a new project so the tutorial begins from a clean state.\n"
                                                "Any unsaved changes will be lost. Continue?");
        EXPECT_EQ (question->okButton.getButtonText(), "Yes");
        EXPECT_EQ (question->cancelButton.getButtonText(), "No");
        EXPECT_EQ (question->getTopLevelComponent()->getName(), "Start Tutorial");
        EXPECT_FALSE (running()) << "nothing starts before the answer";
        question->finish (yes);
        pumpMessagesUntil ([] { return openQuestion() == nullptr; }, 3000);
        EXPECT_EQ (running(), yes);
        EXPECT_EQ (shell->getStore().getState().project.bpm == 97.0, ! yes)
            << "No keeps the project, Yes starts a new one";
    }
    shell->stopTutorial();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
}

// While a lesson runs, a MIDI keyboard is not heard: nothing is logged or
// played, only what ends a note held from before reaches the instrument;
// after the lesson the keyboard is heard again.
TEST_F (TutorialRunner, ALessonTakesNoMidiFromTheKeyboard)
{
    auto* controller = shell->getMidiController();
    ASSERT_NE (controller, nullptr);
    const auto fromKeyboard = [&] (std::initializer_list<juce::MidiMessage> messages)
    {
        std::thread input ([&]
                           {
                               for (const auto& m : messages)
                                   controller->onMessageFromDevice (m, "Keys", 2);
                           });
        input.join();
        pumpMessages (5);
    };
    const auto queued = [&]
    {
        const juce::ScopedLock sl (engine.deviceMidiQueue.lock);
        juce::StringArray out;
        for (const auto& e : engine.deviceMidiQueue.pendingLocked())
            out.add (e.message.getDescription());
        engine.deviceMidiQueue.pendingLocked().clear();
        return out.joinIntoString ("; ");
    };
    const auto lessons = Virodad::loadTutorialLessonIndex();
    ASSERT_FALSE (lessons.empty());
    Virodad::TestHostIo::midiTrafficLog().clear();
    fromKeyboard ({juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90)});
    ASSERT_EQ (Virodad::TestHostIo::midiTrafficLog().snapshot().size(), 1u);
    queued();

    shell->startTutorialByName (lessons[0].name);
    ASSERT_TRUE (running());
    queued(); // what the lesson's start sends of its own
    fromKeyboard ({juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), juce::MidiMessage::controllerEvent (1, 74, 5),
                   juce::MidiMessage::noteOff (1, 62)});
    EXPECT_EQ (Virodad::TestHostIo::midiTrafficLog().snapshot().size(), 1u) << "a lesson's keyboard input was logged";
    EXPECT_EQ (queued(), "Note off D3 Velocity 0 Channel 1");

    shell->stopTutorial();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
    queued();
    fromKeyboard ({juce::MidiMessage::noteOn (1, 65, (juce::uint8) 90)});
    EXPECT_EQ (Virodad::TestHostIo::midiTrafficLog().snapshot().size(), 2u);
    EXPECT_EQ (queued(), "Note on F3 Velocity 90 Channel 1");
}

TEST_F (TutorialRunner, StoppedWithinTheFirst400MsNothingPlays)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    ASSERT_FALSE (lessons.empty());
    shell->startTutorialByName (lessons[1].name);
    ASSERT_TRUE (running());
    shell->getLessonInputShield()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (running());
    // A second lesson started at once is not disturbed by the first one's tails.
    shell->startTutorialByName (lessons[0].name);
    pumpMessages (600);
    EXPECT_TRUE (running());
    EXPECT_NE (shell->getLessonControlBar(), nullptr);
    ASSERT_TRUE (loaded());
    // A lesson started over a running one: the old steps stop at once, the new ones load.
    const auto firstSteps = shell->getTutorialPlayer().steps.size();
    shell->startTutorialByName (lessons[1].name);
    EXPECT_FALSE (loaded());
    EXPECT_FALSE (shell->getTutorialPlayer().isTimerRunning());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded(); }, 3000));
    EXPECT_NE (shell->getTutorialPlayer().steps.size(), firstSteps);
    shell->stopTutorial();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
    pumpMessages (500);
    EXPECT_FALSE (loaded());

    shell->startTutorialByName ("No Such Lesson");
    EXPECT_FALSE (running()) << "an unknown name does nothing";
}

TEST_F (TutorialRunner, ALessonRunsOutAndTheStopButtonEndsOneAtTheEnd)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    auto& player = shell->getTutorialPlayer();
    // Started from the browser's tutorial item, as its click does.
    auto& browser = shell->getBrowserPanel();
    ASSERT_TRUE (browser.onTutorialClicked);
    const auto& routing = lessons[9];
    ASSERT_EQ (routing.name, "Routing: Using a Bus");
    browser.onTutorialClicked (routing.name);
    EXPECT_FALSE (running()) << "the lesson starts from a later message, not inside the browser's click";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return running(); }, 3000));
    EXPECT_EQ (shell->getActivePanel(), 1) << "the browser is the active panel";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded(); }, 3000));

    // Jump to the last step; at 5x its pause runs out in a few frames and the lesson ends itself.
    // The skipped steps run at once, and every one of them finds its target.
    player.changeSpeed (5.0);
    const auto failures = tutorialFailures ([&] { player.seekToMs (player.startTimes[player.steps.size() - 1]); });
    EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString ("\n");
    EXPECT_FALSE (shell->isRoutingViewShown()) << "the last scene goes back to the tracks";
    const auto& tracks = shell->getStore().getState().tracks;
    ASSERT_EQ (tracks.size(), 3u) << "the two tracks and the bus the lesson made";
    EXPECT_EQ (tracks[0].name + "," + tracks[1].name + "," + tracks[2].name, "Keys,Bass,Room");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! running(); }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
    EXPECT_EQ (player.speed, 5.0) << "the speed is kept for the next lesson";

    shell->startTutorialByName (routing.name);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded(); }, 3000));
    auto* bar = shell->getLessonControlBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getSpeedButton().getButtonText(), "5x");

    // Paused, a seek runs the skipped steps and nothing else: the first scene
    // makes its tracks and bus. With them gone the connecting drag has nothing
    // to start from; that step is logged with its parameters as the script
    // gave them (unscaled at 5x) and the lesson goes on.
    bar->onPlayPauseClicked();
    ASSERT_TRUE (player.paused);
    player.seekToMs (sceneStartMs (1));
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 3u);
    ASSERT_TRUE (ok (run ("track.deleteAll")));
    // Next scene until the end: the bar stays and shows the total time.
    const auto failures2 = tutorialFailures ([&] {
        bar->onPlayPauseClicked();
        for (int i = 0; i < 50 && player.playing; ++i)
            bar->onNextSceneClicked();
    });
    for (const auto& line : failures2)
    {
        EXPECT_TRUE (line.startsWith ("[Tutorial] '" + routing.name + "': ")) << line;
        EXPECT_TRUE (line.contains ("} failed: ")) << line;
    }
    EXPECT_TRUE (failures2.contains (R"([Tutorial] ')" + routing.name + R"(': routing.gesture {"from": "routing/port/track:0/output", "to": "routing/port/bus:2/audio-in", "approachMs": 1300, "holdMs": 585, "durationMs": 1820, "settleMs": 455} failed: from anchor not found on screen: routing/port/track:0/output)"))
        << failures2.joinIntoString ("\n");
    EXPECT_FALSE (player.playing);
    EXPECT_TRUE (running());
    EXPECT_EQ (bar->getTimeText().fromLastOccurrenceOf (" / ", false, false), bar->getTimeText().upToFirstOccurrenceOf (" / ", false, false));
    bar->mouseDown (VirodadTest::mouseEventOn (*bar, bar->getStopArea().getCentre()));
    EXPECT_FALSE (running());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
}

TEST_F (TutorialRunner, RestartWhilePausedMakesANewProjectWithoutAskingAndStaysPaused)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    auto& player = shell->getTutorialPlayer();
    shell->startTutorialByName (lessons[0].name);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded(); }, 3000));
    auto* bar = shell->getLessonControlBar();
    ASSERT_NE (bar, nullptr);
    bar->onPlayPauseClicked();
    ASSERT_TRUE (player.paused);
    bar->onNextSceneClicked();
    EXPECT_TRUE (player.pending) << "the landing step waits for play";
    ASSERT_TRUE (ok (run ("transport.setTempo", R"({"bpm": 97})")));
    ASSERT_TRUE (shell->getStore().getState().isDirty);

    bar->onRestartClicked();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "no question";
    EXPECT_EQ (shell->getStore().getState().project.bpm, 120.0) << "a new project";
    EXPECT_EQ (player.index, 0);
    EXPECT_TRUE (player.paused);
    EXPECT_TRUE (player.pending);
    EXPECT_EQ (player.getElapsedMs(), 0.0);
    bar->onPlayPauseClicked();
    EXPECT_FALSE (player.pending);
    EXPECT_TRUE (player.isTimerRunning());
    shell->stopTutorial();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return componentsGone(); }, 2000));
}

TEST_F (TutorialRunner, ThePausedLessonFlashesAroundItsBar)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    auto& player = shell->getTutorialPlayer();
    player.changeSpeed (1.0);
    shell->startTutorialByName (lessons[0].name);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded(); }, 3000));
    player.togglePause();
    player.seekToMs (2000.0);
    run ("tutorial.clear", R"({"all": true})");
    pumpMessages (100);
    auto* shield = shell->getLessonInputShield();
    ASSERT_NE (shield, nullptr);
    shield->mouseDown (VirodadTest::mouseEventOn (*shield, {300, 300}));
    const auto top = shell->getToolbar().toolbarBackground.getBottom();
    const auto image = shell->createComponentSnapshot (shell->getLocalBounds().withTrimmedTop (top));
    const auto file = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden/tutorial_lesson_paused.png");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, file));
    shell->stopTutorial();
    pumpMessages (20);
}
// A lesson's gestures are placed for the tracks at their first zoom, from the
// start of the song: a lesson begins there whatever the user zoomed or
// scrolled to, and so does its restart.
TEST_F (TutorialRunner, ALessonStartsAtTheFirstZoomFromTheSongsStart)
{
    auto& panel = shell->getArrangementPanel();
    const auto zoomAway = [&] {
        panel.setZoomAndScroll (1.25, 0);
        panel.setZoomAndScroll (60.0, 900);
        pumpMessages (5);
        ASSERT_NEAR (panel.getPixelsPerBeat(), 60.0, 1e-6);
        ASSERT_GT (panel.getLanesViewport().getViewPositionX(), 0);
    };
    zoomAway();
    shell->startTutorialByName ("Audio Clips: The Basics");
    ASSERT_TRUE (running());
    EXPECT_NEAR (panel.getPixelsPerBeat(), 20.0, 1e-6);
    EXPECT_EQ (panel.getLanesViewport().getViewPositionX(), 0);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return loaded(); }, 3000));
    zoomAway();
    shell->getTutorialPlayer().restart();
    pumpMessages (5);
    EXPECT_NEAR (panel.getPixelsPerBeat(), 20.0, 1e-6) << "restarted";
    EXPECT_EQ (panel.getLanesViewport().getViewPositionX(), 0) << "restarted";
    shell->stopTutorial();
    pumpMessages (20);
}
} // namespace
