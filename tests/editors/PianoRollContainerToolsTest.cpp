/*
 * Runs the container's editing tools against one notes clip and checks the notes, selection,
 * callbacks and undo labels they leave behind. Shown ties the clip to a container and turns
 * reported edits into strings, so a test can compare the whole edit history at once. The roll is
 * the shared state: a test puts in notes, then a selection, then runs a command, a menu result or
 * a mouse event, and reads the roll back. Other tests turn UI path text into a parsed anchor, and
 * resolve such paths to a component and a rectangle, which depends on the notes and the scroll
 * position.
 */
#include "editors/PianoRollContainer.h"
#include "editors/beats/Arpeggiator.h"
#include "Common/gestures/GestureAnchors.h"
#include "engine/TrackContent.h"

#include "editors/NoteFixtures.h"
#include "editors/pianoroll/StretchDialogContent.h"
#include "support/DesktopWindows.h"
#include "widgets/DialogTestWindows.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadTest::note;

using namespace Virodad;

namespace
{
// A container showing one notes clip, with its edits recorded as the store binding would.
struct Shown
{
    // Declared before the container, so it is destroyed after it: the container holds a lookup
    // that hands out a pointer to this member.
    TrackContent clip;
    PianoRollContainer container;
    juce::StringArray edits;

    // The lambdas capture this, so a Shown must stay where it was built; copying or moving it
    // would leave them pointing at the old object.
    Shown()
    {
        container.setSize (1000, 600);
        // Installed before setContent names the clip, so the id can be resolved. Any other id
        // gives null, which stands for a clip that does not exist.
        container.findTrackContent = [this] (juce::int64 id) { return id == clip.uniqueId ? &clip : nullptr; };
        container.setContent (clip.uniqueId);
        // The label is taken from the roll at each report, so one edit gives one entry, and an
        // edit without a label would show up as an empty one between the separators.
        container.setOnNotesChanged ([this] { edits.add (container.getRoll().takePendingUndoLabel()); });
    }
};
} // namespace

TEST (PianoRollStretch, AnchorsAndLimits)
{
    Shown s;
    auto& roll = s.container.getRoll();
    // Loading notes this way is not an edit: the history checked below holds the stretch alone.
    s.container.replaceNotes ({note (60, 2.0, 3.0), note (62, 3.0, 4.0)});
    roll.setSelection ({0, 1});
    // The anchor is the last end, beat 4, and the first start lies 2 beats before it. A ratio of 3
    // would put that start at 4 - 6 = -2, so the ratio is held at 4 / 2 = 2, which gives 4 - 4 =
    // 0.
    roll.stretchSelectionByRatio (3.0, PianoRollComponent::stretchFromEnd); // lowered to 2: nothing before beat 0
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 0.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].end, 4.0);
    // A ratio this close to 1 counts as no change and leaves no second label.
    roll.stretchSelectionByRatio (1.0000000001, PianoRollComponent::stretchFromStart);
    EXPECT_EQ (s.edits.joinIntoString ("|"), "Stretch Notes");

    s.container.replaceNotes ({note (60, 1.0, 3.0), note (62, 3.0, 5.0)});
    roll.setSelection ({0, 1});
    // The selection runs from 1 to 5, so the last end lands on 1 + (5 - 1) * 0.5 = 3.
    s.container.handleStretchMenuResult (6); // half time from the start
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].end, 3.0);
    roll.setSelection ({0});
    double a = 0.0, b = 0.0;
    // A span needs two selected notes; with one, the call reports failure and a and b are not to
    // be read.
    EXPECT_FALSE (roll.getSelectionSpan (a, b));
}

// The stretch button: a left click is the dialog's click, a right click only
// the menu's callback (never also the click).
TEST (PianoRollStretch, TheStretchButtonSeparatesLeftAndRightClicks)
{
    Shown s;
    auto& button = s.container.getStretchButton();
    // The press below at (20, 10) falls inside this box, so the release still counts as being over
    // the button.
    button.setBounds (0, 0, 70, 22);
    int clicks = 0, rightClicks = 0;
    // Counters take the place of the button's callbacks, so the test opens neither a dialog nor a
    // menu.
    button.onClick = [&clicks] { ++clicks; };
    button.onRightClick = [&rightClicks] { ++rightClicks; };
    const auto press = [&button] (juce::ModifierKeys mods)
    {
        const auto event = VirodadTest::mouseEventOn (button, {20.0f, 10.0f}, mods);
        button.mouseDown (event);
        button.mouseUp (event);
    };
    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0) << "a right click is not also a click";
    // Pressing left after right also shows that the right click leaves nothing behind that would
    // divert the next click.
    press (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (rightClicks, 1);
}

