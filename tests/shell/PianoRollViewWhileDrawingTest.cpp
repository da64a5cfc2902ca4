// The piano roll's view in the running window: it keeps still while notes are
// drawn into a new clip, so each note lands where it was aimed, and a clip
// opens with its notes in view.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollComponent.h"
#include "editors/beats/BeatsGridGeometry.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Roll", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 30,
  "tracks": [
    {"trackId": 21, "index": 0, "type": 0, "name": "Empty Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 27, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "robot",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [33]}],
  "contents": [
    {"id": 33, "trackIndex": 1, "type": 0, "name": "Phrase", "startBeat": 4.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 0.5, "velocity": 100},
                   {"note": 63, "start": 0.5, "duration": 0.5, "velocity": 90},
                   {"note": 67, "start": 1.0, "duration": 1.0, "velocity": 105},
                   {"note": 65, "start": 2.0, "duration": 2.0, "velocity": 95}]}]
})";

class PianoRollViewWhileDrawing : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override { ASSERT_TRUE (openWindow (project)); }

    TrackLaneComponent* lane (int track)
    {
        return shell->getArrangementPanel().getLane (track);
    }
    Virodad::PianoRollComponent& roll() { return shell->getPianoRoll().getRoll(); }
    // The lowest and highest pitch whose whole row is in view.
    std::pair<int, int> visiblePitches()
    {
        const auto area = shell->getPianoRoll().getViewport().getViewArea();
        return {roll().pitchForY (area.getBottom() - roll().rowHeight()) + 0, roll().pitchForY (area.getY() + roll().rowHeight())};
    }
    juce::Point<float> laneSpot (int track, double beat)
    {
        auto* l = lane (track);
        return {(float) (beat * shell->getArrangementPanel().getPixelsPerBeat()) + 3.0f, l->getHeight() * 0.5f};
    }
};

TEST_F (PianoRollViewWhileDrawing, EightNotesDrawnIntoANewClipLandOnThePitchesAimedAt)
{
    // A new clip, by a double click on the empty lane; the roll shows it.
    doubleClickAt (*lane (0), laneSpot (0, 0.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() != 0 && roll().isShowing(); }, 5000));
    pumpMessages (20);
    const auto clipId = shell->getPianoRoll().getContent();
    // The pencil, as a new user picks it from the roll's toolbar.
    click (shell->getPianoRoll().getToolButton (Virodad::PianoRollComponent::pencilTool));
    ASSERT_EQ (roll().getTool(), (int) Virodad::PianoRollComponent::pencilTool);
    ASSERT_TRUE (roll().getNotes().empty());

    // Aimed from the view as it first shows: C D E F G F E D around the middle of what is in
    // view, one after the other (a new note is two beats long here), past the clip's end too.
    const auto [low, high] = visiblePitches();
    const int c = ((low + high) / 2 / 12) * 12;
    ASSERT_GE (c, low);
    ASSERT_LE (c + 7, high);
    const int tune[] = {0, 2, 4, 5, 7, 5, 4, 2};
    std::vector<juce::Point<float>> aims;
    for (int i = 0; i < 8; ++i)
        aims.push_back (window.getLocalPoint (&roll(), roll().notePoint (c + tune[i], 2.0 * i + 0.1).toFloat()));
    const auto viewBefore = shell->getPianoRoll().getViewport().getViewPosition();
    const auto zoomBefore = std::make_pair (roll().getHorizontalZoom(), roll().getVerticalZoom());
    screenshot ("roll_drawing_before");

    for (const auto& at : aims)
    {
        clickAt (window, at);
        pumpMessages (20);
    }
    screenshot ("roll_drawing_after");
    EXPECT_EQ (shell->getPianoRoll().getViewport().getViewPosition(), viewBefore) << "the view kept still";
    EXPECT_EQ (std::make_pair (roll().getHorizontalZoom(), roll().getVerticalZoom()), zoomBefore);
    const auto* stored = shell->getStore().getState().findContent (clipId);
    ASSERT_NE (stored, nullptr);
    juce::Array<int> pitches;
    for (const auto& n : *stored->notesData.getArray())
        pitches.add ((int) n["note"]);
    juce::Array<int> aimed;
    for (int step : tune)
        aimed.add (c + step);
    EXPECT_EQ (pitches, aimed);
}

TEST_F (PianoRollViewWhileDrawing, AClipOpensWithItsNotesInView)
{
    screenshot ("roll_open_before");
    doubleClickAt (*lane (1), laneSpot (1, 5.0));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 33 && roll().isShowing(); }, 5000));
    pumpMessages (40);
    screenshot ("roll_open_after");
    const auto [low, high] = visiblePitches();
    EXPECT_LE (low, 60);
    EXPECT_GE (high, 67) << "shown " << low << ".." << high;
}
} // namespace
