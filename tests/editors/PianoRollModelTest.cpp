// The note surface's data model as its owner drives it: loading, loop
// repeats, zoom bounds, geometry, hooks, the harmony readout, ghost clips,
// quantize, and the tool bodies behind the pencil and the knife.
#include "editors/PianoRollComponent.h"

#include "editors/NoteFixtures.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using VirodadTest::note;

using Virodad::HarmonyScaleEvent;
using Virodad::PianoRollComponent;
using Virodad::PianoRollNote;
using Virodad::PianoRollNoteList;

namespace
{
// The middle of a pitch row, half a pixel right of the beat's x, so that cutting it down to whole
// pixels still lands on that beat's column.
juce::Point<float> at (const PianoRollComponent& roll, int pitch, double beat)
{
    return {(float)roll.xForBeat (beat) + 0.5f, (float)(roll.rowTop (pitch) + roll.rowBottom (pitch)) * 0.5f};
}

// Each call paints the roll afresh into a new image, so two calls can be compared before and after
// a change. Returning the image is cheap, as it is a counted handle to its pixels.
juce::Image paintRoll (PianoRollComponent& roll)
{
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true);
    juce::Graphics g (image);
    roll.paintEntireComponent (g, true);
    return image;
}

// Velocity 0 stands for a note-off. The sequence orders events by time and keeps the given order
// at equal times; the on and off events are left unpaired, so pairing is up to the code being
// tested.
juce::MidiMessageSequence sequence (std::initializer_list<std::tuple<double, int, int>> events)
{
    juce::MidiMessageSequence s;
    for (const auto& [time, pitch, velocity] : events)
        s.addEvent (velocity > 0 ? juce::MidiMessage::noteOn (1, pitch, (juce::uint8)velocity)
                                 : juce::MidiMessage::noteOff (1, pitch),
                    time);
    return s;
}

// Reduces notes to pitch, start and end in list order, so one comparison covers count, order and
// exact times. Velocity, mute and pan have to be checked separately.
std::vector<std::tuple<int, double, double>> shape (const PianoRollNoteList& notes)
{
    std::vector<std::tuple<int, double, double>> out;
    for (const auto& n : notes)
        out.emplace_back (n.pitch, n.start, n.end);
    return out;
}
} // namespace

TEST (PianoRollLoading, JsonNotesTakeTheirDefaultsAndTheRollShowsWholeBars)
{
    PianoRollComponent roll;
    // Missing fields fall back to pitch 60 and a length of one beat, and bad ones are brought into
    // range: pitch 200 becomes 127, start -3 becomes 0, and a length of 0 or -1 becomes 0.001, so
    // no note is empty. The notes keep the order of the text and are not sorted by start.
    roll.setNotesFromJson (juce::JSON::parse (R"([
        {"note": 62, "start": 2},
        {"note": 200, "start": -3, "duration": 0},
        {"start": 5, "duration": -1, "velocity": 300},
        {"note": 64, "start": 1, "duration": 0.5, "muted": true, "pan": 4}])"));
    const auto& n = roll.getNotes();
    ASSERT_EQ (n.size(), 4u);
    using S = std::vector<std::tuple<int, double, double>>;
    EXPECT_EQ (shape (n), (S{{62, 2.0, 3.0}, {127, 0.0, 0.001}, {60, 5.0, 5.001}, {64, 1.0, 1.5}}));
    EXPECT_EQ (n[2].velocity, 127);
    EXPECT_TRUE (n[3].muted);
    // Pan is held to at most 1, so the 4 in the text becomes 1.
    EXPECT_DOUBLE_EQ (n[3].pan, 1.0);
    // The last note ends at 5.001, far inside the minimum of 8 * 4 = 32 beats.
    EXPECT_DOUBLE_EQ (roll.getContentLength(), 32.0) << "eight bars of 4/4 at least";

    // This note ends at beat 34, in the bar from 32 to 36, so the length is rounded up to that
    // bar's end.
    roll.setNotesFromJson (juce::JSON::parse (R"([{"start": 33, "duration": 1}])"));
    EXPECT_DOUBLE_EQ (roll.getContentLength(), 36.0) << "the bar holding the last end";
    roll.setBeatsPerBar (1);
    // A void value is an empty clip, not an error: the old notes go and the minimum length is
    // worked out again with the new bar size.
    roll.setNotesFromJson (juce::var());
    EXPECT_TRUE (roll.getNotes().empty());
    EXPECT_DOUBLE_EQ (roll.getContentLength(), 8.0) << "eight bars of one beat";
}

