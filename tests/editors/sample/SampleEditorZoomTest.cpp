#include "editors/sample/SampleEditorFixture.h"
#include "editors/sample/SampleZoom.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

using namespace VirodadTest;
namespace Zoom = Virodad::SampleZoom;

TEST (SampleZoom, StripPositionsMapOntoTheFitAndTheMaximum)
{
    struct Case
    {
        double strip, fit, zoom;
    };
    const Case cases[] = {
        {0.0, 0.5, 0.5},           // the left end is the fit
        {1.0, 0.5, 1000.0},        // the right end the maximum
        {0.5, 1.0, std::sqrt (1000.0)}, // log scale between them
        {-3.0, 2.0, 2.0},          // clamped
        {1.0, 2000.0, 2000.0},     // a fit above the maximum wins
        {0.0, 1.0e-9, 1.0e-6},     // the fit is clamped for the scale, never shown below
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (Zoom::zoomForStrip (c.strip, c.fit), c.zoom, c.zoom * 1.0e-9) << c.strip << " " << c.fit;
        if (c.strip >= 0.0 && c.strip <= 1.0 && c.fit < 500.0 && c.fit > 1.0e-6)
        {
            EXPECT_NEAR (Zoom::stripForZoom (c.zoom, c.fit), c.strip, 1.0e-9);
        }
    }
    EXPECT_DOUBLE_EQ (Zoom::fitZoom (10.0, 1000), 1.0);
    EXPECT_DOUBLE_EQ (Zoom::fitZoom (0.0, 1000), 1.0);
    EXPECT_DOUBLE_EQ (Zoom::clampScroll (9.5, 10.0, 10.0, 1000), 9.0); // 1 s shown
    EXPECT_DOUBLE_EQ (Zoom::clampScroll (-1.0, 10.0, 10.0, 1000), 0.0);
    EXPECT_DOUBLE_EQ (Zoom::clampScroll (3.0, 10.0, 0.5, 1000), 0.0); // all of it fits
}

TEST (SampleEditorZoom, ANewClipFitsAndTheStripZoomsFromThere)
{
    SampleEditorFixture f;
    f.editor.setSize (1000, 300);
    auto& viewport = f.editor.getWaveViewport();
    const double fit = f.editor.getFitZoom();
    EXPECT_NEAR (fit, viewport.getWidth() / 100.0, 1.0e-9); // one second across the view
    EXPECT_TRUE (f.editor.isAutoFit());
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), fit);
    auto range = f.editor.getWaveformView().getVisibleRange();
    EXPECT_NEAR (range.first, 0.0, 1.0e-9);
    EXPECT_NEAR (range.second, 1.0, 1.0e-9);

    f.editor.getZoomStrip().setValue (1.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), 1000.0);
    EXPECT_FALSE (f.editor.isAutoFit());
    range = f.editor.getWaveformView().getVisibleRange();
    EXPECT_NEAR (range.second - range.first, viewport.getWidth() / 100000.0, 1.0e-9);
    EXPECT_NEAR ((range.first + range.second) * 0.5, 0.5, 1.0e-6) << "zoomed about the middle";

    // The scroll bar moves what is shown, the ruler follows it.
    f.editor.getScrollBar().setCurrentRangeStart (0.25, juce::sendNotificationSync);
    EXPECT_NEAR (f.editor.getWaveformView().getVisibleRange().first, 0.25, 1.0e-9);
    EXPECT_EQ (f.editor.getLoopBar().leftInset, -(int)std::llround (0.25 * 100000.0));

    f.editor.handleZoomBarMenu (1); // Reset: 1 px per 10 ms, also when the clip's fit is larger
    ASSERT_GT (fit, 1.0);
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), 1.0);
    EXPECT_FALSE (f.editor.isAutoFit());
    EXPECT_DOUBLE_EQ (f.editor.getScrollSeconds(), 0.0);
    f.editor.getZoomStrip().setValue (0.7, juce::sendNotificationSync);
    f.editor.handleZoomBarMenu (2); // Fit to view
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), fit);
    EXPECT_TRUE (f.editor.isAutoFit());
    // The strip starts at the minimum zoom (a tenth here), so the fit sits inside it.
    EXPECT_NEAR (f.editor.getZoomStrip().getValue(), std::log (fit / 0.1) / std::log (1000.0 / 0.1), 1.0e-9);
    f.editor.getZoomStrip().setValue (0.0, juce::sendNotificationSync);
    EXPECT_NEAR (f.editor.getZoom(), 0.1, 1.0e-12);
    f.editor.handleZoomBarMenu (2);

    // While the fit holds a resize fits again; once zoomed by hand it does not.
    f.editor.setSize (500, 300);
    EXPECT_NEAR (f.editor.getZoom(), f.editor.getFitZoom(), 1.0e-12);
    f.editor.getZoomStrip().setValue (0.5, juce::sendNotificationSync);
    const double zoomed = f.editor.getZoom();
    f.editor.setSize (800, 300);
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), zoomed);
}

