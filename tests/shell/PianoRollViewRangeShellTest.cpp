// The piano roll's view range in the running window, over a project written
// here: notes that grow the content widen the loop bar and the scroll range,
// and the control server's focus frames the notes once the roll has a width.

#include "editors/PianoRollContainer.h"
#include "shell/ProjectWindowFixture.h"
#include "store/actions/ClipDataActions.h"
#include "store/actions/SelectionTransportProjectActions.h"
#include "widgets/PoppableTabSet.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String project = R"({
  "version": 1, "projectTitle": "Longer", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 700, "nextTrackId": 30,
  "tracks": [
    {"trackId": 27, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [655, 688]}],
  "contents": [
    {"id": 655, "trackIndex": 0, "type": 0, "name": "Riff", "startBeat": 4.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 64, "start": 1.0, "duration": 2.0, "velocity": 90}]},
    {"id": 688, "trackIndex": 0, "type": 0, "name": "Late", "startBeat": 20.0, "lengthBeats": 8.0, "lengthIsManual": true,
     "notesData": [{"note": 62, "start": 5.0, "duration": 2.0, "velocity": 90}]}]
})";

class PianoRollViewRange : public VirodadTest::ProjectWindowFixture
{
protected:
    // The roll's own horizontal bar, a child of the container.
    static juce::ScrollBar* horizontalBar (juce::Component& container)
    {
        for (auto* child : container.getChildren())
            if (auto* bar = dynamic_cast<juce::ScrollBar*> (child); bar != nullptr && !bar->isVertical())
                return bar;
        return nullptr;
    }
};

TEST_F (PianoRollViewRange, NotesPastTheContentWidenTheLoopBarAndTheScrollRange)
{
    ASSERT_TRUE (openWindow (project));
    VirodadStore::SelectContentAction select;
    select.contentId = 655;
    shell->getStore().dispatch (select);
    shell->selectBottomTabByName ("Content");
    auto& container = shell->getPianoRoll();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return container.getContent() == 655 && container.isShowing(); }, 5000));
    auto& roll = container.getRoll();
    auto* bar = horizontalBar (container);
    ASSERT_NE (bar, nullptr);
    const double before = roll.getContentLength();
    EXPECT_DOUBLE_EQ (before, 32.0) << "eight bars at least";

    // A note ending in bar 12 (beat 46) makes the content twelve bars long.
    auto notes = juce::JSON::parse (R"([{"note": 64, "start": 1.0, "duration": 2.0, "velocity": 90},
                                         {"note": 67, "start": 44.0, "duration": 2.0, "velocity": 90}])");
    shell->getStore().dispatch (VirodadStore::SetContentNotesAction{655, notes,
                                                                    VirodadStore::makeActionUndoInfo ("Edit notes", true, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return roll.getContentLength() > before; }, 3000));
    EXPECT_DOUBLE_EQ (roll.getContentLength(), 48.0);
    pumpMessages (5);
    EXPECT_EQ (container.getLoopBar().getWidth(), roll.getWidth()) << "the loop bar kept the old content's width";
    EXPECT_EQ ((int) bar->getMaximumRangeLimit(), roll.getWidth()) << "the scroll range kept the old content";
    screenshot ("piano-roll-longer-content");
}
// Asked while another tab hides the roll, the focus is kept for the roll's
// layout: the notes' span (beats 5..7) fills half the width, centred.
TEST_F (PianoRollViewRange, TheControlServersFocusFramesTheNotesOnceTheRollHasAWidth)
{
    ASSERT_TRUE (openWindow (project));
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));
    pumpMessages (5);
    auto& container = shell->getPianoRoll();
    const auto reply = shell->executeControlCommand ("ui.pianoRoll.focusNotes",
                                                     juce::JSON::parse (R"({"contentId": 688, "fraction": 0.5})"));
    EXPECT_FALSE (reply.hasProperty ("error")) << juce::JSON::toString (reply);
    // The loaded project left no "Content" tab in the bar: the control
    // client asks for it by name, which puts it back and shows it.
    const auto shown = shell->executeControlCommand ("ui.setBottomTab", juce::JSON::parse (R"({"name": "Content"})"));
    EXPECT_FALSE (shown.hasProperty ("error")) << juce::JSON::toString (shown);
    ASSERT_EQ (shell->getCurrentBottomTabName(), "Content");
    auto& viewport = container.getViewport();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return container.getContent() == 688 && container.isShowing() && viewport.getWidth() > 100; }, 5000));
    pumpMessages (5);
    auto& roll = container.getRoll();
    const double ppb = roll.getHorizontalZoom() * 50.0;
    EXPECT_EQ (viewport.getViewPositionX(), juce::roundToInt (ppb * 4.0)) << "the notes are not centred";
    // Two beats are half the notes' area right of the keys.
    const double keys = viewport.getWidth() - ppb * 4.0;
    EXPECT_GT (keys, 0.0);
    EXPECT_LT (keys, 120.0) << "the span does not fill half the width: " << ppb << " in " << viewport.getWidth() << " at " << viewport.getViewPositionX();
    screenshot ("piano-roll-focus-notes");
}
} // namespace
