/*
 * Checks PianoRollComponent on its own: geometry, hit tests, mouse gestures, note previews and
 * painting. Pointer turns roll positions into mouse events and calls the roll's handlers directly,
 * while Recorder writes the roll's callbacks down as text, so a test can compare the notes and the
 * exact order of the reports. RollSetup ties the two to a roll with three notes, and most
 * positions come from at(), which follows the roll's current zoom. Painting tests render a region
 * through paintRoll and read single pixels or compare a stored image. The appearance and the
 * octave numbering are shared settings, so the tests that change them set them again at the end.
 */
#include "editors/PianoRollComponent.h"
#include "theme/AppearanceChoices.h"
#include "theme/SharedColours.h"
#include "theme/ThemePalette.h"
#include "widgets/PianoKeyboardPainter.h"
#include "widgets/RulerPainters.h"

#include "editors/NoteFixtures.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include "widgets/NoteNaming.h"

#include <gtest/gtest.h>

using VirodadTest::note;

using Virodad::PianoRollComponent;
using Virodad::PianoRollNote;
using Virodad::PianoRollNoteList;

namespace
{
juce::File goldenFolder()
{
    // Starts from VIRODAD_SOURCE_DIR, so the images are not looked for relative to the working
    // directory.
    return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden");
}

// Records what the roll reports, as an owner would.
struct Recorder
{
    // The callbacks capture this, so a Recorder must stay where it was built for as long as the
    // roll may call them.
    explicit Recorder (PianoRollComponent& r) : roll (r)
    {
        // The label is taken from the roll inside the callback, so each "edit" entry carries the
        // one pending at that moment.
        roll.onNotesChanged = [this] { events.add ("edit " + roll.takePendingUndoLabel()); };
        roll.onBeginUndoTransaction = [this] (const juce::String& label) { events.add ("begin " + label); };
        roll.onEndUndoTransaction = [this] { events.add ("end"); };
    }
    juce::String joined() const { return events.joinIntoString ("; "); }
    PianoRollComponent& roll;
    juce::StringArray events;
};

// Works without a window or real input. mods applies to the events made after it is set, so a test
// can change the keys between two strokes of the same pointer.
struct Pointer
{
    PianoRollComponent& roll;
    juce::ModifierKeys mods;

    void press (juce::Point<float> p) { roll.mouseDown (event (p, p)); }
    void drag (juce::Point<float> from, juce::Point<float> to) { roll.mouseDrag (event (from, to)); }
    void release (juce::Point<float> from, juce::Point<float> to) { roll.mouseUp (event (from, to)); }
    // The drags are evenly spaced and the last one reaches the end point before the release. From
    // beat 1.5 to 3.5 the default four steps visit 2.0, 2.5, 3.0 and 3.5. With steps at 0 the loop
    // is skipped, so there is no drag and no division; click relies on this.
    void stroke (juce::Point<float> from, juce::Point<float> to, int steps = 4)
    {
        press (from);
        for (int i = 1; i <= steps; ++i)
            drag (from, from + (to - from) * ((float)i / (float)steps));
        release (from, to);
    }
    void click (juce::Point<float> p) { stroke (p, p, 0); }

    // An event carries both the press position and the current one, so drags and releases have to
    // be given the same starting point as their press.
    juce::MouseEvent event (juce::Point<float> down, juce::Point<float> at) const
    {
        return VirodadTest::dragEventOn (roll, down, at, mods);
    }
};

// Centre of a note's row at a beat.
juce::Point<float> at (const PianoRollComponent& roll, int pitch, double beat)
{
    // The half pixel puts x in the middle of its column. At zoom 1, beat 1.5 gives 60 + 75 + 0.5 =
    // 135.5, which the pixel tests cut down to column 135.
    return {(float)roll.xForBeat (beat) + 0.5f, (float)(roll.rowTop (pitch) + roll.rowBottom (pitch)) * 0.5f};
}


// The tests name these notes by index: 0 is pitch 60 on beats 1 to 2, 1 is pitch 64 on 2 to 3, 2
// is pitch 67 on 4 to 5.
struct RollSetup
{
    RollSetup()
    {
        roll.gridStep = 0.25;
        roll.setNotes ({note (60, 1.0, 2.0), note (64, 2.0, 3.0), note (67, 4.0, 5.0)});
    }
    // Has to be declared before rec and pointer, which are initialised with references to it.
    PianoRollComponent roll;
    Recorder rec{roll};
    Pointer pointer{roll, {}};
};

// Inheriting the setup lets a test use roll, rec and pointer by name; the table of tools builds a
// RollSetup per case instead.
struct RollFixture : ::testing::Test, RollSetup
{
};
} // namespace

