/*
 * Checks the builders that turn a request, a set of named values such as "from", "kind" and
 * "toStep", into a pointer gesture on the piano roll or the beats editor. Each rig holds a real
 * editor with a small clip and passes requests to build, which returns a result and fills "built"
 * with the target component, the start and end points and any key, menu or press action. Most
 * checks read these values or the error text directly; a few play the gesture and look at the
 * notes or steps it changed.
 */
#include "editors/PianoRollContainer.h"
#include "editors/beats/BeatsEditorContainer.h"
#include "editors/beats/BeatsGestureBuilder.h"
#include "engine/beats/KitBeatsEngine.h"
#include "editors/pianoroll/PianoRollGestureBuilder.h"
#include "engine/TrackContent.h"

#include "editors/NoteFixtures.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
// Builds a request from name and value pairs. The returned value shares ownership of the object by
// reference count, so nobody has to delete it. If a name is given twice, the later value replaces
// the earlier one.
juce::var params (std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : entries)
        object->setProperty (name, value);
    return juce::var (object);
}

struct PianoRig
{
    // Declared before the container, so it is destroyed after it: the container's lookup returns a
    // pointer to this clip.
    TrackContent clip;
    PianoRollContainer container;

    PianoRig()
    {
        container.setSize (1000, 600);
        // The lookup must be in place before setContent, which hands over just the id.
        container.findTrackContent = [this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
        container.setContent (clip.uniqueId);
        // A single note of pitch 60 from beat 4 to beat 5; the anchors
        // "pianoroll/note/60/beat/4/..." in the tests refer to it.
        container.replaceNotes ({VirodadTest::note (60, 4.0, 5.0)});
        // Scrolls row 72 to the top, which leaves pitch 60 twelve rows further down. Anchors
        // outside the view are refused, so the vertical position matters to the tests.
        container.getViewport().setViewPosition (0, container.getRoll().rowTop (72));
    }

    PianoRollGesture::Built built;
    // Each call writes into the same "built", so a test that builds twice must read the first
    // outcome before the second call.
    juce::Result build (const juce::var& p) { return PianoRollGesture::build (container, p, built, nullptr); }
};

TEST (PianoRollGestureBuilder, RefusesWhatTheRollCannotPlay)
{
    // The expected texts are compared in full. Most end with the anchor or value at fault, so a
    // caller can tell which part of the request to change. Beat 900 is a well-formed anchor that
    // is refused because it is out of view.
    const std::pair<juce::var, const char*> cases[] = {
        {params ({{"from", "pianoroll/note/60/beat/4"}}),
         "a note cell is a ring, not a press point - name a grid point or a part of a note: pianoroll/note/60/beat/4"},
        {params ({{"from", "beats/play"}}), "from must be a pianoroll/... anchor: beats/play"},
        {params ({{"from", "pianoroll/note/60/beat/4/right"}}),
         "a drag needs a destination (to, toBeat, dxBeats, dNotes, toVelocity, dx or dy): pianoroll/note/60/beat/4/right"},
        {params ({{"from", "pianoroll/velocity/60/beat/4"}, {"kind", "wheel"}, {"notches", 1}}),
         "the wheel turns over the grid or the keyboard: pianoroll/velocity/60/beat/4"},
        {params ({{"from", "pianoroll/grid/60/beat/2"}, {"kind", "wheel"}, {"notches", 1.5}}),
         "a wheel gesture needs non-zero integer notches: pianoroll/grid/60/beat/2"},
        {params ({{"from", "pianoroll/tool/pencil"}, {"kind", "click"}, {"button", "right"}}),
         "the right button clicks or drags on the grid or a note: pianoroll/tool/pencil"},
        {params ({{"from", "pianoroll/grid/60/beat/2"}, {"kind", "scrub"}}), "kind must be drag, click, hover or wheel"},
        {params ({{"from", "pianoroll/velocity/60/beat/4"}, {"dNotes", 1}}),
         "dNotes moves in pitch - from the grid, a note or a key: pianoroll/velocity/60/beat/4"},
        {params ({{"from", "pianoroll/note/60/beat/4/body"}, {"toVelocity", 90}}),
         "toVelocity drags a velocity bar: pianoroll/note/60/beat/4/body"},
        {params ({{"from", "pianoroll/grid/60/beat/2"}, {"kind", "click"}, {"key", "ctrl+f5"}}), "unknown key: ctrl+f5"},
        {params ({{"from", "pianoroll/tool/pencil"}, {"kind", "click"}, {"choose", "x"}}),
         "choose picks an item with a click on a dropdown: pianoroll/tool/pencil"},
        {params ({{"from", "pianoroll/grid/60/beat/900"}, {"kind", "click"}}), "from anchor not in view: pianoroll/grid/60/beat/900"},
    };
    for (const auto& [p, message] : cases)
    {
        // A new rig per case keeps a refused request from affecting the next one.
        PianoRig rig;
        const auto r = rig.build (p);
        EXPECT_TRUE (r.failed()) << message;
        EXPECT_EQ (r.getErrorMessage(), message);
    }
}

TEST (PianoRollGestureBuilder, DragsAnEdgeByBeatsAndNotesAtTheCurrentZoom)
{
    PianoRig rig;
    auto& roll = rig.container.getRoll();
    ASSERT_TRUE (rig.build (params ({{"from", "pianoroll/note/60/beat/4/right"}, {"dxBeats", 1}})).wasOk());
    EXPECT_EQ (rig.built.target, &roll);
    // One beat is turned into pixels at the roll's current zoom, so the expected distance is read
    // from the roll and not written as a number. The drag stays level, as its y does not change.
    EXPECT_FLOAT_EQ (rig.built.spec.to.x - rig.built.spec.from.x, (float) roll.pixelsPerBeat());
    EXPECT_EQ (rig.built.spec.to.y, rig.built.spec.from.y);

    SyntheticPointerGesture gesture;
    gesture.start (*rig.built.target, rig.built.spec);
    ASSERT_EQ (roll.getNotes().size(), 1u);
    // The note ended at beat 5 and the drag adds one beat. The tolerance allows for the way
    // through pixel positions and back; the start must not move at all.
    EXPECT_NEAR (roll.getNotes()[0].end, 6.0, 1e-6) << "the right edge moved one beat";
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 4.0);

