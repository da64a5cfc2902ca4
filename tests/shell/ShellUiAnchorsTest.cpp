/*
 * Checks how the shell turns a path such as "tab/Mixer" into a rectangle in its own coordinates
 * and, when asked, the component that goes with it. The fixture opens a window with at least three
 * tracks and the browser showing, because hidden things do not resolve. Most tests resolve a path,
 * work out the same area from the panel itself and compare the two; timeline and automation paths
 * go from beats to pixels through the arrangement's pixels per beat. The rest cover tutorial steps
 * placed by window fractions, the search for a component by name and the lookup of lanes by track
 * index.
 */
#include "ShellMaker.h"
#include "shell/MainToolbar.h"
#include "arrangement/tracklane/TrackLaneComponent.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "store/StateStore.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "shell/ShellMixer.h"
#include "browser/BrowserPanel.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

// Anchor paths on the real window: each rectangle is checked against the
// component it names, moved into the shell's coordinates.
namespace
{
using VirodadTest::pumpMessages;

class ShellUiAnchors : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1600, 1000);
        // Relies on each command having added its track to the store by the time it returns. The
        // tests use index 1 as a track with neighbours on both sides.
        while (shell->getStore().getState().tracks.size() < 3)
            shell->executeControlCommand ("track.create", juce::JSON::parse (R"({"type": "audio"})"));
        // The call is a toggle, so it would close a browser that is already open.
        if (! shell->isBrowserVisible())
            shell->toggleBrowserVisible();
        // Gives the new rows and the browser a chance to be laid out before areas are read.
        pumpMessages (30);
    }

    // Takes a rectangle in the component's own coordinates. It is converted in whole pixels and
    // only then made float, so the tests can compare areas exactly.
    juce::Rectangle<float> inShell (juce::Component& c, juce::Rectangle<int> local) const
    {
        return shell->getLocalArea (&c, local).toFloat();
    }
};

TEST_F (ShellUiAnchors, FixedNamesAndPathsGiveTheirComponentsAreas)
{
    auto& toolbar = shell->getToolbar();
    auto& bottom = shell->getBottomTabs();
    struct Case
    {
        juce::String target;
        juce::Component* expected; // reported component; null: none reported
        juce::Rectangle<float> area;
    };
    auto* mixerTab = bottom.getTabbedButtonBar().getTabButton (bottom.indexOfTab ("Mixer"));
    juce::Component* routingBar = nullptr;
    juce::Rectangle<int> routingTab;
    // This tab is only a rectangle inside a bar, not a component of its own. The table therefore
    // expects its area but a null component.
    ASSERT_TRUE (shell->getArrangementPanel().getHeaderTabTarget (true, routingBar, routingTab));
    // The entry with bars lists alternatives, tried from left to right: the blank one and the
    // unknown one are passed over, the spaces around the last are ignored, and the stop button
    // answers.
    const Case cases[] = {
        {"transport/play", &toolbar.playPauseButton, inShell (toolbar.playPauseButton, toolbar.playPauseButton.getLocalBounds())},
        {"transport/rec", &toolbar.recordButton, inShell (toolbar.recordButton, toolbar.recordButton.getLocalBounds())},
        {"bpm", &toolbar.bpmKnob, inShell (toolbar.bpmKnob, toolbar.bpmKnob.getLocalBounds())},
        {"tracks", &shell->getArrangementPanel(), inShell (shell->getArrangementPanel(), shell->getArrangementPanel().getLocalBounds())},
        {"browser", &shell->getBrowserPanel(), inShell (shell->getBrowserPanel(), shell->getBrowserPanel().getLocalBounds())},
        {" | nothing/here | transport/stop", &toolbar.stopButton, inShell (toolbar.stopButton, toolbar.stopButton.getLocalBounds())},
        {"tab/Mixer", mixerTab, inShell (*mixerTab, mixerTab->getLocalBounds())},
        {"tracks/view/ROUTING", nullptr, inShell (*routingBar, routingTab)},
        {"automation/track/1/button", &shell->getArrangementPanel().getHeader (1)->automationButton,
         inShell (shell->getArrangementPanel().getHeader (1)->automationButton,
                  shell->getArrangementPanel().getHeader (1)->automationButton.getLocalBounds())},
    };
    for (const auto& c : cases)
    {
        // Fresh variables on each pass, so a result left from the previous case cannot satisfy
        // this one.
        juce::Rectangle<float> area;
        juce::Component* component = nullptr;
        ASSERT_TRUE (shell->resolveUiTarget (c.target, area, &component)) << c.target;
        EXPECT_EQ (area, c.area) << c.target;
        EXPECT_EQ (component, c.expected) << c.target;
        // Two empty rectangles can compare equal, so a control that was never laid out would pass
        // the area check without this.
        EXPECT_FALSE (area.isEmpty()) << c.target;
    }
}

