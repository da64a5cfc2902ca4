// The tempo lane in the running window: a hovered point shows its tempo
// beside it, and the curve stops where the song's content ends.

#include "arrangement/view/RulerLaneStack.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

// The last tempo point is at beat 8, but the clip runs from beat 2 for 10 beats, to beat 12. The
// curve therefore has a stretch after its last point, from 8 to 12, where it stays at 130 BPM.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Tempo", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4,
    "tempoPoints": [{"beat": 0.0, "bpm": 120.0}, {"beat": 8.0, "bpm": 130.0}]},
  "nextContentId": 90, "nextTrackId": 70,
  "tracks": [{"trackId": 61, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [83]}],
  "contents": [{"id": 83, "trackIndex": 0, "type": 0, "name": "Line", "startBeat": 2.0, "lengthBeats": 10.0,
                "lengthIsManual": true, "notesData": [{"note": 60, "start": 0.0, "duration": 2.0, "velocity": 90}]}]
})";

class TempoLaneInWindow : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openWindow (project));
        // The menu item toggles the lane, so it is chosen only when the lane is hidden.
        if (! shell->isLaneVisible (RulerLaneStack::tempoRow))
            chooseMenuItem (2, "Tempo"); // View > Lanes > Tempo
        pumpMessages (5);
    }

    TempoLane& lane() { return shell->getArrangementPanel().getRulerLanes().tempo; }
    double ppb() { return shell->getArrangementPanel().getPixelsPerBeat(); }
    // Drawn at scale 1, so a pixel of the image has the same coordinates as a point of the lane.
    juce::Image snapshot() { return lane().createComponentSnapshot (lane().getLocalBounds(), true, 1.0f); }

    // Counts nearly white pixels, with red, green and blue all above 0xd0: (209, 209, 209) counts,
    // (208, 255, 255) does not. The right and bottom edges are excluded.
    static int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 0xd0 && c.getGreen() > 0xd0 && c.getBlue() > 0xd0)
                    ++count;
        return count;
    }
};

TEST_F (TempoLaneInWindow, AHoveredPointShowsItsTempoAndTheCurveStopsAtTheContentsEnd)
{
    ASSERT_TRUE (lane().isShowing());
    ASSERT_GE (lane().getHeight(), 30) << "tall enough for the value label";
    float y = 0.0f;
    // Fills y with the row of 130 BPM; a false result means the lane has no place for that tempo.
    ASSERT_TRUE (lane().bpmToY (130.0, y)) << lane().minBpmText() << ".." << lane().maxBpmText();
    const float x = (float) (8.0 * ppb());
    // Right of the point, over the whole lane height: where the label goes.
    const juce::Rectangle<int> beside ((int) x + 7, 0, 60, lane().getHeight());

    // Taken before the pointer moves in, so that the label is the difference between the two
    // images.
    const auto before = snapshot();
    pointer (lane(), {x, y}, {});
    pumpMessages (2);
    // With four beats to a bar, beat 8 comes after two full bars: bar 3, beat 1.
    ASSERT_EQ (lane().getTooltip(), "130 BPM at bar 3.1") << "the point is hovered";
    const auto hovered = snapshot();
    EXPECT_GT (brightPixels (hovered, beside), brightPixels (before, beside) + 10) << "the label's text is drawn";
    screenshotOf (lane(), "tempo_lane_hovered_point", 2.0f);

    // The clip ends at beat 12: the curve and its fill run to there, not beyond.
    const auto at = [&] (double beat, int row) { return hovered.getPixelAt ((int) (beat * ppb()), row); };
    // Both probes lie after the last point, where the curve is level, so one row serves for both.
    // Each compares that row with row 3 in the same column: they differ at beat 10.5, inside the
    // content, and match at 14.5, beyond its end at 12.
    const int curveRow = juce::roundToInt (y);
    EXPECT_NE (at (10.5, curveRow), at (10.5, 3)) << "the curve is drawn before the content's end";
    EXPECT_EQ (at (14.5, curveRow), at (14.5, 3)) << "nothing is drawn after it";
}
} // namespace