TEST (PianoRollLoading, AReloadKeepsTheSelectionOfSurvivingNotesOnlyWhenAsked)
{
    PianoRollComponent roll;
    const auto json = juce::JSON::parse (R"([
        {"note": 60, "start": 0}, {"note": 60, "start": 0}, {"note": 64, "start": 1}, {"note": 67, "start": 2}])");
    roll.setNotesFromJson (json);
    juce::StringArray events;
    roll.onSelectionChanged = [&] (const std::set<int>& s) { events.add ("selection " + juce::String ((int)s.size())); };
    // Logged beside the selection event, so the order of the two is checked as well as their
    // number.
    roll.onSelectionChangeComplete = [&] { events.add ("complete"); };

    // One of the two identical notes and the last one; the reload has them at other indices.
    roll.setSelection ({1, 3});
    roll.keepSelectionOnReload = true;
    // Notes are matched by pitch and start, not by index, and a start off by 0.0004 still matches.
    // The remembered pairs are (60, 0) and (67, 2), so indices 0 and 1 are taken and the second 60
    // at index 2 stays unselected.
    roll.setNotesFromJson (juce::JSON::parse (R"([
        {"note": 67, "start": 2.0004}, {"note": 60, "start": 0}, {"note": 60, "start": 0}, {"note": 64, "start": 1}])"));
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0, 1})) << "each remembered pair is used once";
    EXPECT_EQ (events.joinIntoString ("; "), "selection 2; complete");
    EXPECT_FALSE (roll.keepSelectionOnReload) << "the flag holds for one reload";

    events.clear();
    // Without the flag old indices would point at unrelated notes, so the reload drops the
    // selection.
    roll.setNotesFromJson (json);
    EXPECT_TRUE (roll.getSelectedNotes().empty());
    EXPECT_TRUE (events.isEmpty()) << "a cleared selection is not announced";
}

TEST (PianoRollLoading, MidiSequencesPairTheirNotesAndOpenOnesLastAQuarterBeat)
{
    PianoRollComponent roll;
    roll.setSelection ({0});
    // The off at beat 1 closes the note-on from 0.5, leaving the one from 0 open to the end, where
    // it gets 0.25 beats. Closed notes come first in the result and open ones after them, so the
    // 60 that starts at beat 0 is last.
    roll.setNotesFromMidi (sequence ({{0.0, 60, 90},
                                      {0.5, 60, 80}, // a second note-on of one pitch
                                      {1.0, 60, 0},  // closes the newer one
                                      {1.0, 70, 0},  // no note-on: ignored
                                      {2.0, 64, 100},
                                      {2.0, 64, 0},  // ends where it starts
                                      {3.0, 50, 70}}));
    using S = std::vector<std::tuple<int, double, double>>;
    EXPECT_EQ (shape (roll.getNotes()), (S{{60, 0.5, 1.0}, {64, 2.0, 2.25}, {50, 3.0, 3.25}, {60, 0.0, 0.25}}));
    // Velocities travel with their own note-on: 80 belongs to the newer note that was closed, 90
    // to the older one left open.
    EXPECT_EQ (roll.getNotes()[0].velocity, 80);
    EXPECT_EQ (roll.getNotes()[3].velocity, 90);
    EXPECT_TRUE (roll.getSelectedNotes().empty());
}

// A selection handed over in any order (a stored clip view, a tool's result)
// is held ascending, without repeats or indices past the notes.
TEST (PianoRollSelection, AHandedOverSelectionIsHeldAscending)
{
    PianoRollComponent roll;
    roll.setNotes ({note (60, 0.0, 1.0), note (62, 1.0, 2.0), note (64, 2.0, 3.0), note (65, 3.0, 4.0)});
    // Of the six values, the second 3 is a repeat, while 9 and -1 name none of the four notes.
    roll.setSelection ({3, 1, 3, 9, -1, 0});
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0, 1, 3}));
}