TEST_F (ShellUiAnchors, ATimelinePositionIsALaneSpan)
{
    auto& arrangement = shell->getArrangementPanel();
    auto* lane = arrangement.getLane (1);
    ASSERT_NE (lane, nullptr);
    ASSERT_TRUE (lane->isShowing());
    const auto ppb = arrangement.getPixelsPerBeat();

    juce::Rectangle<float> area;
    ASSERT_TRUE (shell->resolveUiAnchor ("timeline/track/1/beat/4/len/0", area));
    // A length of 0 still gives a strip 2 pixels wide, so the area is never empty.
    EXPECT_EQ (area, inShell (*lane, {(int) (4 * ppb), 0, 2, lane->getHeight()}));
    ASSERT_TRUE (shell->resolveUiAnchor ("timeline/track/1/beat/2/len/3", area));
    // Start and width are cut to whole pixels separately: at 20.5 pixels per beat, beat 2 with
    // length 3 starts at 41 and is 61 wide, from 61.5.
    EXPECT_EQ (area, inShell (*lane, {(int) (2 * ppb), 0, (int) (3 * ppb), lane->getHeight()}));

    // "selected" follows the store's selection
    for (int i = 0; i < 3; ++i)
        shell->executeControlCommand ("ui.focusPrevTrack", {});
    // Stepping back first means that one step forward ends on track 1. The assert confirms this,
    // as the comparison below uses the lane of track 1.
    shell->executeControlCommand ("ui.focusNextTrack", {});
    ASSERT_EQ (shell->getStore().getState().editorView.selectedTrackIndices, std::vector<int> {1});
    // With no length in the path, the result is the same 2 pixel strip as for length 0.
    ASSERT_TRUE (shell->resolveUiAnchor ("timeline/track/selected/beat/4", area));
    EXPECT_EQ (area, inShell (*lane, {(int) (4 * ppb), 0, 2, lane->getHeight()}));

    EXPECT_FALSE (shell->resolveUiAnchor ("timeline/track/9/beat/1", area)) << "three tracks";
}

TEST_F (ShellUiAnchors, AHiddenNamedControlGivesWayToTheNextAlternative)
{
    juce::Rectangle<float> area;
    juce::Component* component = nullptr;
    // The button still exists in the toolbar, so this shows that being visible is part of the
    // match. Alone, without an alternative, the same path fails.
    shell->getToolbar().playPauseButton.setVisible (false);
    ASSERT_TRUE (shell->resolveUiTarget ("transport/play|tracks", area, &component));
    EXPECT_EQ (component, &shell->getArrangementPanel());
    EXPECT_FALSE (shell->resolveUiTarget ("transport/play", area, &component));
}

TEST_F (ShellUiAnchors, UnknownOrAbsentTargetsAreNeverGuessed)
{
    // Covers blank alternatives, unknown names, extra segments, indices out of range and things
    // not on screen. "rack/slot/1x" needs the whole segment to be a number: reading only the
    // leading digit would give slot 1.
    const char* unknown[] = {
        "", "   ", "|", "nothing", "tab/Drums", "rack/slot/1x", "rack/slot/1/2/3", "rack/slot/40",
        "dialog/ok",        // no dialog open
        "instrument/terrain/viewport", // the rack shows no terrain panel
        "automation/track/0/knob", "modulator/toggle", "clip/7", "timeline/track/-1/beat/0",
        "mixer/track/999/fader",
    };
    for (const auto* target : unknown)
    {
        juce::Rectangle<float> area (1.0f, 2.0f, 3.0f, 4.0f);
        juce::Component* component = nullptr;
        EXPECT_FALSE (shell->resolveUiTarget (target, area, &component)) << target;
        EXPECT_EQ (component, nullptr) << target;
    }
}

