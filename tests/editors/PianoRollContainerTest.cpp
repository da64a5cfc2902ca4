/*
 * Exercises the piano roll's toolbar arithmetic and its container by calling handlers directly,
 * with no window on screen. The toolbar tests are pure number checks on layout, snap, zoom and
 * combo tables. The container tests each build their own PianoRollContainer, feed it notes or a
 * clip, send keys, clicks or mouse events, then read the result back from the roll, the lane, the
 * loop bar or a painted image. Mouse positions follow one rule at the starting zoom: 60 px of
 * keyboard, then 50 px a beat. Asynchronous button clicks need the message loop to run before the
 * outcome is read, while direct handler calls and synchronous combo changes take effect at once.
 */
#include "editors/PianoRollContainer.h"
#include "editors/pianoroll/PianoRollToolbarTables.h"
#include "engine/TrackContent.h"
#include "Common/MusicalTime.h"
#include "theme/ThemePalette.h"

#include "editors/NoteFixtures.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <set>

using VirodadTest::note;

using namespace Virodad;
namespace T = Virodad::PianoRollToolbar;

namespace
{

// The engine's clip-preview loop as the shell would keep it.
struct FakeEngine
{
    // Seconds, not beats. An end of -1 stands for a loop with no end, so the starting value is an
    // endless range from 0.
    std::pair<double, double> range{0.0, -1.0};
    // Beats per minute. The container turns seconds into beats with it: at 120, one second is two
    // beats.
    double tempo = 120.0;
    // Counts raiseEngineRequest calls, so a test can tell that the preview was restarted without
    // any audio running.
    int restarts = 0;
    // Plain inputs that a test sets by hand; nothing in this struct changes them, so raising a
    // request does not start playback here.
    bool playing = false, previewing = false;

    // Builds the set of hooks the container talks to the engine through. The lambdas hold this
    // pointer, so the FakeEngine must outlive the container and must not be moved; the tests
    // declare it first, which makes it the last of the two to be destroyed.
    PianoRollEngineAccess access()
    {
        PianoRollEngineAccess a;
        a.getTempo = [this] { return tempo; };
        a.getBeatsPerBar = [] { return 4; };
        a.isPlaying = [this] { return playing; };
        a.getEngineFlag = [this] { return previewing; };
        a.raiseEngineRequest = [this] { ++restarts; };
        // Start and end are written through separate hooks, so between the two calls the pair can
        // hold a new start with an old end. Tests read the range only after the whole gesture is
        // over.
        a.setRangeStart = [this] (double s) { range.first = s; };
        a.setRangeEnd = [this] (double e) { range.second = e; };
        a.getEngineRange = [this] { return range; };
        // The snapshot is the same live pair as the engine range, so a value written by the
        // container is visible through both hooks at once.
        a.getSnapshotRange = [this] { return range; };
        return a;
    }
};

// Renders a component and its children into memory at the component's own size, which must
// therefore be set beforehand. The image is cleared first, so areas nobody paints come out black
// rather than random.
juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Anchored at the source directory given by the build, so the reference images are found whatever
// folder the tests are started from.
juce::File goldenFolder()
{
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
}
} // namespace

// Feeds bounds straight to the layout function and compares exact pixels, so changing any margin
// or item width in the table shows up here. The same call is repeated with narrow, lyrics and
// oversized-lane inputs.
TEST (PianoRollToolbar, LayoutPlacesItemsLeftToRightAndHidesHarmonyWhenNarrow)
{
    // Only the bounds are given, so the other fields keep their defaults: the lane is 100 px high,
    // the loop bar 20 px, and no lyrics row is taken.
    auto wide = T::layoutContainer ({{0, 0, 1400, 600}});
    EXPECT_EQ (wide.items[T::play], juce::Rectangle<int> (5, 5, 22, 22));
    // 40 in numbers: the play button ends at 27, and a 13 px gap parts it from the tools. Pencil
    // and multitool then touch with no gap at all.
    EXPECT_EQ (wide.items[T::pencil].getX(), 5 + 22 + 6 + 1 + 6);
    EXPECT_EQ (wide.items[T::multi].getX(), wide.items[T::pencil].getRight());
    EXPECT_EQ (wide.items[T::ghost].getWidth(), 48);
    EXPECT_TRUE (wide.harmonyShown);
    // The harmony pair is placed from the right edge, 5 px in from 1400, unlike the items before
    // it, which are placed from the left.
    EXPECT_EQ (wide.items[T::harmonyCombo].getRight(), 1395);
    EXPECT_EQ (wide.items[T::harmonyLabel].getRight(), wide.items[T::harmonyCombo].getX());
    EXPECT_EQ (wide.loopBar, juce::Rectangle<int> (0, 32, 1400, 20));
    EXPECT_EQ (wide.lane, juce::Rectangle<int> (0, 500, 1400, 100));
    EXPECT_EQ (wide.resizer, juce::Rectangle<int> (0, 494, 1400, 6));
    EXPECT_EQ (wide.laneSelector, juce::Rectangle<int> (2, 506, 120, 22));
    // Height by subtraction: the resizer starts at 494 and the loop bar ends at 52, leaving 442,
    // of which 16 go to the strip below the grid. The width loses the same 16, from 1400 to 1384.
    EXPECT_EQ (wide.viewport, juce::Rectangle<int> (0, 52, 1384, 426));
    EXPECT_EQ (wide.hZoom.getWidth(), 140);
    EXPECT_EQ (wide.vScroll.getWidth(), 10);

    // The toolbar's fixed items need 812 px; fewer than 154 after them hide the harmony pair.
    const int itemsEnd = wide.items[T::ghost].getRight();
    EXPECT_FALSE (T::layoutContainer ({{0, 0, itemsEnd + 5 + 153, 600}}).harmonyShown);
    EXPECT_TRUE (T::layoutContainer ({{0, 0, itemsEnd + 5 + 154, 600}}).harmonyShown);
    auto narrow = T::layoutContainer ({{0, 0, 300, 600}});
    // An item that does not fit gets zero width rather than being placed past the edge.
    EXPECT_EQ (narrow.items[T::ghost].getWidth(), 0);
    EXPECT_FALSE (narrow.harmonyShown);

    // While the lyrics row is shown it takes 22 px at the bottom, under the lane.
    auto lyrics = T::layoutContainer ({{0, 0, 1400, 600}, 100, false, true});
    // The row is taken off first: 600 - 22 = 578, and the 100 px lane then ends there, starting at
    // 478.
    EXPECT_EQ (lyrics.lyrics, juce::Rectangle<int> (0, 578, 1400, 22));
    EXPECT_EQ (lyrics.lane, juce::Rectangle<int> (0, 478, 1400, 100));
    EXPECT_TRUE (wide.lyrics.isEmpty());

    // A lane taller than the container leaves no room for the grid rather than overflowing.
    auto tall = T::layoutContainer ({{0, 0, 800, 300}, 1000, true});
    // 33 px is the loop bar's height with its chord strip, 13 px more than without; the third
    // layout field switches it on.
    EXPECT_EQ (tall.loopBar.getHeight(), 33);
    EXPECT_EQ (tall.viewport.getHeight(), 0);
    EXPECT_LE (tall.lane.getBottom(), 300);
}