TEST (SampleEditorZoom, ZoomToSelectionTogglesBackToTheViewBefore)
{
    SampleEditorFixture f;
    f.editor.setSize (1000, 300);
    f.editor.getZoomStrip().setValue (0.2, juce::sendNotificationSync);
    const double zoomBefore = f.editor.getZoom(), scrollBefore = f.editor.getScrollSeconds();
    f.select (0.5, 0.75);
    auto& button = f.editor.getZoomToFitButton();
    EXPECT_FALSE (button.getToggleState());

    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const auto width = f.editor.getWaveViewport().getWidth();
    EXPECT_NEAR (f.editor.getZoom(), width / 25.0, 1.0e-9); // 0.25 s across the width
    EXPECT_NEAR (f.editor.getScrollSeconds(), 0.5, 1.0e-9);
    EXPECT_TRUE (button.getToggleState());

    // Another selection ends the toggle's hold: a click zooms to the new one.
    f.select (0.1, 0.2);
    EXPECT_FALSE (button.getToggleState());
    f.select (0.5, 0.75);
    EXPECT_TRUE (button.getToggleState());

    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), zoomBefore);
    EXPECT_DOUBLE_EQ (f.editor.getScrollSeconds(), scrollBefore);
    EXPECT_FALSE (button.getToggleState());

    // Without a selection the button fits the whole clip.
    f.select (-1.0, -1.0);
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), f.editor.getFitZoom());
    EXPECT_TRUE (f.editor.isAutoFit());
}

TEST (SampleEditorZoom, TheRulerAndReadOutFollowTheProjectMeter)
{
    SampleEditorFixture f;
    f.clip.startBeat = 3.0;
    f.editor.projectTempoProvider = [] { return 60.0; };
    f.editor.beatsPerBarProvider = [] { return 3; };
    const auto ruler = f.editor.makeTimeRuler();
    EXPECT_TRUE (ruler.enabled && ruler.showBars);
    EXPECT_DOUBLE_EQ (ruler.secondsPerBeat, 1.0);
    EXPECT_EQ (ruler.beatsPerBar, 3);
    EXPECT_DOUBLE_EQ (ruler.beatOffset, 3.0);
    f.editor.projectTempoProvider = nullptr;
    f.editor.beatsPerBarProvider = nullptr;
    EXPECT_DOUBLE_EQ (f.editor.makeTimeRuler().secondsPerBeat, 0.5); // 120 without a tempo
    EXPECT_EQ (f.editor.makeTimeRuler().beatsPerBar, 4);

    // 0.75 s at 60 BPM in 3/4 from beat 3: beat 3.75 is bar 2, beat 1.
    f.editor.projectTempoProvider = [] { return 60.0; };
    f.editor.beatsPerBarProvider = [] { return 3; };
    f.editor.setSize (834, 300); // an 800-px view: 0.75 s falls on a whole pixel
    auto& view = f.editor.getWaveformView();
    view.mouseMove (mouseEventOn (view, {view.secondsToX (0.75), 10.0f}));
    EXPECT_EQ (view.getHoverText(), "00:00:750 | 2.1 | #6000");
}

