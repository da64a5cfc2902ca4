// Several automation points of a track lane in the running window, over a
// project written here: Ctrl-clicks gather points, a drag of one moves them
// all in one step, a right click on one deletes them all, and a Ctrl-drag
// over empty lane space gathers what its band covers.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Swells", "nextContentId": 310, "nextTrackId": 905,
  "global": {"bpm": 90.0, "beatsPerBar": 4, "beatUnit": 4},
  "tracks": [
    {"trackId": 904, "index": 0, "type": 1, "name": "Pad", "volume": 0.7,
     "automationVisible": true, "visibleAutomationParam": "volume",
     "automationLanes": [
       {"parameterId": "volume", "enabled": true,
        "points": [{"value": 0.2, "beatPosition": 1.0}, {"value": 0.5, "beatPosition": 3.0},
                   {"value": 0.6, "beatPosition": 5.0}, {"value": 0.8, "beatPosition": 7.0}]}]}],
  "contents": []
})";

class ArrangementAutomationSelection : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::String points()
    {
        juce::StringArray out;
        const auto& lanes = shell->getStore().getState().tracks[0].automationLanes;
        if (lanes.empty() || lanes[0].points == nullptr)
            return {};
        for (const auto& p : *lanes[0].points)
            out.add (juce::String (p.beatPosition, 2) + "@" + juce::String (p.value, 2));
        return out.joinIntoString (" ");
    }
};

TEST_F (ArrangementAutomationSelection, CtrlClicksGatherPointsThatMoveAndGoTogether)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* lane = panel.getLane (0);
    const auto at = [&] (double beat, float value)
    {
        juce::Rectangle<float> r;
        EXPECT_TRUE (lane->getAutomationPointBounds ("volume", beat, value, r)) << beat;
        return r.getCentre();
    };
    ASSERT_TRUE (pumpMessagesUntil ([&] { juce::Rectangle<float> r; return lane->getAutomationPointBounds ("volume", 3.0, 0.5f, r); }, 3000))
        << "the volume row is not shown";
    ASSERT_EQ (points(), "1.00@0.20 3.00@0.50 5.00@0.60 7.00@0.80");
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    clickAt (*lane, at (3.0, 0.5f), ctrl);
    clickAt (*lane, at (5.0, 0.6f), ctrl);
    EXPECT_EQ (points(), "1.00@0.20 3.00@0.50 5.00@0.60 7.00@0.80") << "a Ctrl-click changed the lane";

    // A drag of one gathered point one beat on moves both, as one undo step.
    const auto undoBefore = shell->getStore().getUndoCount();
    const auto from = at (3.0, 0.5f), to = juce::Point<float> (at (4.0, 0.5f).x, from.y);
    press (*lane, from);
    dragTo (*lane, from + juce::Point<float> (3.0f, 0.0f));
    dragTo (*lane, to);
    release (*lane, to);
    EXPECT_EQ (points(), "1.00@0.20 4.00@0.50 6.00@0.60 7.00@0.80");
    EXPECT_EQ (shell->getStore().getUndoCount(), undoBefore + 1);

    // A right click on one of them deletes the gathered points.
    clickAt (*lane, at (6.0, 0.6f), {}, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (5);
    EXPECT_EQ (points(), "1.00@0.20 7.00@0.80");

    // A Ctrl-drag from empty space gathers the points its band covers.
    const auto first = at (1.0, 0.2f), last = at (7.0, 0.8f);
    const juce::Point<float> bandStart (first.x - 12.0f, last.y - 3.0f);
    const juce::Point<float> bandEnd (last.x + 12.0f, first.y + 12.0f);
    press (*lane, bandStart, ctrl);
    dragTo (*lane, (bandStart + bandEnd) * 0.5f, ctrl);
    dragTo (*lane, bandEnd, ctrl);
    release (*lane, bandEnd, ctrl);
    EXPECT_EQ (points(), "1.00@0.20 7.00@0.80") << "the band added or moved points";
    clickAt (*lane, first, {}, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (5);
    EXPECT_EQ (points(), "");
}
} // namespace
