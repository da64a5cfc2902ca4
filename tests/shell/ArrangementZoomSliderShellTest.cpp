// The arrangement's zoom slider in the running window: it says what it
// zooms, a drag zooms the lanes, a double click goes back to the default
// zoom of 20 pixels per beat, and a right click offers "Reset" and
// "Fit to view" without moving the slider; after a reset from far out the
// lanes are drawn wherever the view lands.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/WidgetLooks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::pumpMessages;

const juce::String project = R"({
  "version": 1, "projectTitle": "Zoom", "global": {"bpm": 96.0, "beatsPerBar": 3, "beatUnit": 4},
  "nextContentId": 9, "nextTrackId": 70,
  "tracks": [
    {"trackId": 64, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

ZoomBarSlider* zoomSliderIn (juce::Component& c)
{
    if (auto* s = dynamic_cast<ZoomBarSlider*> (&c); s != nullptr && s->isShowing())
        return s;
    for (auto* child : c.getChildren())
        if (auto* found = zoomSliderIn (*child))
            return found;
    return nullptr;
}

// The horizontal scroll bar of the lanes' zoom strip (the lanes viewport's own bars are not shown).
juce::ScrollBar* zoomScrollBarIn (juce::Component& c)
{
    for (auto* child : c.getChildren())
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (child); bar != nullptr && bar->isShowing() && ! bar->isVertical())
            return bar;
    return nullptr;
}

class ArrangementZoomSlider : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ArrangementZoomSlider, ItSaysWhatItZoomsAndADoubleClickGoesBackToTheDefault)
{
    ASSERT_TRUE (openWindow (project));
    pumpMessages (20);
    auto& panel = shell->getArrangementPanel();
    auto* slider = zoomSliderIn (panel);
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getTooltip(), "Horizontal zoom");
    EXPECT_NE (dynamic_cast<ZoomStripLookAndFeel*> (&slider->getLookAndFeel()), nullptr) << "drawn as a zoom strip";
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearBar);
    screenshotOf (*slider->getParentComponent(), "arrangementZoomStrip");

    const float y = (float) slider->getHeight() / 2.0f;
    press (*slider, {(float) slider->getWidth() * 0.5f, y});
    dragTo (*slider, {(float) slider->getWidth() - 2.0f, y});
    release (*slider, {(float) slider->getWidth() - 2.0f, y});
    time += 600;
    ASSERT_GT (panel.getPixelsPerBeat(), 100.0) << "the drag did not zoom in";

    doubleClickAt (*slider, {(float) slider->getWidth() - 2.0f, y});
    pumpMessages (5);
    EXPECT_NEAR (panel.getPixelsPerBeat(), 20.0, 1e-6);

    // A right click opens the zoom-bar menu and leaves the slider where it is.
    const double before = slider->getValue();
    clickAt (*slider, {(float) slider->getWidth() - 2.0f, y}, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openMenuItem ("Fit to view") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    auto texts = openMenuTexts(); // the menu bar's titles come first
    texts.removeRange (0, texts.indexOf ("Reset"));
    EXPECT_EQ (texts, juce::StringArray ({"Reset", "Fit to view"})) << openMenuTexts().joinIntoString ("|");
    EXPECT_DOUBLE_EQ (slider->getValue(), before);
    ASSERT_TRUE (chooseOpenMenuItem ("Fit to view"));
    pumpMessages (10);
    // An empty song shows 64 beats when fitted.
    EXPECT_NEAR (panel.getPixelsPerBeat() * 64.0, panel.getLanesViewport().getMaximumVisibleWidth(), 1.0);
    EXPECT_EQ (panel.getLanesViewport().getViewPositionX(), 0);

    // Zoomed in again, the scroll bar shows; its right click offers the same menu.
    press (*slider, {(float) slider->getWidth() * 0.5f, y});
    dragTo (*slider, {(float) slider->getWidth() - 2.0f, y});
    release (*slider, {(float) slider->getWidth() - 2.0f, y});
    time += 600;
    pumpMessages (10);
    auto* barFound = zoomScrollBarIn (panel);
    ASSERT_NE (barFound, nullptr);
    auto& bar = *barFound;
    clickAt (bar, bar.getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([] { return openMenuItem ("Reset") != nullptr; }, 3000));
    ASSERT_TRUE (chooseOpenMenuItem ("Reset"));
    pumpMessages (10);
    EXPECT_NEAR (panel.getPixelsPerBeat(), 20.0, 1e-6);
}