TEST (PianoRollGeometry, BeatsPitchesGridAndContentLengthFollowTheZoom)
{
    PianoRollComponent roll;
    EXPECT_DOUBLE_EQ (roll.gridStep, 0.0) << "no grid until the owner sets one";
    EXPECT_DOUBLE_EQ (roll.getPlayheadBeat(), 0.0) << "drawn at the start until the owner feeds it";
    EXPECT_EQ (roll.xForBeat (0.0), 60);
    // The strip is 60 px wide and a beat 50 px at zoom 1: 60 + 2 * 50 = 160.
    EXPECT_EQ (roll.xForBeat (2.0), 160);
    EXPECT_EQ (roll.rowTop (127), 0);
    // Pitches run downwards from 127 in rows of 8 px: (127 - 60) * 8 = 536. All 128 rows make the
    // height of 1024 checked below.
    EXPECT_EQ (roll.rowTop (60), 536);
    EXPECT_EQ (roll.pitchForY (540.0), 60);
    EXPECT_DOUBLE_EQ (roll.getContentLength(), 32.0) << "eight bars of 4/4 when empty";
    EXPECT_EQ (roll.getHeight(), 1024);

    struct Case
    {
        double zoom, step;
    } cases[] = {{1.0, 0.25}, {0.36, 1.0}, {0.3, 4.0}, {3.3, 1.0 / 16.0}, {0.02, 8.0}};
    // A negative step lets the roll choose one from the zoom, unlike 0, which means no grid. At
    // zoom 1 a beat is 50 px and the step of 0.25 is 12.5 px; at 0.3 a beat is 15 px and the step
    // grows to 4 beats, or 60 px.
    roll.gridStep = -1.0;
    for (const auto& c : cases)
    {
        roll.setHorizontalZoom (c.zoom);
        EXPECT_DOUBLE_EQ (roll.gridStepBeats(), c.step) << "zoom " << c.zoom;
    }
    roll.setHorizontalZoom (100.0);
    EXPECT_DOUBLE_EQ (roll.getHorizontalZoom(), 10.0);

    // A clip placed mid-bar snaps to the timeline's bars.
    roll.gridStep = 1.0;
    roll.setClipPlacement (1.5, 0.0, 8.0, 0.0);
    EXPECT_DOUBLE_EQ (roll.getPlayheadBeat(), -1.0) << "a placement shows the playhead as received: none yet";
    // The clip starts at beat 1.5 of the timeline. 1.2 is 2.7 there, snaps to 3.0 and comes back
    // as 1.5; 0.9 is 2.4, snaps to 2.0 and comes back as 0.5.
    EXPECT_DOUBLE_EQ (roll.snapBeat (1.2), 1.5);
    EXPECT_DOUBLE_EQ (roll.snapBeat (0.9), 0.5);

    roll.setNotes ({note (60, 30.0, 37.0)});
    // The last note ends at 37, and the length runs on to 40, the next multiple of four beats.
    EXPECT_DOUBLE_EQ (roll.getContentLength(), 40.0);
}

TEST (PianoRollGeometry, JsonNotesAreClampedAsTheyLoad)
{
    PianoRollNoteList notes;
    // Out-of-range values are pulled in and the note is kept: pitch 200 becomes 127, start -2
    // becomes 0 and a duration of 0 becomes 0.001. A missing duration is a different case and
    // reads as one beat.
    Virodad::parseNotesValue (juce::JSON::parse (R"([{"note":200,"start":-2},{"note":60,"duration":0},{"note":61}])"),
                              notes);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].pitch, 127);
    EXPECT_DOUBLE_EQ (notes[0].start, 0.0);
    EXPECT_NEAR (notes[1].duration(), 0.001, 1e-12);
    EXPECT_DOUBLE_EQ (notes[2].duration(), 1.0);

    // Writing the clamped notes out and reading them back must change nothing.
    PianoRollNoteList back;
    Virodad::parseNotesValue (Virodad::notesValue (notes), back);
    EXPECT_FALSE (Virodad::noteListsDiffer (notes, back));
}

TEST_F (RollFixture, HitTestsFindBodiesAndEdgesTopNoteFirst)
{
    EXPECT_EQ (roll.hitTestNote (at (roll, 60, 1.5)).index, 0);
    EXPECT_EQ (roll.hitTestNote (at (roll, 60, 1.5)).part, 0);
    // Part 0 is the body, 1 the left edge and 2 the right edge. 0.02 beat is 1 px at this zoom, so
    // these two points lie just inside the ends.
    EXPECT_EQ (roll.hitTestNote (at (roll, 60, 1.02)).part, 1);
    EXPECT_EQ (roll.hitTestNote (at (roll, 60, 1.98)).part, 2);
    EXPECT_EQ (roll.hitTestNote (at (roll, 61, 1.5)).index, -1);
    EXPECT_EQ (roll.hitTestNote ({30.0f, at (roll, 60, 1.5).y}).index, -1) << "the keyboard strip holds no notes";
    // Touching the rectangle is enough: it ends at beat 2.5, halfway through note 1. Note 2 starts
    // at 4 and stays out.
    EXPECT_EQ (roll.notesInRect ({at (roll, 70, 0.5), at (roll, 58, 2.5)}), (std::vector<int>{0, 1}));
}