// Checks the small conversions between what a control shows and what the roll stores. They are
// tested apart from the widgets, so a failure here points at a table or a formula and not at event
// handling.
TEST (PianoRollToolbar, SnapStepsAndZoomMappings)
{
    // One row is a starting step in beats, the direction to go and the step expected.
    struct Case
    {
        double current;
        bool coarser;
        double expected;
    };
    // -1 is Adaptive and 0 is no grid. Adaptive has no place in the order, so each direction has
    // its own entry point, 1/3 or 1/6. No grid stays as it is, 4 beats is the coarsest step and
    // also stays, and a value outside the list, such as 0.7, goes to 1/3 when made coarser.
    const Case cases[] = {
        {-1.0, true, 1.0 / 3.0}, {-1.0, false, 1.0 / 6.0}, {0.0, false, 0.0}, {4.0, true, 4.0},
        {0.25, true, 1.0 / 3.0}, {1.0, false, 0.5},        {0.7, true, 1.0 / 3.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (T::nextSnapBeats (c.current, c.coarser), c.expected, 1e-12) << c.current << c.coarser;

    // The slider runs from 0 to 1 over zooms of 0.02 to 10. The two functions must undo each
    // other, otherwise writing the zoom back to the slider would shift the zoom a little every
    // time.
    EXPECT_NEAR (T::horizontalZoomForSlider (0.0), 0.02, 1e-12);
    EXPECT_NEAR (T::horizontalZoomForSlider (1.0), 10.0, 1e-9);
    EXPECT_NEAR (T::sliderForHorizontalZoom (T::horizontalZoomForSlider (0.37)), 0.37, 1e-9);
    EXPECT_NEAR (T::verticalZoomForSlider (0.5), 1.0, 1e-9);
    // A zoom beyond the range is held at the slider's end instead of producing a position above 1.
    EXPECT_NEAR (T::sliderForVerticalZoom (99.0), 1.0, 1e-9);

    EXPECT_EQ (T::valueForComboId (T::chordComboEntries(), 2, 0), 0); // a separator maps to nothing
    // Separators use up ids as well, so a chord's id is not its value plus one: id 26 is kind 20,
    // while in the harmony list value 3 is simply id 4. Conversions must go through the table.
    EXPECT_EQ (T::valueForComboId (T::chordComboEntries(), 26, 0), 20);
    EXPECT_EQ (T::comboIdForValue (T::harmonyComboEntries(), 3), 4);
    // In a 400 px container the lane may grow to 248, which leaves 152 px for everything else. In
    // 200 px that rule would leave only 48, so the 60 px minimum wins.
    EXPECT_EQ (T::clampLaneHeight (1100, 400), 248);
    EXPECT_EQ (T::clampLaneHeight (500, 200), 60);
}

// The roll holds the current tool and the buttons reflect it, so the test changes the tool from
// each side, by click, by setTool and by key, and checks the other. Tool numbers equal button
// indices: 0 pencil, 1 multitool, 2 knife, 3 eraser, 4 mute.
TEST (PianoRollContainer, ToolButtonsMirrorTheSurfaceAndOneToolStaysChosen)
{
    PianoRollContainer container;
    container.setSize (1200, 600);
    auto& roll = container.getRoll();
    EXPECT_TRUE (container.getToolButton (1).getToggleState());

    container.getToolButton (2).triggerClick();
    // triggerClick only posts a message, so the click has not happened yet when it returns.
    // Without this short run of the loop the next line would still see tool 1.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (roll.getTool(), 2);
    EXPECT_FALSE (container.getToolButton (1).getToggleState());

    // Clicking the chosen tool again leaves it chosen.
    container.getToolButton (2).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (roll.getTool(), 2);
    EXPECT_TRUE (container.getToolButton (2).getToggleState());

    // Set from code, not by a click: the buttons must follow straight away, with no message loop
    // in between.
    roll.setTool (4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (container.getToolButton (i).getToggleState(), i == 4);

    // Keys: Ctrl+K twice returns to the multitool; Ctrl+B from erase picks the pencil, then the multitool.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    // commandModifier is Ctrl on Windows and Linux and Cmd on macOS, so the same key presses hold
    // on each platform.
    roll.setTool (1);
    EXPECT_TRUE (container.keyPressed (juce::KeyPress ('k', ctrl, 0)));
    EXPECT_EQ (roll.getTool(), 2);
    container.keyPressed (juce::KeyPress ('k', ctrl, 0));
    EXPECT_EQ (roll.getTool(), 1);
    // Starting from the eraser shows that the second Ctrl+B goes to the multitool and not back to
    // the tool in use before.
    roll.setTool (3);
    container.keyPressed (juce::KeyPress ('b', ctrl, 0));
    EXPECT_EQ (roll.getTool(), 0);
    container.keyPressed (juce::KeyPress ('b', ctrl, 0));
    EXPECT_EQ (roll.getTool(), 1);
    EXPECT_TRUE (container.getToolButton (1).getToggleState());

    // Ctrl+2 from Adaptive picks 1/8T through the snap combo; Ctrl+1 then 1/16T.
    container.keyPressed (juce::KeyPress ('2', ctrl, 0));
    EXPECT_NEAR (roll.gridStep, 1.0 / 3.0, 1e-12);
    EXPECT_EQ (container.getSnapCombo().getText(), "1/8T");
    container.keyPressed (juce::KeyPress ('1', ctrl, 0));
    // Two presses are needed because 0.25 lies between 1/3 and 1/6: the first goes to 1/4 of a
    // beat, the second to 1/6.
    container.keyPressed (juce::KeyPress ('1', ctrl, 0));
    EXPECT_NEAR (roll.gridStep, 1.0 / 6.0, 1e-12);
}

// Runs the same controls first with no callbacks set and then with them, since the container must
// work on its own when nobody listens. It also separates a change made by the user from a setting
// being loaded.
TEST (PianoRollContainer, CombosGhostAndCallbacksWithAndWithoutHooks)
{
    PianoRollContainer container;
    auto& roll = container.getRoll();
    // The synchronous flag runs the combo's handler before the call returns, so no message loop is
    // needed, unlike for the button clicks below.
    container.getChordCombo().setSelectedId (13, juce::sendNotificationSync);
    EXPECT_EQ (roll.getChordKind(), 7);
    container.getChordCombo().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (roll.getChordKind(), 0);

    // Without callbacks only the container's own state moves.
    container.getHarmonyCombo().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (roll.getGuideMode(), 2);
    container.getGhostToggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (roll.areGhostNotesShown());

    int guideSaves = 0;
    juce::Array<bool> ghosts;
    container.onHarmonyGuideChanged = [&] { ++guideSaves; };
    container.onGhostNotesChanged = [&] (bool shown) { ghosts.add (shown); };
    container.getHarmonyCombo().setSelectedId (4, juce::sendNotificationSync);
    // Ghost notes were switched on by the click above, so this second click turns them off and the
    // callback receives false.
    container.getGhostToggle().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (guideSaves, 1);
    EXPECT_EQ (roll.getGuideMode(), 3);
    EXPECT_EQ (ghosts, juce::Array<bool> (false));

    // Moves the combo and the guide mode together but must not call onHarmonyGuideChanged;
    // otherwise loading a project would look like an edit and save the value again.
    container.setHarmonyGuide (0);
    EXPECT_EQ (container.getHarmonyCombo().getSelectedId(), 1);
    EXPECT_EQ (guideSaves, 1); // loading the setting is not a change

    // Returns to the multitool and to chord id 1, which is no chord.
    container.resetTools();
    EXPECT_EQ (roll.getTool(), 1);
    EXPECT_EQ (container.getChordCombo().getSelectedId(), 1);
}

// Records undo brackets and edits in one list, so the test proves their order as well as their
// number: each operation must report its edit between begin and end, or the change would fall
// outside the undo step.
TEST (PianoRollContainer, ClipboardButtonsFollowSelectionAndClipboard)
{
    PianoRollContainer container;
    auto& roll = container.getRoll();
    juce::StringArray events;
    roll.onBeginUndoTransaction = [&] (const juce::String& label) { events.add ("begin " + label); };
    roll.onEndUndoTransaction = [&] { events.add ("end"); };
    // Taking the label also consumes it, so each edit callback sees only the label set for that
    // edit.
    container.setOnNotesChanged ([&] { events.add ("edit " + roll.takePendingUndoLabel()); });
    // Loads the notes without reporting an edit: the event list is still empty a few lines below,
    // although the callback is already set.
    container.replaceNotes ({note (60, 4.0, 5.0), note (64, 4.0, 5.0), note (67, 0.0, 1.0)});
    roll.gridStep = 0.25;

    // Delete with nothing selected is not taken.
    EXPECT_FALSE (container.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (events.isEmpty());

    roll.setSelection ({0, 1});
    // The selection was set directly on the roll, so the buttons are refreshed by hand here before
    // their state is read.
    container.updateClipboardButtons();
    EXPECT_TRUE (container.getClipboardButton (0).isEnabled());
    EXPECT_TRUE (container.getClipboardButton (1).isEnabled());

    container.getClipboardButton (1).triggerClick(); // copy
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (container.getClipboardButton (2).isEnabled());
    const auto ctrl = juce::ModifierKeys::commandModifier;
    // Each paste lands one grid step after the end of the previous block. The copied notes span 4
    // to 5, so the first copy starts at 5 + 0.25 = 5.25; it ends at 6.25, and the second starts at
    // 6.5.
    EXPECT_TRUE (container.keyPressed (juce::KeyPress ('v', ctrl, 0)));
    EXPECT_TRUE (container.keyPressed (juce::KeyPress ('v', ctrl, 0)));
    // A reference to the roll's live list, which is why the size read after the delete below is
    // already the new one.
    const auto& notes = roll.getNotes();
    ASSERT_EQ (notes.size(), 7u);
    EXPECT_DOUBLE_EQ (notes[3].start, 5.25);
    EXPECT_DOUBLE_EQ (notes[5].start, 6.5);
    // Pasted notes are appended and become the selection, replacing the former one. Indices 3 and
    // 4 are the first copy, 5 and 6 the second, so Delete removes just the latest paste.
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{5, 6}));

    EXPECT_TRUE (container.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (notes.size(), 5u);
    EXPECT_EQ (events.joinIntoString ("; "), "begin Paste notes; edit Paste Notes; end; begin Paste notes; edit Paste "
                                             "Notes; end; begin Delete notes; edit Delete Notes; end");
}

// Goes through the keyboard edits with their limits. The label list is the real check on the
// presses that must do nothing: a key that changes no note must not report an edit, or it would
// leave an empty undo step.
TEST (PianoRollContainer, NoteEditsThroughKeys)
{
    PianoRollContainer container;
    auto& roll = container.getRoll();
    juce::StringArray labels;
    container.setOnNotesChanged ([&] { labels.add (roll.takePendingUndoLabel()); });
    // The pitches are chosen for the upper limit of 127: one note has room, one is already there
    // and one is seven semitones below.
    container.replaceNotes ({note (60, 2.0, 3.0), note (127, 6.0, 7.0), note (120, 8.0, 9.0)});
    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    roll.setSelection ({0});
    container.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, ctrl, 0)); // a bar left stops at beat 0
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 0.0);
    container.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, ctrl, 0)); // already at 0: nothing
    roll.gridStep = 0.0;
    container.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, shift, 0)); // no grid: one beat
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 1.0);

    roll.setSelection ({1, 0});
    // Each note is limited by itself, so 60 rises to 61 while 127 stays. One moved note is enough
    // for the press to count as an edit.
    container.keyPressed (juce::KeyPress (juce::KeyPress::upKey, shift, 0));
    EXPECT_EQ (roll.getNotes()[0].pitch, 61);
    EXPECT_EQ (roll.getNotes()[1].pitch, 127);
    roll.setSelection ({1});
    container.keyPressed (juce::KeyPress (juce::KeyPress::upKey, shift, 0)); // at the limit: nothing
    roll.setSelection ({2});
    // The jump is seven semitones or more and ends at 127 instead of wrapping or being refused. It
    // is labelled Transpose, where the single step is a Nudge Note.
    container.keyPressed (juce::KeyPress (juce::KeyPress::upKey, ctrl, 0));
    EXPECT_EQ (roll.getNotes()[2].pitch, 127);

    container.keyPressed (juce::KeyPress ('a', ctrl, 0));
    EXPECT_EQ (roll.getSelectedNotes().size(), 3u);
    // Seven key presses, four labels: the second bar shift, the step up at the limit and Select
    // All leave none.
    EXPECT_EQ (labels.joinIntoString ("|"), "Shift Bar|Nudge Note|Nudge Note|Transpose");

    // Quantize with the grid: starts move, lengths stay.
    roll.gridStep = 1.0;
    container.replaceNotes ({note (60, 0.3, 1.3), note (62, 1.6, 2.0)});
    container.keyPressed (juce::KeyPress ('u', ctrl, 0));
    // 0.3 rounds down to 0 and 1.6 rounds up to 2. The ends move by the same amount as their
    // starts, so the second note keeps its 0.4 beats and ends at 2.4, off the grid.
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 0.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].end, 1.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].start, 2.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].end, 2.4);
    EXPECT_EQ (labels.strings.getLast(), "Quantize");
}

