/*
 * Drives a real shell window through the "tutorial.prepareLayout" command and through resets of
 * the tutorial's visuals. A test first puts panels, lanes, tabs or searches into a state the
 * lesson cannot use, then runs the command and compares the list of changes in its reply with the
 * window itself. Some tests run the command again with the same needs and expect an empty list, so
 * the preparation must be repeatable. The gesture tests start a slow hover or call the phase
 * callback directly, then look at the overlay. Messages are pumped between steps because much of
 * the window's work lands after the call that asked for it.
 */
#include "ShellMaker.h"
#include "widgets/CommandSet.h"
#include "shell/MainToolbar.h"
#include "shell/AppShell.h"
#include "shell/ops/TutorialGestureTypes.h"
#include "shell/ShellTabStrip.h"
#include "shell/TutorialLessonIndex.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

// The embedded lessons, "tutorial.prepareLayout" on the real window, and
// resetting the tutorial's visuals.
namespace
{
using VirodadTest::pumpMessages;

class TutorialLayout : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1400, 1000);
        pumpMessages (20);
    }

    // Takes the command's parameters as raw JSON and returns the names in the reply's "changed"
    // array. A reply without that array gives an empty list, the same as nothing changed, so the
    // reply's success is checked separately. That check does not stop the test.
    juce::StringArray changedBy (const juce::String& params)
    {
        const auto reply = run ("tutorial.prepareLayout", params);
        EXPECT_TRUE (ok (reply)) << juce::JSON::toString (reply);
        juce::StringArray changed;
        if (const auto* list = reply["data"]["changed"].getArray())
            for (const auto& entry : *list)
                changed.add (entry.toString());
        return changed;
    }

    // The command flips the lane and has no "hide" form, so callers test isLaneVisible first; a
    // blind call could show a lane that was meant to be hidden.
    void toggleLane (const char* commandId) { shell->getMainCommands().execute (commandId); }
};

TEST_F (TutorialLayout, TheLessonIndexListsTheEmbeddedLessonsInOrder)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    juce::StringArray names;
    // Name and order go into one string per lesson, such as "Mixer: The Basics@50", so a single
    // comparison covers the titles, the order numbers, the count and the sequence.
    for (const auto& lesson : lessons)
        names.add (lesson.name + "@" + juce::String (lesson.order));
    EXPECT_EQ (names.joinIntoString (", "),
               "Getting Started: Main Controls@10, Beats: The Basics@20, Piano Roll: The Basics@30, "
               "Audio Clips: The Basics@40, Mixer: The Basics@50, Synth: Designing a Sound@60, "
               "Automation: The Basics@70, Lanes: The Basics@75, Modulation: How Modulators Work@80, "
               "Routing: Using a Bus@90, Instruments: Terrain@100, Instruments: Water@110");
    // Every lesson starts with what it needs known.
    const auto tour = Virodad::parseTutorialLessonScenes (juce::JSON::parse (lessons[0].json));
    // The tests pick lessons by position in the index: 0 is the main controls tour, 4 the mixer, 7
    // the lanes and 9 the routing lesson. A lesson inserted before one of these shifts the numbers
    // used throughout.
    EXPECT_TRUE (tour.browser);
    EXPECT_FALSE (tour.routingTab);
    EXPECT_EQ (tour.bottomTabs.joinIntoString (","), "Content,Mixer,Rack");
    const auto routing = Virodad::parseTutorialLessonScenes (juce::JSON::parse (lessons[9].json));
    EXPECT_FALSE (routing.browser);
    EXPECT_TRUE (routing.routingTab);
    EXPECT_EQ (routing.bottomTabs.joinIntoString (","), "Content,Mixer");
    EXPECT_EQ (Virodad::parseTutorialLessonScenes (juce::JSON::parse (lessons[7].json)).lanes.joinIntoString (","),
               "ruler,markers,signatures,tempo,harmony");
}

