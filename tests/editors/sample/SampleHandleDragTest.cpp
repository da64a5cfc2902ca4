/*
 * Tests what mouse drags do to a clip's fades, gain and slice markers in the sample editor. Two
 * table tests call dragClipHandle and nearestMarker directly, with plain numbers and no editor.
 * The others build a SampleEditorFixture, send made-up mouse events to its waveform view and
 * collect what the editor or view reports in local vectors. Where a test changes the clip
 * directly, reloadContent follows before the next event or lookup. A gesture is mouseDown,
 * mouseDrag, mouseUp in that order, and the size of the vector afterwards tells how often it was
 * committed.
 */
#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SampleHandleDrag.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
using namespace Virodad;

// One table covers the five handle modes. At 50 px per beat the 8-beat clip ends at x = 400, so a
// fade out dragged to x = 350 is (400 - 350) / 50 = 1 beat long.
TEST (SampleHandleDrag, RulesTable)
{
    ClipHandleGeometry g;
    g.pixelsPerSecond = 100.0;
    g.secondsPerBeat = 0.5; // 50 px per beat
    g.audioStartX = 0.0;
    g.lengthBeats = 8.0;
    g.viewHeight = 200;
    ClipHandleValues start;
    // The fade out takes 2 of the 8 beats, which leaves 6 for the fade in. A drag to x = 390 asks
    // for 7.8 beats and is held at 6.
    start.fadeOutBeats = 2.0;

    // The fade rows depend on x, the curve rows on y, and the gain rows on the distance from
    // startY up to y; coordinates a row does not use are 0. Gain moves 0.25 dB per pixel, or
    // 0.0625 with fine set, so 100 px give 25 or 6.25 dB. Curves run from 0 to 1 over the middle
    // half of the 200-px view, so y = 190 and y = 20 lie beyond the two ends.
    struct Case
    {
        const char* name;
        int mode;
        double x, y, startY;
        bool fine;
        double expected;
    };
    for (const auto& c : std::vector<Case>{
             {"fade in follows the mouse", dragFadeIn, 100.0, 0, 0, false, 2.0},
             {"fade in stops at the fade out", dragFadeIn, 390.0, 0, 0, false, 6.0},
             {"fade in never below 0", dragFadeIn, -40.0, 0, 0, false, 0.0},
             {"fade out from the end", dragFadeOut, 350.0, 0, 0, false, 1.0},
             {"fade out never below 0", dragFadeOut, 500.0, 0, 0, false, 0.0},
             {"curve low quarter is 0", dragFadeInCurve, 0, 190.0, 0, false, 0.0},
             {"curve middle is linear", dragFadeOutCurve, 0, 100.0, 0, false, 0.5},
             {"curve upper quarter is 1", dragFadeInCurve, 0, 20.0, 0, false, 1.0},
             {"gain up 100 px is +25 dB", dragGain, 0, 0.0, 100.0, false, 25.0},
             {"gain fine is +6.25 dB", dragGain, 0, 0.0, 100.0, true, 6.25},
             {"gain never above +30 dB", dragGain, 0, 0.0, 1000.0, false, 30.0},
             {"gain never below -30 dB", dragGain, 0, 1000.0, 0.0, false, -30.0},
         })
    {
        // Each row starts from the same unchanged start values, so the order of the rows does not
        // matter.
        const auto v = dragClipHandle (c.mode, start, g, c.x, c.y, c.startY, c.fine);
        // Reads back just the field the mode is about. The last branch takes whatever is not a
        // fade or a curve as gain, so a row with a new mode needs its own branch here.
        const double got = c.mode == dragFadeIn ? v.fadeInBeats
                           : c.mode == dragFadeOut ? v.fadeOutBeats
                           : c.mode == dragFadeInCurve ? v.fadeInCurve
                           : c.mode == dragFadeOutCurve ? v.fadeOutCurve
                                                        : 20.0 * std::log10 (v.gain);
        EXPECT_NEAR (got, c.expected, 1.0e-4) << c.name;
    }
    // Zero gain has no finite dB value, so a drag cannot add to it directly. Starting at the -30
    // dB floor, 40 px up at 0.25 dB per pixel add 10 dB and give -20 dB.
    ClipHandleValues silent;
    silent.gain = 0.0f;
    EXPECT_NEAR (20.0 * std::log10 (dragClipHandle (dragGain, silent, g, 0, 0, 40, false).gain), -20.0, 1.0e-4)
        << "a silent clip starts from -30 dB";
}