// Drives the bar's own mouse handlers and reads the lane height back. The lane lies below the bar,
// so moving up makes it taller, pixel for pixel.
TEST (PianoRollContainer, ResizerBarDragsTheLaneWithinItsLimits)
{
    PianoRollContainer container;
    container.setSize (1000, 400);
    auto& bar = container.getResizerBar();
    const auto origin = bar.getScreenPosition().toFloat();
    // One full gesture at a fixed x. The height is worked out from the distance to the press, so a
    // drag from 3 to -30 adds 33 px, 100 to 133, and each gesture continues from the height the
    // last one left.
    auto drag = [&] (float fromY, float toY) {
        bar.mouseDown (VirodadTest::mouseEventOn (bar, {10.0f, fromY}));
        bar.mouseDrag (VirodadTest::dragEventOn (bar, {10.0f, fromY}, {10.0f, toY}));
        bar.mouseUp (VirodadTest::mouseEventOn (bar, {10.0f, toY}));
    };
    juce::ignoreUnused (origin);
    drag (3.0f, 3.0f);
    EXPECT_EQ (container.getLaneHeight(), 100);
    drag (3.0f, -30.0f);
    EXPECT_EQ (container.getLaneHeight(), 133);
    drag (3.0f, -1000.0f);
    EXPECT_EQ (container.getLaneHeight(), 248);
    // The stored height and the laid-out component must agree, which shows that the drag also ran
    // the layout.
    EXPECT_EQ (container.getLane().getHeight(), 248);

    // A drag without a press changes nothing.
    bar.mouseDrag (VirodadTest::dragEventOn (bar, {10.0f, 3.0f}, {10.0f, 200.0f}));
    // Had the last press still been remembered, moving down by 197 px would have shrunk the lane.
    EXPECT_EQ (container.getLaneHeight(), 248);
}