// Two tracks in 4/4, ids unlike the program's own; the clip lies far into the
// song, where a reset from the farthest zoom keeps the view's centre.
const juce::String farSong = R"({
  "version": 1, "projectTitle": "Far", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 80, "nextTrackId": 40,
  "tracks": [
    {"trackId": 33, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [71]},
    {"trackId": 12, "index": 1, "type": 0, "name": "Pad", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": [{"id": 71, "trackIndex": 0, "type": 0, "name": "Far Chords", "startBeat": 430.0, "lengthBeats": 16.0,
                "lengthIsManual": true, "notesData": [{"note": 60, "start": 0.0, "duration": 16.0, "velocity": 90}]}]
})";

TEST_F (ArrangementZoomSlider, AResetFromTheFarthestZoomDrawsTheLanesWhereTheViewLands)
{
    ASSERT_TRUE (openWindow (farSong));
    pumpMessages (20);
    auto& panel = shell->getArrangementPanel();
    auto* slider = zoomSliderIn (panel);
    ASSERT_NE (slider, nullptr);
    const float y = (float) slider->getHeight() / 2.0f;
    press (*slider, {(float) slider->getWidth() * 0.5f, y});
    dragTo (*slider, {1.0f, y});
    release (*slider, {1.0f, y});
    time += 600;
    pumpMessages (5);
    ASSERT_NEAR (panel.getPixelsPerBeat(), 1.25, 1e-6) << "not at the farthest zoom";

    doubleClickAt (*slider, {1.0f, y});
    pumpMessages (10);
    ASSERT_NEAR (panel.getPixelsPerBeat(), 20.0, 1e-6);
    auto& viewport = panel.getLanesViewport();
    const auto view = viewport.getViewArea();
    screenshot ("arrangement_zoom_reset_from_far");
    const double firstBeat = view.getX() / 20.0, lastBeat = view.getRight() / 20.0;
    ASSERT_LT (firstBeat, 438.0) << "the view left the clip: " << firstBeat << ".." << lastBeat;
    ASSERT_GT (lastBeat, 438.0) << "the view left the clip: " << firstBeat << ".." << lastBeat;

    // Every row's lane spans the whole view, and every bar in view is painted as a lane.
    const auto picture = viewport.getViewedComponent()->createComponentSnapshot (view, true, 1.0f);
    const auto empty = ThemePalette::instance().app.tracks.laneBgDark;
    for (int track : {0, 1})
    {
        SCOPED_TRACE ("track " + juce::String (track));
        auto* lane = panel.getLane (track);
        ASSERT_NE (lane, nullptr);
        EXPECT_LE (lane->getX(), view.getX());
        EXPECT_GE (lane->getRight(), view.getRight());
        const int rowY = lane->getY() + lane->getHeight() - 4 - view.getY();
        for (int bar = (int) std::ceil (firstBeat / 4.0); bar * 4.0 < lastBeat; ++bar)
        {
            const int x = juce::roundToInt ((bar * 4.0 + 1.5) * 20.0) - view.getX();
            if (x >= 0 && x < picture.getWidth())
            {
                EXPECT_NE (picture.getPixelAt (x, rowY), empty) << "bar " << bar + 1 << " left unpainted";
            }
        }
    }
    // The clip in view is drawn in its lane.
    auto* keys = panel.getLane (0);
    const int clipX = juce::roundToInt (438.0 * 20.0) - view.getX();
    const auto clipPixel = picture.getPixelAt (clipX, keys->getY() + keys->getHeight() / 2 - view.getY());
    const auto lanePixel = picture.getPixelAt (juce::roundToInt (450.0 * 20.0) - view.getX(),
                                               keys->getY() + keys->getHeight() / 2 - view.getY());
    EXPECT_NE (clipPixel, empty) << "no clip drawn at beat 438";
    EXPECT_NE (clipPixel, lanePixel) << "the clip looks like its empty lane";
}
} // namespace
