/*
 * Feeds hand-made mouse events straight to the roll's handlers and checks the notes, selection,
 * cursor, scroll position and reported edits that follow; one test reads the properties text
 * directly. The fixture starts its tests with three notes on a quarter-beat grid and writes the
 * roll's edit and undo callbacks into one list of strings, which shows what was reported and in
 * what order. Expected pixels rest on 50 px a beat and a 60 px keyboard strip. Preferences and
 * tempo reach the roll through functions in its engine access.
 */
#include "editors/PianoRollComponent.h"

#include "editors/NoteFixtures.h"
#include "DialogProbes.h"
#include "support/DesktopWindows.h"
#include "widgets/NoteNaming.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using Virodad::PianoRollComponent;
using VirodadTest::note;

namespace
{
struct Roll : ::testing::Test
{
    PianoRollComponent roll;
    // Holds "edit" or "begin" with the undo label, and "end", in the order of the calls. Where a
    // test has steps to prepare, it clears the list so that only the gesture of interest is left.
    juce::StringArray events;

    void SetUp() override
    {
        roll.gridStep = 0.25;
        roll.setNotes ({note (60, 1.0, 2.0), note (64, 2.0, 3.0), note (67, 4.0, 5.0)});
        roll.onNotesChanged = [this] { events.add ("edit " + roll.takePendingUndoLabel()); };
        roll.onBeginUndoTransaction = [this] (const juce::String& label) { events.add ("begin " + label); };
        roll.onEndUndoTransaction = [this] { events.add ("end"); };
    }

    juce::Point<float> at (int pitch, double beat) const
    {
        // Half a pixel in from the beat's column and halfway down the row, so a point at a note's
        // start is inside the note and not on its border.
        return {(float) roll.xForBeat (beat) + 0.5f, (float) (roll.rowTop (pitch) + roll.rowBottom (pitch)) * 0.5f};
    }
    juce::MouseEvent event (juce::Point<float> down, juce::Point<float> p, int clicks = 1,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // down stays at the press point while p moves, which gives the handlers the drag distance.
        // The final false leaves JUCE's moved-since-press flag unset even in drags, so a move
        // shows only in the positions.
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll, now, down,
                                 now, clicks, false);
    }
    void drag (juce::Point<float> from, juce::Point<float> to, int clicks = 1)
    {
        roll.mouseDown (event (from, from, clicks));
        for (int i = 1; i <= 4; ++i)
            roll.mouseDrag (event (from, from + (to - from) * ((float) i / 4.0f), clicks));
        roll.mouseUp (event (from, to, clicks, {}));
    }
    void click (juce::Point<float> p, int clicks = 1)
    {
        // With clicks = 2 this is only the second press of a double-click. mouseDoubleClick is not
        // called, so the roll has to recognise it by the click count of these events.
        roll.mouseDown (event (p, p, clicks));
        roll.mouseUp (event (p, p, clicks, {}));
    }
    std::vector<std::pair<double, double>> spans() const
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& n : roll.getNotes())
            out.emplace_back (n.start, n.end);
        return out;
    }
    void usePrefs (int bareClickEmpty, int dragEmpty, int doubleClickEmpty, int doubleClickNote)
    {
        Virodad::PianoRollEngineAccess access;
        // Captured by value because the roll may call this after usePrefs has returned and its
        // parameters are gone.
        access.getInteractionSettings = [=]
        {
            Virodad::PianoRollInteractionSettings s;
            s.bareClickEmpty = bareClickEmpty;
            s.dragEmpty = dragEmpty;
            s.doubleClickEmpty = doubleClickEmpty;
            s.doubleClickNote = doubleClickNote;
            return s;
        };
        roll.setEngineAccess (access);
    }
};

