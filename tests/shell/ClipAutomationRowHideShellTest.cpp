// A clip-automation row shown under a track and hidden from its own menu: the
// hide goes to the shell as an arrangement intent, which hides the track's
// rows of that target; the header's entry shows them again.

#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "editors/PianoRollContainer.h"
#include "store/json/AutomationLaneJson.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

const juce::String project = R"({
  "version": 1, "projectTitle": "Rows", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 420, "nextTrackId": 80,
  "tracks": [
    {"trackId": 58, "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []},
    {"trackId": 33, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": [417]}],
  "contents": [
    {"id": 417, "trackIndex": 1, "type": 0, "name": "Riff", "startBeat": 1.0, "lengthBeats": 4.0, "lengthIsManual": true,
     "notesData": [{"note": 60, "start": 0.0, "duration": 0.5, "velocity": 100}],
     "clipAutomationData": [{"parameterId": "instrument:midi:modwheel", "enabled": true,
                             "points": [{"beatPosition": 0.0, "value": 0.2}, {"beatPosition": 2.0, "value": 0.8}]}]}]
})";

const juce::String modwheel = "instrument:midi:modwheel";

class ClipAutomationRowHide : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (ClipAutomationRowHide, TheRowsMenuHidesTheTracksRowsThroughTheShellAndTheHeaderShowsThemAgain)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);
    auto& lane = *panel.getLane (1);
    const float ppb = (float) panel.getPixelsPerBeat();
    // The clip opened, then its modwheel curve shown from the header's clip entry.
    shell->setBottomPanelVisible (true);
    doubleClickAt (lane, {3.0f * ppb, lane.getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 417; }, 3000))
        << shell->getPianoRoll().getContent() << " clips " << lane.getClips().size() << " lane " << lane.getBounds().toString();
    auto& header = *panel.getHeader (1);
    ASSERT_TRUE (header.onShowClipAutomationLane);
    header.onShowClipAutomationLane (1, modwheel);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane.hasClipAutomationRow (modwheel); }, 3000));
    const int shownHeight = lane.getHeight();
    pumpMessages (5);
    screenshot ("arrangement_clip_automation_row_shown");

    // What the arrangement asks of the shell, on its way to the presenter.
    juce::StringArray toggles;
    auto presenterSink = panel.onIntent;
    panel.onIntent = [&] (const Virodad::Arrangement::ArrangementIntent& intent)
    {
        if (const auto* t = std::get_if<Virodad::Arrangement::ToggleClipAutomationLaneIntent> (&intent))
            toggles.add (juce::String (t->trackIndex) + " " + t->parameterId);
        presenterSink (intent);
    };
    // A right press on the row inside the clip, then "Hide automation".
    // Away from the curve (it holds 0.8 there) and its points.
    const juce::Point<float> onRow (4.5f * ppb, (float) (lane.automationRowTop (0) + lane.automationRowHeight()) - 5.0f);
    clickAt (lane, onRow, {}, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Hide automation") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Hide automation"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! lane.hasClipAutomationRow (modwheel); }, 3000));
    EXPECT_EQ (toggles.joinIntoString (","), "1 " + modwheel) << "one intent for the track's rows";
    EXPECT_LT (lane.getHeight(), shownHeight) << "the row gives its height back";
    pumpMessages (5);
    screenshot ("arrangement_clip_automation_row_hidden");
    EXPECT_FALSE (panel.getLane (0)->hasClipAutomationRow (modwheel));
    EXPECT_TRUE (juce::JSON::toString (shell->getStore().getState().contents.at (417).clipAutomationData).contains (modwheel))
        << "the curve itself stays in the clip";

    // The header's entry brings the row back.
    header.onShowClipAutomationLane (1, modwheel);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane.hasClipAutomationRow (modwheel); }, 3000));
    panel.onIntent = presenterSink;
}
} // namespace

namespace
{
// A point of the clip's own curve, placed or dragged in the piano roll past
// the clip's end (or before its start), sits on that end.
TEST_F (ClipAutomationRowHide, APianoRollPointPastTheClipSitsOnItsEnd)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (1) != nullptr && panel.getLane (1)->isShowing(); }, 5000));
    pumpMessages (10);
    auto& lane = *panel.getLane (1);
    shell->setBottomPanelVisible (true);
    doubleClickAt (lane, {3.0f * (float) panel.getPixelsPerBeat(), lane.getHeight() * 0.5f});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getPianoRoll().getContent() == 417; }, 3000));

    const auto points = [this]
    {
        std::vector<double> beats;
        const auto lanes = VirodadStore::automationLanesFromVar (shell->getStore().getState().contents.at (417).clipAutomationData);
        for (const auto& l : lanes)
            if (l.parameterId == modwheel)
                for (const auto& p : l.points)
                    beats.push_back (p.beatPosition);
        return beats;
    };
    auto& automation = shell->getPianoRoll().getLane();
    ASSERT_TRUE (automation.onAddAutomationPoint);
    automation.onAddAutomationPoint (modwheel, 9.0, 0.5f); // a 4-beat clip
    pumpMessages (5);
    EXPECT_EQ (points(), (std::vector<double>{0.0, 2.0, 4.0}));
    ASSERT_TRUE (automation.onMoveAutomationPoint);
    automation.onMoveAutomationPoint (modwheel, 0, 7.0, 0.5f);
    pumpMessages (5);
    EXPECT_EQ (points(), (std::vector<double>{2.0, 4.0, 4.0}));
}
} // namespace
