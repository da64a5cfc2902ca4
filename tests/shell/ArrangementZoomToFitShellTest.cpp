// The arrangement's zoom-to-fit button in the running window: it goes back
// only from the fit it made; once another clip is selected it fits that one.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/GlyphButtons.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String project = R"({
  "version": 1, "projectTitle": "Frames", "global": {"bpm": 128.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 820, "nextTrackId": 40,
  "tracks": [
    {"trackId": 31, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [811, 805]}],
  "contents": [
    {"id": 811, "trackIndex": 0, "type": 0, "name": "Early", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 40, "start": 0.0, "duration": 1.0, "velocity": 100}]},
    {"id": 805, "trackIndex": 0, "type": 0, "name": "Late", "startBeat": 60.0, "lengthBeats": 16.0, "lengthIsManual": true,
     "notesData": [{"note": 43, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})";

class ArrangementZoomToFit : public VirodadTest::ProjectWindowFixture
{
protected:
    TracksArrangementPanel* panel = nullptr;

    void clickClip (double beat)
    {
        auto& lane = *panel->getLane (0);
        clickAt (lane, {(float) (beat * panel->getPixelsPerBeat()) - (float) lane.getX(), lane.getHeight() * 0.5f});
        pumpMessages (5);
    }
    // The beats the lanes show now.
    juce::Range<double> shownBeats() const
    {
        const double ppb = panel->getPixelsPerBeat();
        const int x = panel->getScrollX(), width = panel->getLanesViewport().getMaximumVisibleWidth();
        return {x / ppb, (x + width) / ppb};
    }
};

TEST_F (ArrangementZoomToFit, ASecondPressGoesBackOnlyWhileTheFittedClipsAreTheSame)
{
    ASSERT_TRUE (openWindow (project));
    panel = &shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel->getLane (0) != nullptr && panel->getLane (0)->isShowing(); }, 5000));
    pumpMessages (10);
    auto* button = find<Virodad::ZoomToFitButton>();
    ASSERT_NE (button, nullptr);

    const double startPpb = panel->getPixelsPerBeat();
    clickClip (5.0);
    click (*button);
    pumpMessages (5);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_TRUE (shownBeats().contains ({4.0, 8.0})) << shownBeats().getStart() << ".." << shownBeats().getEnd();
    EXPECT_FALSE (shownBeats().contains (70.0)) << "only the selected clip is framed";

    // A click beside the clip drops the selection: the fit no longer stands,
    // and the button frames the whole song instead of going back.
    clickClip (3.9);
    ASSERT_FALSE (panel->getLane (0)->getClips()[0].selected || panel->getLane (0)->getClips()[1].selected);
    EXPECT_FALSE (button->getToggleState()) << "the view of the first fit, but nothing is selected now";
    click (*button);
    pumpMessages (5);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_TRUE (shownBeats().contains ({4.0, 76.0})) << shownBeats().getStart() << ".." << shownBeats().getEnd();
    EXPECT_NE (panel->getPixelsPerBeat(), startPpb);

    // Pressed again on that view, it goes back to the clip's frame it came from.
    click (*button);
    pumpMessages (5);
    EXPECT_FALSE (button->getToggleState());
    EXPECT_FALSE (shownBeats().contains (70.0));
}
} // namespace
