#include "ShellMaker.h"
#include "shell/AppShell.h"
#include "shell/TutorialLessonIndex.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"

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

    void toggleLane (const char* commandId) { shell->getMainCommands().execute (commandId); }
};

TEST_F (TutorialLayout, TheLessonIndexListsTheEmbeddedLessonsInOrder)
{
    const auto lessons = Virodad::loadTutorialLessonIndex();
    juce::StringArray names;
    for (const auto& lesson : lessons)
        names.add (lesson.name + "@" + juce::String (lesson.order));
    EXPECT_EQ (names.joinIntoString (", "),
               "First Steps: Play and Record@10, Browser and Mixer@20, Routing and Ruler Lanes@30");
    // Every lesson starts with what it needs known.
    const auto needs = Virodad::parseTutorialLessonScenes (juce::JSON::parse (lessons[2].json));
    EXPECT_TRUE (needs.browser);
    EXPECT_TRUE (needs.routingTab);
    EXPECT_EQ (needs.lanes.joinIntoString (","), "tempo,markers");
    EXPECT_EQ (Virodad::parseTutorialLessonScenes (juce::JSON::parse (lessons[1].json)).bottomTabs.joinIntoString (","),
               "Mixer,Rack");
}

// A lesson needing the browser, the Routing tab and two ruler lanes finds them
// hidden, the routing graph in the tracks area and a search in the browser.
TEST_F (TutorialLayout, ALessonsPanelsAreShownBeforeItStarts)
{
    const auto lesson = Virodad::loadTutorialLessonIndex()[2].json;
    if (shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    shell->setBottomPanelVisible (false);
    shell->showRoutingView (true);
    ASSERT_TRUE (shell->isRoutingViewShown());
    toggleLane ("view.toggleTempoLane");
    toggleLane ("view.toggleMarkerLane");
    ASSERT_FALSE (shell->isLaneVisible (3));
    shell->getBrowserPanel().getSearchBox().setText ("kick", true);
    pumpMessages (BrowserPanel::searchDebounceMs + 100);
    const auto selectedTab = shell->getBottomTabs().getCurrentTabName();

    const auto changed = changedBy ("{\"lesson\": " + lesson + "}");
    EXPECT_EQ (changed.joinIntoString ("; "),
               "tracks view; browser; browser search cleared; bottom panel; lane tempo; lane markers");
    EXPECT_TRUE (shell->isBrowserVisible());
    EXPECT_TRUE (shell->isBottomPanelVisible());
    EXPECT_FALSE (shell->isRoutingViewShown());
    EXPECT_TRUE (shell->isLaneVisible (3) && shell->isLaneVisible (1));
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), selectedTab) << "the user's tab stays selected";
    EXPECT_TRUE (shell->getBrowserPanel().getSearchText().isEmpty());

    // The second call finds nothing to change.
    EXPECT_EQ (changedBy ("{\"lesson\": " + lesson + "}").joinIntoString ("; "), "");

    // The window as the lesson's first scene finds it, below the toolbar's live meters.
    pumpMessages (50);
    const auto image = shell->createComponentSnapshot (shell->getLocalBounds().withTrimmedTop (shell->getToolbar().toolbarBackground.getBottom()));
    const auto file = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden/tutorial_layout_prepared.png");
    EXPECT_TRUE (VirodadTest::matchesGolden (image, file));
}

TEST_F (TutorialLayout, TheObjectFormDocksTabsAndLeavesUnneededPanelsAlone)
{
    // The browser's search stays when the layout does not need the browser.
    if (! shell->isBrowserVisible())
        shell->toggleBrowserVisible();
    shell->getBrowserPanel().getSearchBox().setText ("kick", true);
    pumpMessages (BrowserPanel::searchDebounceMs + 100);
    ASSERT_TRUE (shell->popOutCurrentBottomTab());
    const auto outside = shell->listPoppedOutTabs();
    ASSERT_EQ (outside.size(), 1);
    const auto tabName = outside[0].fromFirstOccurrenceOf (":", false, false);
    ASSERT_TRUE (shell->getTracksTabs().popOut ("Routing"));
    if (shell->isLaneVisible (3))
        toggleLane ("view.toggleTempoLane");

    const auto changed = changedBy (R"({"routingTab": true, "bottomTabs": [")" + tabName + R"(", "Nowhere"], "lanes": ["tempo", "velocity"]})");
    EXPECT_EQ (changed.joinIntoString ("; "), "dock Routing; tracks view; lane tempo; dock " + tabName);
    EXPECT_FALSE (shell->isRoutingViewShown());
    EXPECT_TRUE (shell->listPoppedOutTabs().isEmpty());
    EXPECT_EQ (shell->getBrowserPanel().getSearchText(), "kick");
}

TEST_F (TutorialLayout, ResettingTheTutorialStopsTheGestureAndClearsItsMarks)
{
    shell->resetTutorialUi();
    EXPECT_EQ (shell->getTutorialOverlay(), nullptr) << "nothing to reset makes no overlay";

    ASSERT_TRUE (ok (run ("ui.gesture", R"({"from": "transport/play", "kind": "hover", "approachMs": 2000})")));
    ASSERT_TRUE (shell->isTutorialGestureRunning());
    juce::PopupMenu menu;
    menu.addItem (1, "Quantize Options");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({200, 200, 10, 10}));
    pumpMessages (50);
    shell->resetTutorialUi();
    EXPECT_FALSE (shell->isTutorialGestureRunning());
    pumpMessages (50);
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false) << "no menu is left open";
    ASSERT_TRUE (ok (run ("tutorial.clear", R"({"all": true})")));
    EXPECT_FALSE (shell->getTutorialOverlay()->isBusy());
    EXPECT_FALSE (Virodad::isTutorialOverlayShowing());
}
} // namespace