// Follows a loop from pixels to beats to seconds: the bar works in beats snapped to the grid, the
// roll shows beats, and the engine and the callback receive seconds. The gestures build on each
// other, so their order matters.
TEST (PianoRollContainer, LoopBarDrawsTheLoopIntoTheEngine)
{
    FakeEngine engine;
    PianoRollContainer container (engine.access());
    container.setSize (1200, 500);
    auto& roll = container.getRoll();
    // A one-beat grid makes the snapped positions whole beats and gives the shortest loop a known
    // length.
    roll.gridStep = 1.0;
    auto& bar = container.getLoopBar();
    juce::Array<double> reported;
    container.onLoopRangeChanged = [&] (double s, double e) { reported.addArray ({s, e}); };

    // x 160 is (160 - 60) / 50 = beat 2, and x 310 is beat 5.
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {160.0f, 10.0f}));
    bar.mouseDrag (VirodadTest::dragEventOn (bar, {160.0f, 10.0f}, {310.0f, 10.0f}));
    bar.mouseUp (VirodadTest::mouseEventOn (bar, {310.0f, 10.0f}));
    // Beats 2..5 at 120 BPM are 1.0..2.5 s.
    EXPECT_DOUBLE_EQ (engine.range.first, 1.0);
    EXPECT_DOUBLE_EQ (engine.range.second, 2.5);
    // Exactly one pair is reported for the whole gesture, although it consists of a press, a drag
    // and a release.
    EXPECT_EQ (reported, juce::Array<double> (1.0, 2.5));
    EXPECT_TRUE (roll.isPlaybackLoopBandVisible());
    EXPECT_DOUBLE_EQ (roll.getPlaybackLoopBand().second, 5.0);
    EXPECT_TRUE (container.hasLoopRange());

    // Dragging the end left of the start stops one step after it.
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {310.0f, 10.0f}));
    bar.mouseDrag (VirodadTest::dragEventOn (bar, {310.0f, 10.0f}, {70.0f, 10.0f}));
    bar.mouseUp (VirodadTest::mouseEventOn (bar, {70.0f, 10.0f}));
    // x 70 would be beat 0.2, left of the start at beat 2, so the end stops at beat 3, which is
    // 1.5 s.
    EXPECT_DOUBLE_EQ (engine.range.second, 1.5);

    // A press in the keyboard gutter starts an endless loop at beat 0; clicking its start hides it.
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {30.0f, 10.0f}));
    bar.mouseUp (VirodadTest::mouseEventOn (bar, {30.0f, 10.0f}));
    // A click without a drag gives the loop no end, so the engine gets -1 there.
    EXPECT_DOUBLE_EQ (engine.range.first, 0.0);
    EXPECT_DOUBLE_EQ (engine.range.second, -1.0);
    // x 62 is 2 px from beat 0, close enough to take hold of the start marker rather than begin a
    // new loop.
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {62.0f, 10.0f}));
    bar.mouseUp (VirodadTest::mouseEventOn (bar, {62.0f, 10.0f}));
    EXPECT_FALSE (bar.isLoopShown());
    EXPECT_FALSE (container.hasLoopRange());

    // Moving the start while the preview loops during playback restarts it.
    engine.playing = engine.previewing = true;
    bar.mouseDown (VirodadTest::mouseEventOn (bar, {210.0f, 10.0f}));
    bar.mouseUp (VirodadTest::mouseEventOn (bar, {210.0f, 10.0f}));
    // At least one restart is asked for; how many the press and the release cause together is left
    // open.
    EXPECT_GE (engine.restarts, 1);
}