TEST_F (Roll, GripsSitBesideTheSelectionAndOnlyWithASpan)
{
    EXPECT_TRUE (roll.stretchGripBounds (2).isEmpty());
    roll.setSelection ({0, 1});
    const auto right = roll.stretchGripBounds (2), left = roll.stretchGripBounds (1);
    // The selection ends at beat 3, x = 3 * 50 + 60 = 210, and the 20 px grip starts 30 px further
    // on at 240. Vertically it is centred between the top of the highest selected row and the
    // bottom of the lowest. The left grip mirrors this: beat 1 is x = 110, so it spans 60 to 80.
    EXPECT_EQ (right, juce::Rectangle<int> (3 * 50 + 90, (roll.rowTop (64) + roll.rowBottom (60)) / 2 - 10, 20, 20));
    EXPECT_EQ (left.getX(), 50 + 10);
    EXPECT_EQ (roll.hitTestStretchGrip (right.getCentre().toFloat()), 2);
    EXPECT_EQ (roll.hitTestStretchGrip (right.getTopLeft().toFloat() - juce::Point<float> (2.0f, 2.0f)), 2);
    EXPECT_EQ (roll.hitTestStretchGrip (left.getCentre().toFloat()), 1);
    // A selection from beat 0 has no room for its left grip.
    roll.setNotes ({note (60, 0.0, 1.0), note (62, 1.0, 2.0)});
    roll.setSelection ({0, 1});
    // Beat 0 is at x = 60, which would put the grip at 10 to 30, on the keyboard strip.
    EXPECT_TRUE (roll.stretchGripBounds (1).isEmpty());
    EXPECT_FALSE (roll.stretchGripBounds (2).isEmpty());
}

