/*
 * Drives the sample editor's pitch lane from hit tests on bare geometry up to whole gestures, with
 * synthetic mouse events, key presses and off-screen painting. LaneFixture analyses a two-tone
 * clip, waits for its contour and gathers each edit record the editor reports, so tests can tell a
 * preview from a commit. A gesture goes into the waveform view, changes the editor's notes and
 * comes back as lane notes with a detected and a shown pitch. Tests on the lane first check that
 * the contour arrived, since the wait can time out.
 */
#include "editors/sample/SampleEditorFixture.h"
#include "engine/pitch/PitchAnalysisCache.h"
#include "engine/pitch/PitchNoteOperations.h"
#include "engine/pitch/PitchNoteSegmenter.h"
#include "editors/sample/SamplePitchLane.h"
#include "support/GoldenImages.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using namespace Virodad;

namespace
{
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

// 100 frames of 100 samples at 1 kHz, 10 px a frame, 10 px a semitone.
struct LaneGeometry
{
    PitchContour contour;
    LaneGeometry()
    {
        contour.sampleRate = 1000.0;
        contour.hopSize = 100;
        contour.windowSize = 200;
        contour.frames.resize (100);
    }
    // The geometry is built from the address of this object's contour, so keep the LaneGeometry in
    // a named variable for as long as the result is used.
    PitchLaneGeometry geometry() const
    {
        return {&contour, [] (double s) { return (float)(s * 100.0); }, 240, 72.0, 48.0};
    }
};

// Detected and shown pitch start out equal, which is how a note without a correction looks. The
// end frame is exclusive.
PitchLaneNote laneNote (int id, int first, int end, double midi)
{
    PitchLaneNote n;
    n.id = id;
    n.firstFrame = first;
    n.endFrame = end;
    n.detectedMidi = n.shownMidi = midi;
    return n;
}

// Two seconds: E4 a little sharp (340 Hz), then C4, analysed in the pitch
// view; the notes are then set to known places so the gestures can aim.
struct LaneFixture : SampleEditorFixture
{
    // One entry for each report of changed pitch edits; its size is how the tests count commits.
    std::vector<juce::var> records;