// The stretch button's click opens the dialog with the factor field ready
// for typing: focused, its text selected.
TEST (PianoRollStretch, TheDialogOpensWithTheFactorFieldFocused)
{
    // Keyboard focus needs a real window on a desktop, so without one the test is skipped, not
    // failed.
    if (!VirodadTest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    Shown s;
    juce::DocumentWindow window ("roll", juce::Colours::black, 0);
    // The window does not own the container, which is a member of s. As s is declared first, the
    // window is destroyed before it.
    window.setContentNonOwned (&s.container, true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
    s.container.replaceNotes ({note (60, 1.0, 2.0), note (62, 2.0, 3.0)});
    s.container.getRoll().setSelection ({0, 1});
    auto& button = s.container.getStretchButton();
    const auto event = VirodadTest::mouseEventOn (button, {10.0f, 8.0f}, juce::ModifierKeys::leftButtonModifier);
    button.mouseDown (event);
    button.mouseUp (event);
    // The dialog appears through the message loop, so messages are pumped until it is there. This
    // is an ASSERT because the content pointer is dereferenced right after.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return DialogTest::lastOpened<StretchDialogContent>() != nullptr; }, 3000));
    auto* content = DialogTest::lastOpened<StretchDialogContent>();
    auto& field = content->getFactorField();
    // Focus also arrives by message; false asks for the field itself, not one of its children.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return field.hasKeyboardFocus (false); }, 3000));
    // With the whole text highlighted, the first typed character replaces the old factor.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, field.getTotalNumChars()));
    // The dialog goes first and the container is then detached, so no window still refers to it
    // when the locals are destroyed.
    DialogTest::closeAll();
    window.clearContentComponent();
}

// The stretch commands need two notes; a stretch keeps each note at least a
// grid step long, as the grips do.
TEST (PianoRollStretch, TheCommandsStretchTwoOrMoreNotesAndKeepAGridStep)
{
    Shown s;
    auto& roll = s.container.getRoll();
    roll.gridStep = 0.25;
    const auto& commands = roll.getCommands();
    s.container.replaceNotes ({note (60, 1.0, 2.0), note (62, 3.0, 3.25), note (64, 8.0, 9.0)});
    roll.setSelection ({0});
    EXPECT_FALSE (commands.execute ("pianoroll.stretchDouble").succeeded) << "one note: the key goes on";
    EXPECT_TRUE (s.edits.isEmpty());

    // The anchor is the first selected start, beat 1. Doubling sends the second note from 3.0 to 1
    // + 2 * 2 = 5 and its end from 3.25 to 1 + 2.25 * 2 = 5.5.
    roll.setSelection ({0, 1});
    EXPECT_TRUE (commands.execute ("pianoroll.stretchDouble").succeeded);
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].start, 5.0);
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].end, 5.5);
    EXPECT_DOUBLE_EQ (roll.getNotes()[2].start, 8.0) << "unselected notes stay";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (commands.execute ("pianoroll.stretchHalf").succeeded);
    // 0.5 beats halved three times would be 0.0625: held at one step.
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].start, 1.5);
    // Starts keep scaling while lengths are held: the start goes 5, 3, 2, 1.5, and the length goes
    // 0.5, 0.25 and then stays at 0.25.
    EXPECT_DOUBLE_EQ (roll.getNotes()[1].end - roll.getNotes()[1].start, 0.25);
    EXPECT_DOUBLE_EQ (roll.getNotes()[0].start, 1.0) << "about the first start";
    // One doubling and three halvings; the refused command added no entry.
    EXPECT_EQ (s.edits.joinIntoString ("|"), "Stretch Notes|Stretch Notes|Stretch Notes|Stretch Notes");
}