TEST_F (RollFixture, EachToolEditsTheNotesUnderItsOwnLabel)
{
    // One row of the table: gesture acts on a fresh setup, check looks at the notes left behind,
    // and events is the full list of reports, compared as text, so their number, order and letter
    // case count.
    struct Case
    {
        const char* name;
        int tool;
        juce::ModifierKeys mods;
        std::function<void (RollSetup&)> gesture;
        std::function<void (const PianoRollNoteList&)> check;
        const char* events;
    };
    const Case cases[] = {
        {"move a note by two beats and up a tone", PianoRollComponent::multiTool, {},
         [] (RollSetup& f) { f.pointer.stroke (at (f.roll, 60, 1.5), at (f.roll, 62, 3.5)); },
         [] (const PianoRollNoteList& n)
         {
             // From beat 1.5 to 3.5 is two beats, so 1 to 2 becomes 3 to 4. The four drag steps
             // still give a single edit report.
             EXPECT_EQ (n[0].pitch, 62);
             EXPECT_DOUBLE_EQ (n[0].start, 3.0);
             EXPECT_DOUBLE_EQ (n[0].end, 4.0);
         },
         "edit Move Note"},
        {"resize the right edge", PianoRollComponent::multiTool, {},
         [] (RollSetup& f) { f.pointer.stroke (at (f.roll, 60, 1.98), at (f.roll, 60, 2.98)); },
         [] (const PianoRollNoteList& n) { EXPECT_DOUBLE_EQ (n[0].end, 3.0); }, "edit Resize Note"},
        {"resize the left edge", PianoRollComponent::pencilTool, {},
         [] (RollSetup& f) { f.pointer.stroke (at (f.roll, 64, 2.02), at (f.roll, 64, 1.52)); },
         [] (const PianoRollNoteList& n)
         {
             // The pointer moves half a beat left from just inside the edge. The start follows
             // from 2.0 to 1.5 and the end stays.
             EXPECT_DOUBLE_EQ (n[1].start, 1.5);
             EXPECT_DOUBLE_EQ (n[1].end, 3.0);
         },
         "edit Resize Note"},
        {"Ctrl-drag duplicates and leaves the copy behind", PianoRollComponent::multiTool,
         juce::ModifierKeys::commandModifier,
         [] (RollSetup& f) { f.pointer.stroke (at (f.roll, 67, 4.5), at (f.roll, 67, 6.5)); },
         [] (const PianoRollNoteList& n)
         {
             ASSERT_EQ (n.size(), 4u);
             // The dragged note keeps index 2 and moves from 4 to 6; the copy left at beat 4 is
             // appended as index 3.
             EXPECT_DOUBLE_EQ (n[2].start, 6.0);
             EXPECT_DOUBLE_EQ (n[3].start, 4.0);
             EXPECT_EQ (n[3].pitch, 67);
         },
         "edit Duplicate Notes"},
        {"a multitool click on empty space adds a note", PianoRollComponent::multiTool, {},
         [] (RollSetup& f) { f.pointer.click (at (f.roll, 72, 6.1)); },
         [] (const PianoRollNoteList& n)
         {
             ASSERT_EQ (n.size(), 4u);
             EXPECT_EQ (n[3].pitch, 72);
             // Beat 6.1 snaps to 6.0 on the 0.25 grid. A click without a drag gives a note two
             // beats long.
             EXPECT_DOUBLE_EQ (n[3].start, 6.0);
             EXPECT_DOUBLE_EQ (n[3].end, 8.0);
         },
         "begin Add note; edit Add Note; end"},
        {"the pencil draws a note and drags its length", PianoRollComponent::pencilTool, {},
         [] (RollSetup& f) { f.pointer.stroke (at (f.roll, 48, 8.0), at (f.roll, 48, 9.5)); },
         [] (const PianoRollNoteList& n)
         {
             ASSERT_EQ (n.size(), 4u);
             EXPECT_DOUBLE_EQ (n[3].start, 8.0);
             // The drag sets the length, here 1.5 beats. A second edit is reported for it inside
             // the same begin and end, and not one for each of the four steps.
             EXPECT_DOUBLE_EQ (n[3].end, 9.5);
         },
         "begin Add note; edit Add Note; edit Add Note; end"},
        {"the eraser deletes what it passes over", PianoRollComponent::eraseTool, {},
         [] (RollSetup& f)
         {
             // One drag goes straight to the last note. The halfway point of stroke() would be
             // beat 3.0 between rows 63 and 64, at the corner of the note that has to survive.
             f.pointer.press (at (f.roll, 60, 1.5));
             f.pointer.drag (at (f.roll, 60, 1.5), at (f.roll, 67, 4.5));
             f.pointer.release (at (f.roll, 60, 1.5), at (f.roll, 67, 4.5));
         },
         [] (const PianoRollNoteList& n)
         {
             ASSERT_EQ (n.size(), 1u);
             EXPECT_EQ (n[0].pitch, 64);
         },
         "begin Delete Note; edit Delete Note; edit Delete Note; end"},
        {"a right click deletes in any tool", PianoRollComponent::multiTool, juce::ModifierKeys::rightButtonModifier,
         [] (RollSetup& f) { f.pointer.click (at (f.roll, 64, 2.5)); },
         [] (const PianoRollNoteList& n) { ASSERT_EQ (n.size(), 2u); }, "begin Delete Note; edit Delete Note; end"},
        {"mute painting", PianoRollComponent::muteTool, {},
         [] (RollSetup& f)
         {
             // The press mutes the first note and the drag the second, each with its own edit
             // report inside one begin and end.
             f.pointer.press (at (f.roll, 60, 1.5));
             f.pointer.drag (at (f.roll, 60, 1.5), at (f.roll, 64, 2.5));
             f.pointer.release (at (f.roll, 60, 1.5), at (f.roll, 64, 2.5));
         },
         [] (const PianoRollNoteList& n)
         {
             EXPECT_TRUE (n[0].muted);
             EXPECT_TRUE (n[1].muted);
             EXPECT_FALSE (n[2].muted);
         },
         "begin Mute notes; edit Mute notes; edit Mute notes; end"},
        {"the knife slices every note its line crosses", PianoRollComponent::knifeTool, {},
         [] (RollSetup& f) { f.pointer.stroke (at (f.roll, 58, 1.5), at (f.roll, 66, 2.5)); },
         [] (const PianoRollNoteList& n)
         {
             // The line climbs eight rows in one beat. It meets the middle of row 60 after 2/8 of
             // the way, at beat 1.75, and row 64 after 6/8, at 2.25. It stops at row 66, so note
             // 67 stays whole: three notes and two cuts make five.
             ASSERT_EQ (n.size(), 5u);
             // Each cut note's halves stand in its place, in note order.
             EXPECT_DOUBLE_EQ (n[0].end, 1.75);
             EXPECT_DOUBLE_EQ (n[1].start, 1.75);
             EXPECT_EQ (n[1].pitch, n[0].pitch);
             EXPECT_DOUBLE_EQ (n[2].end, 2.25);
             EXPECT_DOUBLE_EQ (n[3].start, 2.25);
             EXPECT_EQ (n[3].pitch, n[2].pitch);
         },
         "begin Slice notes; edit Slice notes; end"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own roll and recorder, so neither notes nor reports carry over to the
        // next.
        RollSetup f;
        f.roll.setTool (c.tool);
        f.pointer.mods = c.mods;
        c.gesture (f);
        // An ASSERT that fails inside check leaves only that lambda, so the reports are compared
        // all the same.
        c.check (f.roll.getNotes());
        EXPECT_EQ (f.rec.joined(), c.events);
    }
}

TEST_F (RollFixture, ABandSelectsReplacesAddsAndSubtractsAndMovesTogether)
{
    // The stroke starts on empty space and so draws a band. Its far side at beat 2.5 takes in note
    // 1, though that note runs on to 3.
    pointer.stroke (at (roll, 70, 0.5), at (roll, 58, 2.5));
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0, 1}));
    EXPECT_EQ (rec.joined(), "") << "a band changes no notes";

    pointer.mods = juce::ModifierKeys::shiftModifier;
    pointer.stroke (at (roll, 68, 3.8), at (roll, 66, 4.2));
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0, 1, 2}));

    pointer.mods = juce::ModifierKeys::altModifier;
    // This band lies over note 0 alone, so Alt takes just that one out of the selection.
    pointer.stroke (at (roll, 61, 0.5), at (roll, 59, 1.5));
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{1, 2}));

    // Dragging one of the selected notes moves both, none before beat 0.
    pointer.mods = {};
    // The pointer asks for 5.5 beats to the left. The earlier of the two notes can go back only 2,
    // from 2.0 to 0.0, and the other moves by the same 2, from 4.0 to 2.0, so their distance is
    // kept.
    pointer.stroke (at (roll, 64, 2.5), at (roll, 64, -3.0));
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].start, 0.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[2].start, 2.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 1.0) << "the unselected note stays";
    EXPECT_EQ (rec.joined(), "edit Move Note");
}