TEST_F (Roll, DraggingAGripStretchesTheSelectionAboutTheOtherEndAsOneEdit)
{
    // The selection spans beats 1 to 3. Two beats right make its length 4, ratio 2, so the note at
    // 2 moves to 1 + 1 * 2 = 3. Pushed past the anchor, the length stops at 0.25, ratio 0.125:
    // that note starts at 1.125, but no note gets shorter than the 0.25 grid step, so it ends at
    // 1.375. From the left the anchor is 3 and the ratio 1.5. The note at 4 is not selected and
    // stays.
    struct Case
    {
        const char* name;
        int grip;
        double beats; // pointer movement
        std::vector<std::pair<double, double>> expected;
    } cases[] = {
        {"right grip doubles", 2, 2.0, {{1.0, 3.0}, {3.0, 5.0}, {4.0, 5.0}}},
        {"right grip past the anchor stops at one grid step", 2, -5.0, {{1.0, 1.25}, {1.125, 1.375}, {4.0, 5.0}}},
        {"left grip to beat 0", 1, -1.0, {{0.0, 1.5}, {1.5, 3.0}, {4.0, 5.0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Puts the original three notes back, as the previous case has stretched them. The
        // selection has to be set before the grip's position is asked for, since without one the
        // bounds are empty.
        SetUp();
        events.clear();
        roll.setSelection ({0, 1});
        const auto from = roll.stretchGripBounds (c.grip).getCentre().toFloat();
        roll.mouseDown (event (from, from));
        const auto to = from + juce::Point<float> ((float) (c.beats * 50.0), 0.0f);
        roll.mouseDrag (event (from, to));
        EXPECT_EQ (roll.getActiveGrip(), c.grip);
        roll.mouseUp (event (from, to, 1, {}));
        const auto got = spans();
        ASSERT_EQ (got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR (got[i].first, c.expected[i].first, 1e-9) << i;
            EXPECT_NEAR (got[i].second, c.expected[i].second, 1e-9) << i;
        }
        EXPECT_EQ (events.joinIntoString ("; "), "edit Stretch Notes");
        EXPECT_EQ (roll.getActiveGrip(), 0);
        EXPECT_DOUBLE_EQ (roll.getStretchRatio(), 1.0);
    }
}

TEST_F (Roll, APressOnAGripWithoutAMoveAndACancelledStretchChangeNothing)
{
    roll.setSelection ({0, 1});
    const auto grip = roll.stretchGripBounds (2).getCentre().toFloat();
    roll.mouseDown (event (grip, grip));
    roll.mouseUp (event (grip, grip, 1, {}));
    roll.mouseDown (event (grip, grip));
    roll.mouseDrag (event (grip, grip + juce::Point<float> (100.0f, 0.0f)));
    // 100 px are two beats, so the selection is already twice as long: the notes themselves change
    // during the drag, and cancelGesture has to put the old ones back. Neither gesture reports an
    // edit.
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].end, 5.0);
    roll.cancelGesture();
    EXPECT_EQ (spans(), (std::vector<std::pair<double, double>>{{1.0, 2.0}, {2.0, 3.0}, {4.0, 5.0}}));
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (Roll, ADoubleClickOnEmptySpaceMakesOneNoteAndAHeldSecondPressDragsItsLength)
{
    const auto p = at (70, 6.0);
    click (p); // the first click draws
    ASSERT_EQ (roll.getNotes().size(), 4u);
    events.clear();
    // The second press lands on the note the first click drew, so the count stays at four and the
    // held drag moves that note's end to beat 9.
    drag (p, at (70, 9.0), 2);
    ASSERT_EQ (roll.getNotes().size(), 4u);
    EXPECT_DOUBLE_EQ (roll.getNotes()[3].start, 6.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[3].end, 9.0);
    EXPECT_EQ (events.joinIntoString ("; "), "edit Resize Note");
}

TEST_F (Roll, DoubleClickPreferencesCreateOnEmptySpaceAndDeleteOrHandOverNotes)
{
    usePrefs (1, 0, 0, 1); // click selects, double-click creates, a note's double-click deletes
    const auto empty = at (72, 7.0);
    click (empty);
    EXPECT_EQ (roll.getNotes().size(), 3u);
    events.clear();
    click (empty, 2);
    ASSERT_EQ (roll.getNotes().size(), 4u);
    EXPECT_EQ (roll.getNotes()[3].pitch, 72);
    EXPECT_EQ (events.joinIntoString ("; "), "begin Add note; edit Add Note; end");

    events.clear();
    const auto onNote = at (67, 4.5);
    click (onNote, 2);
    ASSERT_EQ (roll.getNotes().size(), 3u);
    EXPECT_EQ (roll.getNotes()[2].pitch, 72); // the G went, the new note moved up
    EXPECT_EQ (events.joinIntoString ("; "), "begin Delete Note; edit Delete Note; end");

    int handed = -1;
    // Returning true tells the roll the double-click is dealt with, so the delete preference set
    // above is not carried out.
    roll.onNoteDoubleClicked = [&] (int i) { handed = i; return true; };
    events.clear();
    const auto c = at (60, 1.5);
    click (c, 2);
    EXPECT_EQ (handed, 0);
    EXPECT_EQ (roll.getNotes().size(), 3u);
    EXPECT_TRUE (events.isEmpty());
}

TEST (NoteProperties, TheMessageGivesPitchVelocitySpanAndTheLengthInMsAtTheTempo)
{
    // A beat lasts 60000 / bpm ms: 0.5 beats at 120 are 250 ms, 3.875 at 90 are 2583.3. The
    // numbering string is the name MIDI 60 gets, so under "C5" octave numbers are one higher than
    // under "C4" and 127 is G10.
    struct Case
    {
        const char* numbering;
        Virodad::PianoRollNote note;
        double bpm;
        const char* text;
    } cases[] = {
        {"C4", {60, 100, 1.0, 1.5}, 120.0,
         "Pitch: C4 (MIDI 60)\nVelocity: 100\nStart: 1.000 beats\nEnd: 1.500 beats\n"
         "Length: 0.500 beats (250.0 ms @ 120.0 BPM)"},
        {"C3", {61, 7, 0.125, 4.0}, 90.0,
         "Pitch: C#3 (MIDI 61)\nVelocity: 7\nStart: 0.125 beats\nEnd: 4.000 beats\n"
         "Length: 3.875 beats (2583.3 ms @ 90.0 BPM)"},
        // No usable tempo: half a second a beat.
        {"C5", {127, 127, 2.0, 3.0}, 0.0,
         "Pitch: G10 (MIDI 127)\nVelocity: 127\nStart: 2.000 beats\nEnd: 3.000 beats\n"
         "Length: 1.000 beats (500.0 ms @ 0.0 BPM)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Virodad::NoteNaming::setOctaveNumbering (c.numbering);
        EXPECT_EQ (PianoRollComponent::notePropertiesText (c.note, c.bpm), juce::String ("Note Properties\n\n") + c.text);
    }
    Virodad::NoteNaming::setOctaveNumbering ("C4");
}

// With the default preferences a double-click on a note shows its properties
// at the engine's tempo and changes nothing.
TEST_F (Roll, ADoubleClickOnANoteShowsItsPropertiesAtTheEnginesTempo)
{
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display for the dialog";
    using Virodad::ThemedDialog::detail::MessageDialogContent;
    Virodad::PianoRollEngineAccess access;
    // Only the tempo is supplied; with no settings function the default preferences apply. A beat
    // at 96 BPM is 60000 / 96 = 625 ms.
    access.getTempo = [] { return 96.0; };
    roll.setEngineAccess (access);
    events.clear();
    click (at (64, 2.5), 2);
    auto* shown = EditorsTest::waitForDialog<MessageDialogContent>();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (EditorsTest::dialogTitle (shown), "Note Properties");
    EXPECT_EQ (shown->message.getText(), PianoRollComponent::notePropertiesText (roll.getNotes()[1], 96.0));
    EXPECT_TRUE (shown->message.getText().endsWith ("Length: 1.000 beats (625.0 ms @ 96.0 BPM)"));
    EditorsTest::closeMessage (shown);
    EXPECT_EQ (spans(), (std::vector<std::pair<double, double>>{{1.0, 2.0}, {2.0, 3.0}, {4.0, 5.0}}));
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (Roll, TheCursorTellsWhatAPressWouldDo)
{
    using C = juce::MouseCursor;
    roll.setSelection ({0, 1});
    struct Case
    {
        const char* name;
        int tool;
        juce::Point<float> point;
        C::StandardCursorType cursor;
    } cases[] = {
        {"note body", PianoRollComponent::multiTool, at (60, 1.5), C::DraggingHandCursor},
        {"note edge", PianoRollComponent::pencilTool, at (60, 1.02), C::LeftRightResizeCursor},
        {"grip", PianoRollComponent::multiTool, roll.stretchGripBounds (2).getCentre().toFloat(), C::LeftRightResizeCursor},
        {"empty space draws", PianoRollComponent::multiTool, at (90, 10.0), C::CrosshairCursor},
        {"keyboard strip", PianoRollComponent::multiTool, {20.0f, 300.0f}, C::NormalCursor},
        {"knife", PianoRollComponent::knifeTool, at (90, 10.0), C::CrosshairCursor},
        {"erase over a note", PianoRollComponent::eraseTool, at (64, 2.5), C::PointingHandCursor},
        {"erase over nothing", PianoRollComponent::eraseTool, at (90, 10.0), C::NormalCursor},
    };
    for (const auto& c : cases)
    {
        roll.setTool (c.tool);
        roll.updateMouseCursor (c.point);
        EXPECT_TRUE (roll.getMouseCursor() == C (c.cursor)) << c.name;
    }
    // A click that only selects: empty space shows no crosshair.
    usePrefs (1, 0, 1, 0);
    roll.setTool (PianoRollComponent::multiTool);
    roll.updateMouseCursor (at (90, 10.0));
    EXPECT_TRUE (roll.getMouseCursor() == C (C::NormalCursor));
    roll.setReadOnly (true);
    roll.updateMouseCursor (at (60, 1.5));
    EXPECT_TRUE (roll.getMouseCursor() == C (C::NormalCursor));
}

// Click "nothing", drag "draw": a bare drag draws, so a Ctrl drag marquee-selects.
TEST_F (Roll, CtrlTurnsRoundADrawingDragWhenAClickDoesNothing)
{
    usePrefs (2, 1, 1, 0);
    roll.setTool (PianoRollComponent::multiTool);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        size_t notes;
        std::set<int> selection;
    } cases[] = {
        {"ctrl drag selects", ctrl, 3, {0, 1}},
        {"bare drag draws", juce::ModifierKeys::leftButtonModifier, 4, {3}},
    };
    for (const auto& c : cases)
    {
        roll.setNotes ({note (60, 1.0, 2.0), note (64, 2.0, 3.0), note (67, 4.0, 5.0)});
        roll.setSelection ({});
        // The box covers pitches 58 to 70 and beats 0.5 to 3.5, so it takes in the notes at 60 and
        // 64; the one at 67 starts at beat 4, outside. The bare drag adds note 3 and selects it,
        // which is why each pass sets the notes anew.
        const auto from = at (70, 0.5), to = at (58, 3.5);
        roll.mouseDown (event (from, from, 1, c.mods));
        for (int i = 1; i <= 4; ++i)
            roll.mouseDrag (event (from, from + (to - from) * ((float) i / 4.0f), 1, c.mods));
        roll.mouseUp (event (from, to, 1, {}));
        EXPECT_EQ (roll.getNotes().size(), c.notes) << c.name;
        EXPECT_EQ (roll.getSelectedNotes(), c.selection) << c.name;
    }
}

TEST_F (Roll, DraggingNearAViewportEdgeScrollsAndStopsAtTheEnd)
{
    juce::Viewport viewport;
    viewport.setSize (400, 300);
    // false keeps ownership with the fixture, whose roll is a member and must not be deleted by
    // the viewport.
    viewport.setViewedComponent (&roll, false);
    // The added note ends at beat 61, x = 61 * 50 + 60 = 3110, far past the 400 px view, so there
    // is room to scroll.
    roll.setNotes ({note (60, 1.0, 2.0), note (64, 2.0, 3.0), note (67, 4.0, 5.0), note (60, 60.0, 61.0)});
    viewport.setViewPosition (0, roll.rowTop (64) - 150);
    const auto start = viewport.getViewPosition();
    const auto p = at (64, 2.5);

    // Near the right edge: the view moves right, faster deeper in the zone.
    roll.mouseDown (event (p, p));
    const auto nearRight = juce::Point<float> ((float) (start.x + 400 - 2), p.y);
    roll.mouseDrag (event (p, nearRight));
    const int firstStep = viewport.getViewPosition().x - start.x;
    EXPECT_GE (firstStep, 12);
    EXPECT_EQ (viewport.getViewPosition().y, start.y);
    // In the middle nothing scrolls.
    const auto before = viewport.getViewPosition();
    roll.mouseDrag (event (p, {(float) (before.x + 200), (float) (before.y + 150)}));
    EXPECT_EQ (viewport.getViewPosition(), before);
    // Near the top: up, and never above 0.
    roll.mouseDrag (event (p, {(float) (before.x + 200), (float) before.y + 1.0f}));
    EXPECT_LT (viewport.getViewPosition().y, before.y);
    viewport.setViewPosition (before.x, 0);
    roll.mouseDrag (event (p, {(float) (before.x + 200), 1.0f}));
    EXPECT_EQ (viewport.getViewPosition().y, 0);
    roll.mouseUp (event (p, p, 1, {}));
    // The viewport is destroyed at the end of the test, before the fixture's roll, so it lets go
    // of the roll first.
    viewport.setViewedComponent (nullptr, false);
}

TEST_F (Roll, GripsGolden)
{
    roll.setSelection ({0, 1});
    juce::Image image (juce::Image::ARGB, 420, 120, true);
    {
        juce::Graphics g (image);
        g.setOrigin (0, -(roll.rowTop (70)));
        roll.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (
        image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden/rollStretchGrips.png")));
}
} // namespace
