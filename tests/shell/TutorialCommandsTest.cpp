/*
 * Drives a real shell window through its text commands and checks the replies, the project state
 * in the store and what is on screen. A gesture command finds a named anchor, plays pointer input
 * there and so edits the project through the same widgets a user would press; the tutorial
 * commands draw highlights, captions and a pointer on an overlay. Edits, menus and call-outs
 * arrive through the message loop, so the tests pump messages between a command and the check of
 * its effect. While a gesture runs, pop-ups open as children of the shell rather than on the
 * desktop, which lets later gestures find them. Tests that open menus or register their own
 * components take them away again before the window closes.
 */
#include "ShellMaker.h"
#include "remote/tutorial/TutorialPlayer.h"
#include "editors/PianoRollContainer.h"
#include "shell/AppShell.h"
#include "shell/ops/TutorialGestureTypes.h"
#include "store/StateStore.h"
#include "shell/ShellFakes.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "widgets/MappedKnob.h"
#include "widgets/tutorial/TutorialPopupHost.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "widgets/tutorial/TutorialControlBar.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "editors/sample/SampleEditorContainer.h"

#include <gtest/gtest.h>

#include <cmath>

// The tutorial and gesture commands on the real window: replies, timing
// rules, what the overlay shows, and pop-ups kept inside the window while a
// gesture plays.
namespace
{
using VirodadTest::pumpMessages;

class TutorialCommands : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1400, 1000);
        pumpMessages (20);
    }

    // A reply without an error gives an empty string, so comparing with an expected message also
    // fails when a command was accepted by mistake.
    static juce::String error (const juce::var& reply) { return reply["error"]["message"].toString(); }
};