// A sample folder left open inside the closed Samples root counts as open:
// the lesson's layout closes it, so the root opens on a collapsed tree.
TEST_F (TutorialLayout, AFolderLeftOpenInsideAClosedOneIsClosedToo)
{
    const auto lesson = Virodad::loadTutorialLessonIndex()[0].json;
    auto& panel = shell->getBrowserPanel();
    const auto loops = panel.getUserSamplesFolder().getChildFile ("Loops");
    ASSERT_TRUE (loops.createDirectory());
    {
        // The inner scope destroys the writer before the tree is rebuilt, which completes the WAV
        // header and closes the file. The sound is 441 silent samples at 44100 Hz, or 10 ms.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (
            wav.createWriterFor (new juce::FileOutputStream (loops.getChildFile ("Hit.wav")), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (w, nullptr);
        juce::AudioBuffer<float> silence (1, 441);
        silence.clear();
        w->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    // A first preparation settles the rest of the window, so the later call starts from a prepared
    // layout in which the test has only changed the folders.
    changedBy ("{\"lesson\": " + lesson + "}");
    panel.rebuildTree();
    pumpMessages (20);
    juce::TreeViewItem* samples = nullptr;
    // The tree items are looked up by unique name after the rebuild, so no pointer from before it
    // is used.
    auto* root = panel.getTree().getRootItem();
    for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
        if (root->getSubItem (i)->getUniqueName() == "samples-root")
            samples = root->getSubItem (i);
    ASSERT_NE (samples, nullptr);
    // The root is opened, and messages pumped, before its children are searched for the new
    // folder.
    samples->setOpen (true);
    pumpMessages (20);
    juce::TreeViewItem* folder = nullptr;
    for (int i = 0; i < samples->getNumSubItems(); ++i)
        if (samples->getSubItem (i)->getUniqueName().contains ("Loops"))
            folder = samples->getSubItem (i);
    ASSERT_NE (folder, nullptr);
    folder->setOpen (true);
    // Closing only the parent leaves the child's own open flag set, which is the hidden state this
    // test is about; the assertion on isOpen confirms it before the command runs.
    samples->setOpen (false);
    panel.getTree().getViewport()->setViewPosition (0, 0);
    pumpMessages (20);
    ASSERT_TRUE (folder->isOpen());
    // The list is searched for this one entry and not compared whole, so other changes reported in
    // the same call do not matter here.
    EXPECT_TRUE (changedBy ("{\"lesson\": " + lesson + "}").contains ("browser folders closed"));
}

// A lesson needing the browser finds it hidden, the routing graph in the tracks
// area and a search in the browser; one needing the ruler lanes finds them hidden.
TEST_F (TutorialLayout, ALessonsPanelsAreShownBeforeItStarts)
{
    const auto lesson = Virodad::loadTutorialLessonIndex()[0].json;
    const auto lanesLesson = Virodad::loadTutorialLessonIndex()[7].json;
    if (shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    shell->setBottomPanelVisible (false);
    shell->showRoutingView (true);
    ASSERT_TRUE (shell->isRoutingViewShown());
    // Lane 3 is the one the tempo command flips and lane 1 the one the marker command flips; the
    // assertion after both confirms that pairing.
    if (shell->isLaneVisible (3))
        toggleLane ("view.toggleTempoLane");
    if (shell->isLaneVisible (1))
        toggleLane ("view.toggleMarkerLane");
    ASSERT_FALSE (shell->isLaneVisible (3) || shell->isLaneVisible (1));
    // A word no device, description or sample holds: the search opens no folder.
    shell->getBrowserPanel().getSearchBox().setText ("xylo", true);
    // The search box acts only after its debounce time, so the wait goes 100 ms past it. With a
    // shorter wait the search might not be in force when the layout is prepared.
    pumpMessages (BrowserPanel::searchDebounceMs + 100);
    // Read before the command runs, so the later comparison shows that bringing back the bottom
    // panel did not change the selected tab.
    const auto selectedTab = shell->getBottomTabs().getCurrentTabName();
    shell->setActivePanel (0);

    const auto changed = changedBy ("{\"lesson\": " + lesson + "}");
    // The order of the entries is part of the expectation: the tracks view comes first and the
    // bottom panel last.
    EXPECT_EQ (changed.joinIntoString ("; "), "tracks view; browser; browser search cleared; bottom panel");
    // The signature and harmony lanes are reported although the test hid only the tempo and marker
    // lanes. The ruler, which the lesson also asks for, is missing from the list because it needed
    // no change.
    EXPECT_EQ (changedBy ("{\"lesson\": " + lanesLesson + "}").joinIntoString ("; "), "lane markers; lane signatures; lane tempo; lane harmony");
    EXPECT_TRUE (shell->isBrowserVisible());
    EXPECT_TRUE (shell->isBottomPanelVisible());
    EXPECT_FALSE (shell->isRoutingViewShown());
    EXPECT_TRUE (shell->isLaneVisible (3) && shell->isLaneVisible (1));
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), selectedTab) << "the user's tab stays selected";
    EXPECT_EQ (shell->getActivePanelName(), "tracks") << "the shown browser does not take the focus";
    EXPECT_TRUE (shell->getBrowserPanel().getSearchText().isEmpty());

    // The second call finds nothing to change.
    EXPECT_EQ (changedBy ("{\"lesson\": " + lesson + "}").joinIntoString ("; "), "");
    EXPECT_EQ (changedBy ("{\"lesson\": " + lanesLesson + "}").joinIntoString ("; "), "");

    // The window as the lesson's first scene finds it, below the toolbar's live
    // meters: the tracks area the user works in holds the keys. The display's
    // activation of the window can come late on a loaded machine and move
    // them, so the picture is kept only while they stay.
    auto& arrangement = shell->getArrangementPanel();
    juce::Image image;
    // Up to three tries, each waiting at most two seconds for the focus. A try that never gets the
    // focus, or loses it while the picture is drawn, leaves the image null and the loop goes round
    // again.
    for (int attempt = 0; attempt < 3 && image.isNull(); ++attempt)
    {
        arrangement.grabKeyboardFocus();
        if (!VirodadTest::pumpMessagesUntil ([&] { return arrangement.hasKeyboardFocus (true); }, 2000))
            continue;
        pumpMessages (50);
        auto picture = shell->createComponentSnapshot (shell->getLocalBounds().withTrimmedTop (shell->getToolbar().toolbarBackground.getBottom()));
        // Checked a second time after the snapshot, since the focus can move during the 50 ms of
        // pumping or the drawing.
        if (arrangement.hasKeyboardFocus (true))
            image = picture;
    }
    ASSERT_FALSE (image.isNull()) << "the tracks area does not keep the keys";
    EXPECT_EQ (shell->getActivePanelName(), "tracks");
    const auto file = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden/tutorial_layout_prepared.png");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, file));
}

TEST_F (TutorialLayout, TheObjectFormDocksTabsAndLeavesUnneededPanelsAlone)
{
    // The browser's search stays when the layout does not need the browser.
    if (! shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    // A word no device, description or sample holds: the search opens no folder.
    shell->getBrowserPanel().getSearchBox().setText ("xylo", true);
    pumpMessages (BrowserPanel::searchDebounceMs + 100);
    ASSERT_TRUE (shell->popOutCurrentBottomTab());
    const auto outside = shell->listPoppedOutTabs();
    ASSERT_EQ (outside.size(), 1);
    // A popped-out entry has a prefix, a colon and then the tab's name; the part after the first
    // colon is what the command expects. Without a colon the result would be an empty string.
    const auto tabName = outside[0].fromFirstOccurrenceOf (":", false, false);
    shell->getArrangementPanel().onOpenInWindow();
    ASSERT_TRUE (shell->isTabPoppedOut ("Routing"));
    if (shell->isLaneVisible (3))
        toggleLane ("view.toggleTempoLane");

    // The tab's name is spliced between two raw string pieces to form the JSON. "Nowhere" and
    // "velocity" match nothing the command changes, so neither appears in the expected list.
    const auto changed = changedBy (R"({"routingTab": true, "bottomTabs": [")" + tabName + R"(", "Nowhere"], "lanes": ["tempo", "velocity"]})");
    EXPECT_EQ (changed.joinIntoString ("; "), "dock Routing; tracks view; lane tempo; dock " + tabName);
    EXPECT_FALSE (shell->isRoutingViewShown());
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());
    EXPECT_EQ (shell->getBrowserPanel().getSearchText(), "xylo");
}

// A closed tab the lesson needs comes back without taking the user's tab away;
// a tab that cannot be closed is never made up.
TEST_F (TutorialLayout, AClosedTabTheLessonNeedsIsReopenedBehindTheSelectedTab)
{
    shell->setBottomTabClosed ("Mixer", true);
    shell->setBottomTabClosed ("Inputs", true);
    ASSERT_FALSE (shell->isBottomTabOpen ("Mixer"));
    auto& tabs = shell->getBottomTabs();
    // Asserted first because indexOfTab returns -1 for a missing tab, and selecting index -1 would
    // leave no tab selected.
    ASSERT_GE (tabs.indexOfTab ("Rack"), 0);
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    // Counted after both tabs are closed, so the later "before + 1" shows that Mixer alone came
    // back.
    const auto before = tabs.getTabNames().size();

    const auto lesson = Virodad::loadTutorialLessonIndex()[4].json;
    EXPECT_EQ (changedBy ("{\"lesson\": " + lesson + "}").joinIntoString ("; "), "show Mixer");
    EXPECT_TRUE (shell->isBottomTabOpen ("Mixer"));
    EXPECT_FALSE (shell->isBottomTabOpen ("Inputs")) << "not needed, stays closed";
    EXPECT_EQ (tabs.getCurrentTabName(), "Rack");
    EXPECT_EQ (tabs.getTabNames().size(), before + 1);

    // Three names are asked for and one change is reported: neither "Routing" nor "Nowhere" yields
    // an entry, and no tab is created for the latter.
    EXPECT_EQ (changedBy (R"({"bottomTabs": ["Inputs", "Routing", "Nowhere"]})").joinIntoString ("; "), "show Inputs");
    EXPECT_EQ (tabs.getCurrentTabName(), "Rack");
    EXPECT_EQ (tabs.indexOfTab ("Nowhere"), -1);
    EXPECT_EQ (changedBy (R"({"bottomTabs": ["Inputs", "Mixer"]})").joinIntoString ("; "), "");
}

TEST_F (TutorialLayout, ResettingTheTutorialStopsTheGestureAndClearsItsMarks)
{
    // Run before anything has made an overlay, so a reset that created one just to clear it would
    // be caught.
    shell->resetTutorialUi();
    EXPECT_EQ (shell->getTutorialOverlay(), nullptr) << "nothing to reset makes no overlay";

    // The two-second approach keeps the gesture under way through the 50 ms of pumping below, so
    // the reset meets it in the middle.
    ASSERT_TRUE (ok (run ("ui.gesture", R"({"from": "transport/play", "kind": "hover", "approachMs": 2000})")));
    ASSERT_TRUE (shell->isTutorialGestureRunning());
    juce::PopupMenu menu;
    menu.addItem (1, "Quantize Options");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({200, 200, 10, 10}));
    pumpMessages (50);
    EXPECT_TRUE (Virodad::isTutorialOverlayShowing()) << "the process-wide view sees the gesture";
    shell->resetTutorialUi();
    EXPECT_FALSE (shell->isTutorialGestureRunning());
    pumpMessages (50);
    // dismissAllActiveMenus returns true when it had a menu to close, so false shows that the
    // reset had already closed it.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "no menu is left open";
    ASSERT_TRUE (ok (run ("tutorial.clear", R"({"all": true})")));
    EXPECT_FALSE (shell->getTutorialOverlay()->isBusy());
    EXPECT_FALSE (Virodad::isTutorialOverlayShowing());
}