// Covers what the host calls on the editor: playhead, loop range, binding a clip by id, title,
// active state and removal. 90 BPM makes a second 1.5 beats, so mixing up seconds and beats cannot
// pass unnoticed.
TEST (PianoRollContainer, ContentEditorOperations)
{
    FakeEngine engine;
    engine.tempo = 90.0;
    PianoRollContainer container (engine.access());
    container.setSize (1000, 500);
    auto& roll = container.getRoll();

    // A negative time is passed first to show that the call copes with it.
    container.setPlayheadPosition (-0.5);
    container.setPlayheadPosition (2.0); // beat 3 at 90 BPM
    // An end at or before the start means no end: the start becomes beat 1.5, the end is stored as
    // -1 and no band is drawn.
    container.setLoopRange (1.0, 0.0);
    EXPECT_DOUBLE_EQ (roll.getPlaybackLoopBand().first, 1.5);
    EXPECT_DOUBLE_EQ (roll.getPlaybackLoopBand().second, -1.0);
    EXPECT_FALSE (roll.isPlaybackLoopBandVisible());
    container.setLoopRange (1.0, 2.0);
    EXPECT_TRUE (container.hasLoopRange());
    container.clearLoopRange();
    EXPECT_FALSE (container.hasLoopRange()); // the engine still has one

    TrackContent clip;
    clip.type = TrackContent::notesKind;
    clip.startBeat = 8.0;
    clip.lengthBeats = 16.0;
    clip.loopLengthBeats = 4.0;
    clip.contentStartOffset = 2.0;
    clip.notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 2.0);
    // Times in the clip's sequence are beats within the clip, so this note lasts from beat 2 to 3.
    clip.notes.addEvent (juce::MidiMessage::noteOff (1, 60), 3.0);
    // Ties the note-on to its note-off; without the pairing the sequence could not tell how long
    // the note is.
    clip.notes.updateMatchedPairs();
    // The container keeps an id and asks for the clip through this hook. The clip stays owned by
    // the test, and null is the answer for an unknown id.
    container.findTrackContent = [&] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
    container.setContent (clip.uniqueId);
    EXPECT_EQ (roll.getNotes().size(), 1u);
    // The loop runs from the content offset for one loop length, 2 to 2 + 4 = 6. The clip's start
    // at beat 8 plays no part, as the roll counts from the content.
    EXPECT_EQ (roll.getLoopRange(), (std::pair<double, double> (2.0, 6.0)));

    // A properties array wins over the stored notes, even when empty.
    container.setContent (0);
    // An empty array is still an array, unlike a void var, so it means a clip with no notes and
    // not that properties are absent.
    container.getContentProperties = [] (juce::int64) { return juce::var (juce::Array<juce::var>()); };
    container.setContent (clip.uniqueId);
    EXPECT_TRUE (roll.getNotes().empty());

    container.setTitle ("Lead");
    container.setActive (true);
    // Removing some other clip must leave the editor alone. Removing the bound one clears the id,
    // the title and the active state together.
    container.contentRemoved (clip.uniqueId + 1);
    EXPECT_EQ (container.getTitle(), "Lead");
    container.contentRemoved (clip.uniqueId);
    EXPECT_EQ (container.getContent(), 0);
    EXPECT_EQ (container.getTitle(), "");
    EXPECT_FALSE (container.isActive());

    // A clip that cannot be found binds none: no id is kept for an empty roll.
    container.setContent (clip.uniqueId);
    ASSERT_EQ (container.getContent(), clip.uniqueId);
    // The failed lookup also drops the clip bound before, so the editor never shows one clip under
    // another's id.
    container.setContent (clip.uniqueId + 7);
    EXPECT_EQ (container.getContent(), 0);
    EXPECT_TRUE (roll.getNotes().empty());
}