    PianoRig down;
    ASSERT_TRUE (down.build (params ({{"from", "pianoroll/note/60/beat/4/body"}, {"dNotes", -2}})).wasOk());
    // Lower pitches lie further down, so -2 gives a positive distance: two rows and a quarter of a
    // row more. The extra quarter goes with a real move; for 0 the end point equals the start, as
    // checked below.
    EXPECT_FLOAT_EQ (down.built.spec.to.y - down.built.spec.from.y, 2.25f * (float) roll.rowHeight());
    PianoRig still;
    ASSERT_TRUE (still.build (params ({{"from", "pianoroll/note/60/beat/4/body"}, {"dNotes", 0}})).wasOk())
        << "dNotes 0 still counts as a destination";
    EXPECT_EQ (still.built.spec.to, still.built.spec.from);
}

TEST (PianoRollGestureBuilder, ClicksOnControlsPressThroughActions)
{
    PianoRig rig;
    // "built.menu" is a function that makes the menu when called, so it is tested for null before
    // it is used. The key is read in lower case and shown as "Ctrl+Z".
    ASSERT_TRUE (rig.build (params ({{"from", "pianoroll/quantize/options"}, {"kind", "click"}, {"key", "ctrl+z"}})).wasOk());
    ASSERT_TRUE (rig.built.menu != nullptr);
    EXPECT_GT (rig.built.menu().getNumItems(), 0);
    EXPECT_TRUE (rig.built.spec.pressAction != nullptr);
    EXPECT_EQ (rig.built.keyLabel, "Ctrl+Z");
    EXPECT_TRUE (rig.built.spec.hasKey);

    ASSERT_TRUE (rig.build (params ({{"from", "pianoroll/grid/62/beat/2"}, {"kind", "wheel"}, {"notches", -2}})).wasOk());
    // The anchor is a grid cell, but the wheel goes to the container and not to the roll, unlike
    // the edge drag above.
    EXPECT_EQ (rig.built.target, &rig.container) << "the container takes the wheel";
    EXPECT_EQ (rig.built.spec.wheelNotches, -2);
}

// The engine and the clip are declared before the editor, which holds pointers to both, so they
// are destroyed after it.
struct BeatsRig
{
    KitBeatsEngine engine;
    TrackContent clip;
    BeatsEditorContainer editor;
    BeatsGesture::Built built;

    BeatsRig()
    {
        // The kit is made in memory with four rows, Kick as row 0 to Open Hat as row 3. The tests
        // work out vertical positions from these numbers.
        engine.setKitList ({{"Acoustic", "/kits/a", {"Kick", "Snare", "Closed Hat", "Open Hat"}}});
        engine.loadKit (0);
        clip.type = TrackContent::beatsKind;
        // Sixteen steps make 0 to 15 the valid targets; a test below uses 16 as the first step out
        // of range.
        clip.beatsStepData->numSteps = 16;
        clip.beatsStepData->steps[0][0] = true;
        editor.setSize (1100, 400);
        // Set before bindContent, so the editor can find the clip by its id.
        editor.setContentLookup ([this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; });
        editor.setEngine (&engine);
        editor.bindContent (&clip);
    }
    juce::Result build (const juce::var& p) { return BeatsGesture::build (editor, p, built, nullptr); }
};