TEST (PianoRollGhosts, GhostClipsPairTheirNotesAndAreDrawnOnlyWhenShown)
{
    // Pairing follows the same rule as for the roll's own notes. The 60 from 1 to 2 moves by -3 to
    // -2 and -1, and the open ones last a quarter beat. Starts before beat 0 are kept here, since
    // a ghost may lie ahead of the edited clip.
    const auto ghost = PianoRollComponent::makeGhostClip (
        42, sequence ({{0.0, 60, 90}, {1.0, 60, 90}, {2.0, 60, 0}, {4.0, 62, 90}}), -3.0);
    EXPECT_EQ (ghost.contentId, 42);
    // In beats of the edited clip: every note moved by the shift.
    using S = std::vector<std::tuple<int, double, double>>;
    EXPECT_EQ (shape (ghost.notes), (S{{60, -2.0, -1.0}, {60, -3.0, -2.75}, {62, 1.0, 1.25}}));

    PianoRollComponent roll;
    auto clip = PianoRollComponent::makeGhostClip (7, sequence ({{0.0, 70, 100}, {1.0, 70, 0}}), 2.0);
    // A strong colour that must not show: the ghost is expected to be grey.
    clip.colour = juce::Colours::red;
    std::vector<PianoRollComponent::GhostClip> ghosts{clip};
    roll.setGhostClips (std::move (ghosts));
    // The shifted ghost covers beats 2 to 3, so 2.5 is inside it and 3.5 is just past it on the
    // same row.
    const auto where = at (roll, 70, 2.5), beside = at (roll, 70, 3.5);
    const auto row = paintRoll (roll).getPixelAt ((int)where.x, (int)where.y);
    EXPECT_EQ (row, paintRoll (roll).getPixelAt ((int)beside.x, (int)beside.y)) << "hidden at first";
    roll.setShowGhostNotes (true);
    // One faint grey over the row, whatever the clip's colour, moved by 2 beats.
    const auto grey = row.overlaidWith (juce::Colour (0xffc8c8c8).withAlpha (0.12f));
    const auto shown = paintRoll (roll).getPixelAt ((int)where.x, (int)where.y);
    // A tolerance of 2 per channel allows for rounding when the faint grey is blended over the
    // row.
    EXPECT_NEAR (shown.getRed(), grey.getRed(), 2);
    EXPECT_NEAR (shown.getGreen(), grey.getGreen(), 2);
    EXPECT_NEAR (shown.getBlue(), grey.getBlue(), 2);
    EXPECT_EQ (paintRoll (roll).getPixelAt ((int)beside.x, (int)beside.y), row) << "the ghost ends at beat 3";
}

