// An automation point of a track lane in the running window is read and typed
// in the units of its target: the value box names the volume in dB and a typed
// level lands as the value that level stands for. The master's lanes answer
// the lane menu's copy and the point delete's status line as a track's do.

#include "arrangement/tracklane/TrackLaneComponent.h"
#include "arrangement/view/TracksArrangementPanel.h"
#include "shell/ProjectWindowFixture.h"
#include "store/StateStore.h"
#include "widgets/ValueEntryPopup.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Each test opens a project, acts on an automation lane and compares the store's point lists with
// the expected ones. One test goes through the mouse and the value popup; the other hands menu
// results and an intent straight to the panel. Messages are pumped between an action and the
// reading of its outcome, so work queued by the action has run. Expected levels and texts come
// from the shell's own parser and formatter, so no level conversion is spelled out here.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Rides", "nextContentId": 520, "nextTrackId": 640,
  "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "tracks": [
    {"trackId": 633, "index": 0, "type": 1, "name": "Bass", "volume": 0.8,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "automationVisible": true, "visibleAutomationParam": "volume",
     "automationLanes": [
       {"parameterId": "volume", "enabled": true,
        "points": [{"beatPosition": 1.0, "value": 0.3}, {"beatPosition": 6.0, "value": 0.9}]}]}],
  "contents": []
})";

// A call-out box sits among the desktop's top-level components here, so the search starts at the
// desktop and not at the window. It returns the first ValueEntryPopup that is a direct child of
// such a box, or null when none is open, which lets callers poll it. The pointer does not own the
// popup.
Virodad::ValueEntryPopup* openValueBox()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* popup = dynamic_cast<Virodad::ValueEntryPopup*> (child))
                    return popup;
    return nullptr;
}

class ArrangementAutomationValues : public VirodadTest::ProjectWindowFixture
{
protected:
    // A test that fails early can leave a value box open. dismiss() only posts a message, so the
    // messages are pumped before the base class takes the window down.
    void TearDown() override
    {
        auto& desktop = juce::Desktop::getInstance();
        // Counting down keeps the indexes still to be visited valid if a box leaves the desktop:
        // with three components the order is 2, 1, 0.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                box->dismiss();
        pumpMessages (10);
        ProjectWindowFixture::TearDown();
    }
};

TEST_F (ArrangementAutomationValues, APointsValueBoxSpeaksInTheTargetsUnitsAndReadsThemBack)
{
    ASSERT_TRUE (openWindow (project));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    auto* lane = panel.getLane (0);
    juce::Rectangle<float> point;
    // The poll also fills the rectangle that the double click below aims at, the point at beat 6
    // with value 0.9.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return lane->getAutomationPointBounds ("volume", 6.0, 0.9f, point); }, 3000))
        << "the volume row is not shown";
    doubleClickAt (*lane, point.getCentre());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openValueBox() != nullptr; }, 3000)) << "no value box";
    auto* box = openValueBox();
    EXPECT_EQ (box->currentUnit, "dB") << "the value shown as " << box->getEntryText();

    // Only the number is typed. The unit comes from the box, and the expected value below is
    // parsed with "dB" written out, so the two agree only if the box reads a bare number in its
    // shown unit.
    box->getField().setText ("-12", true);
    // The popup is not used after this line, so it may close on commit.
    box->commit();
    pumpMessages (10);
    const auto expected = shell->parseAutomationValueText (0, "volume", "-12 dB");
    ASSERT_TRUE (expected.has_value());
    // Bound only after the commit has been pumped, so it refers to the list the edit left behind.
    const auto& points = *shell->getStore().getState().tracks[0].automationLanes[0].points;
    ASSERT_EQ (points.size(), 2u);
    EXPECT_NEAR (points[1].value, *expected, 1.0e-4) << "the typed level was not read as a level";
    // Typing a value must leave the point's beat alone.
    EXPECT_NEAR (points[1].beatPosition, 6.0, 1.0e-6);
}
// Ids unlike the program's: a master volume ride behind a pan lane of the same
// prefix, and a track whose volume lane the master's points are pasted into.
constexpr const char* masterProject = R"({
  "version": 1, "projectTitle": "Master rides", "nextContentId": 75, "nextTrackId": 912,
  "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4,
    "masterAutomationLanes": [
      {"parameterId": "master:pan", "enabled": true, "points": [{"beatPosition": 2.0, "value": 0.1}]},
      {"parameterId": "master:volume", "enabled": true,
       "points": [{"beatPosition": 0.5, "value": 0.25}, {"beatPosition": 3.0, "value": 0.75},
                  {"beatPosition": 7.5, "value": 0.5}]}]},
  "tracks": [
    {"trackId": 907, "index": 0, "type": 1, "name": "Keys", "volume": 0.8,
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0],
     "automationLanes": [
       {"parameterId": "volume", "enabled": true, "points": [{"beatPosition": 1.0, "value": 0.9}]}]}],
  "contents": []
})";

// Values are rounded to two decimals, so the projects use values that two decimals hold exactly. A
// point at beat 3 with value 0.75 reads "3.00=0.75"; an empty list gives an empty string.
juce::String pointsText (const std::vector<VirodadStore::AutomationPointState>& points)
{
    juce::StringArray out;
    for (const auto& p : points)
        out.add (juce::String (p.beatPosition, 2) + "=" + juce::String (p.value, 2));
    return out.joinIntoString (",");
}

TEST_F (ArrangementAutomationValues, TheMastersLaneIsCopiedFromItsMenuAndItsDeletedPointNamesItsValue)
{
    ASSERT_TRUE (openWindow (masterProject));
    auto& panel = shell->getArrangementPanel();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return panel.getLane (0) != nullptr && panel.getLane (0)->isShowing(); }, 5000));
    // Both master lanes must have reached the engine before the menu results are sent.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.masterAutomationLanes.size() == 2; }, 3000));

    // "Copy automation" on the master's volume row, "Paste automation" on the track's.
    panel.getMasterLane().handleAutomationMenuResult (3, 0, "master:volume");
    // The paste replaces what the lane held: the track's own point, 0.9 at beat 1, is absent from
    // the expected text.
    panel.getLane (0)->handleAutomationMenuResult (4, 0, "volume");
    pumpMessages (10);
    const auto& lanes = shell->getStore().getState().tracks[0].automationLanes;
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (pointsText (*lanes[0].points), "0.50=0.25,3.00=0.75,7.50=0.50")
        << "the master's volume points, not its pan lane's";

    // Deleting a master point names the value it had.
    ASSERT_TRUE (panel.onIntent);
    // Track index -1 addresses the master, here and in formatAutomationValue below.
    panel.onIntent (Virodad::Arrangement::DeleteAutomationPointIntent{-1, "master:volume", 3.0, 1});
    pumpMessages (10);
    const auto& master = shell->getStore().getState().project.masterAutomationLanes;
    ASSERT_EQ (master.size(), 2u);
    // Index 1 is the volume lane, behind the pan lane. Only the middle point is gone.
    EXPECT_EQ (pointsText (*master[1].points), "0.50=0.25,7.50=0.50");
    const auto status = shell->getStatusLabel().getText();
    EXPECT_TRUE (status.startsWith ("Master ")) << status;
    // By now the point is no longer in the store, so its value, 0.75, is formatted here from the
    // number in the project.
    EXPECT_TRUE (status.contains (" removed: " + shell->formatAutomationValue (-1, "master:volume", 0.75f)))
        << status;
    EXPECT_TRUE (status.endsWith (" at beat 3.00")) << status;
}
} // namespace