// Uses the same pixel rule as the loop bar, across, and the height in the lane as the value. Each
// change arrives through the notes callback, so the label list counts the edits as well as naming
// them.
TEST (VelocityLane, DragsSetVelocityAndLabelOncePerDrag)
{
    PianoRollContainer container;
    container.setSize (1000, 500);
    auto& roll = container.getRoll();
    juce::StringArray labels;
    container.setOnNotesChanged ([&] { labels.add (roll.takePendingUndoLabel()); });
    container.replaceNotes ({note (60, 1.0, 2.0), note (64, 1.0, 2.0), note (67, 1.5, 2.0)});
    auto& lane = container.getLane();
    // Two notes share beat 1; that zero distance is left out, and the bar width comes from the
    // next different start, at 1.5.
    EXPECT_EQ (lane.barWidth(), 12); // half a beat at 50 px: 23, capped
    // Keyboard, one beat, then 2 px to land inside the bars that start at beat 1.
    const float x = 60.0f + 50.0f + 2.0f;

    lane.mouseDown (VirodadTest::mouseEventOn (lane, {x, 0.0f}));
    // Goes 20 px below the lane to show the value being held at 1. It must not reach 0, because a
    // MIDI note-on with velocity 0 counts as a note-off.
    lane.mouseDrag (VirodadTest::dragEventOn (lane, {x, 0.0f}, {x, (float)lane.getHeight() + 20.0f}));
    lane.mouseUp (VirodadTest::mouseEventOn (lane, {x, (float)lane.getHeight()}));
    EXPECT_EQ (roll.getNotes()[0].velocity, 1);
    // Both notes of the chord follow the pointer, while the note at beat 1.5 keeps its velocity.
    EXPECT_EQ (roll.getNotes()[1].velocity, 1);
    EXPECT_EQ (roll.getNotes()[2].velocity, 100);
    // Two edits with one label: the press carries it and the drag reports an empty one, which is
    // why the text ends in a bar.
    EXPECT_EQ (labels.joinIntoString ("|"), "Edit Velocity|");

    lane.mouseDown (VirodadTest::mouseEventOn (lane, {x, 0.0f}));
    EXPECT_EQ (roll.getNotes()[0].velocity, 127);
    lane.mouseDown (VirodadTest::mouseEventOn (lane, {59.0f, 0.0f})); // the keyboard column is no lane
    // The third entry is the press at the top. The press at x 59, one pixel inside the keyboard,
    // adds nothing.
    EXPECT_EQ (labels.size(), 3);

    lane.handleMenuResult (1);
    EXPECT_EQ (roll.getNotes()[0].velocity, 100);
    EXPECT_EQ (labels.strings.getLast(), "Reset velocity");
    lane.handleMenuResult (1); // nothing left to reset
    EXPECT_EQ (labels.size(), 4);

    lane.setMode (VelocityEditorComponent::panMode);
    lane.mouseDown (VirodadTest::mouseEventOn (lane, {x, 2.0f}));
    // y 2 already gives exactly 1.0, so full pan is reached slightly before the lane's top edge.
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].pan, 1.0);
    EXPECT_EQ (labels.strings.getLast(), "Edit Pan");

    container.replaceNotes ({note (60, 0.0, 1.0), note (62, 1.0 / 32.0, 1.0)});
    // The starts are 1/32 beat apart, about 1.6 px, which would leave no visible bar, so the width
    // stops at its minimum of 4.
    EXPECT_EQ (lane.barWidth(), 4);
}

// Mostly a test of running time: were the grid drawn bar by bar from beat 0, the longest clip here
// would never finish painting.
TEST (VelocityLane, TheGridVisitsOnlyWhatIsInView)
{
    PianoRollContainer container;
    container.setSize (1000, 500);
    container.replaceNotes ({note (60, 0.0, 1.0)});
    auto& lane = container.getLane();
    // A view of 300 px far along clips too long for any loop over their bars.
    for (const double length : {1.0e308, 1048576.0, 64.0})
    {
        lane.setClipLength (length);
        const int farX = lane.getWidth() - 400; // near the clip's end, or the lane's
        juce::Image image (juce::Image::RGB, 300, lane.getHeight(), true);
        juce::Graphics g (image);
        // Shifts the lane left so its far part falls on the small image, giving a clip region that
        // starts far from beat 0.
        g.setOrigin ({-farX, 0});
        lane.paintEntireComponent (g, false);
        // Inside the clip the alternate bars' shading shows; past its end, the empty area.
        std::set<juce::uint32> colours;
        for (int x = 0; x < image.getWidth(); x += 5)
            colours.insert (image.getPixelAt (x, 1).getARGB());
        // Two colours show that the grid was really drawn and not skipped for long clips. For 64
        // beats one is enough, as the view may lie wholly in the empty area.
        EXPECT_GE (colours.size(), length > 1.0e6 ? 2u : 1u) << length;
    }
}

// Checks that the roll's zoom, the scroll position and the slider stay in step, whichever call
// changed the zoom.
TEST (PianoRollContainer, ZoomWheelAndFits)
{
    PianoRollContainer container;
    container.setSize (1000, 600);
    auto& roll = container.getRoll();
    auto& viewport = container.getViewport();
    container.replaceNotes ({note (60, 4.0, 8.0), note (72, 4.0, 8.0)});

    container.zoomToBeatRange (4.0, 8.0, 0.05);
    // The keyboard takes 60 px of the viewport, so only the rest is available for beats.
    const double width = viewport.getWidth() - 60;
    // The margin of 0.05 applies to each side: 4 beats become 4 * 1.1 = 4.4, and the view begins
    // at 4 - 0.2 = 3.8.
    EXPECT_NEAR (roll.pixelsPerBeat(), width / 4.4, 1e-6);
    EXPECT_EQ (viewport.getViewPositionX(), juce::roundToInt (roll.pixelsPerBeat() * 3.8));
    EXPECT_NEAR (container.getZoomSlider (true).getValue(), T::sliderForHorizontalZoom (roll.getHorizontalZoom()),
                 1e-9);

    // Ctrl+wheel keeps the beat under the mouse where it was.
    const auto before = roll.getHorizontalZoom();
    const int anchor = 400;
    // Inverse of the drawing rule: scroll position plus mouse x, less the keyboard, over pixels
    // per beat. The same formula is applied after the zoom and must give the same beat, within the
    // rounding of scroll positions to whole pixels.
    const double beatUnder = (viewport.getViewPositionX() + anchor - 60) / roll.pixelsPerBeat();
    container.zoomHorizontalAt (1.2, anchor);
    EXPECT_NEAR (roll.getHorizontalZoom(), before * 1.2, 1e-9);
    EXPECT_NEAR ((viewport.getViewPositionX() + anchor - 60) / roll.pixelsPerBeat(), beatUnder, 0.05);

    container.fitVertical (60, 72);
    const auto row = roll.rowHeight();
    // 60 to 72 is 13 rows, both ends included, and a row is 8 px at zoom 1. A viewport of 426 px
    // would give 426 / 13 / 8 = 4.1, so the upper limit of 4 applies.
    EXPECT_NEAR (roll.getVerticalZoom(), std::min (viewport.getHeight() / 13.0 * 0.125, 4.0), 1e-9);
    // Row 0 is pitch 127, so pitch 72 begins 55 rows down. Scrolling further than that would cut
    // off the highest note.
    EXPECT_LE (viewport.getViewPositionY(), juce::roundToInt ((127 - 72) * row));
}

