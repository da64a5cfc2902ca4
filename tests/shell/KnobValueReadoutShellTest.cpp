// A knob of the running window, dragged, names its value in the status line,
// which holds it while the drag goes on.

#include "shell/MainToolbar.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Levels", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 70,
  "tracks": [
    {"trackId": 61, "index": 0, "type": 1, "name": "Vox", "effectOutputBusTargets": [0],
     "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class KnobValueReadout : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (KnobValueReadout, DraggingTheMasterVolumeKnobNamesItsValueInTheStatusLine)
{
    ASSERT_TRUE (openWindow (project));
    auto& knob = shell->getToolbar().masterVolumeKnob;
    ASSERT_TRUE (knob.isShowing());
    auto& status = shell->getStatusLabel();
    pumpMessages (10);
    // The readout must not be there before the drag, or the later checks could pass on old text.
    ASSERT_FALSE (status.getText().startsWith ("Main volume")) << status.getText();

    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    press (knob, centre);
    std::vector<juce::String> shown;
    // Six moves of 8 pixels each end 48 pixels below the centre, and y grows downwards, so the
    // knob turns down.
    for (int step = 1; step <= 6; ++step)
    {
        dragTo (knob, centre + juce::Point<float> (0.0f, 8.0f * (float) step));
        pumpMessages (2);
        // Texts are gathered during the drag and judged after the release, so each entry is what
        // the line showed while the button was held.
        shown.push_back (status.getText());
    }
    release (knob, centre + juce::Point<float> (0.0f, 48.0f));
    ASSERT_LT (knob.getValue(), 0.99) << "the drag did not turn the knob down";
    for (const auto& text : shown)
    {
        EXPECT_TRUE (text.startsWith ("Main volume: ")) << text;
        EXPECT_TRUE (text.endsWith (" dB")) << text;
    }
    EXPECT_NE (shown.front(), shown.back()) << "the line did not follow the drag";
    // The expected text comes from the knob's own formatter at its final value, trimmed, so the
    // line and the knob must agree.
    EXPECT_EQ (status.getText(), "Main volume: " + knob.getTextFromValue (knob.getValue()).trim());

    // Held past the clock's next status update.
    const auto last = status.getText();
    // The predicate never holds, so the message loop runs for the full 1000 ms instead of
    // returning early.
    pumpMessagesUntil ([] { return false; }, 1000);
    EXPECT_EQ (status.getText(), last);
}
} // namespace