TEST (BeatsGestureBuilder, DestinationsOnTheStepGrid)
{
    BeatsRig rig;
    const auto w = (float) rig.editor.getGrid().getCellWidth();
    ASSERT_TRUE (rig.build (params ({{"from", "beats/step/Kick/0"}, {"toStep", 4}})).wasOk());
    // The end point is the middle of the cell for step 4, with a fixed offset of 3 pixels in front
    // of the cells.
    EXPECT_FLOAT_EQ (rig.built.spec.to.x, 4 * w + 3 + w / 2);
    ASSERT_TRUE (rig.build (params ({{"from", "beats/step/Snare/2/value"}, {"toVelocity", 1}})).wasOk());
    // Rows are 31 pixels high, so Snare, row 1, starts at y = 31. Full velocity is the top of that
    // range, and pan 0 its middle, 31 + 15.5 = 46.5.
    EXPECT_FLOAT_EQ (rig.built.spec.to.y, 31.0f);
    ASSERT_TRUE (rig.build (params ({{"from", "beats/step/Snare/2"}, {"toPan", 0}})).wasOk());
    EXPECT_FLOAT_EQ (rig.built.spec.to.y, 31.0f + 15.5f) << "the middle of the row's range";
    // A row can be given by number as well as by name. Row 3 has its middle at 3 * 31 + 15.5 =
    // 108.5.
    ASSERT_TRUE (rig.build (params ({{"from", "beats/step/Kick/2"}, {"toRow", "3"}})).wasOk());
    EXPECT_FLOAT_EQ (rig.built.spec.to.y, 3 * 31 + 15.5f);

    // The limits are tested at their edge: step 16 of a 16-step pattern, and velocity 0, which the
    // range (0, 1] leaves out. Velocity and pan both set the end height of a drag, so a request
    // may name one of them.
    const std::pair<juce::var, const char*> failures[] = {
        {params ({{"from", "beats/step/Kick/0"}, {"toStep", 16}}), "toStep is not a step of this pattern: 16"},
        {params ({{"from", "beats/step/Kick/0"}, {"toVelocity", 0}}), "toVelocity must be in (0, 1]: 0"},
        {params ({{"from", "beats/step/Kick/0"}, {"toPan", 0}, {"toVelocity", 1}}), "a drag sets a velocity OR a pan: beats/step/Kick/0"},
        {params ({{"from", "beats/step/Kick/0"}, {"toRow", "Cowbell"}}), "toRow is not a drum row of this kit: Cowbell"},
        {params ({{"from", "beats/play"}, {"kind", "click"}, {"toRow", "1"}}), "toRow is a drag's destination: beats/play"},
        {params ({{"from", "beats/play"}, {"kind", "click"}, {"key", "delete"}}),
         "a key goes to the step grid - press it after a gesture on a step or the grid: beats/play"},
        {params ({{"from", "beats/row/Kick"}}),
         "a drum row is a ring, not a press point - name one of its parts (name, mute, vol...): beats/row/Kick"},
        {params ({{"from", "beats/row/Kick/mute"}}), "a drag starts on a step, a drum row's knob or its name: beats/row/Kick/mute"},
        {params ({{"from", "beats/row/Kick/mute"}, {"kind", "wheel"}}), "kind must be drag, click or hover"},
        {params ({{"from", "beats/row/Kick/vol"}, {"toValue", "loud"}}), "toValue must be a number: loud"},
        {params ({{"from", "beats/step/Kick/0"}}),
         "a drag needs a destination (to, toStep, toRow, toVelocity, toPan, toValue, dx or dy): beats/step/Kick/0"},
    };
    for (const auto& [p, message] : failures)
        EXPECT_EQ (rig.build (p).getErrorMessage(), message);
}

TEST (BeatsGestureBuilder, AClickOnAStepTogglesItAndAKeyMayFollow)
{
    BeatsRig rig;
    ASSERT_TRUE (rig.build (params ({{"from", "beats/step/Snare/3"}, {"kind", "click"}, {"key", "delete"}})).wasOk());
    EXPECT_EQ (rig.built.target, &rig.editor.getGrid());
    // Otherwise the gesture would send the delete key after the click.
    rig.built.spec.hasKey = false; // the toggle is what this checks
    SyntheticPointerGesture gesture;
    gesture.start (*rig.built.target, rig.built.spec);
    // Snare is row 1. The step was dark before, since the rig lights step 0 of row 0 and no other.
    EXPECT_TRUE (rig.clip.beatsStepData->steps[1][3]);

    ASSERT_TRUE (rig.build (params ({{"from", "beats/clear"}, {"kind", "click"}})).wasOk());
    EXPECT_TRUE (rig.built.spec.pressAction != nullptr) << "a button is pressed through its click";
    ASSERT_TRUE (rig.build (params ({{"from", "beats/kit"}, {"kind", "click"}})).wasOk());
    EXPECT_TRUE (rig.built.menu != nullptr) << "a dropdown opens through the committing pop-up";
    EXPECT_EQ (rig.build (params ({{"from", "beats/kit"}, {"kind", "click"}, {"choose", "Nope"}})).getErrorMessage(),
               "no item \"Nope\" in beats/kit");
    // The item is called "Acoustic" in the kit list, so the choice is matched without regard to
    // case.
    ASSERT_TRUE (rig.build (params ({{"from", "beats/kit"}, {"kind", "click"}, {"choose", "acoustic"}})).wasOk());
}
} // namespace