// Paints a fixed, fully dressed state and compares it with a stored image. Everything that affects
// pixels is set explicitly, and a few single pixels are checked first so that a failure says which
// area is off.
TEST (PianoRollContainerGolden, AClipWithToolbarLoopBarAndLane)
{
    FakeEngine engine;
    engine.range = {1.0, 3.0};
    PianoRollContainer container (engine.access());
    container.setSize (1280, 520);
    auto& roll = container.getRoll();
    TrackContent clip;
    clip.lengthBeats = 8.0;
    container.findTrackContent = [&] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
    container.setContent (clip.uniqueId);
    PianoRollNoteList notes;
    const int line[] = {60, 64, 67, 72, 71, 67, 64, 62, 60, 55, 57, 59};
    // Half-beat steps with a 0.05 beat gap keep neighbouring notes apart, and velocities climbing
    // from 50 to 116 give each lane bar its own height.
    for (int i = 0; i < 12; ++i)
        notes.push_back (note (line[i], i * 0.5, i * 0.5 + 0.45, 50 + i * 6));
    // Comes after setContent, because binding the clip loads the clip's own notes into the roll.
    container.replaceNotes (notes);
    roll.setSelection ({3, 4});
    roll.notifySelectionChanged();
    // Seconds again: at 120 BPM this is beats 2 to 6.
    container.setLoopRange (1.0, 3.0);
    container.getLoopBar().setChordRegions ({{0.0, 2.0, "C", "I"}, {2.0, 4.0, "G", "V"}, {4.0, 6.0, "Am", "vi"}});
    container.getViewport().setViewPosition (0, roll.rowTop (80));
    // The viewport was moved directly, so the loop bar and the lane are brought to the same
    // horizontal position before painting.
    container.syncHorizontalViewports();
    const auto image = paintOf (container);
    // The toolbar band, the loop region and a selected velocity bar sit where the layout puts them.
    EXPECT_EQ (image.getPixelAt (700, 2).withAlpha ((juce::uint8)255),
               ::ThemePalette::instance().app.pluginWindow.background);
    // With the chord strip the loop bar covers y 32 to 65. x 250 is beat 3.8, inside the loop, and
    // x 700 is beat 12.8, outside it.
    EXPECT_NE (image.getPixelAt (250, 45), image.getPixelAt (700, 45)) << "the loop region is tinted";
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("pianoRollContainer.png")));
}

// No clip is ever bound here, so the painted state is the one a new editor starts in.
TEST (PianoRollContainerGolden, NoClipShowsTheVeil)
{
    PianoRollContainer container;
    container.setSize (640, 300);
    const auto image = paintOf (container);
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("pianoRollContainerEmpty.png")));
}

namespace
{
// The toolbar's icon buttons draw their icon faint at rest, brighter under the
// pointer and full when pressed: the clipboard trio at 0.22, 0.6 and 1.0, the
// tools at 0.6, 0.8 and 1.0.
TEST (PianoRollContainer, ToolbarIconButtonsDrawTheirIconsAtTheirOpacities)
{
    PianoRollContainer container;
    container.setSize (1200, 500);
    // The highest alpha in the image equals the opacity the icon was drawn with, given an icon
    // with at least one solid pixel. The image must start transparent, hence ARGB and cleared.
    const auto peak = [] (ThemedControls::ToolButton& button, bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        {
            // The inner scope ends the Graphics object before the pixels are read, so all drawing
            // has reached the image.
            juce::Graphics g (image);
            button.paintButton (g, over, down);
        }
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = std::max (most, (int) image.getPixelAt (x, y).getAlpha());
        return most;
    };
    struct Case
    {
        juce::Button* button;
        const char* icon;
        float normal, over;
    };
    // Opacities become alpha by 255: 0.22 is about 56, 0.6 is 153 and 0.8 is 204, far enough apart
    // for a tolerance of 3. The multitool at index 1 has no row.
    const Case cases[] = {
        {&container.getClipboardButton (0), "cut.png", 0.22f, 0.6f},
        {&container.getClipboardButton (1), "copy.png", 0.22f, 0.6f},
        {&container.getClipboardButton (2), "paste.png", 0.22f, 0.6f},
        {&container.getToolButton (0), "pencil.png", 0.6f, 0.8f},
        {&container.getToolButton (2), "knife.png", 0.6f, 0.8f},
        {&container.getToolButton (3), "eraser.png", 0.6f, 0.8f},
        {&container.getToolButton (4), "mute.png", 0.6f, 0.8f},
    };
    for (const auto& c : cases)
    {
        auto* iconButton = dynamic_cast<ThemedControls::ToolButton*> (c.button);
        ASSERT_NE (iconButton, nullptr) << c.icon;
        // An icon that failed to load would only show up as a peak of 0, so it is caught by name
        // here.
        ASSERT_TRUE (iconButton->getNormalImage().isValid()) << c.icon;
        // The clipboard buttons depend on selection and clipboard, and a tool button may be the
        // chosen one; both states are forced so only the pointer state differs.
        iconButton->setEnabled (true);
        iconButton->setToggleState (false, juce::dontSendNotification);
        EXPECT_NEAR (peak (*iconButton, false, false), c.normal * 255, 3) << c.icon;
        EXPECT_NEAR (peak (*iconButton, true, false), c.over * 255, 3) << c.icon;
        EXPECT_NEAR (peak (*iconButton, false, true), 255, 3) << c.icon;
    }
}
} // namespace