TEST (PianoRollArp, PreviewCloseAndApply)
{
    Shown s;
    auto& roll = s.container.getRoll();
    const PianoRollNoteList before{note (60, 0.0, 1.0), note (64, 0.0, 1.0), note (67, 0.0, 1.0), note (72, 2.0, 3.0)};
    s.container.replaceNotes (before);
    roll.setSelection ({0, 1, 2});
    juce::Array<bool> panel;
    // Records true for a panel shown with a component, false for a panel hidden.
    s.container.onShowSidePanel = [&] (juce::Component* c, bool show) { panel.add (show && c != nullptr); };

    // Opening puts a live preview into the roll: the three selected notes are replaced by
    // generated ones, which follow the untouched note and become the selection.
    s.container.openArp();
    ASSERT_TRUE (s.container.isArpOpen());
    EXPECT_EQ (roll.getNotes().front().pitch, 72); // the unselected note first
    EXPECT_EQ (roll.getNotes().size(), 1u + 4u);        // four 1/16 steps over one beat
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{1, 2, 3, 4}));
    ArpParams down;
    down.pattern = 1;
    down.rateIndex = 3; // "1/8"
    // New parameters rebuild the preview from the original chord, not from the previous preview.
    // This pattern starts at the chord's top note, 67.
    s.container.applyArpParams (down);
    EXPECT_EQ (roll.getNotes()[1].pitch, 67);
    // Were this edit let through, it would add a label and alter a preview that closing is about
    // to throw away.
    roll.quantizeNotes (1.0); // suspended: nothing
    // Closing without applying brings back both the notes and the selection by index, and the
    // preview has left no trace in the edit history.
    s.container.closeArp();
    EXPECT_FALSE (noteListsDiffer (roll.getNotes(), before));
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0, 1, 2}));
    EXPECT_TRUE (s.edits.isEmpty());

    s.container.openArp();
    // Committing keeps the preview as a single edit, however many previews came before it, and
    // hides the panel just as closing does.
    s.container.commitArp();
    EXPECT_EQ (s.edits.joinIntoString ("|"), "Arpeggiator");
    EXPECT_FALSE (s.container.isArpOpen());
    EXPECT_EQ (panel, juce::Array<bool> (true, false, true, false));

    EXPECT_TRUE (arpeggiateNotes ({}, {}, {}).empty());
}

TEST (PianoRollDrops, OnlyMidiFilesOverANotesClip)
{
    Shown s;
    // TemporaryFile picks a name without creating the file, so the text below is written to make
    // it exist; the file is deleted when this object goes out of scope.
    juce::TemporaryFile midi (".midi");
    midi.getFile().replaceWithText ("MThd");
    juce::Array<juce::File> dropped;
    s.container.onMidiFileDropped = [&] (juce::int64 id, const juce::File& f) {
        EXPECT_EQ (id, s.clip.uniqueId);
        dropped.add (f);
    };
    // Interest is decided by the extension, in any case; the file itself need not exist yet.
    EXPECT_TRUE (s.container.isInterestedInFileDrag ({"song.MID"}));
    EXPECT_FALSE (s.container.isInterestedInFileDrag ({"a.wav"}));
    s.container.fileDragEnter ({}, 0, 0);
    EXPECT_TRUE (s.container.isDropHighlighted());
    // A mixed drop is filtered file by file: the wave file is passed over and the MIDI file is
    // still delivered. The drop also ends the highlight.
    s.container.filesDropped ({"/nowhere/a.wav", midi.getFile().getFullPathName()}, 0, 0);
    EXPECT_FALSE (s.container.isDropHighlighted());
    EXPECT_EQ (dropped, juce::Array<juce::File> (midi.getFile()));

    // The var made from this pointer shares ownership by reference count, so there is no delete
    // here.
    auto* payload = new juce::DynamicObject();
    payload->setProperty ("type", "browser_sample");
    juce::DragAndDropTarget::SourceDetails sample (juce::var (payload), nullptr, {});
    EXPECT_FALSE (s.container.isInterestedInDragSource (sample));
    auto* missing = new juce::DynamicObject();
    missing->setProperty ("type", "browser_midi");
    missing->setProperty ("path", "/nowhere/x.mid");
    juce::DragAndDropTarget::SourceDetails gone (juce::var (missing), nullptr, {});
    // While dragging, the type alone decides; the path is looked at on the drop, where a missing
    // file is ignored and the count stays at 1.
    EXPECT_TRUE (s.container.isInterestedInDragSource (gone));
    s.container.itemDropped (gone);
    EXPECT_EQ (dropped.size(), 1);

    // Changed on the clip directly, without telling the container, so the answer has to come from
    // the clip's present type.
    s.clip.type = TrackContent::sampleKind;
    EXPECT_FALSE (s.container.isInterestedInFileDrag ({"song.mid"}));
    s.container.setContent (0);
    EXPECT_FALSE (s.container.isInterestedInFileDrag ({"song.mid"}));
}