TEST_F (RollFixture, LockedOrVetoedRollsEditNothingButTheKeysStillPlay)
{
    std::vector<juce::String> previews;
    roll.onPreviewNote = [&] (int pitch, int velocity, bool on)
    { previews.push_back (juce::String (pitch) + (on ? " on " + juce::String (velocity) : " off")); };
    roll.setInteractionLocked (true);
    pointer.stroke (at (roll, 60, 1.5), at (roll, 60, 3.5));
    roll.setInteractionLocked (false);
    // The veto is tried without the lock, so each has to hold by itself. This click would
    // otherwise add a note, as the multitool case above does.
    roll.canEditContent = [] (juce::int64) { return false; };
    pointer.click (at (roll, 72, 6.0));
    EXPECT_EQ (roll.getNotes().size(), 3u);
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 1.0);
    EXPECT_EQ (rec.joined(), "");

    // x 10 lies in the keyboard strip and the veto is still in force. The key sounds at velocity
    // 100 and ends with the release.
    pointer.click ({10.0f, at (roll, 60, 0.0).y});
    EXPECT_EQ (previews, (std::vector<juce::String>{"60 on 100", "60 off"}));
}

// What a press and a move sound: the pressed note, or the selection with it up
// to four notes, held until the release; each new pitch of a drag briefly; a
// cancelled gesture leaves nothing sounding; nothing while the transport plays.
TEST_F (RollFixture, PressesAndMovesPreviewAndEveryNoteStopsAgain)
{
    std::vector<juce::String> previews;
    roll.onPreviewNote = [&] (int pitch, int velocity, bool on)
    { previews.push_back (juce::String (pitch) + (on ? " on " + juce::String (velocity) : " off")); };
    const auto row = (float)roll.rowHeight();
    roll.setNotes ({note (60, 1.0, 2.0, 90), note (64, 2.0, 3.0, 70), note (67, 4.0, 5.0, 50)});

    // One note dragged up two rows, then a third.
    const auto from = at (roll, 60, 1.5);
    pointer.press (from);
    // y grows downwards, so going up two rows subtracts from it. The pointer jumps there in one
    // event, which is why 61 is never heard.
    pointer.drag (from, from - juce::Point<float> (0.0f, 2.0f * row));
    pointer.drag (from, from - juce::Point<float> (0.0f, 3.0f * row));
    pointer.release (from, from - juce::Point<float> (0.0f, 3.0f * row));
    // 60 is held from the press to the release. Each pitch of the drag replaces the one before it,
    // so 62 stops as 63 starts.
    EXPECT_EQ (previews, (std::vector<juce::String>{"60 on 90", "62 on 90", "62 off", "63 on 90", "60 off", "63 off"}));
    EXPECT_EQ (roll.getNotes()[0].pitch, 63);

    // A press inside a selection of three sounds all three in index order; the
    // group's drag sounds the first moved note's pitch with the lowest index's velocity.
    previews.clear();
    // Given out of order to show that the sounds follow the index. Note 0 is at 63 after the drag
    // above, hence "63 on 90" comes first.
    roll.setSelection ({2, 0, 1});
    const auto second = at (roll, 64, 2.5);
    pointer.press (second);
    pointer.drag (second, second + juce::Point<float> (0.0f, row));
    EXPECT_EQ (previews, (std::vector<juce::String>{"63 on 90", "64 on 70", "67 on 50", "62 on 90"}));

    // Escape mid-drag: everything sounding stops.
    previews.clear();
    roll.cancelGesture();
    // The three held notes stop first, then the pitch the drag had added.
    EXPECT_EQ (previews, (std::vector<juce::String>{"63 off", "64 off", "67 off", "62 off"}));
    EXPECT_EQ (roll.getNotes()[1].pitch, 64) << "the cancelled group move is put back";
    EXPECT_EQ (roll.getNotes()[0].pitch, 63);

    // A cancelled single move or resize puts its note back and reports nothing.
    const auto notesBefore = roll.getNotes();
    const auto eventsBefore = rec.joined();
    roll.setSelection ({});
    const auto lone = at (roll, 67, 4.5);
    pointer.press (lone);
    pointer.drag (lone, lone + juce::Point<float> ((float)roll.pixelsPerBeat(), -row));
    // The drag has to show in the notes before the cancel; otherwise finding them unchanged
    // afterwards would prove nothing.
    ASSERT_NE (roll.getNotes()[2].pitch, 67);
    roll.cancelGesture();
    // The button comes up after the cancel, and this late release must not apply the move after
    // all.
    pointer.release (lone, lone + juce::Point<float> ((float)roll.pixelsPerBeat(), -row));
    // One pixel inside the end at beat 5, where a press takes hold of the right edge.
    const auto edge = juce::Point<float> ((float)roll.xForBeat (5.0) - 1.0f, lone.y);
    pointer.press (edge);
    pointer.drag (edge, edge + juce::Point<float> (2.0f * (float)roll.pixelsPerBeat(), 0.0f));
    ASSERT_GT (roll.getNotes()[2].end, 5.5) << "the right edge was dragged";
    roll.cancelGesture();
    for (size_t i = 0; i < notesBefore.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (roll.getNotes()[i].start, notesBefore[i].start) << i;
        EXPECT_DOUBLE_EQ (roll.getNotes()[i].end, notesBefore[i].end) << i;
        EXPECT_EQ (roll.getNotes()[i].pitch, notesBefore[i].pitch) << i;
    }
    EXPECT_EQ (rec.joined(), eventsBefore);

    // More than four selected: a press in them stays silent.
    previews.clear();
    roll.setNotes ({note (60, 0.0, 1.0), note (62, 1.0, 2.0), note (64, 2.0, 3.0), note (65, 3.0, 4.0), note (67, 4.0, 5.0)});
    roll.setSelection ({0, 1, 2, 3, 4});
    pointer.click (at (roll, 64, 2.5));
    EXPECT_TRUE (previews.empty());

    // While playing neither a press nor a drag sounds.
    Virodad::PianoRollEngineAccess access;
    access.isPlaying = [] { return true; };
    roll.setEngineAccess (access);
    // With the selection cleared, the rule about more than four notes no longer applies, so the
    // silence below comes from the playing transport.
    roll.setSelection ({});
    const auto third = at (roll, 67, 4.5);
    pointer.press (third);
    pointer.drag (third, third - juce::Point<float> (0.0f, row));
    pointer.release (third, third - juce::Point<float> (0.0f, row));
    EXPECT_TRUE (previews.empty());
}

