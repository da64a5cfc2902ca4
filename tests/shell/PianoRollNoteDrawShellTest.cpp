// A click on empty space in the running window's piano roll draws a note on
// the nearest grid line, as every other pointer-to-beat conversion of the
// roll snaps, and records it as one "Add note" step.

#include "editors/PianoRollComponent.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using Roll = Virodad::PianoRollComponent;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Draw", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 610, "nextTrackId": 400,
  "tracks": [{"trackId": 377, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub", "contentIds": [604]}],
  "contents": [{"id": 604, "trackIndex": 0, "type": 0, "name": "Chords", "startBeat": 0.0, "lengthBeats": 16.0,
                "lengthIsManual": true, "notesData": [{"note": 40, "start": 0.0, "duration": 1.0, "velocity": 90}]}]
})";

class PianoRollNoteDraw : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (PianoRollNoteDraw, AClickDrawsOnTheNearestGridLineAsOneAddNoteStep)
{
    ASSERT_TRUE (openFirstClipInPianoRoll (project, 604));
    auto& roll = shell->getPianoRoll().getRoll();
    roll.setTool (Roll::multiTool);
    const double step = roll.gridStepBeats();
    ASSERT_GT (step, 0.0);
    auto* view = roll.findParentComponentOfClass<juce::Viewport>();
    const auto shown = view != nullptr ? roll.getLocalArea (view, view->getLocalBounds()) : roll.getLocalBounds();
    // 0.7 of a step past a grid line that lies inside the shown part of the roll.
    const double firstLine = std::ceil ((shown.getX() + 80 - Roll::keyboardWidth) / roll.pixelsPerBeat() / step) * step;
    const double pointerBeat = firstLine + 0.7 * step;
    const float x = (float) (Roll::keyboardWidth + pointerBeat * roll.pixelsPerBeat());
    const float y = shown.getY() + shown.getHeight() * 0.3f;
    const int pitch = roll.pitchForY (y);
    const auto notesBefore = roll.getNotes().size();
    clickAt (roll, {x, y});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getNotes().size() == notesBefore + 1; }, 2000));
    const auto& added = roll.getNotes().back();
    EXPECT_EQ (added.pitch, pitch);
    EXPECT_NEAR (added.start, firstLine + step, 1e-9) << "the pointer was at " << pointerBeat;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getUndoLabels()[0] == "Add note"; }, 2000))
        << shell->getStore().getUndoLabels()[0];
}
} // namespace
