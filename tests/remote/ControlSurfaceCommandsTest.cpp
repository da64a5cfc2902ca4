/*
 * Runs the window commands against a fake window that writes down each action as a short text, so
 * a test can compare what was done and in which order. The commands are built from a host that
 * supplies the fake window, a real store and a recorder for published topics. Most tests call a
 * command directly by its id; the last one also goes through the executor to compare the two
 * routes. Since the fake's record only grows, tests that check several cases clear it before each
 * one.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/ControlSurfaceCommands.h"
#include "remote/commands/RoutingCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Records what reaches the window, in order.
struct FakeSurface : ControlSurface
{
    juce::StringArray calls;
    // The order matters, because a tab's position is the index seen in the calls: "select 2"
    // stands for Mixer. A name that is not listed gives -1.
    juce::StringArray tabs {"Content", "Rack", "Mixer", "Visual Mixer", "Inputs", "EQ"};
    juce::StringArray poppedOut, closed;
    bool browserShown = true, tracksPanel = true;
    juce::String selectedItem {"Kick 01"};

    void setActivePanel (int panel) override { calls.add ("panel " + juce::String (panel)); }
    int findBottomTabIndex (const juce::String& name) override { return tabs.indexOf (name); }
    void selectBottomTab (int index) override { calls.add ("select " + juce::String (index)); }
    void showContentTab() override { calls.add ("content"); }
    bool isTabPoppedOut (const juce::String& name) override { return poppedOut.contains (name); }
    void dockPoppedOutTab (const juce::String& name) override
    {
        calls.add ("dock " + name);
        // The fake changes its state as well as recording the call, so a tab that has been docked
        // no longer counts as popped out.
        poppedOut.removeString (name);
    }
    bool isBottomTabClosed (const juce::String& name) override { return closed.contains (name); }
    void reopenBottomTab (const juce::String& name) override
    {
        calls.add ("reopen " + name);
        closed.removeString (name);
        tabs.add (name);
    }
    void setBottomPanelVisible (bool visible) override { calls.add (visible ? "show" : "hide"); }
    void setBottomPanelHeight (int height) override { calls.add ("height " + juce::String (height)); }
    void setBottomPanelNaturalHeight() override { calls.add ("natural"); }
    void setTracksAreaHeight (int height) override { calls.add ("tracks " + juce::String (height)); }
    // An odd value that no test sends as a height, so 523 in the record can only have come from
    // this method.
    int getBottomPanelFitHeight() override { return 523; }
    bool hasTracksPanel() override { return tracksPanel; }
    void showTracksView (bool routing) override { calls.add (routing ? "routing" : "lanes"); }
    bool isBrowserShown() override { return browserShown; }
    void toggleBrowser() override
    {
        browserShown = ! browserShown;
        calls.add ("toggle");
    }
    void focusBrowserTree() override { calls.add ("focus tree"); }
    void pressBrowserKey (BrowserKey key) override
    {
        calls.add (key == BrowserKey::up ? "key up" : key == BrowserKey::down ? "key down" : "key return");
    }
    juce::String getSelectedBrowserItemName() override { return selectedItem; }
};

struct SurfaceHost : TestHost
{
    FakeSurface fake;
    bool withWindow = true;
    juce::StringArray published;

    ControlSurface* getControlSurface() override { return withWindow ? &fake : nullptr; }
    void publishControlTopic (const juce::String& topic, const std::function<juce::var()>& makeValue) override
    {
        // Asks for the value at once, so the record holds what was true at the moment of
        // publishing.
        published.add (topic + ":" + juce::JSON::toString (makeValue(), true));
    }
};

class ControlSurfaceCommands : public ::testing::Test
{
protected:
    SurfaceHost host;
    // Must stay below host: members are built in the order of declaration, and the commands are
    // made from the finished host.
    std::vector<ControlSurfaceCommand> commands = makeControlSurfaceCommands (host);

    // Needed for the routing test, which runs the same method through the executor; the commands
    // above do not depend on it.
    void SetUp() override { addRoutingCommands (host.executor); }

    juce::var run (const juce::String& id, const juce::String& params = "{}")
    {
        for (const auto& c : commands)
            if (c.id == id)
                return c.run (parse (params));
        // An unknown id fails the test here with its name, and the empty value returned lets the
        // test run on without a crash.
        ADD_FAILURE() << "no command " << id;
        return {};
    }
    int selected() const
    {
        const auto& s = host.store.getState().editorView.selectedTrackIndices;
        return s.empty() ? -1 : s.front();
    }
};

TEST_F (ControlSurfaceCommands, TheHostGivesElevenCommandsWithTheirTitles)
{
    juce::StringArray listed;
    for (const auto& c : commands)
        listed.add (c.id + "=" + c.label);
    // One joined text checks ids, titles, order and number together, so a command that is added,
    // renamed or moved has to be changed here too.
    EXPECT_EQ (listed.joinIntoString ("|"),
               "ui.focusNextTrack=Focus Next Track|ui.focusPrevTrack=Focus Previous Track|"
               "ui.browser.toggle=Toggle Browser (focus tree)|ui.setActivePanel=Set Active Panel|"
               "ui.setBottomTab=Set Bottom Tab|ui.setBottomPanelHeight=Set Bottom Panel Height|"
               "ui.setTracksView=Set Tracks View|"
               "ui.routing.fit=Routing: Fit to View|ui.browser.next=Browser: Next Item|"
               "ui.browser.prev=Browser: Previous Item|ui.browser.select=Browser: Activate Selection");
}

TEST_F (ControlSurfaceCommands, TrackFocusMovesWithinTheListWithoutAnUndoEntry)
{
    struct Case
    {
        const char* method;
        int selectedBefore; // -1: the store's own choice (it always selects a track)
        bool master;
        int lastFocused;
        int expected;
    };
    // Steps stop at both ends and do not wrap round. With the master strip focused, the step is
    // counted as if from track 0: next gives 0 + 1 = 1, and previous stays at 0.
    const Case cases[] = {
        {"ui.focusNextTrack", 2, false, -1, 2}, // the last track stays
        {"ui.focusPrevTrack", 0, false, -1, 0}, // the first track stays
        {"ui.focusPrevTrack", 1, false, -1, 0},
        {"ui.focusNextTrack", 0, false, -1, 1},
        {"ui.focusNextTrack", -1, true, -1, 1}, // from the master strip: the second track
        {"ui.focusPrevTrack", -1, true, -1, 0},
    };
    for (const auto& c : cases)
    {
        auto state = host.store.getState();
        state.editorView.selectedTrackIndices.clear();
        if (c.selectedBefore >= 0)
            state.editorView.selectedTrackIndices = {c.selectedBefore};
        host.store.replaceState (state, true);
        host.masterFocused = c.master;
        host.lastFocusedTrackIndex = c.lastFocused;
        // Read after replaceState, so that only the command itself can make the two counts differ.
        const auto undoBefore = host.store.getUndoLabels().size();

        const auto reply = run (c.method);
        SCOPED_TRACE (juce::String (c.method) + " from " + juce::String (c.selectedBefore));
        EXPECT_FALSE (isControlError (reply));
        EXPECT_TRUE (reply["data"].isVoid());
        EXPECT_EQ (selected(), c.expected);
        EXPECT_EQ (host.store.getUndoLabels().size(), undoBefore);
    }
}

TEST_F (ControlSurfaceCommands, TrackFocusWithoutTracksIsRefused)
{
    // A state with no tracks leaves nothing to step to, and both directions must say so instead of
    // selecting an index.
    host.store.replaceState (VirodadStore::makeDefaultAppState (0), true);
    for (const auto* method : {"ui.focusNextTrack", "ui.focusPrevTrack"})
    {
        const auto reply = run (method);
        EXPECT_EQ (codeOf (reply), "NO_TRACKS");
        EXPECT_EQ (messageOf (reply), "No tracks available");
    }
}

TEST_F (ControlSurfaceCommands, TheBrowserWalkPublishesTheSelectedItem)
{
    EXPECT_FALSE (isControlError (run ("ui.browser.next")));
    // Changed between the two steps, so the second published name proves that the item is read
    // anew after each key press.
    host.fake.selectedItem = "Snare 02";
    EXPECT_FALSE (isControlError (run ("ui.browser.prev")));
    EXPECT_FALSE (isControlError (run ("ui.browser.select")));
    EXPECT_EQ (host.fake.calls.joinIntoString ("|"), "key down|key up|key return");
    // Three commands ran but only two values were published: activating an item does not announce
    // a selection.
    EXPECT_EQ (host.published.joinIntoString ("|"),
               R"(ui.state:{"browserItemName": "Kick 01"}|ui.state:{"browserItemName": "Snare 02"})");

    // hidden: nothing moves, nothing is published
    host.fake.browserShown = false;
    host.fake.calls.clear();
    host.published.clear();
    for (const auto* method : {"ui.browser.next", "ui.browser.prev", "ui.browser.select"})
    {
        const auto reply = run (method);
        EXPECT_EQ (juce::JSON::toString (reply, true),
                   R"({"ok": false, "error": {"code": "BROWSER_HIDDEN", "message": "Browser panel is hidden"}})");
    }
    EXPECT_TRUE (host.fake.calls.isEmpty());
    EXPECT_TRUE (host.published.isEmpty());

    // the toggle shows it and gives its tree the focus; hiding gives no focus
    EXPECT_FALSE (isControlError (run ("ui.browser.toggle")));
    EXPECT_FALSE (isControlError (run ("ui.browser.toggle")));
    EXPECT_EQ (host.fake.calls.joinIntoString ("|"), "toggle|focus tree|toggle");
}

TEST_F (ControlSurfaceCommands, TheActivePanelNameIsComparedExactly)
{
    // Only the exact texts "browser" and "bottom" give 1 and 2. Another case, an unknown name, a
    // missing field or parameters that are not an object all give panel 0, and none of them is an
    // error.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"panel": "browser"})", "panel 1"}, {R"({"panel": "bottom"})", "panel 2"},
        {R"({"panel": "Browser"})", "panel 0"}, {R"({"panel": "tracks"})", "panel 0"},
        {"{}", "panel 0"},                      {"[1, 2]", "panel 0"},
        {"null", "panel 0"},
    };
    for (const auto& [params, expected] : cases)
    {
        host.fake.calls.clear();
        EXPECT_FALSE (isControlError (run ("ui.setActivePanel", params)));
        EXPECT_EQ (host.fake.calls.joinIntoString ("|"), expected) << params;
    }
}

TEST_F (ControlSurfaceCommands, TheBottomTabIsDockedAndSelected)
{
    struct Case
    {
        const char* params;
        const char* calls;
        const char* error; // empty: success
    };
    // The order of the calls is part of the check: the panel becomes active first, a popped-out
    // tab is docked before it is selected, and Content is shown by its own call before index 0 is
    // selected. A missing name is treated as an empty one, which leaves the end of the message
    // blank.
    const Case cases[] = {
        {R"({"name": "Mixer"})", "panel 2|dock Mixer|select 2", ""},
        {R"({"name": "Rack"})", "panel 2|select 1", ""},
        {R"({"name": "Content"})", "panel 2|content|select 0", ""},
        // the bottom panel becomes active also for a name no tab has
        {R"({"name": "Piano"})", "panel 2", "unknown bottom tab: Piano"},
        {"{}", "panel 2", "unknown bottom tab: "},
    };
    for (const auto& c : cases)
    {
        host.fake.calls.clear();
        // Set again for each case, because docking Mixer in the first one takes it off this list.
        host.fake.poppedOut = {"Mixer"};
        const auto reply = run ("ui.setBottomTab", c.params);
        SCOPED_TRACE (c.params);
        EXPECT_EQ (host.fake.calls.joinIntoString ("|"), c.calls);
        // Tests the first character, which is the closing zero when the expected error text is
        // empty.
        if (*c.error == 0)
            EXPECT_FALSE (isControlError (reply));
        else
        {
            EXPECT_EQ (codeOf (reply), "INVALID_PARAM");
            EXPECT_EQ (messageOf (reply), c.error);
        }
    }
}

TEST_F (ControlSurfaceCommands, TheBottomPanelHeightReadsNumbersWordsAndTexts)
{
    struct Case
    {
        const char* params;
        const char* calls;
        const char* error;
    };
    // The panel is shown before the values are read, so "show" stands in the record even when the
    // height is refused. Height takes numbers and numeric text: 250.9 is cut to 250, -5 and "-20"
    // are raised to 0, and nothing given means 360. Words are trimmed and matched without case,
    // but the error quotes the text as sent. tracksHeight wins over height when both are present,
    // does not accept text, and counts as absent when null.
    const Case cases[] = {
        {"{}", "show|height 360", ""},
        {R"({"height": 250})", "show|height 250", ""},
        {R"({"height": 250.9})", "show|height 250", ""},
        {R"({"height": -5})", "show|height 0", ""},
        {R"({"height": true})", "show|height 1", ""},
        {R"({"height": " FIT "})", "show|height 523", ""},
        {R"({"height": "natural"})", "show|natural", ""},
        {R"({"height": "+20"})", "show|height 20", ""},
        {R"({"height": "-20"})", "show|height 0", ""},
        {R"({"height": "20px"})", "show", "height must be a number, \"natural\" or \"fit\": 20px"},
        {R"({"height": " tall "})", "show", "height must be a number, \"natural\" or \"fit\":  tall "},
        {R"({"height": ""})", "show", "height must be a number, \"natural\" or \"fit\": "},
        {R"({"tracksHeight": 300, "height": "natural"})", "show|tracks 300", ""},
        {R"({"tracksHeight": -3})", "show|tracks 0", ""},
        {R"({"tracksHeight": "300"})", "show", "tracksHeight must be a number: 300"},
        {R"({"tracksHeight": null, "height": 99})", "show|height 99", ""},
    };
    for (const auto& c : cases)
    {
        host.fake.calls.clear();
        const auto reply = run ("ui.setBottomPanelHeight", c.params);
        SCOPED_TRACE (c.params);
        EXPECT_EQ (host.fake.calls.joinIntoString ("|"), c.calls);
        if (*c.error == 0)
            EXPECT_FALSE (isControlError (reply)) << juce::JSON::toString (reply);
        else
        {
            EXPECT_EQ (codeOf (reply), "INVALID_PARAM");
            EXPECT_EQ (messageOf (reply), c.error);
        }
    }
}

TEST_F (ControlSurfaceCommands, TheTracksViewIsRoutingOnlyByThatName)
{
    // Case is ignored here, unlike in the panel names, and any name other than routing shows the
    // lanes without an error.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "Routing"})", "routing"}, {R"({"name": "ROUTING"})", "routing"},
        {R"({"name": "lanes"})", "lanes"},     {"{}", "lanes"},
    };
    for (const auto& [params, expected] : cases)
    {
        host.fake.calls.clear();
        EXPECT_FALSE (isControlError (run ("ui.setTracksView", params)));
        EXPECT_EQ (host.fake.calls.joinIntoString ("|"), expected) << params;
    }
    // Without a tracks panel the command must answer with an error and not go on to switch the
    // view.
    host.fake.tracksPanel = false;
    const auto reply = run ("ui.setTracksView", R"({"name": "Routing"})");
    EXPECT_EQ (codeOf (reply), "COMMAND_FAILED");
    EXPECT_EQ (messageOf (reply), "no tracks panel");
}

TEST_F (ControlSurfaceCommands, TheRoutingFitAnswersAsTheExecutorsOwn)
{
    // No routing view here: the same body answers in both places (the routing
    // edits are the shell's own registry commands).
    for (const auto* method : {"ui.routing.fit"})
    {
        const auto viaRegistry = run (method, R"({"source": "track:40", "target": "master"})");
        const auto viaExecutor = host.executor.execute (method, parse (R"({"source": "track:40", "target": "master"})"));
        EXPECT_EQ (juce::JSON::toString (viaRegistry, true), juce::JSON::toString (viaExecutor, true)) << method;
        // The comparison above would also pass if both routes failed in some other shared way, so
        // the message itself is checked too.
        EXPECT_EQ (messageOf (viaRegistry), "no routing panel");
    }
}
} // namespace
} // namespace Virodad