TEST_F (ShellUiAnchors, TutorialStepsTakeATargetOrFractionsOfTheWindow)
{
    const auto size = shell->getLocalBounds().toFloat();
    juce::Point<float> point;
    ASSERT_TRUE (shell->resolveTutorialPoint (juce::JSON::parse (R"({"x": 0.5, "y": 0.25})"), "target", "x", "y", point));
    // Fractions are scaled by the shell's size: at 1600 by 1000, x 0.5 and y 0.25 give the point
    // 800, 250.
    EXPECT_EQ (point, juce::Point<float> (0.5f * size.getWidth(), 0.25f * size.getHeight()));
    auto& play = shell->getToolbar().playPauseButton;
    ASSERT_TRUE (shell->resolveTutorialPoint (juce::JSON::parse (R"({"from": "transport/play", "fromX": 0.9, "fromY": 0.9})"), "from",
                                              "fromX", "fromY", point));
    EXPECT_EQ (point, inShell (play, play.getLocalBounds()).getCentre()) << "the target wins";
    // One coordinate alone makes no point; the missing y is not taken as 0.
    EXPECT_FALSE (shell->resolveTutorialPoint (juce::JSON::parse (R"({"toX": 0.5})"), "to", "toX", "toY", point));
    EXPECT_FALSE (shell->resolveTutorialPoint (juce::JSON::parse (R"({"to": "nothing/here", "toX": 0.5, "toY": 0.5})"), "to",
                                               "toX", "toY", point))
        << "a target that is not found is no fallback to the fractions";

    juce::Rectangle<float> area;
    juce::Component* component = nullptr;
    ASSERT_TRUE (shell->resolveTutorialArea (juce::JSON::parse (R"({"x": 0.25, "y": 0.5, "w": 0.5})"), area, &component));
    // Here h is left out and counts as 0. At 1600 by 1000 the area starts at 400, 500 and is 800
    // wide with no height. No component is reported, since none was named.
    EXPECT_EQ (area, juce::Rectangle<float> (0.25f * size.getWidth(), 0.5f * size.getHeight(), 0.5f * size.getWidth(), 0.0f));
    EXPECT_EQ (component, nullptr);
    ASSERT_TRUE (shell->resolveTutorialArea (juce::JSON::parse (R"({"target": "transport/play"})"), area, &component));
    EXPECT_EQ (component, &play);
    // Unlike the size, the position has no default: without x the step fails.
    EXPECT_FALSE (shell->resolveTutorialArea (juce::JSON::parse (R"({"y": 0.5})"), area));
}

// A point of an automation row names the dot drawn there: the lane is
// reported, the area sits on the row at the beat and value, and the lane's
// own painting has the dot under it.
TEST_F (ShellUiAnchors, AnAutomationPointIsTheDotOnItsRow)
{
    auto& arrangement = shell->getArrangementPanel();
    const juce::String id = "track:volume";
    // The row has to be shown as well as hold a point, because the path resolves against rows on
    // the lane.
    shell->showAutomationLane (1, id);
    auto& store = shell->getStore();
    store.dispatch (VirodadStore::AddAutomationPointAction{1, id, 4.0, 0.25f,
                                                           VirodadStore::makeActionUndoInfo ("Add automation point", true, false)});
    auto* lane = arrangement.getLane (1);
    ASSERT_NE (lane, nullptr);
    // The lane's rows catch up with the store on the message loop. A row may have no automation
    // lane behind it yet, so that pointer is tested before its points are read.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        for (const auto& row : lane->getAutomationRows())
            if (row.parameterId == id && row.lane && ! row.lane->points.empty())
                return true;
        return false;
    }, 5000));
    pumpMessages (10);
    ASSERT_TRUE (lane->isShowing());

    juce::Rectangle<float> area;
    juce::Component* component = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("automation/track/1/track:volume/beat/4/val/0.25", area, &component));
    EXPECT_EQ (component, lane);
    // Moved back from the shell's coordinates into the lane's, where beat 4 lies at 4 times the
    // pixels per beat from the left edge.
    const auto local = lane->getLocalArea (shell.get(), area);
    EXPECT_NEAR (local.getCentreX(), 4.0 * arrangement.getPixelsPerBeat(), 0.01);
    EXPECT_GE (local.getY(), (float) lane->effectiveClipAreaHeight()) << "below the clips, on the row";
    EXPECT_FALSE (area.isEmpty());

    // The dot is drawn where the area is; a little above it is the row's ground.
    const auto image = lane->createComponentSnapshot (lane->getLocalBounds(), true, 1.0f);
    const auto centre = local.getCentre().toInt();
    const auto dot = image.getPixelAt (centre.x, centre.y);
    const auto above = image.getPixelAt (centre.x, centre.y - 12);
    // Two pixels of the same image are compared, not a fixed colour, so only the contrast between
    // dot and row matters.
    EXPECT_GT (std::abs (dot.getBrightness() - above.getBrightness()), 0.1f);

    // A higher value is higher up; no value is the middle; the selected track's form.
    juce::Rectangle<float> high, middle, selected;
    // The test adds a point at 0.25 only, yet 0.75 resolves too: the value is turned into a
    // position and needs no point there. Since y grows downwards, the higher value has the smaller
    // centre.
    ASSERT_TRUE (shell->resolveUiAnchor ("automation/track/1/track:volume/beat/4/val/0.75", high));
    ASSERT_TRUE (shell->resolveUiAnchor ("automation/track/1/track:volume/beat/4", middle));
    EXPECT_LT (high.getCentreY(), middle.getCentreY());
    EXPECT_LT (middle.getCentreY(), area.getCentreY());
    for (int i = 0; i < 3; ++i)
        shell->executeControlCommand ("ui.focusPrevTrack", {});
    shell->executeControlCommand ("ui.focusNextTrack", {});
    ASSERT_TRUE (shell->resolveUiAnchor ("automation/track/selected/track:volume/beat/4/val/0.25", selected));
    EXPECT_EQ (selected, area);

    // In order: a parameter with no row shown, a track whose volume row was not opened, a beat
    // before the start and a track that does not exist.
    for (const auto* none : {"automation/track/1/track:pan/beat/4", "automation/track/0/track:volume/beat/4",
                             "automation/track/1/track:volume/beat/-3", "automation/track/7/track:volume/beat/4"})
    {
        juce::Component* found = nullptr;
        EXPECT_FALSE (shell->resolveUiTarget (none, area, &found)) << none;
        EXPECT_EQ (found, nullptr) << none;
    }
}