// The lyrics row scrolls with the notes, as the lane and the loop bar do, and a
// wheel over it scrolls the view.
TEST (PianoRollContainerView, TheLyricsRowFollowsTheNotesHorizontally)
{
    FakeEngine engine;
    PianoRollContainer container (engine.access());
    container.setSize (900, 500);
    PianoRollNoteList notes{note (60, 0.0, 1.0), note (64, 60.0, 1.0)};
    container.replaceNotes (notes);
    auto& lyrics = container.getLyricsViewport();
    // The row must be visible before resized runs, because the layout reserves space only for a
    // shown row.
    lyrics.setVisible (true);
    ASSERT_NE (lyrics.getViewedComponent(), nullptr);
    // A viewport cannot scroll past its content, so the row's content needs the roll's width to
    // reach the same positions.
    lyrics.getViewedComponent()->setSize (container.getViewport().getViewedComponent()->getWidth(), 22);
    container.resized();
    // A shown row sits at the bottom, under the lane, the roll's width wide.
    EXPECT_EQ (lyrics.getBounds(), juce::Rectangle<int> (0, container.getHeight() - 22, container.getWidth(), 22));
    EXPECT_EQ (lyrics.getViewedComponent()->getWidth(), container.getViewport().getViewedComponent()->getWidth());

    // Zooming about x 700 keeps that beat in place, which pushes the view's left edge away from 0
    // and gives the row something to follow.
    container.zoomHorizontalAt (3.0, 700);
    const int x = container.getViewport().getViewPositionX();
    ASSERT_GT (x, 0);
    EXPECT_EQ (lyrics.getViewPositionX(), x);

    // A wheel with Shift over the lyrics row scrolls the view back towards the start.
    const auto at = lyrics.getBounds().getCentre().toFloat();
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.5f;
    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    // The event is in the container's coordinates and goes to the container's own handler, which
    // has to work out that the pointer is over the lyrics row.
    const juce::MouseEvent e (source, at, juce::ModifierKeys::shiftModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &container,
                              &container, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    container.mouseWheelMove (e, wheel);
    // Half a wheel unit is 80 px, and the position stops at 0. Shift turns the vertical wheel into
    // horizontal scrolling.
    EXPECT_EQ (container.getViewport().getViewPositionX(), std::max (x - 80, 0));
    EXPECT_EQ (lyrics.getViewPositionX(), container.getViewport().getViewPositionX());
}

// A chord that begins before the clip or runs past its end is cut by the clip's
// edge, so only the edges that fall inside the clip get a separator.
TEST (PianoRollContainer, ChordStripSeparatorsOnlyAtEdgesInsideTheClip)
{
    FakeEngine engine;
    PianoRollContainer container (engine.access());
    container.setSize (1200, 500);
    auto& bar = container.getLoopBar();
    bar.setChordRegions ({{-1.0, 2.0, "C", ""}, {2.0, 4.0, "G", ""}});
    // Setting the chords must have grown the bar by its strip, or row 1 sampled below would belong
    // to something else.
    ASSERT_EQ (bar.getHeight(), 33);
    const auto image = paintOf (bar);
    const juce::Colour separator (0xff111111);
    // Beat -1 would fall at x 10, where no line may appear. Beat 2 is x 160, the second chord's
    // left edge. Beat 4 is x 260, and a right edge is drawn one pixel inside, at 259.
    const struct
    {
        int x;
        bool separated;
    } cases[] = {{10, false}, {160, true}, {259, true}};
    for (const auto& c : cases)
        EXPECT_EQ (image.getPixelAt (c.x, 1) == separator, c.separated) << "x " << c.x;
    // A picture for looking at, not part of the check. The old one is deleted first because
    // FileOutputStream appends to an existing file.
    juce::File ("/tmp/shots/R10/loopbar-chords.png").deleteFile();
    juce::FileOutputStream out (juce::File ("/tmp/shots/R10/loopbar-chords.png"));
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// The lane's alternate bars are at least a beat wide, also under a meter whose
// bar is shorter (1/8): the lane then shades whole beats.
TEST (VelocityLane, AlternateBarsAreAtLeastABeatWide)
{
    // The palette is one object shared by the whole process, so colours changed by an earlier test
    // are put back before any are compared.
    ThemePalette::resetToDefaultsForTesting();
    PianoRollContainer container;
    container.setSize (1000, 500);
    auto& roll = container.getRoll();
    // A 1/8 bar is half a beat. Shaded by true bars, 0.85 would fall in the odd second bar and
    // 1.35 in the even third, so both expectations below would come out swapped.
    roll.setMeterMap (Virodad::MeterMap (1, 8));
    container.replaceNotes ({note (60, 4.0, 1.0)});
    auto& lane = container.getLane();
    // Keeps the first two beats inside the clip, where bars are shaded, rather than in the empty
    // area past its end.
    lane.setClipLength (8.0);
    // Makes sure that the sampled row, y 10, lies within the lane.
    ASSERT_GT (lane.getHeight(), 20);
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, false);
    }
    const auto& tracks = ThemePalette::instance().app.tracks;
    // 0.85 lands on x 102 and 1.35 on x 127, both clear of the beat lines at 60, 110 and 160.
    const auto at = [&] (double beat) { return image.getPixelAt (60 + (int) (beat * 50.0), 10); };
    EXPECT_EQ (at (0.85), tracks.editorGridBg) << "the first beat is an even bar";
    EXPECT_EQ (at (1.35), tracks.editorGridBgAlt) << "the second beat is an odd bar";
}