TEST (SampleEditorZoom, DraggingOnTheRulerSelectsAndSnapsAtTheEnd)
{
    SampleEditorFixture f;
    f.editor.getSnapSelector().setSelectedId (1, juce::sendNotificationSync); // off, so the ends stay exact
    std::vector<std::pair<double, double>> reported;
    f.editor.onLoopRangeChanged = [&] (double a, double b) { reported.emplace_back (a, b); };
    auto& bar = f.editor.getLoopBar();
    const float x0 = (float)(bar.leftInset + 0.2 * f.editor.getZoom() * 100.0);
    const float x1 = (float)(bar.leftInset + 0.6 * f.editor.getZoom() * 100.0);
    bar.mouseDown (mouseEventOn (bar, {x0, 5.0f}, juce::ModifierKeys::leftButtonModifier));
    bar.mouseDrag (dragEventOn (bar, {x0, 5.0f}, {x1, 5.0f}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (reported.empty()) << "nothing is reported while the drag runs";
    EXPECT_NEAR (f.editor.getSelection().first, 0.2, 0.01);
    bar.mouseUp (mouseEventOn (bar, {x1, 5.0f}));
    ASSERT_EQ (reported.size(), 1u);
    EXPECT_NEAR (reported[0].first, 0.2, 0.01);
    EXPECT_NEAR (reported[0].second, 0.6, 0.01);
    EXPECT_EQ (f.editor.getWaveformView().getSelection(), f.editor.getSelection());
}

TEST (SampleEditorZoom, TheWheelZoomsAboutThePointerAndShiftScrolls)
{
    SampleEditorFixture f;
    f.editor.setSize (1000, 300);
    auto& view = f.editor.getWaveformView();
    const double fit = f.editor.getFitZoom();
    const auto wheel = [&] (float dx, float dy, float x, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details{dx, dy, false, false, false};
        view.mouseWheelMove (mouseEventOn (view, {x, 50.0f}, mods), details);
    };
    const float quarter = view.getWidth() * 0.25f;
    const double anchorSeconds = view.xToSeconds (quarter);

    wheel (0.0f, 1.0f, quarter); // one notch up
    EXPECT_NEAR (f.editor.getZoom(), fit * 1.2, 1.0e-9);
    EXPECT_FALSE (f.editor.isAutoFit());
    EXPECT_NEAR (view.xToSeconds (quarter), anchorSeconds, 1.0e-6) << "the second under the pointer stays";
    wheel (0.0f, 3.0f, quarter); // a delta above one counts as one
    EXPECT_NEAR (f.editor.getZoom(), fit * 1.44, 1.0e-9);
    wheel (0.0f, -1.0f, quarter);
    wheel (0.0f, -1.0f, quarter);
    EXPECT_NEAR (f.editor.getZoom(), fit, 1.0e-9);
    // On out past the whole clip, down to the minimum zoom (a tenth for a short clip).
    for (int i = 0; i < 40; ++i)
        wheel (0.0f, -1.0f, quarter);
    EXPECT_NEAR (f.editor.getZoom(), 0.1, 1.0e-12) << "never below the minimum zoom";

    // Shift turns the vertical wheel into a scroll, never left of the start.
    f.editor.getZoomStrip().setValue (0.75, juce::sendNotificationSync);
    const double zoom = f.editor.getZoom();
    f.editor.setView (zoom, 0.2);
    wheel (0.0f, -0.5f, quarter, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (f.editor.getScrollSeconds(), 0.2 + 80.0 / (zoom * 100.0), 1.0e-9); // 0.5 x 160 px to the right
    EXPECT_DOUBLE_EQ (f.editor.getZoom(), zoom);
    for (int i = 0; i < 20; ++i) // 160 px a notch, far past the start
        wheel (0.0f, 1.0f, quarter, juce::ModifierKeys::shiftModifier);
    EXPECT_DOUBLE_EQ (f.editor.getScrollSeconds(), 0.0);
    // A sideways wheel scrolls without Shift too.
    wheel (-0.25f, 0.0f, quarter);
    EXPECT_NEAR (f.editor.getScrollSeconds(), 40.0 / (zoom * 100.0), 1.0e-9);
    // With Shift, Ctrl held as well, a sideways wheel scrolls the other way, as with Shift alone.
    wheel (-0.25f, 0.0f, quarter, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR (f.editor.getScrollSeconds(), 0.0, 1.0e-9);
    wheel (0.25f, 0.0f, quarter, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (f.editor.getScrollSeconds(), 40.0 / (zoom * 100.0), 1.0e-9);
}

TEST (SampleEditorZoom, AFitPendsOnlyWhileTheWholeClipIsInView)
{
    SampleEditorFixture f;
    f.editor.setSize (1000, 300);
    f.editor.getZoomStrip().setValue (0.5, juce::sendNotificationSync);
    f.editor.markFitPending();
    EXPECT_FALSE (f.editor.isAutoFit()) << "a zoom into the clip stays";
    f.editor.setView (f.editor.getFitZoom(), 0.0); // the whole clip, by hand
    EXPECT_FALSE (f.editor.isAutoFit());
    f.editor.markFitPending();
    EXPECT_TRUE (f.editor.isAutoFit());
    f.editor.setSize (600, 300);
    EXPECT_NEAR (f.editor.getZoom(), f.editor.getFitZoom(), 1.0e-12);
}

// "Fit to view" never zooms out past an hour across the view, fits a clip
// being recorded as if it were at least 15 s long, and a loop range counts
// whenever its end is at or after 0 and after its start.
TEST (SampleEditorZoomLimits, FitToViewAndTheLoopRange)
{
    struct Case
    {
        const char* name;
        int samples;
        double rate;
        bool recording;
        double seconds; // the length the fit is taken for
    };
    for (const auto& c : std::vector<Case>{
             {"a 2 s clip", 16000, 8000.0, false, 2.0},
             {"a 2 s clip being recorded", 16000, 8000.0, true, 15.0},
             {"a 2 h clip", 720000, 100.0, false, -1.0},
         })
    {
        SampleEditorFixture f (1);
        juce::AudioBuffer<float> audio (1, c.samples);
        audio.clear();
        f.clip.setSourceAudio (audio, c.rate);
        f.clip.rebuildProcessedAudio();
        f.clip.isRecording = c.recording;
        f.editor.reloadContent();
        f.editor.setView (f.editor.getWaveViewport().getZoom() * 4.0, 0.0);
        f.editor.handleZoomBarMenu (2); // "Fit to view"
        const int width = f.editor.getWaveViewport().getWidth();
        const double expected = c.seconds > 0.0 ? width / (c.seconds * 100.0) : width / 360000.0;
        EXPECT_NEAR (f.editor.getWaveViewport().getZoom(), expected, expected * 1e-9) << c.name;
        EXPECT_EQ (f.editor.getWaveViewport().getScrollSeconds(), 0.0) << c.name;
    }

    SampleEditorFixture f (1);
    for (const auto& [start, end, has] : std::vector<std::tuple<double, double, bool>>{
             {0.0, 1.0, true}, {-0.5, 1.0, true}, {-1.0, -1.0, false}, {0.5, 0.5, false}, {0.0, -1.0, false}})
    {
        f.editor.setLoopRange (start, end);
        EXPECT_EQ (f.editor.hasLoopRange(), has) << start << " .. " << end;
    }
}

// The container's own background: the browser's background, with the 32-px
// toolbar strip in the plug-in window's background.
TEST (SampleEditorZoomLimits, TheContainerPaintsTheBrowserBackgroundAndTheToolbarStrip)
{
    SampleEditorFixture f (1);
    juce::Image image (juce::Image::ARGB, f.editor.getWidth(), f.editor.getHeight(), true);
    {
        juce::Graphics g (image);
        f.editor.paint (g);
    }
    const auto& palette = ThemePalette::instance();
    EXPECT_EQ (image.getPixelAt (100, 31), palette.app.pluginWindow.background);
    EXPECT_EQ (image.getPixelAt (100, 0), palette.app.pluginWindow.background);
    EXPECT_EQ (image.getPixelAt (100, 32), palette.browser.background);
    EXPECT_EQ (image.getPixelAt (5, f.editor.getHeight() - 1), palette.browser.background);
}

// The scroll bar's step: an eighth of a second, or 8 px when that is more.
TEST (SampleEditorZoom, AScrollBarStepIsAnEighthOfASecondOrEightPixels)
{
    SampleEditorFixture f;
    f.editor.setSize (1000, 300);
    auto& bar = f.editor.getScrollBar();

    f.editor.getZoomStrip().setValue (1.0, juce::sendNotificationSync); // 100000 px a second
    ASSERT_DOUBLE_EQ (f.editor.getZoom(), 1000.0);
    f.editor.getScrollBar().setCurrentRangeStart (0.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (bar.getSingleStepSize(), 0.125);
    bar.moveScrollbarInSteps (1, juce::sendNotificationSync);
    EXPECT_NEAR (f.editor.getScrollSeconds(), 0.125, 1.0e-9);

    f.editor.getZoomStrip().setValue (0.0, juce::sendNotificationSync); // 10 px a second
    ASSERT_NEAR (f.editor.getZoom(), 0.1, 1.0e-12);
    EXPECT_NEAR (bar.getSingleStepSize(), 0.8, 1.0e-12);
}

// setZoom leaves the fit and holds the zoom between the minimum and 1000.
TEST (SampleEditorZoom, SetZoomClampsToTheMinimumAndTheMaximum)
{
    SampleEditorFixture f;
    f.editor.setSize (1000, 300);
    ASSERT_TRUE (f.editor.isAutoFit());
    struct Case
    {
        double asked, expected;
    };
    for (const auto c : {Case{1.0e-6, 0.1}, Case{2.5, 2.5}, Case{5000.0, 1000.0}})
    {
        f.editor.setZoom (c.asked);
        EXPECT_DOUBLE_EQ (f.editor.getZoom(), c.expected) << c.asked;
        EXPECT_FALSE (f.editor.isAutoFit());
    }
}