TEST_F (TutorialCommands, AUiGestureClicksWhatIsUnderItsAnchorWithTheTimingRules)
{
    // An instant gesture is played inside the command; the button's click follows.
    const auto before = shell->getStore().getState().project.metronomeEnabled;
    auto reply = run ("ui.gesture", R"({"from": "transport/metronome", "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    EXPECT_EQ ((int) reply["data"]["totalMs"], 0);
    EXPECT_FALSE (shell->isTutorialGestureRunning());
    // Waits for a change from the value read before the gesture, so the test does not depend on
    // whether the metronome starts on or off.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().project.metronomeEnabled != before; }, 3000));

    struct Case
    {
        const char* params;
        // Worked from the rows below: hold and settle default to 800 ms together, and a negative
        // approach counts as 0, giving 800. An approach of 25000 is held to 20000, giving 20800.
        // The text "300" is not taken as a number, so the default approach of 900 applies and the
        // sum is 1700. A hold of 100.6 with nothing else rounds to 101.
        int totalMs;
    };
    // A hover or a click takes approach + hold + settle.
    const Case cases[] = {
        {R"({"from": "transport/play", "kind": "hover", "approachMs": -5})", 800},
        {R"({"from": "transport/play", "kind": "hover", "approachMs": 25000})", 20800},
        {R"({"from": "transport/play", "kind": "hover", "approachMs": "300"})", 1700},
        {R"({"from": "transport/play", "kind": "hover", "holdMs": 100.6, "settleMs": 0, "approachMs": 0})", 101},
        {R"({"from": "transport/metronome"})", 1700},
    };
    // Nothing is pumped between the rows, so each gesture is sent while the one before it may
    // still be playing, and it is accepted all the same.
    for (const auto& c : cases)
    {
        reply = run ("ui.gesture", c.params);
        ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
        EXPECT_EQ ((int) reply["data"]["totalMs"], c.totalMs) << c.params;
    }
    // The last row asks for 1700 ms and no messages have run since, so its gesture must still be
    // under way.
    EXPECT_TRUE (shell->isTutorialGestureRunning());
    ASSERT_NE (shell->getTutorialOverlay(), nullptr);
    EXPECT_TRUE (shell->getTutorialOverlay()->isBusy()) << "the overlay follows the gesture";
}

TEST_F (TutorialCommands, RefusalsNameWhatIsWrong)
{
    struct Case
    {
        const char* method;
        const char* params;
        const char* code;
        const char* message;
    };
    // The rows rely on a fresh window: no menu is open, no notes clip is selected and the Routing
    // view is not shown. Bad parameters give INVALID_PARAM, a view that is not showing gives
    // COMMAND_FAILED and an unknown method METHOD_NOT_FOUND. Messages are compared word for word,
    // so a reworded one must be changed here too.
    const Case cases[] = {
        {"ui.gesture", R"({"from": "transport/play", "kind": "drag"})", "INVALID_PARAM", "a drag needs a destination (to, dx or dy)"},
        {"ui.gesture", R"({"from": "transport/play", "kind": "spin"})", "INVALID_PARAM", "kind must be click, hover, drag or type"},
        {"ui.gesture", R"({"from": "transport/play", "key": "ctrl+f5"})", "INVALID_PARAM", "unknown key: ctrl+f5"},
        {"ui.gesture", R"({"from": "transport/play", "modifiers": "shift+hyper"})", "INVALID_PARAM", "unknown modifier: hyper"},
        {"ui.gesture", R"({"from": "nowhere/at/all"})", "INVALID_PARAM", "from anchor not found on screen: nowhere/at/all"},
        {"ui.gesture", R"({"from": "popupmenu/item/Quantize"})", "INVALID_PARAM", "no open menu has the row popupmenu/item/Quantize"},
        {"ui.gesture", R"({"from": "transport/play", "kind": "type"})", "INVALID_PARAM", "a type gesture needs text"},
        {"ui.gesture", R"({"from": "transport/play", "kind": "type", "text": "x"})", "INVALID_PARAM",
         "no text field under the from anchor: transport/play"},
        {"ui.gesture", R"({"from": "transport/play", "choose": "x"})", "INVALID_PARAM",
         "choose picks an item with a click on a dropdown: transport/play"},
        {"tutorial.pointTo", "{}", "INVALID_PARAM", "pointTo needs 'target' or 'x'/'y'"},
        {"tutorial.pointTo", R"({"target": "nowhere"})", "INVALID_PARAM", "target not found or not visible: nowhere"},
        {"tutorial.click", "{}", "INVALID_PARAM", "click needs 'target' or 'x'/'y'"},
        {"tutorial.drag", R"({"toX": 0.5, "toY": 0.5})", "INVALID_PARAM", "drag needs 'from' (target) or 'fromX'/'fromY'"},
        {"tutorial.drag", R"({"fromX": 0.5, "fromY": 0.5})", "INVALID_PARAM", "drag needs 'to' (target) or 'toX'/'toY'"},
        {"tutorial.highlight", R"({"x": 0.1})", "INVALID_PARAM", "highlight needs a resolvable 'target' or 'x','y','w','h'"},
        {"tutorial.selectItem", "{}", "INVALID_PARAM", "selectItem needs 'name'"},
        {"tutorial.selectItem", R"({"name": "No Such Item Anywhere"})", "INVALID_PARAM", "browser item not found: No Such Item Anywhere"},
        {"tutorial.dance", "{}", "METHOD_NOT_FOUND", "Unsupported tutorial method: tutorial.dance"},
        {"pianoroll.gesture", R"({"from": "pianoroll/grid/60/beat/1"})", "COMMAND_FAILED",
         "the piano roll is not showing (select a notes clip)"},
        {"routing.gesture", R"({"from": "routing/add"})", "COMMAND_FAILED",
         "the Routing view is not showing (ui.setTracksView routing)"},
    };
    for (const auto& c : cases)
    {
        const auto reply = run (c.method, c.params);
        EXPECT_EQ (reply["error"]["code"].toString(), c.code) << c.method << " " << c.params;
        EXPECT_EQ (error (reply), c.message) << c.method << " " << c.params;
    }
    // Has to come before the next line, whose drag is accepted.
    EXPECT_FALSE (shell->isTutorialGestureRunning()) << "nothing started";
    // What counts as a destination is that dx is present, not that it differs from zero.
    EXPECT_TRUE (ok (run ("ui.gesture", R"({"from": "transport/play", "kind": "drag", "dx": 0})"))) << "dx 0 alone drags in place";
}

TEST_F (TutorialCommands, TheOverlayShowsWhatTheTutorialCommandsAsk)
{
    // The two seconds keep the highlight alive for the checks that follow, which run without
    // pumping messages.
    ASSERT_TRUE (ok (run ("tutorial.highlight", R"({"target": "transport/play", "caption": "Press play", "durationMs": 2000})")));
    auto* overlay = shell->getTutorialOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getBounds(), shell->getLocalBounds());
    EXPECT_TRUE (overlay->isHighlightActive());
    EXPECT_TRUE (overlay->isCaptionVisible());
    // JUCE asks hitTest which component takes the mouse; false hands the event on to what lies
    // below.
    EXPECT_FALSE (overlay->hitTest (20, 20)) << "clicks pass through the overlay";
    ASSERT_TRUE (ok (run ("tutorial.click", R"({"x": 0.5, "y": 0.5, "count": 7})")));
    EXPECT_TRUE (overlay->isClickRippleActive());
    // A plain clear takes the highlight but leaves the overlay busy. Only the later call with
    // "all" ends that, and the knobs' value bubbles are tied to the same state.
    ASSERT_TRUE (ok (run ("tutorial.clear")));
    EXPECT_FALSE (overlay->isHighlightActive());
    EXPECT_TRUE (overlay->isBusy()) << "the pointer stays until a full clear";
    EXPECT_TRUE (shell->isTutorialOverlayBusy());
    // The first call returns a callable; it is checked to be set before the next line calls it,
    // hence the double parentheses there.
    ASSERT_TRUE (MappedKnob::valuePopupSuppressed());
    EXPECT_TRUE (MappedKnob::valuePopupSuppressed()()) << "knob value bubbles stay off while a step shows";
    ASSERT_TRUE (ok (run ("tutorial.clear", R"({"all": true})")));
    EXPECT_FALSE (overlay->isBusy());
    EXPECT_FALSE (shell->isTutorialOverlayBusy());
    EXPECT_FALSE (MappedKnob::valuePopupSuppressed()());
    // The overlay was made at the old size, so equal bounds here mean that it follows the shell
    // and was not merely measured once.
    window->setSize (1200, 900);
    EXPECT_EQ (overlay->getBounds(), shell->getLocalBounds()) << "the overlay resizes with the window";
    // Commands from a lesson (no control-command mark) draw the arrow even in test mode.
    EXPECT_FALSE (overlay->drivesSystemPointer());
}