namespace
{
// Paints just the given area, in the roll's coordinates, into an image of that size. The origin is
// moved before the clip is set, so the clip is also given in the roll's coordinates. Pixel (0, 0)
// of the result is the area's top left corner, and callers have to subtract its position.
juce::Image paintRoll (PianoRollComponent& roll, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.setOrigin (-area.getPosition());
    g.reduceClipRegion (area);
    roll.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST_F (RollFixture, NotesKeysAndGridArePaintedWhereTheyBelong)
{
    // The selection is set before the notes are replaced below and has to survive that, as the
    // check of the chosen note's colour shows.
    roll.setSelection ({1});
    roll.setGhostClips ({{7, juce::Colours::red, {note (70, 2.0, 3.0)}}});
    roll.setShowGhostNotes (true);
    roll.setKeyActive (62, true);
    roll.setNotes ({note (60, 1.0, 2.0, 127), note (64, 2.0, 3.0), note (67, 4.0, 5.0, 20)});
    // Thirty rows, from pitch 80 down to 51. The left side is 0, so only y has to be shifted when
    // a pixel is read.
    const auto area = juce::Rectangle<int> (0, roll.rowTop (80), 500, roll.rowTop (50) - roll.rowTop (80));
    const auto image = paintRoll (roll, area);
    auto pixel = [&] (juce::Point<float> p) { return image.getPixelAt ((int)p.x, (int)p.y - area.getY()); };

    // Full velocity on the key's tonic is the track colour lit to 0.85 at the
    // body's top; softer notes are darker; the selection fills its note.
    const auto top60 = (float) roll.rowTop (60) + 2.0f;
    const auto loud = pixel (at (roll, 60, 1.2).withY (top60));
    const auto quiet = pixel (at (roll, 67, 4.2).withY ((float) roll.rowTop (67) + 2.0f));
    const auto lit = roll.getTrackColour().withMultipliedSaturation (0.87f).withBrightness (0.85f);
    // (one row down the body's gradient towards 0.7 of that)
    EXPECT_NEAR (loud.getRed(), lit.getRed(), 24);
    EXPECT_NEAR (loud.getGreen(), lit.getGreen(), 24);
    EXPECT_NEAR (loud.getBlue(), lit.getBlue(), 24);
    EXPECT_LT (quiet.getBrightness(), loud.getBrightness()) << "soft notes are dimmer";
    const auto chosen = pixel (at (roll, 64, 2.5).withY ((float) roll.rowTop (64) + 2.0f));
    EXPECT_NEAR (chosen.getRed(), pianoRollSelectionColour.getRed(), 24);
    EXPECT_NEAR (chosen.getGreen(), pianoRollSelectionColour.getGreen(), 24);
    EXPECT_NEAR (chosen.getBlue(), pianoRollSelectionColour.getBlue(), 24);
    // Ghosts are one faint grey whatever their clip's colour, moved by 2 beats.
    const auto ghost = pixel (at (roll, 70, 2.5));
    // Beat 3.5 is in the same row and the same bar but past the ghost's end, so it gives the bare
    // background to lay the grey over.
    const auto grey = pixel (at (roll, 70, 3.5)).overlaidWith (juce::Colour (0xffc8c8c8).withAlpha (0.12f));
    EXPECT_NEAR (ghost.getRed(), grey.getRed(), 2) << "grey, not the clip's red";
    EXPECT_NEAR (ghost.getGreen(), grey.getGreen(), 2);
    EXPECT_NEAR (ghost.getBlue(), grey.getBlue(), 2);
    // The strip is the shared keyboard: a lit key in the accent over its white key.
    const auto accent = ThemePalette::instance().accent.primary;
    const auto litWhite = Virodad::whiteKeyColour (false).overlaidWith (accent.withAlpha (0.75f));
    const auto lit62 = pixel ({50.0f, at (roll, 62, 0.0).y});
    EXPECT_NEAR (lit62.getRed(), litWhite.getRed(), 1);
    EXPECT_NEAR (lit62.getGreen(), litWhite.getGreen(), 1);
    EXPECT_NEAR (lit62.getBlue(), litWhite.getBlue(), 1);
    EXPECT_EQ (pixel ({50.0f, at (roll, 65, 0.0).y}), Virodad::whiteKeyColour (false));
    const auto& tracks = ThemePalette::instance().app.tracks;
    // Lines stand on bar 1's lighter shade; between them the shade shows.
    const auto alt = tracks.editorGridBgAlt;
    // The three kinds of line differ only in how much they brighten the background: 0.15 for bars,
    // 0.08 for beats and 0.05 for steps. The points are in the middle of a row, away from the line
    // at its top.
    EXPECT_EQ (pixel (at (roll, 55, 4.0)), tracks.editorGridBg.brighter (0.15f)) << "beat 4 is a bar line";
    EXPECT_EQ (pixel (at (roll, 55, 5.0)), tracks.editorGridBg.brighter (0.08f)) << "beat 5 a beat line";
    EXPECT_EQ (pixel (at (roll, 55, 3.25)), tracks.editorGridBg.brighter (0.05f)) << "a step line";
    EXPECT_EQ (pixel (at (roll, 54, 4.6)), alt) << "the second bar is shaded (F# is outside the key: no guide light)";
    EXPECT_EQ (pixel (at (roll, 54, 3.6)), tracks.editorGridBg) << "the first is not";
}

// The rows behind the notes, layer by layer: lit, hovered and moved key rows,
// the playback band, the row lines, the grid's densest spacing and the
// playhead under the keyboard strip.
TEST_F (RollFixture, KeyRowsBandsGridAndPlayheadArePaintedInTheirLayers)
{
    const auto& palette = ThemePalette::instance();
    const auto bg = palette.app.tracks.editorGridBg;
    roll.gridStep = 0.0;
    roll.setNotes ({note (60, 1.0, 2.0)});
    const auto area = juce::Rectangle<int> (0, roll.rowTop (80), 400, roll.rowTop (40) - roll.rowTop (80));
    // Paints anew at each call, so a reading shows the roll's state at that moment.
    auto pixelAt = [&] (juce::Point<float> p) {
        const auto image = paintRoll (roll, area);
        return image.getPixelAt ((int) p.x, (int) p.y - area.getY());
    };
    const auto inRow = [&] (int pitch, double beat) { return at (roll, pitch, beat).translated (0.0f, 1.0f); };
    EXPECT_EQ (pixelAt ({70.0f, (float) roll.rowTop (50)}), bg.brighter (0.05f)) << "a row line at each row's top";

    // Each light lies over whatever the row showed before (its guide shade).
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
               && std::abs (a.getBlue() - b.getBlue()) <= 1;
    };
    // Hovering a key lights its row faintly; a lit key lights it in the track colour.
    const auto rest52 = pixelAt (inRow (52, 0.5)), rest54 = pixelAt (inRow (54, 0.5)), rest60 = pixelAt (inRow (60, 0.5)),
               rest45 = pixelAt (inRow (45, 2.5));
    roll.mouseMove (VirodadTest::dragEventOn (roll, {20.0f, at (roll, 52, 0.0).y}, {20.0f, at (roll, 52, 0.0).y}, {}));
    EXPECT_TRUE (near (pixelAt (inRow (52, 0.5)), rest52.overlaidWith (juce::Colour (0x18ffffff))));
    roll.mouseExit (VirodadTest::dragEventOn (roll, {20.0f, 0.0f}, {20.0f, 0.0f}, {}));
    EXPECT_EQ (pixelAt (inRow (52, 0.5)), rest52);
    roll.setKeyActive (54, true);
    EXPECT_TRUE (near (pixelAt (inRow (54, 0.5)), rest54.overlaidWith (roll.getTrackColour().withAlpha (0.2f))));
    roll.setKeyActive (54, false);

    // A pressed note lights its row dark grey while it moves.
    Pointer pointer2{roll, {}};
    const auto pressed = at (roll, 60, 1.5);
    pointer2.press (pressed);
    // One pixel down stays within the row, so the note is being dragged without changing pitch.
    // Beat 0.5 is to the left of the note, where the row itself can be seen.
    pointer2.drag (pressed, pressed + juce::Point<float> (0.0f, 1.0f));
    EXPECT_EQ (pixelAt (inRow (60, 0.5)), juce::Colour (0xff333333));
    pointer2.release (pressed, pressed + juce::Point<float> (0.0f, 1.0f));
    EXPECT_EQ (pixelAt (inRow (60, 0.5)), rest60);

    // The transport's loop band over the clip.
    roll.setPlaybackLoopBand (2.0, 3.0);
    roll.setPlaybackLoopBandVisible (true);
    EXPECT_TRUE (near (pixelAt (inRow (45, 2.5)), rest45.overlaidWith (Virodad::loopRegionTint())));
    roll.setPlaybackLoopBandVisible (false);

    // With the grid off and 5 px a beat, the lines fall on the bars, 20 px apart.
    roll.setHorizontalZoom (0.1);
    const auto image = paintRoll (roll, area);
    std::vector<int> lines;
    // Bars lie 4 * 5 = 20 px apart from x 60. The range leaves out the lines at 60 and 160, and 2
    // px below the row's top keeps clear of the row line.
    for (int x = 61; x < 160; ++x)
        if (image.getPixelAt (x, roll.rowTop (45) + 2 - area.getY()) == bg.brighter (0.15f))
            lines.push_back (x);
    EXPECT_EQ (lines, (std::vector<int>{80, 100, 120, 140})) << "bar lines only";

    // The playhead in the theme's playhead colour.
    roll.setHorizontalZoom (1.0);
    // Back at zoom 1 the playhead stands at 60 + 25 = 85.
    roll.setPlayheadBeat (0.5);
    EXPECT_EQ (pixelAt ({(float) roll.xForBeat (0.5), at (roll, 45, 0.0).y + 1.0f}), palette.playheadColour());
}

// The appearance choice is read at paint time: black velocity lines when it
// is dark, white when light; the note body around them stays the same.
TEST_F (RollFixture, VelocityLinesAreBlackInTheDarkAppearanceAndWhiteInTheLight)
{
    roll.setNotes ({note (60, 1.0, 3.0, 127)});
    const auto r = roll.noteBounds (roll.getNotes()[0]);
    const auto area = r.expanded (4);
    // The line lies 3 px above the row's bottom, as thick as the row allows.
    const int rowH = roll.rowBottom (60) - roll.rowTop (60);
    // A row of 8 px gives (8 - 4) / 3 = 1, so the line is 1 px thick. onLine is then 4 px below
    // the row's top and above 3 px, just clear of the line.
    const int thickness = juce::jlimit (1, 6, (rowH - 4) / 3);
    const juce::Point<int> onLine (r.getX() + 10, roll.rowTop (60) + rowH - 3 - 1), above (r.getX() + 10, roll.rowTop (60) + rowH - 3 - thickness - 1);
    struct Case
    {
        // Dark comes twice, to show that the same roll follows the setting in both directions.
        bool dark;
    } cases[] = {{true}, {false}, {true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dark ? "dark" : "light");
        Virodad::setDarkColourMode (c.dark);
        EXPECT_EQ (Virodad::isDarkAppearance(), c.dark);
        const auto image = paintRoll (roll, area);
        // This area starts at the note and not at x 0, so both coordinates have to be shifted.
        auto pixel = [&] (juce::Point<int> p) { return image.getPixelAt (p.x - area.getX(), p.y - area.getY()); };
        const auto line = pixel (onLine), body = pixel (above);
        if (c.dark)
        {
            EXPECT_LT (line.getBrightness(), body.getBrightness() * 0.5f);
        }
        else
        {
            EXPECT_GT (line.getBrightness(), body.getBrightness());
        }
    }
    // The mode is not part of the roll, so it would otherwise stay as the last case left it.
    Virodad::setDarkColourMode (true);
}

// The keyboard's C labels are note names: they follow the "Display middle C
// as" choice, as the notes' own names and the note properties do.
TEST_F (RollFixture, TheKeyboardsCLabelsFollowTheOctaveNumbering)
{
    // Row 60 with 3 px more above and below, over the width of the strip.
    const juce::Rectangle<int> label (0, roll.rowTop (60) - 3, PianoRollComponent::keyboardWidth, roll.rowTop (59) - roll.rowTop (60) + 6);
    std::vector<juce::Image> painted;
    for (const char* numbering : {"C3", "C5", "C3"})
    {
        Virodad::NoteNaming::setOctaveNumbering (numbering);
        painted.push_back (paintRoll (roll, label));
    }
    // The numbering is set through a static call and outlives the roll, so it is not left at the
    // loop's last value.
    Virodad::NoteNaming::setOctaveNumbering ("C4");
    // Reads both images over the size of the first, so they must be equally large; here they are
    // painted from the same rectangle.
    auto same = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    EXPECT_FALSE (same (painted[0], painted[1])) << "middle C reads C3 in one and C5 in the other";
    EXPECT_TRUE (same (painted[0], painted[2]));
}

TEST (PianoRollGolden, AClipWithGridKeysSelectionAndGhosts)
{
    PianoRollComponent roll;
    roll.gridStep = 0.25;
    roll.keyRoot = 9; // A minor
    roll.setProjectScaleType (1);
    roll.setVerticalZoom (2.0);
    roll.setClipPlacement (0.0, 0.0, 8.0, 0.0);
    roll.setLoopRange (0.0, 8.0);
    PianoRollNoteList notes;
    const int line[] = {57, 60, 64, 62, 60, 59, 57, 64};
    // The lengths go round 0.5, 0.75 and 1.0 while the starts are 0.75 apart, so a note of one
    // beat overlaps the next by a quarter beat. The velocities rise from 40 to 124.
    for (int i = 0; i < 8; ++i)
        notes.push_back (note (line[i], i * 0.75, i * 0.75 + 0.5 + (i % 3) * 0.25, 40 + i * 12));
    notes.push_back (note (45, 0.0, 4.0, 90));
    // Index 8 is the long low note pushed just before, after the eight of the line.
    notes[8].muted = true;
    roll.setNotes (std::move (notes));
    roll.setSelection ({2, 3});
    roll.setGhostClips ({{7, juce::Colour (0x5A9AA4B4), {note (52, 0.0, 2.0), note (55, 2.0, 4.0)}}});
    roll.setShowGhostNotes (true);
    roll.setKeyActive (64, true);
    // Has to come after setClipPlacement, which puts the playhead back to -1.
    roll.setPlayheadBeat (3.0);
    // The rows are asked for after the vertical zoom was set, so the area follows it. At 50 px a
    // beat, 560 px reach beat 10, two beats past the end of the clip.
    const auto image = paintRoll (roll, {0, roll.rowTop (72), 560, roll.rowTop (40) - roll.rowTop (72)});
    EXPECT_TRUE (VirodadTest::matchesGolden (image, goldenFolder().getChildFile ("pianoRollClip.png")));
}

// A fixed-length preview stops on the road it started on, whatever the owner
// changed meanwhile: the listener's note is not ended in the engine, nor the other way round.
TEST_F (RollFixture, ANotePreviewEndsWhereItStarted)
{
    juce::StringArray heard;
    Virodad::PianoRollEngineAccess access;
    // Previews are silent while the transport plays, so it has to report that it is stopped.
    access.isPlaying = [] { return false; };
    access.previewNoteOn = [&] (int pitch, int) { heard.add ("engine on " + juce::String (pitch)); };
    access.previewNoteOff = [&] (int pitch) { heard.add ("engine off " + juce::String (pitch)); };
    roll.setEngineAccess (access);
    const auto listener = [&] (int pitch, int, bool on) { heard.add ((on ? "listener on " : "listener off ") + juce::String (pitch)); };

    struct Case
    {
        bool listenerAtStart, listenerAtStop;
        const char* expected;
    };
    // In the first case the listener that heard the start is gone at the stop: the stop is dropped
    // and not sent to the engine.
    for (const auto& c : {Case{true, false, "listener on 60"}, Case{false, true, "engine on 60; engine off 60"},
                          Case{true, true, "listener on 60; listener off 60"}})
    {
        heard.clear();
        // The conversion is written out because a capturing lambda and nullptr have no common type
        // for the conditional.
        roll.onPreviewNote = c.listenerAtStart ? std::function<void (int, int, bool)> (listener) : nullptr;
        roll.playNotePreview (60, 100, 10);
        // The listener is exchanged before messages are pumped, so the change falls between the
        // start and the stop of the 10 ms preview.
        roll.onPreviewNote = c.listenerAtStop ? std::function<void (int, int, bool)> (listener) : nullptr;
        // Waits far longer than the preview lasts, so that a stop sent to the wrong side would be
        // heard too.
        const auto until = juce::Time::getMillisecondCounter() + 250;
        VirodadTest::pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounter() > until; }, 1000);
        EXPECT_EQ (heard.joinIntoString ("; "), juce::String (c.expected));
    }
}