// The start and the end count as candidates beside the listed markers, so an empty list still has
// an answer. At 30 with markers {60, 200} both 0 and 60 are 30 away, and the start wins the tie.
// At 60 with no markers the end is 40 away against 60 for the start, so 100 wins.
TEST (SampleHandleDrag, NearestMarkerTable)
{
    struct Case
    {
        int s, n;
        std::vector<int> markers;
        int expected;
    };
    for (const auto& c : std::vector<Case>{
             {40, 100, {}, 0},
             {50, 100, {}, 0}, // a tie goes to the start
             {60, 100, {}, 100},
             {45, 100, {40, 50}, 40}, // an earlier marker wins a tie
             {30, 100, {60, 200}, 0},
             {95, 100, {200}, 100}, // a marker past the end is clamped to it
         })
        EXPECT_EQ (nearestMarker (c.s, c.n, c.markers), c.expected) << c.s;
}

// Runs a gain drag and a fade drag through the real view. The clip follows while the button is
// down, but the commit callback comes once per gesture, and not at all without a move.
TEST (SampleHandleDrag, GainAndFadeGesturesWriteTheClipAndCommitOnce)
{
    SampleEditorFixture f;
    f.clip.lengthBeats = 2.0; // one second at 120 BPM
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.editor.reloadContent();
    auto& view = f.editor.getWaveformView();
    std::vector<float> gains, live;
    std::vector<std::array<double, 4>> fades;
    f.editor.onSampleGainCommitted = [&] (auto, float gain) { gains.push_back (gain); };
    f.editor.onLivePreviewGain = [&] (auto, float gain) { live.push_back (gain); };
    // Only the first of the four values, the fade in length in beats, is checked below.
    f.editor.onClipFadesCommitted = [&] (auto, double a, double b, float c, float d) { fades.push_back ({a, b, c, d}); };

    const auto gainAt = view.handleBounds (dragGain).getCentre();
    // Stops the test here if the point does not hit the gain handle, as the drag below would then
    // exercise something else.
    ASSERT_EQ (view.handleAt (gainAt), dragGain);
    view.mouseDown (mouseEventOn (view, gainAt, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, gainAt, gainAt.translated (0, -20), juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR (20.0 * std::log10 (f.clip.sampleGain), 5.0, 1.0e-4) << "the engine clip follows the drag";
    // The offset is measured from the press, not from the previous drag event: 40 px give 10 dB in
    // total, not 5 + 10 = 15.
    view.mouseDrag (dragEventOn (view, gainAt, gainAt.translated (0, -40), juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, gainAt, gainAt.translated (0, -40)));
    ASSERT_EQ (gains.size(), 1u);
    EXPECT_NEAR (20.0 * std::log10 (gains[0]), 10.0, 1.0e-4);
    EXPECT_EQ (live.size(), 3u);
    EXPECT_TRUE (f.reports.empty()) << "gain is no operation";

    const auto fadeAt = view.handleBounds (dragFadeIn).getCentre();
    ASSERT_EQ (view.handleAt (fadeAt), dragFadeIn);
    // At 120 BPM a beat lasts 0.5 s, so the x of 0.25 s stands for 0.5 beat. The check allows 0.01
    // beat because the value passes through pixel coordinates.
    const float quarter = view.secondsToX (0.25);
    view.mouseDown (mouseEventOn (view, fadeAt, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, fadeAt, {quarter, fadeAt.y}, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, fadeAt, {quarter, fadeAt.y}));
    ASSERT_EQ (fades.size(), 1u);
    EXPECT_NEAR (fades[0][0], 0.5, 0.01) << "a quarter of a second is half a beat";
    EXPECT_NEAR (f.clip.fadeInBeats, fades[0][0], 1.0e-9);

    // A press and release without a move commits nothing.
    const auto again = view.handleBounds (dragFadeIn).getCentre();
    // The handle's bounds were read afresh for this press, because the fade has changed since
    // fadeAt was taken.
    view.mouseDown (mouseEventOn (view, again, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, again, again));
    EXPECT_EQ (fades.size(), 1u);
}

// An owner that hides the handles (the recorder) gets no handle drawn or
// grabbed: a press where the gain handle was starts a selection instead.
TEST (SampleHandleDrag, HiddenHandlesAreNeitherDrawnNorGrabbed)
{
    SampleEditorFixture f;
    f.clip.lengthBeats = 2.0;
    f.clip.fadeInBeats = 0.5;
    f.editor.projectTempoProvider = [] { return 120.0; };
    f.editor.reloadContent();
    auto& view = f.editor.getWaveformView();
    std::vector<float> gains;
    f.editor.onSampleGainCommitted = [&] (auto, float gain) { gains.push_back (gain); };
    // Both points are taken while the handles are shown and used again after hiding. The hit on
    // gainAt just below proves that the later dragNone comes from the switch and not from a missed
    // point.
    const auto gainAt = view.handleBounds (dragGain).getCentre();
    const auto fadeAt = view.handleBounds (dragFadeIn).getCentre();
    ASSERT_EQ (view.handleAt (gainAt), dragGain);
    const auto picture = [&view]
    {
        // Each picture gets its own cleared image, so pixels left from an earlier paint cannot
        // hide or fake a difference.
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
        return image;
    };
    const auto shown = picture();

    f.editor.setShowClipHandles (false);
    EXPECT_EQ (view.handleAt (gainAt), dragNone);
    EXPECT_EQ (view.handleAt (fadeAt), dragNone);
    EXPECT_TRUE (view.gainReadoutText().isEmpty());
    const auto hidden = picture();
    int changed = 0;
    // The box is asked for after hiding, so handleBounds must still return the handle's area then;
    // an empty box would leave changed at 0 and fail the check.
    const auto box = view.handleBounds (dragGain).toNearestInt();
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            changed += shown.getPixelAt (x, y) != hidden.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 10) << "the gain handle is no longer drawn";
    // In the gesture test a 20-px upward drag like this one raises the gain by 5 dB. Here it must
    // not reach the gain callback.
    view.mouseDown (mouseEventOn (view, gainAt, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, gainAt, gainAt.translated (0, -20), juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, gainAt, gainAt.translated (0, -20)));
    EXPECT_TRUE (gains.empty());

    f.editor.setShowClipHandles (true);
    EXPECT_EQ (view.handleAt (gainAt), dragGain);
}

// Moves the middle marker twice: first to a free place, where it stays, then almost onto the next
// marker, where the dragged one is removed and the neighbour keeps its position.
TEST (SampleHandleDrag, AMarkerDroppedOnItsNeighbourGoes)
{
    SampleEditorFixture f;
    f.clip.slicePoints = {0, 2000, 4000};
    f.editor.reloadContent();
    std::vector<std::vector<int>> reported;
    f.editor.onSliceMarkersChanged = [&] (auto, const std::vector<int>& m) { reported.push_back (m); };
    auto& view = f.editor.getWaveformView();
    view.setSliceSelectMode (true); // markers move with the slice tool only
    // 0.25 s is where marker 2000 lies and 0.3 s is sample 2400, at 8000 samples a second. The
    // drop may be 12 samples off, since it goes through pixels.
    const float x = view.secondsToX (0.25), to = view.secondsToX (0.3);
    view.mouseDown (mouseEventOn (view, {x, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, {x, 50.0f}, {to, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, {x, 50.0f}, {to, 50.0f}));
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_NEAR (reported[0][1], 2400, 12);

    // One millisecond is 8 samples, so the drop is aimed at 3992: close to 4000 without being
    // equal to it.
    const float near = view.secondsToX (4000.0 / fixtureRate - 0.001);
    const float from = view.secondsToX (2400.0 / fixtureRate);
    view.mouseDown (mouseEventOn (view, {from, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseDrag (dragEventOn (view, {from, 50.0f}, {near, 50.0f}, juce::ModifierKeys::leftButtonModifier));
    view.mouseUp (dragEventOn (view, {from, 50.0f}, {near, 50.0f}));
    ASSERT_EQ (reported.size(), 2u);
    EXPECT_EQ (reported[1], (std::vector<int>{0, 4000}));
}

// A marker drag whose clip changes under it ends without moving anything: the
// clip closed, its marker list shortened, its audio replaced.
TEST (SampleHandleDrag, AMarkerDragEndsWhenTheClipChangesUnderIt)
{
    // Each entry is run between the press and the first drag event, the moment at which the view
    // holds a grabbed marker that may no longer exist.
    const std::vector<std::pair<const char*, std::function<void (SampleEditorFixture&)>>> changes = {
        {"clip closed", [] (SampleEditorFixture& f) { f.editor.setContent (0); }},
        {"markers shortened",
         [] (SampleEditorFixture& f)
         {
             f.clip.slicePoints = {0};
             f.editor.reloadContent();
         }},
        {"audio replaced", [] (SampleEditorFixture& f) { f.loadHeldTone (220.0); }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        // A new fixture for each entry keeps a closed or altered clip from reaching the next one.
        SampleEditorFixture f;
        f.clip.slicePoints = {0, 2000, 4000};
        f.editor.reloadContent();
        std::vector<std::vector<int>> reported;
        f.editor.onSliceMarkersChanged = [&] (auto, const std::vector<int>& m) { reported.push_back (m); };
        auto& view = f.editor.getWaveformView();
        view.setSliceSelectMode (true);
        // The press takes the last marker, 4000 at 0.5 s, which is gone once the list is cut to
        // {0}. Both x values are worked out before the change, while the view still shows the
        // first clip.
        const float x = view.secondsToX (0.5), to = view.secondsToX (0.6);
        view.mouseDown (mouseEventOn (view, {x, 50.0f}, juce::ModifierKeys::leftButtonModifier));
        // Without this check the test could pass with no marker ever grabbed, since nothing would
        // be reported then either.
        ASSERT_EQ (view.getDragMode(), dragSliceMarker);
        change (f);
        view.mouseDrag (dragEventOn (view, {x, 50.0f}, {to, 50.0f}, juce::ModifierKeys::leftButtonModifier));
        view.mouseUp (dragEventOn (view, {x, 50.0f}, {to, 50.0f}));
        EXPECT_TRUE (reported.empty());
        EXPECT_EQ (view.getDragMode(), dragNone);
    }
}

// The hover report is (-1, -1) once the pointer leaves, and while there is no audio.
TEST (SampleHandleDrag, TheHoverReportIsMinusOneWhenThePointerLeavesOrThereIsNoAudio)
{
    SampleEditorFixture f;
    auto& view = f.editor.getWaveformView();
    std::vector<std::pair<double, double>> hovers;
    // The view may already have a hover handler, so the recording one keeps it and calls it on,
    // leaving the editor's own reaction in place.
    auto inner = view.onHover;
    view.onHover = [&] (double seconds, double value)
    {
        hovers.emplace_back (seconds, value);
        if (inner)
            inner (seconds, value);
    };
    view.mouseMove (mouseEventOn (view, {view.secondsToX (0.5), 50.0f}));
    ASSERT_EQ (hovers.size(), 1u);
    EXPECT_NEAR (hovers[0].first, 0.5, 0.01);
    view.mouseExit (mouseEventOn (view, {-5.0f, 50.0f}));
    ASSERT_EQ (hovers.size(), 2u);
    EXPECT_EQ (hovers[1], std::make_pair (-1.0, -1.0));

    f.editor.setContent (0);
    // The pointer is inside the view this time, so the -1 pair comes from the missing audio and
    // not from the position.
    view.mouseMove (mouseEventOn (view, {100.0f, 50.0f}));
    ASSERT_EQ (hovers.size(), 3u);
    EXPECT_EQ (hovers[2], std::make_pair (-1.0, -1.0));
}