// A lesson's input shield covers the window: gestures look past it to what
// lies under the anchor, and it takes the keyboard focus back afterwards.
TEST_F (TutorialCommands, GesturesLookPastTheLessonsInputShield)
{
    // Both components live on the test's stack while the shell keeps pointers to them, so they are
    // unregistered and the shield is removed at the end of the test, before they are destroyed.
    juce::Component shield, bar;
    shield.setWantsKeyboardFocus (true);
    // Being added last puts the shield in front of the shell's ordinary children, where a plain
    // search for the component under the anchor would meet it first.
    shell->addAndMakeVisible (shield);
    shield.setBounds (shell->getLocalBounds());
    shell->setTutorialPlayerComponents (&bar, &shield);
    const auto before = shell->getStore().getState().project.metronomeEnabled;
    const auto reply = run ("ui.gesture", R"({"from": "transport/metronome", "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return shell->getStore().getState().project.metronomeEnabled != before; }, 3000));

    // All times are zero but the gesture is not "instant", so it takes the timed path and ends
    // only once messages are pumped. The return of the keyboard focus is checked after that end.
    ASSERT_TRUE (ok (run ("ui.gesture", R"({"from": "transport/play", "kind": "hover", "approachMs": 0, "holdMs": 0, "settleMs": 0})")));
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! shell->isTutorialGestureRunning(); }, 3000));
    EXPECT_TRUE (shield.hasKeyboardFocus (false)) << "the shield has the keys again";
    shell->setTutorialPlayerComponents (nullptr, nullptr);
    shell->removeChildComponent (&shield);
}

TEST_F (TutorialCommands, MenusOpenInsideTheWindowWhileAGestureRuns)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Quantize Options");
    // The state to compare with: when no gesture runs, the options come back without a parent, and
    // JUCE then opens the menu as a desktop window.
    EXPECT_EQ (Virodad::TutorialPopupHost::adjustPopupMenuOptions ({}).getParentComponent(), nullptr);
    // An approach of two seconds keeps the gesture running while the menu is set up and opened
    // below.
    ASSERT_TRUE (ok (run ("ui.gesture", R"({"from": "transport/play", "kind": "hover", "approachMs": 2000})")));
    ASSERT_TRUE (shell->isTutorialGestureRunning());
    const auto options = Virodad::TutorialPopupHost::adjustPopupMenuOptions (
        juce::PopupMenu::Options().withTargetScreenArea ({200, 200, 10, 10}));
    EXPECT_EQ (options.getParentComponent(), shell.get());
    menu.showMenuAsync (options);
    // showMenuAsync returns before the menu exists, so its row is awaited. "quantize" finds
    // "Quantize Options": the search ignores case and accepts part of the text.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return Virodad::TutorialPopupHost::findPopupMenuItem (shell.get(), "quantize") != nullptr; }, 3000));
    auto* row = Virodad::TutorialPopupHost::findPopupMenuItem (shell.get(), "quantize");
    EXPECT_EQ (row->getTopLevelComponent(), window.get()) << "the menu is part of the main window";

    // A "ui.gesture" on the open row finds it there and clicks it.
    const auto reply = run ("ui.gesture", R"({"from": "popupmenu/item/quantize", "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    // The row disappearing is the sign that the click reached it, since choosing an item closes
    // the menu.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return Virodad::TutorialPopupHost::findPopupMenuItem (shell.get(), "quantize") == nullptr; }, 3000));
    // Ends the current gesture at once rather than waiting for it, so that the next check sees the
    // state without one.
    shell->getTutorialGesture()->finishNow();
    EXPECT_EQ (Virodad::TutorialPopupHost::adjustPopupMenuOptions ({}).getParentComponent(), nullptr)
        << "after the gesture pop-ups go to the desktop again";
}

// The ruler lanes' label menu, opened by the user's right click while a gesture plays.
TEST_F (TutorialCommands, TheLaneLabelMenuOpensInsideTheWindowWhileAGestureRuns)
{
    auto& panel = shell->getArrangementPanel();
    juce::Point<int> label;
    // Walks down a column 20 pixels from the left, through the 300 pixels below the header, until
    // a lane label answers. A y of 0 stands for "not found yet", which also ends the loop at the
    // first hit.
    for (int y = TracksArrangementPanel::headerHeight; y < TracksArrangementPanel::headerHeight + 300 && label.y == 0; ++y)
        if (panel.rulerLaneHeaderAt ({20, y}) >= 0)
            label = {20, y};
    ASSERT_GT (label.y, 0) << "no ruler lane label shown";
    ASSERT_TRUE (ok (run ("ui.gesture", R"({"from": "transport/play", "kind": "hover", "approachMs": 2000})")));
    ASSERT_TRUE (shell->isTutorialGestureRunning());

    // Hands the right press straight to the panel, as a user's own click would arrive, while the
    // scripted gesture is still in its approach to another control.
    panel.mouseDown (VirodadTest::mouseEventOn (panel, label.toFloat(), juce::ModifierKeys::rightButtonModifier));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return Virodad::TutorialPopupHost::findPopupMenuItem (shell.get(), "harmony") != nullptr; }, 3000));
    auto* row = Virodad::TutorialPopupHost::findPopupMenuItem (shell.get(), "harmony");
    EXPECT_EQ (row->getTopLevelComponent(), window.get()) << "the menu is part of the main window";
    // The menu is closed before the gesture is finished, and the pumping afterwards lets both
    // endings take effect before the window goes.
    juce::PopupMenu::dismissAllActiveMenus();
    shell->getTutorialGesture()->finishNow();
    pumpMessages (10);
}
} // namespace