// The phase callback mirrors a gesture on the overlay, and only while its target lives.
TEST_F (TutorialLayout, GesturePhasesShowRingsOnlyForPressesOfALiveTarget)
{
    using Gesture = Virodad::SyntheticPointerGesture;
    auto& overlay = shell->ensureTutorialOverlay();
    EXPECT_EQ (&shell->ensureTutorialOverlay(), &overlay) << "one overlay";
    int overlays = 0;
    for (auto* child : shell->getChildren())
        overlays += dynamic_cast<Virodad::TutorialOverlay*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (overlays, 1);

    // Held by a unique_ptr so that the test can delete the target halfway and then send phases for
    // it.
    auto target = std::make_unique<juce::Component>();
    shell->addAndMakeVisible (*target);
    target->setBounds (100, 100, 50, 20);
    // The feedback is filled in by hand and passed to the static callback, so the phases arrive in
    // a fixed order with no gesture or timer running.
    AppShell::TutorialGestureFeedback feedback;
    feedback.shell = shell.get();
    feedback.target = target.get();
    feedback.firstCaption = {"Hover here"};
    feedback.hoverOnly = true;
    feedback.arrivalPulse = true;

    // Positions are relative to the target: (5, 5) in a component at (100, 100) must come out as
    // (105, 105) in the shell.
    AppShell::onTutorialGesturePhase (feedback, Gesture::arrived, {5.0f, 5.0f});
    EXPECT_EQ (overlay.getPointerPosition(), juce::Point<float> (105.0f, 105.0f)) << "in the shell's coordinates";
    EXPECT_EQ (overlay.getCaptionLines(), juce::StringArray ("Hover here"));
    EXPECT_TRUE (overlay.isArrivalPulseActive());
    AppShell::onTutorialGesturePhase (feedback, Gesture::pressed, {6.0f, 6.0f});
    AppShell::onTutorialGesturePhase (feedback, Gesture::released, {6.0f, 6.0f});
    EXPECT_TRUE (overlay.isHoverMarkShown());
    EXPECT_FALSE (overlay.isPressShown() || overlay.isReleaseShown()) << "a hover presses nothing";
    AppShell::onTutorialGesturePhase (feedback, Gesture::finished, {6.0f, 6.0f});
    EXPECT_TRUE (overlay.getCaptionLines().isEmpty());
    // The caption's lines go at once, while a fade start time stays set for the drawing that
    // follows.
    EXPECT_GT (overlay.getCaptionFadeStart(), 0.0);

    feedback.hoverOnly = false;
    AppShell::onTutorialGesturePhase (feedback, Gesture::pressed, {10.0f, 10.0f});
    EXPECT_TRUE (overlay.isPressShown());
    AppShell::onTutorialGesturePhase (feedback, Gesture::released, {10.0f, 10.0f});
    EXPECT_TRUE (overlay.isReleaseShown());

    // The overlay is emptied before the target is deleted, so anything busy afterwards could only
    // come from the five phases sent for the deleted target.
    ASSERT_TRUE (ok (run ("tutorial.clear", R"({"all": true})")));
    target.reset();
    for (const auto phase : {Gesture::arrived, Gesture::pressed, Gesture::moving, Gesture::released, Gesture::finished})
        AppShell::onTutorialGesturePhase (feedback, phase, {1.0f, 1.0f});
    EXPECT_FALSE (overlay.isBusy()) << "a gone target changes nothing";
}
} // namespace

// Resetting the tutorial also closes the dialog a lesson opened inside the window.
namespace
{
TEST_F (TutorialLayout, ResettingTheTutorialClosesTheDialogALessonOpened)
{
    ASSERT_TRUE (ok (run ("ui.gesture", R"({"from": "transport/play", "kind": "hover", "approachMs": 2000})")));
    ASSERT_TRUE (shell->isTutorialGestureRunning());
    auto content = std::make_unique<juce::Label> ("lesson", "Lesson dialog");
    content->setSize (300, 120);
    // The SafePointer turns null if the dialog is deleted, so the last check can accept either a
    // deleted window or a hidden one without touching freed memory.
    juce::Component::SafePointer<juce::Component> window (shell->launchDialog (std::move (content), "Lesson", false, nullptr));
    ASSERT_NE (window.getComponent(), nullptr);
    ASSERT_EQ (window->getParentComponent(), shell.get()) << "a gesture's dialog opens inside the window";

    shell->resetTutorialUi();
    pumpMessages (50);
    EXPECT_TRUE (window == nullptr || ! window->isVisible()) << "the lesson's dialog is closed";
}
} // namespace