// Rows are checked in full when the path is valid. For a rejected path the other columns are
// fillers that are not compared.
TEST (PianoRollUiPaths, ParseTable)
{
    struct Case
    {
        const char* text;
        bool valid;
        int kind;
        int pitch;
        // A path that names no beat or length parses to beat 0 and length 1.
        double beat, length;
        // Compared with the parsed part: 2 for the right edge, 0 where no edge is named.
        int edge;
    };
    const Case cases[] = {
        {"pianoroll/tool/knife", true, 0, 0, 0.0, 1.0, 0},
        {"pianoroll/quantize/options", true, 0, 0, 0.0, 1.0, 0},
        {"pianoroll/key/60", true, 1, 60, 0.0, 1.0, 0},
        {"pianoroll/grid/64/beat/2.5", true, 2, 64, 2.5, 1.0, 0},
        {"pianoroll/velocity/60/beat/1", true, 5, 60, 1.0, 1.0, 0},
        {"pianoroll/note/60/beat/1/len/0.5", true, 3, 60, 1.0, 0.5, 0},
        {"pianoroll/note/60/beat/1/right", true, 4, 60, 1.0, 1.0, 2},
        {"pianoroll/note/60/beat/1/len/0", false, 0, 0, 0.0, 1.0, 0},
        {"pianoroll/note/6x/beat/1", false, 0, 0, 0.0, 1.0, 0},
        {"pianoroll/key/", false, 0, 0, 0.0, 1.0, 0},
        {"pianoroll/tool/brush", false, 0, 0, 0.0, 1.0, 0},
        {"mixer/key/60", false, 0, 0, 0.0, 1.0, 0},
    };
    for (const auto& c : cases)
    {
        auto p = Virodad::PianoRollGesture::parseAnchor (c.text);
        ASSERT_EQ (p.valid, c.valid) << c.text;
        if (!p.valid)
            continue;
        EXPECT_EQ (p.kind, c.kind) << c.text;
        EXPECT_EQ (p.pitch, c.pitch) << c.text;
        EXPECT_DOUBLE_EQ (p.beat, c.beat) << c.text;
        EXPECT_DOUBLE_EQ (p.length, c.length) << c.text;
        EXPECT_EQ (p.part, c.edge) << c.text;
    }
}

// Resolving yields a component and a rectangle. Keys have to be in view, notes may be scrolled
// away, and velocity bars need a note that exists.
TEST (PianoRollUiPaths, ResolveAgainstTheView)
{
    Shown s;
    auto& roll = s.container.getRoll();
    s.container.replaceNotes ({note (60, 1.0, 2.0)});
    // Puts row 72 at the top of the view, so keys 60 and 66 are visible and key 5 is far below.
    s.container.getViewport().setViewPosition (0, roll.rowTop (72));
    juce::Component* c = nullptr;
    juce::Rectangle<float> r;
    ASSERT_TRUE (s.container.resolveUiPath ("pianoroll/quantize/options", c, r));
    EXPECT_EQ (c, &s.container.getQuantizeButton());
    // The path names a part of the button, so its rectangle starts at 74 and not at the left edge.
    EXPECT_FLOAT_EQ (r.getX(), 92.0f - 18.0f);
    ASSERT_TRUE (s.container.resolveUiPath ("pianoroll/note/60/beat/1", c, r));
    EXPECT_EQ (c, &roll);
    EXPECT_TRUE (s.container.resolveUiPath ("pianoroll/note/20/beat/900", c, r)); // off screen still resolves
    EXPECT_TRUE (s.container.resolveUiPath ("pianoroll/key/66", c, r));
    EXPECT_EQ (r, roll.keyBounds (66).toFloat()) << "F#: the black key's own rectangle";
    EXPECT_FLOAT_EQ (r.getWidth(), 36.0f);
    ASSERT_TRUE (s.container.resolveUiPath ("pianoroll/note/60/beat/1/right", c, r));
    EXPECT_EQ (r, roll.noteHandleBounds (60, 1.0, 2).toFloat()) << "the edge the roll's hit test takes";
    // A grip takes a third of the note, held between 1 and 8 px: 50 px would give 16 and is held
    // at 8, while 2 px would give 0 and is raised to 1.
    EXPECT_FLOAT_EQ (r.getWidth(), (float) juce::jlimit (1, 8, roll.noteBounds (roll.getNotes()[0]).getWidth() / 3));
    EXPECT_FALSE (s.container.resolveUiPath ("pianoroll/key/5", c, r)); // scrolled out of view
    // A failed lookup clears the component, so a result from an earlier call cannot be mistaken
    // for this one.
    EXPECT_EQ (c, nullptr);
    EXPECT_TRUE (s.container.resolveUiPath ("pianoroll/velocity/60/beat/1", c, r));
    EXPECT_EQ (c, &s.container.getLane());
    EXPECT_FALSE (s.container.resolveUiPath ("pianoroll/velocity/61/beat/1", c, r));
    // Hiding the zoom slider must not take the zoom-fit path away with it.
    s.container.getZoomSlider (true).setVisible (false);
    EXPECT_TRUE (s.container.resolveUiPath ("pianoroll/zoomfit", c, r));
}