namespace
{
// A scripted drag on the shown piano roll edits the clip the way the user's drag would.
TEST_F (TutorialCommands, APianoRollGestureDragsANoteEdgeIntoTheProject)
{
    auto reply = run ("track.create", R"({"type": "instrument"})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    // A created track is taken to be the last in the list, so its index is the count less one,
    // whatever tracks the window opened with.
    const auto track = static_cast<int> (shell->getStore().getState().tracks.size()) - 1;
    reply = run ("content.create", R"({"trackIndex": )" + juce::String (track) + R"(, "type": "notes", "lengthBeats": 16})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    const auto id = juce::String (static_cast<juce::int64> (reply["data"]["contentId"]));
    ASSERT_TRUE (ok (run ("content.notes.set", R"({"contentId": )" + id + R"(, "notes": [{"note": 60, "start": 4, "duration": 1}]})")));
    ASSERT_TRUE (ok (run ("content.select", R"({"contentId": )" + id + "}")));
    // The order matters: a piano roll gesture is refused while the roll is not showing, so the
    // clip is selected, its tab is opened and the layout is pumped before the notes are brought
    // into view.
    ASSERT_TRUE (ok (run ("ui.setBottomTab", R"({"name": "Content"})")));
    pumpMessages (20);
    ASSERT_TRUE (ok (run ("ui.pianoRoll.focusNotes", R"({"contentId": )" + id + "}")));
    ASSERT_TRUE (shell->getPianoRoll().isShowing());

    // No kind is given, yet the answer speaks of a drag: on a note's edge that is what is assumed.
    // The refusal lists the piano roll's own destinations, such as toBeat and dNotes, and ends
    // with the anchor.
    EXPECT_EQ (error (run ("pianoroll.gesture", R"({"from": "pianoroll/note/60/beat/4/right"})")),
               "a drag needs a destination (to, toBeat, dxBeats, dNotes, toVelocity, dx or dy): pianoroll/note/60/beat/4/right");
    reply = run ("pianoroll.gesture", R"({"from": "pianoroll/note/60/beat/4/right", "dxBeats": 1, "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    pumpMessages (50);
    // Reads the note back through a command, so the check sees the project and not what the editor
    // draws. The note was one beat long and its right edge moved one beat, which makes 2.
    const auto notes = run ("content.notes.list", R"({"contentId": )" + id + "}");
    ASSERT_TRUE (ok (notes)) << juce::JSON::toString (notes);
    EXPECT_NEAR ((double) notes["data"]["notes"][0]["duration"], 2.0, 1e-6) << juce::JSON::toString (notes);

}
} // namespace

namespace
{
// The right edge of the clip at beat 4 of a track, dragged two beats on.
TEST_F (TutorialCommands, AnArrangementGestureDragsAClipEdgeAndNamesTheClip)
{
    auto reply = run ("track.create", R"({"type": "instrument"})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    const auto track = static_cast<int> (shell->getStore().getState().tracks.size()) - 1;
    reply = run ("content.create", R"({"trackIndex": )" + juce::String (track) + R"(, "type": "notes", "startBeat": 4, "lengthBeats": 4})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    const auto id = static_cast<juce::int64> (reply["data"]["contentId"]);
    pumpMessages (50);

    // Builds clip anchors from the track index and a beat: for track 0, "/4/right" becomes
    // "clip/0/4/right", the right edge of the clip at beat 4. The clip covers beats 4 to 8, so
    // "/40" meets nothing and is refused.
    const auto at = [track] (const char* rest) { return "clip/" + juce::String (track) + rest; };
    EXPECT_EQ (error (run ("arrangement.gesture", R"({"from": ")" + at ("/4/right") + R"(", "kind": "drag", "button": "right"})")),
               "the right button clicks (it opens the clip's menu)");
    EXPECT_EQ (error (run ("arrangement.gesture", "{}")), "from (an arrangement anchor) is required");
    EXPECT_EQ (error (run ("arrangement.gesture", R"({"from": ")" + at ("/40") + R"("})")), "from anchor not found: " + at ("/40"));
    EXPECT_EQ (error (run ("arrangement.gesture", R"({"from": ")" + at ("/4") + R"(", "kind": "wheel"})")), "kind must be drag, click or hover");

    // The edge moves from beat 8 to beat 10 while the start stays at 4, so the length checked
    // below is 6.
    reply = run ("arrangement.gesture", R"({"from": ")" + at ("/4/right") + R"(", "kind": "drag", "dxBeats": 2, "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    EXPECT_EQ (static_cast<juce::int64> (reply["data"]["contentId"]), id);
    pumpMessages (50);
    // Looked up by id only after the edit has been pumped through, so the pointer refers to the
    // changed state.
    const auto* clip = shell->getStore().getState().findContent (id);
    ASSERT_NE (clip, nullptr);
    EXPECT_NEAR (clip->lengthBeats, 6.0, 1e-6);

    EXPECT_TRUE (ok (run ("tutorial.highlight", R"({"target": ")" + at ("/4/body") + R"("})")))
        << "a clip anchor is a tutorial target too";
    EXPECT_TRUE (ok (run ("tutorial.clear", R"({"all": true})")));

    // The parser needs no window content. It reads a track, a beat and a part, here a spot at beat
    // 3 whose height 7 is cut to 1. A beat that is no number and an unknown part are both invalid,
    // while "selected" can stand in the track's place. The part numbers 9 and 7 are fixed by these
    // checks, so renumbering the parts breaks them.
    const auto parsed = AppShell::parseArrangementClipAnchor ("clip/2/1.5/at/3/y/7");
    EXPECT_TRUE (parsed.valid);
    EXPECT_EQ (parsed.part, 9);
    EXPECT_DOUBLE_EQ (parsed.y, 1.0) << "the fraction is held to 0..1";
    EXPECT_FALSE (AppShell::parseArrangementClipAnchor ("clip/2/x").valid);
    EXPECT_FALSE (AppShell::parseArrangementClipAnchor ("clip/2/1/volume").valid);
    EXPECT_EQ (AppShell::parseArrangementClipAnchor ("clip/selected/4/fadeout-curve").part, 7);
}
} // namespace

namespace
{
// The fade handles, the gain handle and a spot inside an audio clip are
// pressed where the lane finds them, and their drags edit the clip.
TEST_F (TutorialCommands, ArrangementGesturesReachTheFadesTheGainAndSpotsInsideAClip)
{
    auto reply = run ("track.create", R"({"type": "sample"})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    const auto track = static_cast<int> (shell->getStore().getState().tracks.size()) - 1;
    reply = run ("content.create", R"({"trackIndex": )" + juce::String (track) + R"(, "type": "sample", "startBeat": 4, "lengthBeats": 8})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    const auto id = static_cast<juce::int64> (reply["data"]["contentId"]);
    pumpMessages (50);
    // The clip runs from beat 4 to beat 12. The anchors below name it by beat 6, which shows that
    // any beat it covers will do, not just its start.
    const auto at = [track] (const juce::String& rest) { return "clip/" + juce::String (track) + rest; };
    // Looks the clip up afresh at each call and returns a copy, so every check reads the state
    // after the latest gesture. The clip must exist, as the result of the search is dereferenced
    // directly.
    const auto clip = [&] { return *shell->getStore().getState().findContent (id); };
    // Uses EXPECT because the lambda returns the reply, and GoogleTest's ASSERT macros work only
    // where nothing is returned. The pumping lets the edit reach the store before the caller reads
    // it.
    const auto play = [&] (const juce::String& json)
    {
        const auto r = run ("arrangement.gesture", json);
        EXPECT_TRUE (ok (r)) << json << " " << juce::JSON::toString (r);
        pumpMessages (30);
        return r;
    };

    // Must stay ahead of the fade-in drag below, which gives the clip a fade and with it the curve
    // handle.
    EXPECT_EQ (error (run ("arrangement.gesture", R"({"from": ")" + at ("/6/fadein-curve") + R"("})")),
               "from anchor not found: " + at ("/6/fadein-curve"))
        << "a fade curve shows only where there is a fade";
    // Beat 20 lies past the clip's end at 12.
    EXPECT_EQ (error (run ("arrangement.gesture", R"({"from": ")" + at ("/6/at/20") + R"("})")),
               "from anchor not found: " + at ("/6/at/20"))
        << "a spot outside the clip";

    reply = play (R"({"from": ")" + at ("/6/fadein") + R"(", "dxBeats": 1, "instant": true})");
    EXPECT_EQ (static_cast<juce::int64> (reply["data"]["contentId"]), id);
    EXPECT_NEAR (clip().fadeInBeats, 1.0, 1e-3);
    // toBeat is a place on the timeline, not a length: the clip ends at beat 12, so a handle
    // dropped at beat 10 leaves a fade of 2 beats.
    play (R"({"from": ")" + at ("/6/fadeout") + R"(", "toBeat": 10, "instant": true})");
    EXPECT_NEAR (clip().fadeOutBeats, 2.0, 1e-3);

    // The curve handle now exists; dragged to the top of the body it bends fully.
    play (R"({"from": ")" + at ("/6/fadein-curve") + R"(", "dy": -200, "instant": true})");
    EXPECT_NEAR (clip().fadeInCurveY, 1.0, 1e-3);

    // 20 pixels up raise the gain by 5 dB.
    play (R"({"from": ")" + at ("/6/gain") + R"(", "dy": -20, "instant": true})");
    // The clip stores a linear factor, so it is turned into decibels first. 5 dB is a factor of
    // about 1.778, and 20 pixels for 5 dB is 4 pixels per decibel.
    EXPECT_NEAR (20.0 * std::log10 ((double) clip().sampleGain), 5.0, 0.01);

    // A spot inside the clip: a drag from beat 7 moves the whole clip by a beat.
    play (R"({"from": ")" + at ("/6/at/7/y/0.5") + R"(", "dxBeats": 1, "instant": true})");
    // The clip keeps its place under the pointer: pressed at beat 7 and moved by one, it starts at
    // 5 rather than jumping to beat 8.
    EXPECT_NEAR (clip().startBeat, 5.0, 1e-6);
}
} // namespace

namespace
{
// The ruler lanes above the tracks take scripted drags: a marker moved to a
// beat, a tempo point to a tempo; refusals name what is wrong.
TEST_F (TutorialCommands, ALanesGestureMovesAMarkerAndATempoPoint)
{
    // Anchors on a lane are found only while the lane is on screen, so the lanes are shown before
    // anything is pressed on them.
    shell->setLaneVisible (1, true); // hidden in a fresh window
    shell->setLaneVisible (3, true);
    ASSERT_TRUE (ok (run ("marker.add", R"({"beat": 8, "name": "Verse"})")));
    pumpMessages (30);

    struct Case
    {
        const char* params;
        const char* message;
    };
    // The rows count on the marker at beat 8 and on none at beat 9. An "at" anchor names a thing
    // that sits at a beat and fails when nothing is there; a "beat" anchor names a spot on the
    // lane, which can be clicked but not dragged. Each destination is also checked against what is
    // dragged, so toBpm is refused on a marker.
    const Case cases[] = {
        {R"({"from": "lanes/markers"})", "a whole lane is a ring, not a press point - name a spot or what is at a beat: lanes/markers"},
        {R"({"from": "lanes/markers/at/8", "kind": "spin"})", "kind must be drag, click, doubleClick or hover"},
        {R"({"from": "lanes/markers/at/8", "button": "right"})", "the right button clicks (it opens a menu): lanes/markers/at/8"},
        {R"({"from": "lanes/header/tempo", "kind": "click"})", "a row header takes a right-click (the lane menu): lanes/header/tempo"},
        {R"({"from": "lanes/markers/at/9", "dx": 5})", "from anchor not on screen: lanes/markers/at/9"},
        {R"({"from": "lanes/markers/at/8", "kind": "click", "dx": 5})", "dx is a drag's destination: lanes/markers/at/8"},
        {R"({"from": "lanes/markers/beat/5", "dx": 5})", "a drag starts on a flag, a badge, a chord or a tempo point: lanes/markers/beat/5"},
        {R"({"from": "lanes/markers/at/8", "toBeat": -1})", "toBeat must be a beat (>= 0): -1"},
        {R"({"from": "lanes/markers/at/8", "toBpm": 120})", "toBpm drags a tempo point (lanes/tempo/at/<b>): lanes/markers/at/8"},
        {R"({"from": "lanes/tempo/at/0", "toBpm": 5000})", "toBpm is outside the tempo lane's range: 5000"},
        {R"({"from": "lanes/markers/at/8"})", "a drag needs a destination (to, toBeat, toBpm, dxBeats, dx or dy): lanes/markers/at/8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (error (run ("lanes.gesture", c.params)), c.message) << c.params;
    EXPECT_FALSE (shell->isTutorialGestureRunning()) << "nothing started";

    auto reply = run ("lanes.gesture", R"({"from": "lanes/markers/at/8", "toBeat": 12, "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    pumpMessages (30);
    // A reference into the store's state, taken after the move has been pumped. The count is
    // asserted before the first element is read, and it also shows that the drag moved the marker
    // and did not add a second one.
    const auto& markers = shell->getStore().getState().project.markers;
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_NEAR (markers[0].beat, 12.0, 1e-6);
    EXPECT_EQ (markers[0].name, "Verse");
    // The tutorial commands point at the same anchors.
    EXPECT_TRUE (ok (run ("tutorial.highlight", R"({"target": "lanes/markers/at/12"})")));
    // The anchor follows the marker: with the flag now at beat 12, the old beat 8 no longer
    // resolves, and the highlight answers with its general message.
    EXPECT_EQ (error (run ("tutorial.highlight", R"({"target": "lanes/markers/at/8"})")),
               "highlight needs a resolvable 'target' or 'x','y','w','h'");
    EXPECT_TRUE (ok (run ("tutorial.highlight", R"({"target": "lanes/tempo"})")));
    EXPECT_TRUE (ok (run ("tutorial.clear", R"({"all": true})")));

    reply = run ("lanes.gesture", R"({"from": "lanes/tempo/at/0", "toBpm": 130, "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    pumpMessages (30);
    const auto& project = shell->getStore().getState().project;
    // The tempo may be held in either place: with no tempo points the project's single bpm
    // applies, otherwise the first point does. The check accepts 128.5 to 131.5.
    const double bpm = project.tempoPoints.empty() ? project.bpm : project.tempoPoints.front().bpm;
    EXPECT_NEAR (bpm, 130.0, 1.5);

    // A right click is what a row header takes.
    EXPECT_TRUE (ok (run ("lanes.gesture", R"({"from": "lanes/header/tempo", "kind": "click", "button": "right", "instant": true})")));
    // The right click opened the lane menu, which would otherwise outlast the test.
    juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace

namespace
{
// A double-click gesture on a ruler lane opens the lane's editor inside the
// window, where the next gestures find it by its "dialog/" anchors, choose in
// it and confirm it as the user would.
TEST_F (TutorialCommands, ALaneEditorOpenedByAGestureIsDrivenAndConfirmedByTheNextGestures)
{
    shell->setLaneVisible (2, true); // signatures
    shell->setLaneVisible (4, true); // harmony
    pumpMessages (30);
    // Sends one gesture and leaves the window settled for the next. The first pumping delivers the
    // click, finishNow ends whatever still plays, and the second lets the results of that arrive.
    // The pointer is checked because there may be no gesture object to finish.
    const auto gesture = [this] (const juce::String& method, const juce::String& params) {
        const auto reply = run (method, params);
        EXPECT_TRUE (ok (reply)) << params << ": " << juce::JSON::toString (reply);
        pumpMessages (10);
        if (auto* running = shell->getTutorialGesture())
            running->finishNow();
        pumpMessages (10);
    };

    gesture ("lanes.gesture", R"({"from": "lanes/signatures/beat/8", "kind": "doubleClick", "instant": true})");
    // Asserted rather than expected, since the next line uses the content and the later "dialog/"
    // anchors exist only while the editor is open.
    ASSERT_NE (Virodad::TutorialPopupHost::currentCallOutContent(), nullptr) << "the meter editor opened in the window";
    EXPECT_EQ (Virodad::TutorialPopupHost::currentCallOutContent()->getTopLevelComponent(), window.get());
    // "choose" makes the click on a dropdown also pick the named item, so one gesture opens the
    // list and selects from it.
    gesture ("ui.gesture", R"({"from": "dialog/numerator", "kind": "click", "choose": "3", "instant": true})");
    gesture ("ui.gesture", R"({"from": "dialog/ok", "kind": "click", "instant": true})");
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([] { return Virodad::TutorialPopupHost::currentCallOutContent() == nullptr; }, 3000))
        << "OK closes the editor";
    juce::StringArray meters;
    // Writes each meter change as bar:numerator/denominator, so that a failure prints the whole
    // list. The double-click was at beat 8; with four beats to a bar that is the start of the
    // third bar, which counts as bar 2 from zero, hence "2:3/4".
    for (const auto& m : shell->getStore().getState().project.meterPoints)
        meters.add (juce::String (m.bar) + ":" + juce::String (m.numerator) + "/" + juce::String (m.denominator));
    EXPECT_TRUE (meters.contains ("2:3/4")) << meters.joinIntoString (", ");

    gesture ("lanes.gesture", R"({"from": "lanes/chords/beat/4", "kind": "doubleClick", "instant": true})");
    ASSERT_NE (Virodad::TutorialPopupHost::currentCallOutContent(), nullptr) << "the chord editor opened in the window";
    gesture ("ui.gesture", R"({"from": "dialog/root", "kind": "click", "choose": "D", "instant": true})");
    gesture ("ui.gesture", R"({"from": "dialog/quality", "kind": "click", "choose": "Minor", "instant": true})");
    gesture ("ui.gesture", R"({"from": "dialog/apply", "kind": "click", "instant": true})");
    const auto& chords = shell->getStore().getState().project.harmonyChordEvents;
    ASSERT_EQ (chords.size(), 1u);
    // Roots count semitones up from C, so D is 2. The editor's "Minor" is stored under the id
    // "min", not under the text shown in the list.
    EXPECT_EQ (chords[0].root, 2);
    EXPECT_EQ (chords[0].qualityId, "min");
    EXPECT_NEAR (chords[0].beat, 4.0, 1e-6);

    // Without a gesture the editor is a desktop call-out as before.
    run ("tutorial.clear", R"({"all": true})");
    EXPECT_FALSE (shell->isTutorialGestureRunning());
    // Also confirms that applying the chord left no editor open in the window.
    EXPECT_EQ (Virodad::TutorialPopupHost::currentCallOutContent(), nullptr);
}

// A click that opens a dropdown's list puts the overlay back above the list,
// so that the pointer and the highlights stay in sight over it.
TEST_F (TutorialCommands, ADropdownOpenedByAGestureStaysUnderTheOverlay)
{
    shell->setLaneVisible (2, true); // signatures
    pumpMessages (30);
    // Shows the pointer, and so the overlay, before the list opens. A list added to the shell
    // later would by itself land in front, which is the case this test is about.
    ASSERT_TRUE (ok (run ("tutorial.cursor", R"({"visible": true})")));
    ASSERT_TRUE (ok (run ("lanes.gesture", R"({"from": "lanes/signatures/beat/8", "kind": "doubleClick", "instant": true})")));
    pumpMessages (10);
    ASSERT_NE (Virodad::TutorialPopupHost::currentCallOutContent(), nullptr) << "the meter editor opened in the window";

    const auto reply = run ("ui.gesture", R"({"from": "dialog/numerator", "kind": "click", "instant": true})");
    ASSERT_TRUE (ok (reply)) << juce::JSON::toString (reply);
    juce::Component* row = nullptr;
    // The search stores its result in row as it goes, so the row that ended the wait is the one
    // used below.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return (row = Virodad::TutorialPopupHost::findPopupMenuItem (shell.get(), "3")) != nullptr; }, 3000))
        << "the list is open";
    auto* list = row;
    // Climbs from the row to the ancestor that is a direct child of the shell, because drawing
    // order can be compared only between siblings. It ends at null if the list opened outside the
    // shell.
    while (list != nullptr && list->getParentComponent() != shell.get())
        list = list->getParentComponent();
    ASSERT_NE (list, nullptr) << "the list opened inside the window";
    auto* overlay = shell->getTutorialOverlay();
    ASSERT_NE (overlay, nullptr);
    // JUCE draws children in index order, so the higher index is the one in front.
    EXPECT_GT (shell->getIndexOfChildComponent (overlay), shell->getIndexOfChildComponent (list));

    // Closes the list, then the overlay's contents, then the editor that owned the list, and pumps
    // so that nothing stays open for the window's teardown.
    juce::PopupMenu::dismissAllActiveMenus();
    run ("tutorial.clear", R"({"all": true})");
    Virodad::TutorialPopupHost::dismissCurrentCallOut();
    pumpMessages (10);
}

// The lessons' window size: the rack's lowest row sits just above the lesson bar.
class TutorialCaptionPlacement : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        // The height matters to the tests below: both the caption's resting place and the lesson
        // bar are measured from the shell's foot.
        openShellWindow (1400, 900);
        pumpMessages (20);
    }
};

// The caption never covers the control a step points at: over the synth's
// amp-envelope knobs at the foot of the rack it moves up above them, and
// elsewhere it stays in its place above the lesson bar.
TEST_F (TutorialCaptionPlacement, TheCaptionMovesOffTheControlAStepPointsAt)
{
    ASSERT_TRUE (ok (run ("track.create", R"({"type": "instrument", "name": "Pad"})")));
    // Names track 0, so the track just created has to be the only one or the first.
    ASSERT_TRUE (ok (run ("internal.instrument.load", R"({"trackIndex": 0, "instrumentId": "synth"})")));
    ASSERT_TRUE (ok (run ("ui.setBottomTab", R"({"name": "Rack"})")));
    pumpMessages (60);
    // Pictures for looking at go beside the test program; no check reads them.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getSiblingFile ("tutorial-shots")
                            .getChildFile ("caption");
    folder.createDirectory();

    struct Case
    {
        const char* target;
        bool moves; // the resting caption would cover it
    };
    const Case cases[] = {{"knob/attack", true}, {"knob/release", true}, {"knob/cutoff", false}, {"transport/play", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        juce::Rectangle<float> control;
        // Gives the control's rectangle in the shell's coordinates, the same as the caption's, so
        // the two can be intersected directly.
        ASSERT_TRUE (shell->resolveUiTarget (c.target, control));
        // Turns the name into a quoted and escaped JSON string, ready to be joined into the
        // parameters without further quotes.
        const auto target = juce::JSON::toString (juce::String (c.target));
        ASSERT_TRUE (ok (run ("tutorial.caption", R"({"text": "A longer attack lets each chord swell in"})")));
        ASSERT_TRUE (ok (run ("tutorial.highlight", "{\"target\": " + target + "}")));
        // A travel time of 1 ms lets the pointer arrive within the 20 ms pumped next, so the
        // caption is measured with the step fully shown.
        ASSERT_TRUE (ok (run ("tutorial.pointTo", "{\"target\": " + target + ", \"durationMs\": 1}")));
        pumpMessages (20);
        auto* overlay = shell->getTutorialOverlay();
        ASSERT_NE (overlay, nullptr);
        const auto caption = overlay->getCaptionBounds();
        ASSERT_FALSE (caption.isEmpty());
        EXPECT_FALSE (caption.intersects (control)) << caption.toString() << " covers " << control.toString();
        // The space kept free for the pointer: 34 by 42, starting 8 left of and 8 above the
        // control's centre. For a centre at (100, 500) it covers 92 to 126 across and 492 to 534
        // down, which can reach beyond a small knob.
        EXPECT_FALSE (caption.intersects (juce::Rectangle<float> (34.0f, 42.0f).withPosition (control.getCentre() - juce::Point<float> (8.0f, 8.0f))))
            << "nor the pointer on it";
        EXPECT_TRUE (shell->getLocalBounds().toFloat().contains (caption));
        // The caption's top when nothing is in its way: in a shell 900 high it is 772.
        const float resting = (float) shell->getHeight() - 128.0f;
        if (c.moves)
            EXPECT_LT (caption.getBottom(), control.getY()) << "just above the knob";
        else
            EXPECT_EQ (caption.getY(), resting) << "in its place above the lesson bar";

        const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
        const auto file = folder.getChildFile (juce::String (c.target).replaceCharacter ('/', '_') + ".png");
        // A JUCE file stream appends to a file that exists, so the picture from an earlier run is
        // removed first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        // Each row must start without the last one's caption and highlight, or its placement would
        // depend on the order of the rows.
        run ("tutorial.clear", R"({"all": true})");
    }
}
// The lesson bar keeps its one place whatever a step points at: 46 high,
// min(832, width - 40) wide, centred, its top 56 above the window's foot,
// even over the faders at the foot of the mixer.
TEST_F (TutorialCaptionPlacement, TheLessonBarKeepsItsPlaceWhateverAStepPointsAt)
{
    shell->startTutorialByName ("Routing: Using a Bus");
    auto& player = shell->getTutorialPlayer();
    // The lesson's steps may not be there as soon as the start call returns, so they are awaited.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return ! player.steps.empty(); }, 3000));
    // Paused so that the lesson does not move on and point elsewhere while the test gives its own
    // commands. togglePause flips the state, so it is called only when the player is running.
    if (! player.paused)
        player.togglePause();
    pumpMessages (10);
    // The mixer's fader anchor needs a track 0; one is made only if the lesson has not brought
    // any.
    if (shell->getStore().getState().tracks.empty())
    {
        ASSERT_TRUE (ok (run ("track.create", R"({"type": "instrument", "name": "Keys"})")));
    }
    ASSERT_TRUE (ok (run ("ui.setBottomTab", R"({"name": "Mixer"})")));
    pumpMessages (40);
    auto* bar = shell->getLessonControlBar();
    ASSERT_NE (bar, nullptr);
    // In a shell 1400 by 900 the width is the smaller of 832 and 1360, so 832. The left edge is
    // (1400 - 832) / 2 = 284 and the top 844, which leaves 10 below the bar.
    const int width = juce::jmin (832, shell->getWidth() - 40);
    const juce::Rectangle<int> place ((shell->getWidth() - width) / 2, shell->getHeight() - 56, width, 46);
    ASSERT_EQ (bar->getBounds(), place);

    struct Case
    {
        const char* target;
        // Whether the control reaches into the bar's place. It is checked against the real layout,
        // so the fader row cannot lose its point unnoticed if the mixer is laid out differently.
        bool underTheBar;
    };
    const Case cases[] = {{"mixer/track/0/fader", true}, {"transport/play", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        juce::Rectangle<float> control;
        ASSERT_TRUE (shell->resolveUiTarget (c.target, control));
        EXPECT_EQ (control.intersects (place.toFloat()), c.underTheBar);
        const auto target = juce::JSON::toString (juce::String (c.target));
        ASSERT_TRUE (ok (run ("tutorial.highlight", "{\"target\": " + target + "}")));
        ASSERT_TRUE (ok (run ("tutorial.pointTo", "{\"target\": " + target + ", \"durationMs\": 1}")));
        pumpMessages (20);
        // Read after the highlight and the pointer have been pumped through, which is when a bar
        // that gave way would have moved.
        EXPECT_EQ (bar->getBounds(), place) << "the bar does not move off what a step points at";
        const auto image = shell->createComponentSnapshot (shell->getLocalBounds());
        juce::File ("/tmp/shots").createDirectory();
        const auto file = juce::File ("/tmp/shots").getChildFile (juce::String ("lesson-bar-") + juce::String (c.target).replaceCharacter ('/', '_') + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        run ("tutorial.clear", R"({"all": true})");
    }
    // Ends the lesson while the window still exists, and the pumping lets the player finish
    // closing before the fixture takes the window down.
    shell->stopTutorial();
    pumpMessages (20);
}
} // namespace