    // Pass false to keep the notes that the analysis found; otherwise two notes with known ids and
    // places replace them.
    explicit LaneFixture (bool placeNotes = true)
    {
        juce::AudioBuffer<float> tone (1, 16000);
        double phase = 0.0;
        for (int i = 0; i < tone.getNumSamples(); ++i)
        {
            // The phase is summed up rather than computed from i, so the wave has no jump where
            // the frequency changes at sample 8000.
            phase += juce::MathConstants<double>::twoPi * (i < 8000 ? 340.0 : 262.0) / fixtureRate;
            tone.setSample (0, i, 0.4f * (float)std::sin (phase));
        }
        clip.setSourceAudio (tone, fixtureRate);
        clip.rebuildProcessedAudio();
        editor.setSize (1000, 300);
        editor.reloadContent();
        // Hooked up before the pitch view is chosen, so no report from then on is missed.
        editor.onPitchEditsChanged = [this] (auto, const juce::var& r) { records.push_back (r); };
        editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
        // The contour is not there at once, so the message loop has to run while waiting. After 20
        // s the wait gives up without failing, and the tests must check for a null contour
        // themselves.
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (editor.getShownContour() == nullptr && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        if (!placeNotes)
            return;
        auto& notes = editor.getPitchNotes();
        // The found notes are thrown away. The new ones cover 0.1 to 0.9 s and 1.1 to 1.9 s, which
        // leaves empty space around and between them for clicks that must miss.
        notes.assign (2, {});
        notes[0].id = 1;
        notes[0].startSample = 800;
        notes[0].endSample = 7200;
        notes[0].medianF0 = 340.0;
        notes[1].id = 2;
        notes[1].startSample = 8800;
        notes[1].endSample = 15200;
        notes[1].medianF0 = 262.0;
        editor.setSelectedPitchNotes ({});
        // The notes were written straight into the editor's list, so the lane's own notes must be
        // rebuilt before a box is asked for.
        editor.refreshPitchLane();
    }
    SampleEditorContainer::WaveformComponent& view() { return editor.getWaveformView(); }
    // Works from the current lane notes and view range. Ask again after an edit or a scroll, as
    // the box may have moved.
    juce::Point<float> centreOf (size_t i)
    {
        return view().pitchGeometry().noteBox (view().getPitchLaneNotes(), i).getCentre();
    }
    float semitonePixels() { return (float)view().pitchGeometry().pixelsPerSemitone(); }
    const PitchRenderPlan::Note& note (size_t i) { return editor.getPitchNotes()[i]; }
};
} // namespace

TEST (SamplePitchLane, NoteBoxesAndHitTests)
{
    const LaneGeometry lane;
    const auto geo = lane.geometry();
    // Frame f is centred at 10 f + 10 px; MIDI 60 sits at y 120.
    const std::vector<PitchLaneNote> notes{laneNote (1, 0, 6, 60.0), laneNote (2, 5, 6, 62.0), laneNote (3, 20, 21, 60.0)};
    const auto a = geo.noteBox (notes, 0), b = geo.noteBox (notes, 1), c = geo.noteBox (notes, 2);
    EXPECT_FLOAT_EQ (a.getX(), 10.0f);
    // Notes 1 and 2 overlap in frame 5. Note 2 starts at 10 x 5 + 10 = 60 px, so the first box is
    // cut back to 59.
    EXPECT_FLOAT_EQ (a.getRight(), 59.0f) << "a box ends a pixel before the next note";
    EXPECT_FLOAT_EQ (b.getWidth(), 6.0f) << "a one-frame note is drawn 6 px wide";
    EXPECT_FLOAT_EQ (c.getWidth(), 6.0f);
    EXPECT_FLOAT_EQ (a.getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (a.getCentreY(), 120.0f);

    struct Case
    {
        const char* name;
        float x, y;
        int expected;
    };
    // A hit reaches 3 px beyond the box on each side, edge included. The first box starts at 10,
    // so 7 hits and 6 misses; it is 16 px high around y 120, so 120 + 8 + 3 = 131 hits and 132
    // misses. The third is drawn from 210 to 216, so 218 hits and 220 misses. The point at 62, 110
    // is within reach of both the first and the second note, and the higher index is returned.
    for (const auto& k : std::vector<Case>{
             {"inside", 30.0f, 120.0f, 0},
             {"3 px left of the start", 7.0f, 120.0f, 0},
             {"4 px left of the start", 6.0f, 120.0f, -1},
             {"11 px below the pitch", 30.0f, 131.0f, 0},
             {"12 px below the pitch", 30.0f, 132.0f, -1},
             {"a narrow note hits 6 px wide and 3 more", 218.0f, 120.0f, 2},
             {"beyond that", 220.0f, 120.0f, -1},
             {"the later note wins where two meet", 62.0f, 110.0f, 1},
         })
        EXPECT_EQ (geo.noteAt (notes, {k.x, k.y}), k.expected) << k.name;

    // notesIn answers with note ids, while noteAt above answers with an index into the list. Boxes
    // at MIDI 60 cover y 112 to 128 and the one at 62 covers 92 to 108, so the second marquee,
    // from y 125 to 135, misses note 2.
    EXPECT_EQ (geo.notesIn (notes, {0.0f, 100.0f, 300.0f, 30.0f}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ (geo.notesIn (notes, {0.0f, 125.0f, 300.0f, 10.0f}), (std::vector<int>{1, 3}))
        << "boxes reach 8 px below their pitch";
    EXPECT_TRUE (geo.notesIn (notes, {0.0f, 100.0f, 0.0f, 30.0f}).empty()) << "an empty marquee selects nothing";
    EXPECT_EQ (pitchLaneNoteName (60), "C4");
    EXPECT_EQ (pitchLaneNoteName (61), "C#4");
}

TEST (SamplePitchLane, ANoteDragMovesTheSelectedNotesAndCommitsOnce)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    ASSERT_TRUE (f.view().isPitchLaneUsable());
    auto& v = f.view();
    const auto at = f.centreOf (1);
    // The note at index 1 has id 2; the selection holds ids, so it survives a change of the list's
    // order.
    v.mouseDown (mouseEventOn (v, at, left));
    EXPECT_EQ (f.editor.getSelectedPitchNotes(), std::vector<int>{2}) << "a press selects the note";
    EXPECT_EQ (v.getDragMode(), (int)dragPitchNotes);

    v.mouseDrag (dragEventOn (v, at, at.translated (0.0f, -3.0f), left));
    EXPECT_FLOAT_EQ (f.note (1).offsetCents, 0.0f) << "3 px is not a drag yet";
    // 2.2 semitones are 220 cents, which shows both modes: rounded to 200 without Shift, kept at
    // 220 with it.
    const float up2 = 2.2f * f.semitonePixels();
    v.mouseDrag (dragEventOn (v, at, at.translated (0.0f, -up2), left));
    EXPECT_FLOAT_EQ (f.note (1).offsetCents, 200.0f) << "whole semitones without Shift";
    EXPECT_TRUE (f.records.empty()) << "a drag previews until it ends";
    EXPECT_GT (f.view().getPitchLaneNotes()[1].shownMidi, 61.5) << "the box follows the drag";
    // The pointer has not moved since the last event, so the new value comes from the whole
    // distance to the press and the current modifiers, not from steps added up.
    v.mouseDrag (dragEventOn (v, at, at.translated (0.0f, -up2), left.withFlags (juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR (f.note (1).offsetCents, 220.0f, 1.0f) << "fractional with Shift";
    // The release is sent without Shift, yet the offset stays at 220: the last drag event decides,
    // and the release only commits it.
    v.mouseUp (dragEventOn (v, at, at.translated (0.0f, -up2)));
    ASSERT_EQ (f.records.size(), 1u);
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 0.0f) << "an unselected note stays";
    EXPECT_EQ (v.getDragMode(), (int)dragNone);

    // A drag far up is clamped per note; an aborted one puts the offsets back.
    const auto again = f.centreOf (1);
    // The committed edit moved the box, so the press aims at its new centre.
    v.mouseDown (mouseEventOn (v, again, left));
    v.mouseDrag (dragEventOn (v, again, again.translated (0.0f, -40.0f * f.semitonePixels()), left));
    // 40 semitones would add 4000 cents to the 220 already there; the offset stops at 1200.
    EXPECT_FLOAT_EQ (f.note (1).offsetCents, 1200.0f);
    EXPECT_TRUE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Escape goes back to the value the drag started from, 220, and not to zero.
    EXPECT_NEAR (f.note (1).offsetCents, 220.0f, 1.0f);
    // The button is still down after Escape, so its release arrives later and must not be taken
    // for the end of a drag.
    v.mouseUp (dragEventOn (v, again, again));
    EXPECT_EQ (f.records.size(), 1u) << "an aborted drag commits nothing";
}

TEST (SamplePitchLane, ClicksMarqueeSplitSnapAndMenus)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    auto& v = f.view();
    int selectionChanges = 0;
    // The handler already in place is kept and called from the counting one; without it the editor
    // would not learn of the new selection.
    const auto wired = v.onPitchSelectionChanged;
    v.onPitchSelectionChanged = [&]
    {
        ++selectionChanges;
        wired();
    };

    // A marquee over both notes from empty space selects both.
    const auto a = f.centreOf (0), b = f.centreOf (1);
    // The marquee starts above the boxes and ends 50 px below the view, so it also covers a
    // pointer dragged outside. It reaches only the middle of the second note, as touching a box is
    // enough.
    const juce::Point<float> from (a.x - 30.0f, 4.0f), to (b.x, (float)v.getHeight() + 50.0f);
    v.mouseDown (mouseEventOn (v, from, left));
    v.mouseDrag (dragEventOn (v, from, to, left));
    v.mouseUp (dragEventOn (v, from, to));
    EXPECT_EQ (f.editor.getSelectedPitchNotes(), (std::vector<int>{1, 2}));
    // Press, drag and release together report a single change of selection.
    EXPECT_EQ (selectionChanges, 1);

    // Ctrl-click on a note takes it out; a Ctrl-click on empty space keeps the rest.
    v.mouseDown (mouseEventOn (v, a, left.withFlags (juce::ModifierKeys::commandModifier)));
    // commandModifier is Ctrl on Windows and Linux and Command on macOS.
    v.mouseUp (mouseEventOn (v, a));
    EXPECT_EQ (f.editor.getSelectedPitchNotes(), std::vector<int>{2});
    v.mouseDown (mouseEventOn (v, from, left.withFlags (juce::ModifierKeys::commandModifier)));
    v.mouseUp (mouseEventOn (v, from));
    EXPECT_EQ (f.editor.getSelectedPitchNotes(), std::vector<int>{2});
    // A plain click on empty space clears.
    v.mouseDown (mouseEventOn (v, from, left));
    v.mouseUp (mouseEventOn (v, from));
    EXPECT_TRUE (f.editor.getSelectedPitchNotes().empty());

    // A right click on a note selects it and asks for its menu at the click.
    int menuNote = -1;
    juce::int64 menuSample = -1;
    v.onPitchNoteMenu = [&] (int id, juce::Point<int>, juce::int64 sample)
    {
        menuNote = id;
        menuSample = sample;
    };
    v.mouseDown (mouseEventOn (v, a, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ (menuNote, 1);
    // The menu gets the place of the click as a sample position, here allowed to be one sample off
    // for rounding.
    EXPECT_NEAR ((double)menuSample, v.xToSeconds (a.x) * fixtureRate, 1.0);
    EXPECT_EQ (f.editor.getSelectedPitchNotes(), std::vector<int>{1});
    bool laneMenu = false;
    v.onPitchLaneMenu = [&] (juce::Point<int>) { laneMenu = true; };
    v.mouseDown (mouseEventOn (v, from, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (laneMenu);

    // A double click snaps the note to its scale tone (340 Hz is nearer F4 than E4).
    v.mouseDoubleClick (mouseEventOn (v, a, left, 2));
    // 340 Hz is about MIDI 64.54, which is 0.46 below F4 (65) and 0.54 above E4 (64). This is also
    // the first record, so none of the clicks and menus before it committed anything.
    EXPECT_EQ (f.note (0).targetMidi, 65);
    EXPECT_EQ (f.records.size(), 1u);

    // Alt-click splits at the click; too near an end it is refused.
    const auto split = a.translated (-10.0f, 0.0f);
    v.mouseDown (mouseEventOn (v, split, left.withFlags (juce::ModifierKeys::altModifier)));
    v.mouseUp (mouseEventOn (v, split));
    ASSERT_EQ (f.editor.getPitchNotes().size(), 3u);
    EXPECT_NEAR ((double)f.note (0).endSample, v.xToSeconds (split.x) * fixtureRate, 1.0);
    // The halves share the split sample: the end is exclusive, so there is neither a gap nor an
    // overlap.
    EXPECT_EQ (f.note (1).startSample, f.note (0).endSample);
    EXPECT_EQ (f.records.size(), 2u);
    // Index 0 is now the first half, so its box is fetched again; the press lands 1 px inside its
    // left edge and halfway down its 16 px.
    const auto edge = f.view().pitchGeometry().noteBox (f.view().getPitchLaneNotes(), 0).getTopLeft().translated (1.0f, 8.0f);
    v.mouseDown (mouseEventOn (v, edge, left.withFlags (juce::ModifierKeys::altModifier)));
    EXPECT_EQ (f.editor.getPitchNotes().size(), 3u) << "under 50 ms from the start";
}

TEST (SamplePitchLane, TheCorrectedPitchPreviewDrawsWhereTheRenderGoes)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    auto& v = f.view();
    EXPECT_FALSE (v.getPitchLaneNotes()[0].corrected) << "nothing to correct yet";
    const auto render = [&v]
    {
        juce::Image image (juce::Image::RGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (image);
        // Paints the view and its children into the image directly, so the test needs no window on
        // screen.
        v.paintEntireComponent (g, false);
        return image;
    };
    const auto before = render();

    f.editor.setSelectedPitchNotes ({1});
    f.editor.getStyleButton (2).triggerClick(); // Hard
    // triggerClick only posts the click; the message loop has to run before its effect can be
    // seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (f.records.size(), 1u);
    // Looked up after the edit, because lane notes fetched earlier could still be the old ones.
    const auto& lane = v.getPitchLaneNotes()[0];
    EXPECT_TRUE (lane.corrected);
    EXPECT_NEAR (lane.shownMidi, 65.0, 0.1) << "shown where the render takes it";
    EXPECT_NEAR (lane.detectedMidi, 64.53, 0.01);
    EXPECT_FALSE (v.getPitchLaneNotes()[1].corrected);

    // The corrected line runs in the primary accent along F4 inside the
    // note, above the detected line; the first image had none of it.
    const auto after = render();
    const auto accent = ThemePalette::instance().accent.primary;
    const auto geo = v.pitchGeometry();
    const auto box = geo.noteBox (v.getPitchLaneNotes(), 0);
    // Looks 2 px up and down and allows 40 steps a channel, since a thin smoothed line is blended
    // with what lies beneath it.
    const auto accentNear = [&] (const juce::Image& image, int x, float y)
    {
        for (int dy = -2; dy <= 2; ++dy)
        {
            const auto c = image.getPixelAt (x, (int)std::lround (y) + dy);
            if (std::abs (c.getRed() - accent.getRed()) < 40 && std::abs (c.getGreen() - accent.getGreen()) < 40 &&
                std::abs (c.getBlue() - accent.getBlue()) < 40)
                return true;
        }
        return false;
    };
    int hits = 0, hitsBefore = 0;
    // Keeps 40 px away from both ends of the box and samples each tenth column. The same columns
    // of the earlier image must show no accent, which proves that the colour comes from the
    // correction and not from the box.
    for (int x = (int)box.getX() + 40; x < (int)box.getRight() - 40; x += 10)
    {
        hits += accentNear (after, x, geo.yOf (65.0)) ? 1 : 0;
        hitsBefore += accentNear (before, x, geo.yOf (65.0)) ? 1 : 0;
    }
    EXPECT_GE (hits, 3);
    EXPECT_EQ (hitsBefore, 0);

    const auto golden = juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/editors/golden/samplePitchLane.png");
    // The stored picture covers the whole view, so a deliberate change of its look needs a new
    // golden image as well.
    EXPECT_TRUE (matchesGolden (after, golden));
}

// A note moved only part of the way still shows its box on its target, the
// dashed line on the sung pitch; a note without edits stays where it was sung.
TEST (SamplePitchLane, APartlyCorrectedNoteShowsItsTarget)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    auto& v = f.view();
    f.editor.setSelectedPitchNotes ({1});
    f.editor.getStyleButton (2).triggerClick(); // Hard
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The knob notifies at once, but the loop runs again so that anything it posts is done before
    // the notes are read.
    f.editor.getPitchKnob (0).setValue (0.5, juce::sendNotificationSync); // Strength
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto& note = f.editor.getPitchNotes()[0];
    ASSERT_NEAR (note.strength, 0.5f, 1.0e-4f);
    const auto& lane = v.getPitchLaneNotes()[0];
    EXPECT_TRUE (lane.corrected);
    EXPECT_NEAR (lane.shownMidi, note.targetPitch (f.editor.currentScaleMask()), 1.0e-6);
    // At half strength the pitch would be about 64.54 + 0.5 x 0.46 = 64.77. The tight tolerance
    // tells that apart from the target at 65.
    EXPECT_NEAR (lane.shownMidi, 65.0, 1.0e-6);
    EXPECT_FALSE (v.getPitchLaneNotes()[1].corrected);
    EXPECT_DOUBLE_EQ (v.getPitchLaneNotes()[1].shownMidi, v.getPitchLaneNotes()[1].detectedMidi);
}

TEST (SamplePitchLane, FoundNotesLieOnTheFramesTheyWereFoundOn)
{
    // Notes count samples from frame centres; taken from frame starts they
    // sat half a window early, and the render corrected the wrong frames.
    LaneFixture f (false);
    const auto contour = f.editor.getShownContour();
    ASSERT_NE (contour, nullptr);
    // Segments the same contour with default settings, so the result can be set against the
    // editor's notes one to one.
    const auto segments = PitchNoteSegmenter::segment (*contour, {});
    const auto& notes = f.editor.getPitchNotes();
    ASSERT_EQ (notes.size(), segments.size());
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE (notes.empty());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (contour->frameForSample (notes[i].startSample), segments[i].startFrame);
        // endSample and endFrame are both exclusive, so the last sample inside the note must map
        // to the last frame inside the segment.
        EXPECT_EQ (contour->frameForSample (notes[i].endSample - 1), segments[i].endFrame - 1);
        EXPECT_EQ (f.view().getPitchLaneNotes()[i].firstFrame, segments[i].startFrame);
        EXPECT_EQ (f.view().getPitchLaneNotes()[i].endFrame, segments[i].endFrame);
    }
}

TEST (SamplePitchLane, StoredEditsComeBackWithTheClipAndReDetectKeepsThem)
{
    // Opening a clip used to segment afresh and drop its stored corrections:
    // the next knob turn then reported a record without them.
    LaneFixture f (false);
    ASSERT_FALSE (f.editor.getPitchNotes().empty());
    // The key is set silently, so the only record comes from the nudge that follows, and it has to
    // carry this key.
    f.editor.getKeySelector().setSelectedId (3, juce::dontSendNotification); // D
    f.editor.setSelectedPitchNotes ({f.note (0).id});
    ASSERT_TRUE (f.editor.nudgeSelectedPitchNotes (1));
    ASSERT_EQ (f.records.size(), 1u);
    // The test takes the owner's part here and stores the reported record in the clip, from where
    // it is read when the clip is opened again.
    f.clip.pitchEdits = f.records.back();
    const auto count = f.editor.getPitchNotes().size();

    // Content 0 closes the clip and empties the notes, so what is there after reopening cannot be
    // left over.
    f.editor.setContent (0);
    EXPECT_TRUE (f.editor.getPitchNotes().empty());
    // Moved off D on purpose: finding 3 again later shows that the key was restored and did not
    // just stay.
    f.editor.getKeySelector().setSelectedId (1, juce::dontSendNotification);
    f.editor.setContent (f.clip.uniqueId);
    ASSERT_EQ (f.editor.getPitchNotes().size(), count);
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 100.0f) << "the stored notes, not a fresh segmentation";
    EXPECT_EQ (f.editor.getKeySelector().getSelectedId(), 3) << "the stored key";

    // Re-detect segments again and carries the edit to the matching note.
    std::vector<juce::String> statuses;
    f.editor.onStatusMessage = [&] (const juce::String& s) { if (s.isNotEmpty()) statuses.push_back (s); };
    f.editor.handlePitchLaneMenu (1);
    ASSERT_EQ (f.editor.getPitchNotes().size(), count);
    EXPECT_FLOAT_EQ (f.note (0).offsetCents, 100.0f);
    // An edit that found its note gives no message; empty strings are not counted.
    EXPECT_TRUE (statuses.empty());

    // An edit whose note is gone is counted and told.
    std::vector<Virodad::PitchRenderPlan::Note> from (1), to (1);
    from[0].startSample = 0;
    from[0].endSample = 1000;
    from[0].offsetCents = 50.0f;
    to[0].startSample = 900;
    to[0].endSample = 3000;
    int lost = -1;
    Virodad::carryOverNoteEdits (to, from, &lost);
    // The old note covers 0 to 1000 and the new one 900 to 3000, so they share just 100 samples,
    // too few for a match. Moved to 200 to 1100 they share 800, and the 50 cents are carried over.
    // The count is set anew on each call, as it goes from 1 back to 0.
    EXPECT_EQ (lost, 1);
    to[0].startSample = 200;
    to[0].endSample = 1100;
    EXPECT_FLOAT_EQ (Virodad::carryOverNoteEdits (to, from, &lost)[0].offsetCents, 50.0f);
    EXPECT_EQ (lost, 0);
}

TEST (SamplePitchLane, EscapeLeavesTheWaveformsHandleDragsAlone)
{
    // A handle drag has changed the clip live; dropping it on Escape would
    // leave the change unreported.
    SampleEditorFixture f;
    auto& v = f.editor.getWaveformView();
    const auto at = v.handleBounds (dragGain).getCentre();
    v.mouseDown (mouseEventOn (v, at, left));
    ASSERT_EQ (v.getDragMode(), (int)dragGain);
    // False means the key was not used here. cancelDrag called directly leaves the drag running
    // too, and only the release ends it in the usual way.
    EXPECT_FALSE (f.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    v.cancelDrag();
    EXPECT_EQ (v.getDragMode(), (int)dragGain);
    v.mouseUp (mouseEventOn (v, at));
}

TEST (SamplePitchLane, AltOverANoteShowsWhereAClickWouldSplitIt)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    auto& v = f.view();
    const auto over = f.centreOf (0);
    const auto paintedColumn = [&] (float x)
    {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (image);
        v.paintEntireComponent (g, false);
        // Row 2 is clear of the boxes, so a change of this pixel can only be the split line.
        return image.getPixelAt ((int)x, 2); // above every note box
    };
    const auto without = paintedColumn (over.x);

    v.mouseMove (mouseEventOn (v, over, juce::ModifierKeys::altModifier));
    EXPECT_TRUE (v.isSplitPreviewShown());
    // The preview sits on a whole pixel.
    EXPECT_FLOAT_EQ (v.getSplitPreviewX(), std::round (over.x));
    EXPECT_NE (paintedColumn (over.x), without) << "the line runs the lane's height";
    EXPECT_EQ (v.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));

    v.mouseMove (mouseEventOn (v, over));
    EXPECT_FALSE (v.isSplitPreviewShown()) << "only while Alt is held";
    EXPECT_EQ (v.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    // Same column with Alt held, but too high to meet a note.
    v.mouseMove (mouseEventOn (v, {over.x, 2.0f}, juce::ModifierKeys::altModifier));
    EXPECT_FALSE (v.isSplitPreviewShown()) << "and over a note";
    v.mouseMove (mouseEventOn (v, over, juce::ModifierKeys::altModifier));
    v.mouseExit (mouseEventOn (v, {-5.0f, -5.0f}));
    EXPECT_FALSE (v.isSplitPreviewShown());
    // The picture must be as it was, so leaving the view removes the line and not just the flag.
    EXPECT_EQ (paintedColumn (over.x), without);
}

// The key gutter is drawn over the split line: a note scrolled under the
// gutter keeps its key labels readable while Alt is held over it.
TEST (SamplePitchLane, TheSplitLineRunsUnderTheKeyGutter)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    auto& v = f.view();
    v.setVisibleRange (0.3, 1.3); // the first note now starts left of the view
    // x 32 is inside the gutter and x 92 well to its right. Both are over the first note, since
    // hit tests take no notice of the gutter; the check below makes sure of that.
    const juce::Point<float> inGutter (32.0f, f.centreOf (0).y), rightOfIt (92.0f, f.centreOf (0).y);
    ASSERT_EQ (v.pitchGeometry().noteAt (v.getPitchLaneNotes(), inGutter), 0);
    const auto redAt = [&] (int x)
    {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        {
            juce::Graphics g (image);
            v.paintEntireComponent (g, false);
        }
        return (int)image.getPixelAt (x, 2).getRed(); // above the note boxes
    };
    const int gutterBefore = redAt (32), laneBefore = redAt (92);
    v.mouseMove (mouseEventOn (v, inGutter, juce::ModifierKeys::altModifier));
    ASSERT_TRUE (v.isSplitPreviewShown());
    // Not an exact match, because the gutter lets a little of what is beneath shine through: at
    // alpha 0xf0 it is about 6 %.
    EXPECT_LE (std::abs (redAt (32) - gutterBefore), 8) << "the gutter covers the line";
    v.mouseMove (mouseEventOn (v, rightOfIt, juce::ModifierKeys::altModifier));
    ASSERT_TRUE (v.isSplitPreviewShown());
    EXPECT_GT (redAt (92) - laneBefore, 60) << "over the rows the line is plain";
    v.mouseExit (mouseEventOn (v, {-5.0f, -5.0f}));
}

TEST (SamplePitchLane, AnAltPressHidesTheSplitLineAtOnce)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    auto& v = f.view();
    const auto over = f.centreOf (0).translated (-10.0f, 0.0f);
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
    v.mouseMove (mouseEventOn (v, over, alt));
    ASSERT_TRUE (v.isSplitPreviewShown());
    v.mouseDown (mouseEventOn (v, over, left.withFlags (juce::ModifierKeys::altModifier)));
    // The split happens on the press, before the button is released, and the line goes without
    // waiting for another mouse move.
    EXPECT_EQ (f.editor.getPitchNotes().size(), 3u);
    EXPECT_FALSE (v.isSplitPreviewShown()) << "the line is not left over the split notes";
    v.mouseUp (mouseEventOn (v, over));
}

// A new contour of the very audio the notes were found on (another editor
// analysed it again) keeps the notes and what is selected of them.
TEST (SamplePitchLane, AFreshContourOfTheSameAudioKeepsTheNotesAndTheSelection)
{
    LaneFixture f;
    ASSERT_NE (f.editor.getShownContour(), nullptr);
    f.editor.setSelectedPitchNotes ({2});
    // A copy, so that it still holds the old notes if the editor replaces its own.
    const auto notesBefore = f.editor.getPitchNotes();
    // The entry must be stored under the key the editor looks up: the source's content id, or the
    // clip's own id where that is 0, together with the processing signature.
    const auto identity = f.clip.sourceContentId != 0 ? f.clip.sourceContentId : f.clip.uniqueId;
    // Equal in content but a separate object, so the pointer comparison below can tell which
    // contour the editor took.
    auto again = std::make_shared<PitchContour> (*f.editor.getShownContour());
    PitchAnalysisCache::instance().store (identity, f.clip.processingSignature(), again);

    // Leaving the pitch view and coming back makes the editor fetch its contour again.
    f.editor.getViewSelector().setSelectedId (1, juce::sendNotificationSync);
    f.editor.getViewSelector().setSelectedId (3, juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    ASSERT_EQ (f.editor.getShownContour().get(), again.get()) << "the fresh contour is taken in";
    ASSERT_EQ (f.editor.getPitchNotes().size(), notesBefore.size());
    for (size_t i = 0; i < notesBefore.size(); ++i)
    {
        EXPECT_EQ (f.note (i).id, notesBefore[i].id);
        // The starts were set by hand to 800 and 8800, so a new detection that places them
        // elsewhere is noticed.
        EXPECT_EQ (f.note (i).startSample, notesBefore[i].startSample) << "not detected again";
    }
    EXPECT_EQ (f.editor.getSelectedPitchNotes(), std::vector<int>{2});
}