TEST (PianoRollZoom, FitTogglesBackAndRequestsWaitForLayout)
{
    Shown s;
    auto& roll = s.container.getRoll();
    auto& viewport = s.container.getViewport();
    s.container.replaceNotes ({note (60, 4.0, 6.0), note (64, 6.0, 8.0)});
    roll.setSelection ({0, 1});
    const auto zoomBefore = roll.getHorizontalZoom();
    const auto viewBefore = viewport.getViewPosition();
    s.container.toggleZoomFit();
    EXPECT_TRUE (s.container.isZoomFitActive());
    // The selection spans beats 4 to 8. The fit shows a tenth more, 4.4 beats, across the viewport
    // less the 60 px keyboard.
    EXPECT_NEAR (roll.pixelsPerBeat(), (viewport.getWidth() - 60) / 4.4, 1e-6);
    // The second toggle restores the remembered zoom and scroll position together.
    s.container.toggleZoomFit();
    EXPECT_DOUBLE_EQ (roll.getHorizontalZoom(), zoomBefore);
    EXPECT_EQ (viewport.getViewPosition(), viewBefore);

    PianoRollContainer unsized;
    unsized.requestZoom (0.0, 16.0, 60, 50);
    EXPECT_DOUBLE_EQ (unsized.getRoll().getHorizontalZoom(), 1.0); // waits for a usable viewport
    // Giving the container a size lays out the viewport, and the waiting request is carried out
    // then.
    unsized.setSize (900, 500);
    EXPECT_NEAR (unsized.getRoll().pixelsPerBeat(), (unsized.getViewport().getWidth() - 60) / 16.0, 1e-6);
    // An empty range is widened to a quarter beat, since dividing by its zero length would give no
    // usable zoom. The result is far above the limit and is held at 10.
    unsized.requestZoom (8.0, 8.0, 60, 50); // at least a quarter beat: the zoom's upper bound
    EXPECT_DOUBLE_EQ (unsized.getRoll().getHorizontalZoom(), 10.0);
}

TEST (PianoRollUiPaths, MalformedTextIsNoPath)
{
    // A valid path followed by three bytes that are not well-formed UTF-8. The casts are needed
    // because braces do not allow narrowing to a signed char.
    const char overlong[] = {'p', 'i', 'a', 'n', 'o', 'r', 'o', 'l', 'l', '/', 'c', 'u', 't', char (0xE0), char (0x80),
                             char (0xAF), 0};
    // The length leaves out the closing zero, so the text ends with the malformed bytes.
    const auto text = juce::String::createStringFromData (overlong, (int) sizeof (overlong) - 1);
    EXPECT_FALSE (Virodad::PianoRollGesture::parseAnchor (text).valid);
    // The same path without the tail parses, so the tail is what made the first one fail.
    EXPECT_TRUE (Virodad::PianoRollGesture::parseAnchor ("pianoroll/cut").valid);
}