TEST (PianoRollLoop, TheShownRepeatFollowsThePlayheadAndMovesTheOrigin)
{
    PianoRollComponent roll;
    int iterations = 0, mappings = 0;
    roll.onLoopIterationChanged = [&] { ++iterations; };
    roll.onTimelineMappingChanged = [&] { ++mappings; };
    // The arguments are the clip's start, its offset into the content, its length and the loop
    // length: 12 / 4 gives three passes.
    roll.setClipPlacement (8.0, 1.0, 12.0, 4.0); // a 4-beat loop played three times from beat 8
    EXPECT_EQ (mappings, 1);
    EXPECT_EQ (iterations, 1) << "the repeat count went from 1 to 3";
    EXPECT_EQ (roll.loopRepeatCount(), 3);

    // Passes are counted from the offset, beat 1, so they cover 1 to 5, 5 to 9 and 9 to 13. A pass
    // includes its start but not its end, and beats before the first or from 13 on give 0.
    const struct
    {
        double beat;
        int repeat;
    } cases[] = {{0.5, 0}, {1.0, 0}, {4.99, 0}, {5.0, 1}, {9.0, 2}, {12.99, 2}, {13.0, 0}, {-1.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ (roll.loopIterationAt (c.beat), c.repeat) << c.beat;

    iterations = mappings = 0;
    // (10 - 1) / 4 = 2.25 puts the playhead in pass 2, and taking off two loops draws it at 10 - 2
    // * 4 = 2.
    roll.setPlayheadBeat (10.0); // content beat 10 lies in the third pass
    EXPECT_EQ (roll.getLoopIteration(), 2);
    EXPECT_DOUBLE_EQ (roll.getPlayheadBeat(), 2.0) << "drawn at its place in the loop";
    // The timeline beat of content beat 0 for the shown pass, here 15. The drawn playhead at 2
    // then stands for beat 17, the same as 8 + (10 - 1) without folding.
    EXPECT_DOUBLE_EQ (roll.displayedLoopOrigin(), 2 * 4.0 + 8.0 - 1.0);
    // Still in the third pass, so moving on by half a beat sends neither callback again.
    roll.setPlayheadBeat (10.5);
    EXPECT_EQ (iterations, 1);
    EXPECT_EQ (mappings, 1);

    // With the loop gone the playhead is no longer folded, so it is shown at its full 10.5, and
    // falling back to pass 0 counts as one more change.
    roll.setClipPlacement (8.0, 1.0, 12.0, 0.05); // below a sixteenth: no loop
    EXPECT_EQ (roll.loopRepeatCount(), 1);
    EXPECT_EQ (roll.getLoopIteration(), 0);
    EXPECT_DOUBLE_EQ (roll.getPlayheadBeat(), 10.5);
    EXPECT_EQ (iterations, 2);
}

// The vertical limits come from the parent's height and a row of 8 px at zoom 1. In 300 px the
// lowest zoom is 300 / (128 * 8) = 0.29296875 and the highest is 300 / (12 * 8) = 3.125.
TEST (PianoRollZoom, BoundsFollowTheParentAndEachAxisReportsAlone)
{
    juce::Component parent;
    parent.setSize (800, 300);
    PianoRollComponent roll;
    // Without a parent there is no height to fit, so fixed limits apply.
    EXPECT_DOUBLE_EQ (roll.minVerticalZoom(), 0.25);
    EXPECT_DOUBLE_EQ (roll.maxVerticalZoom(), 4.0);
    parent.addAndMakeVisible (roll);
    EXPECT_DOUBLE_EQ (roll.minVerticalZoom(), 0.29296875) << "all 128 rows in 300 px";
    EXPECT_DOUBLE_EQ (roll.maxVerticalZoom(), 3.125) << "one octave in 300 px";

    int horizontal = 0, vertical = 0;
    roll.onHorizontalZoomChanged = [&] { ++horizontal; };
    roll.onVerticalZoomChanged = [&] { ++vertical; };
    roll.setVerticalZoom (10.0);
    EXPECT_DOUBLE_EQ (roll.getVerticalZoom(), 3.125);
    roll.setVerticalZoom (0.0);
    EXPECT_DOUBLE_EQ (roll.getVerticalZoom(), 0.29296875);
    roll.setHorizontalZoom (100.0);
    EXPECT_DOUBLE_EQ (roll.getHorizontalZoom(), 10.0);
    // Counts changes per axis: one horizontal call and two vertical ones, with neither axis
    // setting off the other's callback.
    EXPECT_EQ (horizontal, 1);
    EXPECT_EQ (vertical, 2);
}

// At horizontal zoom 1 a beat is 50 px wide and the keyboard takes the first 60, so beat b lies at
// 60 + 50 * b.
TEST (PianoRollGeometry, NotePointsHandlesAndNewNoteBoxes)
{
    PianoRollComponent roll;
    roll.setVerticalZoom (2.0); // 16 px rows
    roll.setNotes ({note (60, 1.0, 2.0), note (62, 3.0, 3.05)});
    const int top = roll.rowTop (60);
    // x is 60 + 1.5 * 50 = 135, and y is the middle of the 16 px row.
    EXPECT_EQ (roll.notePoint (60, 1.5), juce::Point<int> (135, top + 8));
    EXPECT_EQ (roll.notePoint (300, 0.0).y, roll.notePoint (127, 0.0).y) << "the pitch is clamped";

    // A 50 px note: 8 px handles, the body between them.
    const struct
    {
        int pitch;
        double beat;
        // 0 is the body, 1 the left handle and 2 the right one.
        int part;
        juce::Rectangle<int> expected;
    } cases[] = {
        {60, 1.5, 0, {119, top + 1, 32, 14}},
        {60, 1.5, 1, {110, top + 1, 8, 14}},
        {60, 1.0, 2, {152, top + 1, 8, 14}},
        {60, 2.0, 0, {}},                              // the end is outside the note
        {61, 1.5, 0, {}},                              // no note on that row
        {62, 3.01, 0, {}},                             // too narrow for a body
        {62, 3.01, 1, {210, roll.rowTop (62) + 1, 1, 14}}, // the drawn width is 2 px
    };
    // The note from beat 1 to 2 covers x 110 to 160. Its handles are 110 to 118 and 152 to 160,
    // and the body from 119 to 151 leaves a pixel free on either side. One pixel is taken off the
    // row at top and bottom, so heights are 14. The 2 px note has a third of 0, raised to a 1 px
    // handle.
    for (const auto& c : cases)
        EXPECT_EQ (roll.noteHandleBounds (c.pitch, c.beat, c.part), c.expected) << c.pitch << " " << c.beat << " " << c.part;

    EXPECT_EQ (roll.keyBounds (60), juce::Rectangle<int> (0, top, 60, 16));
    // A black key is shorter, 36 px against 60, and a pitch below the keyboard is held at 0.
    EXPECT_EQ (roll.keyBounds (61), juce::Rectangle<int> (0, roll.rowTop (61), 36, 16));
    EXPECT_EQ (roll.keyBounds (-5), roll.keyBounds (0));
    // The third argument is a length, not an end: two beats from beat 1 give 100 px.
    EXPECT_EQ (roll.newNoteBounds (60, 1.0, 2.0), juce::Rectangle<int> (110, top, 100, 16));
    // A length of 0 is raised to 0.25 beats, and 0.25 * 50 = 12.5 is cut to 12.
    EXPECT_EQ (roll.newNoteBounds (60, 1.0, 0.0).getWidth(), 12) << "a quarter beat at least";
    roll.setHorizontalZoom (0.02);
    EXPECT_EQ (roll.newNoteBounds (60, 1.0, 1.0).getWidth(), 6) << "narrower than 7 px shows 6";
}

TEST (PianoRollSurface, HooksReportColourLengthSpanAndTheBand)
{
    PianoRollComponent roll;
    juce::Array<juce::Colour> colours;
    int lengths = 0;
    roll.onTrackColourChanged = [&] (juce::Colour c) { colours.add (c); };
    roll.onContentLengthChanged = [&] { ++lengths; };
    roll.setTrackColour (juce::Colours::green);
    EXPECT_EQ (colours, juce::Array<juce::Colour> (juce::Colours::green));
    roll.setNotes ({note (60, 1.0, 2.0), note (64, 3.0, 3.5), note (67, 40.0, 41.0)});
    // The last end at 41 needs the bar up to 44, past the 32 beat minimum, so the length changed
    // once. In the reload below the last note starts later but still ends at 41.
    EXPECT_EQ (lengths, 1);
    EXPECT_DOUBLE_EQ (roll.getContentLength(), 44.0);
    roll.setNotes ({note (60, 1.0, 2.0), note (64, 3.0, 3.5), note (67, 40.5, 41.0)});
    EXPECT_EQ (lengths, 1) << "the same length is not reported";

    double span = 0.0;
    roll.setSelection ({0});
    EXPECT_FALSE (roll.getSelectionSpanLength (&span)) << "one note has no span";
    // The index 9 is dropped, and the span runs from the earliest start, 1.0, to the latest end,
    // 3.5.
    roll.setSelection ({1, 0, 9});
    ASSERT_TRUE (roll.getSelectionSpanLength (&span));
    EXPECT_DOUBLE_EQ (span, 2.5);

    // The transport's loop band is painted between its ends until cleared.
    // (both points in the same bar: every other bar is shaded)
    const auto inside = at (roll, 50, 9.5), outside = at (roll, 50, 11.5);
    // The range and its visibility are set separately, and the band needs both before it is
    // painted.
    roll.setPlaybackLoopBand (9.0, 11.0);
    roll.setPlaybackLoopBandVisible (true);
    auto image = paintRoll (roll);
    EXPECT_NE (image.getPixelAt ((int)inside.x, (int)inside.y), image.getPixelAt ((int)outside.x, (int)outside.y));
    roll.clearPlaybackLoopBand();
    // A cleared band has its end before its start, which marks it as empty where 0 to 0 could be
    // read as a place.
    EXPECT_EQ (roll.getPlaybackLoopBand(), (std::pair<double, double> (0.0, -1.0)));
    image = paintRoll (roll);
    // The two pixels agree again, which also shows that their earlier difference came from the
    // band and not from the background.
    EXPECT_EQ (image.getPixelAt ((int)inside.x, (int)inside.y), image.getPixelAt ((int)outside.x, (int)outside.y));
}

// A440 is note 69 and a doubling of the frequency adds 12, so 880 Hz is 81 and 220 Hz is 57. The
// tolerance is for the logarithm's rounding.
TEST (PianoRollSurface, FrequenciesBecomeMidiNotes)
{
    const std::pair<double, double> cases[] = {{440.0, 69.0}, {880.0, 81.0}, {220.0, 57.0}, {261.6255653, 60.0}};
    for (const auto& [hz, midi] : cases)
        EXPECT_NEAR (PianoRollComponent::frequencyToMidiNote (hz), midi, 1e-6) << hz;
}

TEST (PianoRollHarmonyReadout, TheInsertionPointFollowsSelectionPlayheadAndScroll)
{
    PianoRollComponent roll;
    bool playing = false;
    Virodad::PianoRollEngineAccess engine;
    // Reads a local by reference, so the test can start and stop playback without an engine.
    engine.isPlaying = [&] { return playing; };
    roll.setEngineAccess (engine);
    roll.setClipPlacement (16.0, 0.0, 32.0, 0.0); // the clip starts at timeline beat 16
    // Scale events are placed in timeline beats, while notes and the playhead are in clip beats.
    // The clip starts at 16, so the change at 24 falls on clip beat 8.
    roll.setHarmony ({{0.0, 0, "major"}, {24.0, 9, "minor"}}, {});
    int changes = 0;
    roll.onHarmonyContextChanged = [&] { ++changes; };
    roll.setNotes ({note (60, 2.0, 3.0), note (64, 10.0, 11.0)});

    roll.updateHarmonyContext();
    EXPECT_DOUBLE_EQ (roll.getContextBeat(), 16.0) << "nothing selected, no viewport: the clip's start";
    EXPECT_EQ (roll.getHarmonyContext().scale.root, 0);

    // The note at clip beat 10 is at 16 + 10 = 26 on the timeline, past the change at 24, so the
    // scale's root becomes 9.
    roll.setSelection ({1});
    EXPECT_DOUBLE_EQ (roll.getContextBeat(), 26.0);
    EXPECT_EQ (roll.getHarmonyContext().scale.root, 9);
    EXPECT_EQ (changes, 1);
    roll.setSelection ({1});
    EXPECT_EQ (changes, 1) << "an unchanged selection sends nothing";

    // While playing the readout follows the playhead; once more when it stops.
    roll.setSelection ({});
    playing = true;
    // 16 + 9 = 25 while playing; the step back to 3 below gives 19, so the readout also follows a
    // playhead that moves backwards.
    roll.setPlayheadBeat (9.0);
    EXPECT_DOUBLE_EQ (roll.getContextBeat(), 25.0);
    roll.setPlayheadBeat (3.0);
    EXPECT_DOUBLE_EQ (roll.getContextBeat(), 19.0);
    playing = false;
    // The playhead's new place, clip beat 12, is not used once playback has stopped.
    roll.setPlayheadBeat (12.0);
    EXPECT_DOUBLE_EQ (roll.getContextBeat(), 16.0) << "stopped: back to the first visible beat";

    // Scrolling the roll sideways moves the first visible beat.
    juce::Viewport viewport;
    viewport.setSize (600, 300);
    // false keeps ownership with the test, as the roll is a local.
    viewport.setViewedComponent (&roll, false);
    viewport.setViewPosition (500, 0);
    // A viewport limits scrolling to its content, so a roll that is too narrow would stop short.
    // The check prints the roll's width to tell that case from a wrong context beat.
    ASSERT_EQ (viewport.getViewPositionX(), 500) << roll.getWidth();
    // 500 px at 50 px a beat is 10 beats, so the first visible beat is 16 + 10 = 26.
    EXPECT_DOUBLE_EQ (roll.getContextBeat(), 26.0);
    EXPECT_EQ (roll.getHarmonyContext().scale.root, 9);
    viewport.setViewedComponent (nullptr, false);
}

TEST (PianoRollHarmonyReadout, GuideModesRebuildOnlyWhenTheyChange)
{
    PianoRollComponent roll;
    roll.setHarmony ({{0.0, 9, "minor"}}, {});
    int keys = 0;
    roll.onKeySegmentsChanged = [&] { ++keys; };
    // Setting the mode already in force must not rebuild the segments.
    roll.setGuideMode (roll.getGuideMode());
    roll.setGuideMode (2); // chords: the note tints still follow the scale
    EXPECT_EQ (keys, 0);
    // With the guide off the scale lane, root 9, no longer counts, and one segment with the
    // project's root 0 is left.
    roll.setGuideMode (0); // off: the project's key alone
    EXPECT_EQ (keys, 1);
    ASSERT_EQ (roll.getKeySegments().size(), 1u);
    EXPECT_EQ (roll.getKeySegments()[0].context.scale.root, 0);
}

TEST (PianoRollQuantize, NotesLandOnTheRollsOwnGridInEveryMode)
{
    struct Case
    {
        const char* name;
        double clipStart, step;
        // The second number is the mode: 0 moves starts, 1 starts and ends, 2 ends, 3 lengths. The
        // third is the strength in percent and the fourth the swing, where 50 is even.
        Virodad::QuantizeSettings options;
        double start, end, wantStart, wantEnd;
    };
    // Grid lines follow the timeline, so a clip at 1.5 has them on clip beats 0.5, 1.5 and so on.
    // A start of 0.9 goes to 0.5, and at half strength moves 0.2 of the 0.4, to 0.7. In lengths
    // mode 0.7 rounds to 1, giving an end of 1.9. With the clip at 2.2 the line nearest to 0.05 is
    // at -0.2, before the clip, so 0.8 is used.
    const Case cases[] = {
        {"starts, lengths kept", 0.0, 1.0, {0, 0, 100, 50}, 0.9, 1.6, 1.0, 1.7},
        // Clip at timeline beat 1.5: its bar lines fall on clip beats 2.5, 6.5 ...
        {"starts on a mid-bar clip", 1.5, 1.0, {0, 0, 100, 50}, 0.9, 1.6, 0.5, 1.2},
        {"starts and ends", 1.5, 1.0, {0, 1, 100, 50}, 0.9, 1.6, 0.5, 1.5},
        {"ends only", 1.5, 1.0, {0, 2, 100, 50}, 0.9, 1.6, 0.9, 1.5},
        {"lengths only", 1.5, 1.0, {0, 3, 100, 50}, 0.9, 1.6, 0.9, 1.9},
        {"half strength", 1.5, 1.0, {0, 0, 50, 50}, 0.9, 1.6, 0.7, 1.4},
        // Swing pairs start on the bar line at 2.5: grid points 0.5, 1.25, 1.5, 2.25, 2.5 ...
        {"swing pairs start on bars", 1.5, 0.5, {0, 0, 100, 75}, 1.1, 1.2, 1.25, 1.35},
        {"onto the bar line", 1.5, 0.5, {0, 0, 100, 75}, 2.45, 3.0, 2.5, 3.05},
        // A grid line just before beat 0 is not taken: the next one is.
        {"never before beat 0", 2.2, 1.0, {0, 0, 100, 50}, 0.05, 0.5, 0.8, 1.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PianoRollComponent roll;
        roll.setClipPlacement (c.clipStart, 0.0, 16.0, 0.0);
        roll.setQuantizeOptions (c.options);
        // The second note is off the grid and unselected, so it would give away a quantize that
        // ignores the selection.
        roll.setNotes ({note (60, c.start, c.end), note (62, 0.3, 0.4)});
        roll.setSelection ({0});
        roll.quantizeNotes (c.step);
        EXPECT_NEAR (roll.getNotes()[0].start, c.wantStart, 1e-9);
        EXPECT_NEAR (roll.getNotes()[0].end, c.wantEnd, 1e-9);
        EXPECT_DOUBLE_EQ (roll.getNotes()[1].start, 0.3) << "only the selection moves";
        EXPECT_EQ (roll.takePendingUndoLabel(), "Quantize");
    }

    PianoRollComponent roll;
    roll.setNotes ({note (60, 1.0, 2.0)});
    int edits = 0;
    roll.onNotesChanged = [&] { ++edits; };
    roll.quantizeNotes (0.25);
    // A step of 0 gives no grid to round to, so the call returns without an edit or a label.
    roll.quantizeNotes (0.0);
    EXPECT_EQ (edits, 0) << "notes already on the grid, or no grid: nothing to report";
    EXPECT_TRUE (roll.takePendingUndoLabel().isEmpty());
}

TEST (PianoRollToolBodies, AddNotesClampsTheStampAndSliceKeepsEachHalfInPlace)
{
    PianoRollComponent roll;
    roll.lastVelocity = 77;
    roll.setNotes ({note (40, 0.0, 1.0)});
    roll.setSelection ({0});
    // Intervals are added to the root and held at 127: 120 + 10 and 120 + 14 both land there,
    // beside 120 + 7. The repeated notes are kept, so the count still matches the chord's shape.
    roll.addNotesAt (120, {0, 4, 7, 10, 14}, 2.0, 1.5); // a ninth chord near the top
    using S = std::vector<std::tuple<int, double, double>>;
    EXPECT_EQ (shape (roll.getNotes()),
               (S{{40, 0.0, 1.0}, {120, 2.0, 3.5}, {124, 2.0, 3.5}, {127, 2.0, 3.5}, {127, 2.0, 3.5}, {127, 2.0, 3.5}}));
    EXPECT_EQ (roll.getNotes()[1].velocity, 77);
    // The new notes replace the old selection, so the stamped chord can be moved at once.
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ (roll.takePendingUndoLabel(), "Add Note");

    auto loud = note (50, 1.0, 3.0, 120);
    loud.muted = true;
    loud.pan = -0.5;
    roll.setNotes ({note (40, 0.0, 1.0), loud, note (55, 4.0, 5.0)});
    // One cut beat per note, by index. -1 means no cut, and 0.0 lies outside the note from 4 to 5,
    // so it cuts nothing either. The halves take the cut note's place in the list, which moves the
    // last note from index 2 to 3.
    roll.sliceNotes ({-1.0, 2.5, 0.0});
    EXPECT_EQ (shape (roll.getNotes()), (S{{40, 0.0, 1.0}, {50, 1.0, 2.5}, {50, 2.5, 3.0}, {55, 4.0, 5.0}}));
    // Both halves inherit velocity, mute and pan from the note they came from.
    for (const int i : {1, 2})
    {
        EXPECT_EQ (roll.getNotes()[(size_t)i].velocity, 120);
        EXPECT_TRUE (roll.getNotes()[(size_t)i].muted);
        EXPECT_DOUBLE_EQ (roll.getNotes()[(size_t)i].pan, -0.5);
    }
    EXPECT_TRUE (roll.getSelectedNotes().empty());
    EXPECT_EQ (roll.takePendingUndoLabel(), "Slice notes");
}

TEST (PianoRollToolBodies, TheKnifeCutsWhereItsLineCrossesRows)
{
    PianoRollComponent roll;
    roll.gridStep = 0.25;
    roll.setTool (PianoRollComponent::knifeTool);
    roll.setNotes ({note (60, 1.0, 2.0), note (60, 3.0, 4.0), note (64, 1.0, 2.0), note (62, 0.0, 4.0)});
    // Reads the cuts while the stroke is still held, then cancels it, so nothing is sliced and the
    // calls all start from the same four notes. The result has one entry per note, -1 where the
    // knife does not cut.
    auto cutsAlong = [&] (juce::Point<float> from, juce::Point<float> to) {
        roll.mouseDown (VirodadTest::dragEventOn (roll, from, from));
        roll.mouseDrag (VirodadTest::dragEventOn (roll, from, to));
        auto cuts = roll.computeKnifeCuts();
        roll.cancelGesture();
        return cuts;
    };
    using C = std::vector<double>;
    // 1.6 snaps to the nearest quarter, 1.5. The note on row 62 also spans that beat but is on
    // another row.
    EXPECT_EQ (cutsAlong (at (roll, 60, 1.6), at (roll, 60, 1.6)), (C{1.5, -1.0, -1.0, -1.0})) << "a click cuts its row";
    EXPECT_EQ (cutsAlong (at (roll, 60, 1.0), at (roll, 60, 3.5)), (C{-1.0, -1.0, -1.0, -1.0})) << "a level stroke cuts nothing";
    // A slanted stroke from (beat 1.5, row 64) to (beat 3.5, row 60) crosses row 62 half way.
    EXPECT_EQ (cutsAlong (at (roll, 64, 1.5), at (roll, 60, 3.5)), (C{-1.0, 3.5, 1.5, 2.5}));
    // A cut on the start would leave an empty first half.
    EXPECT_EQ (cutsAlong (at (roll, 60, 1.0), at (roll, 60, 1.0)), (C{-1.0, -1.0, -1.0, -1.0})) << "not at a note's start";
}

TEST (PianoRollToolBodies, ErasingReindexesTheSelectionAndTheStripPlaysOnlyDrawnKeys)
{
    PianoRollComponent roll;
    roll.setNotes ({note (60, 1.0, 2.0), note (64, 2.0, 3.0), note (67, 4.0, 5.0)});
    roll.setSelection ({1, 2});
    juce::StringArray events;
    roll.onSelectionChanged = [&] (const std::set<int>& s) {
        juce::StringArray ids;
        for (auto i : s)
            ids.add (juce::String (i));
        events.add ("selection " + ids.joinIntoString (","));
    };
    roll.onSelectionChangeComplete = [&] { events.add ("complete"); };
    // Logged in the same list as the selection events, to fix their order: the edit is reported
    // first, then the new selection, then its completion.
    roll.onNotesChanged = [&] { events.add ("edit " + roll.takePendingUndoLabel()); };
    roll.setTool (PianoRollComponent::eraseTool);
    const auto p = at (roll, 60, 1.5);
    roll.mouseDown (VirodadTest::dragEventOn (roll, p, p));
    roll.mouseUp (VirodadTest::dragEventOn (roll, p, p));
    // Erasing index 0 moves the others down by one, so 1 and 2 become 0 and 1 and still name the
    // same two notes.
    EXPECT_EQ (roll.getSelectedNotes(), (std::set<int>{0, 1}));
    EXPECT_EQ (events.joinIntoString ("; "), "edit Delete Note; selection 0,1; complete");

    // Keys sound where they are drawn: a black key is 36 px wide.
    juce::Array<int> sounded;
    roll.onPreviewNote = [&] (int pitch, int, bool on) {
        if (on)
            sounded.add (pitch);
    };
    // At x 10 the row of 61 is on the black key. At x 40 it is past the key's 36 px, so that press
    // is silent and the list below has three entries for four presses. White keys reach to 60 px,
    // so 59 still plays.
    const struct
    {
        float x;
        int pitch;
    } keys[] = {{10.0f, 61}, {40.0f, 61}, {40.0f, 60}, {59.0f, 62}};
    for (const auto& k : keys)
    {
        const juce::Point<float> q (k.x, at (roll, k.pitch, 0.0).y);
        roll.mouseDown (VirodadTest::dragEventOn (roll, q, q));
        roll.mouseUp (VirodadTest::dragEventOn (roll, q, q));
    }
    EXPECT_EQ (sounded, juce::Array<int> ({61, 60, 62}));
}

// The roll's bars start from the engine's beats per bar, 4 without a provider.
TEST (PianoRollLoading, BarsStartFromTheEnginesBeatsPerBar)
{
    // 0 stands for an engine without a provider: the callback is then left unset and the roll
    // falls back to 4.
    for (const int engineBeats : {3, 7, 0})
    {
        PianoRollComponent roll;
        Virodad::PianoRollEngineAccess access;
        if (engineBeats > 0)
            access.getBeatsPerBar = [engineBeats] { return engineBeats; };
        roll.setEngineAccess (access);
        const double expected = engineBeats > 0 ? engineBeats : 4.0;
        EXPECT_DOUBLE_EQ (roll.getBarLengthBeats(), expected) << engineBeats;
        // The minimum of eight bars follows the new bar size as soon as the access is set, before
        // any notes are loaded: 24 beats for 3 and 56 for 7.
        EXPECT_DOUBLE_EQ (roll.getContentLength(), 8.0 * expected) << engineBeats;
    }
}