TEST_F (ShellUiAnchors, HiddenPanelsDoNotResolve)
{
    juce::Rectangle<float> area;
    // SetUp made sure the browser is visible, so one toggle hides it.
    shell->toggleBrowserVisible();
    EXPECT_FALSE (shell->resolveUiTarget ("browser", area));
    // The bottom panel's state is not fixed by SetUp, so it is toggled only if it is showing. Its
    // tab buttons go with it.
    if (shell->isBottomPanelVisible())
        shell->toggleBottomPanelVisible();
    EXPECT_FALSE (shell->resolveUiTarget ("tab/Mixer", area));
}
} // namespace

namespace
{
// Depth first, parent before children: hidden branches never answer.
TEST_F (ShellUiAnchors, TheFirstShowingComponentOfANameIsFoundDepthFirst)
{
    // Shared names make the result tell which branch answered. In tree order: panelA holding
    // muteA, panelB holding muteB, then muteC directly under the root.
    juce::Component root ("root"), panelA ("panel"), muteA ("Mute"), panelB ("panel"), muteB ("Mute"), muteC ("Mute");
    for (auto* c : {&panelA, &panelB, &muteC})
        root.addAndMakeVisible (*c);
    panelA.addChildComponent (muteA); // hidden
    panelB.addAndMakeVisible (muteB);
    // A component only counts as showing when its chain of parents reaches a visible window, so
    // the tree is hung on the real shell.
    shell->addAndMakeVisible (root);
    ASSERT_TRUE (root.isShowing());

    EXPECT_EQ (AppShell::findShowingComponentByName (root, "root"), &root);
    EXPECT_EQ (AppShell::findShowingComponentByName (root, "panel"), &panelA);
    EXPECT_EQ (AppShell::findShowingComponentByName (root, "Mute"), &muteB) << "the hidden one is passed over";
    muteA.setVisible (true);
    EXPECT_EQ (AppShell::findShowingComponentByName (root, "Mute"), &muteA);
    // muteA's own visible flag stays set here; it drops out only because its parent is hidden.
    panelA.setVisible (false);
    EXPECT_EQ (AppShell::findShowingComponentByName (root, "Mute"), &muteB) << "nor is a child of a hidden parent";
    panelB.setVisible (false);
    EXPECT_EQ (AppShell::findShowingComponentByName (root, "Mute"), &muteC);
    EXPECT_EQ (AppShell::findShowingComponentByName (root, "mute"), nullptr) << "names match exactly";
    root.setVisible (false);
    EXPECT_EQ (AppShell::findShowingComponentByName (root, "root"), nullptr);
    // The tree is made of locals, so it leaves the shell before they are destroyed.
    shell->removeChildComponent (&root);
}

TEST_F (ShellUiAnchors, TrackRowsByIndexStayInsideTheTrackList)
{
    const int count = (int) shell->getStore().getState().tracks.size();
    ASSERT_GE (count, 3);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (shell->trackLaneAt (i), shell->getArrangementPanel().getLane (i)) << i;
    // The loop compares two lookups, which would also agree if both gave null; this shows that the
    // last track really has a lane.
    EXPECT_NE (shell->trackLaneAt (count - 1), nullptr);
    EXPECT_EQ (shell->trackLaneAt (count), nullptr);
    EXPECT_EQ (shell->trackLaneAt (-1), nullptr) << "the master row is no track's";
    EXPECT_EQ (shell->trackLaneAt (-2), nullptr);
}
} // namespace
