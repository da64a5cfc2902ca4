// The reverbs, tape and vinyl editors in the running window's rack keep
// presets: a preset the user saved earlier is listed in the slot's preset bar
// and, chosen there, becomes the slot's stored state.

#include "shell/ProjectWindowFixture.h"

#include "effecteditors/EditorPanelBase.h"
#include "effecteditors/VelocityCurveMidiEffect.h"
#include "effects/editors/InternalEffectPresetManager.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
using namespace Virodad::Rack;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The four internal effects sit in slots 0 to 3 in array order. The rows of the first test name
// their slot by that number, so moving an effect here means changing its row as well.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Rooms", "global": {"bpm": 90.0},
  "nextContentId": 10, "nextTrackId": 9100,
  "tracks": [
    {"trackId": 9034, "index": 0, "type": 1, "name": "Gtr", "contentIds": [],
     "effects": [{"uid": "aa000000000000000000000000000001", "name": "Room", "isInternal": true, "internalPluginId": "reverb"},
                 {"uid": "aa000000000000000000000000000002", "name": "Aero", "isInternal": true, "internalPluginId": "reverb2"},
                 {"uid": "aa000000000000000000000000000003", "name": "Tape", "isInternal": true, "internalPluginId": "tape"},
                 {"uid": "aa000000000000000000000000000004", "name": "Vinyl", "isInternal": true, "internalPluginId": "vinyl"}]}]
})";

// Searches depth first, testing the component itself before its children, and returns the first
// match, or null when the subtree holds no such panel. This gets from a slot's host to its editor
// however deeply the editor is nested.
AudioEditorPanel* panelIn (juce::Component& c)
{
    if (auto* panel = dynamic_cast<AudioEditorPanel*> (&c))
        return panel;
    for (auto* child : c.getChildren())
        if (auto* found = panelIn (*child))
            return found;
    return nullptr;
}

class RackPresetBars : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty so that no setup runs ahead of the test body. Each test calls
    // ShellHomeFixture::SetUp itself, then writes its preset files if it has any, and only then
    // opens the window.
    void SetUp() override {}
};

TEST_F (RackPresetBars, ASavedPresetIsListedAndChosenInTheSlotsBar)
{
    struct Row
    {
        int slot;
        const char* typeId;
        const char* key;
        double value;
    };
    const Row rows[] = {{0, "reverb", "roomSize", 0.91}, {1, "reverb2", "maximize", 0.37},
                        {2, "tape", "drive", 0.83}, {3, "vinyl", "dust", 0.71}};
    // Saved before the window opens, as an earlier session would have.
    ShellHomeFixture::SetUp();
    for (const auto& row : rows)
    {
        const auto folder = getInternalEffectPresetFolder (InternalEffectPresetManager{row.typeId});
        ASSERT_TRUE (folder.createDirectory());
        // Builds a preset with a single property, for instance {"roomSize": 0.91} for the reverb.
        // The file's name without its extension is the name looked for in the bar.
        ASSERT_TRUE (folder.getChildFile ("Mine.json")
                         .replaceWithText ("{\"" + juce::String (row.key) + "\": " + juce::String (row.value) + "}"));
    }
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().audioSlots.size() == 4; }, 5000));
    pumpMessages (10);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typeId);
        // The host, panel and bar are looked up afresh for each row, so no pointer is carried
        // across the message pumping that follows a selection.
        auto* host = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, row.slot);
        ASSERT_NE (host, nullptr);
        auto* panel = panelIn (*host);
        ASSERT_NE (panel, nullptr);
        auto* bar = panel->getPresetBar();
        ASSERT_NE (bar, nullptr) << "no preset bar";
        EXPECT_TRUE (bar->isVisible());
        // JUCE combo boxes reserve id 0 for no selection, so the entry at index i is taken to have
        // id i + 1, and 0 here means not found. If Mine were the third entry, i would be 2 and id
        // 3.
        int id = 0;
        for (size_t i = 0; i < bar->getEntries().size(); ++i)
            if (bar->getEntries()[i].name == "Mine")
                id = (int) i + 1;
        ASSERT_GT (id, 0) << "the saved preset is not listed";
        // Chosen from the bar's list.
        bar->getCombo().setSelectedId (id, juce::sendNotificationSync);
        pumpMessages (5);
        const auto& stored = shell->getStore().getState().tracks[0].effects[(size_t) row.slot].internalState;
        // The fallback of -1 is far from every value in the rows, so a missing property fails
        // instead of matching by chance.
        EXPECT_NEAR ((double) stored.getProperty (row.key, -1.0), row.value, 1.0e-4);
        EXPECT_EQ (stored.getProperty ("presetName", {}).toString(), "Mine");
    }
    screenshotOf (rack, "rack-preset-bars");
}

// The velocity curve's bar, in a track's MIDI chain: the saved curve chosen
// there becomes the slot's state under its name; the curve shows it.
TEST_F (RackPresetBars, TheVelocityCurvesBarLoadsASavedCurve)
{
    ShellHomeFixture::SetUp();
    const auto folder = getInternalEffectPresetFolder (InternalEffectPresetManager{"midi_velocity_curve"});
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Soft.json").replaceWithText (R"({"nodeX": [0, 0.25, 0.75, 1], "nodeY": [0, 0.1, 0.3, 0.6]})"));
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Soft", "global": {"bpm": 100.0},
  "nextContentId": 30, "nextTrackId": 7300,
  "tracks": [
    {"trackId": 7215, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "vel-77", "internalPluginId": "midi_velocity_curve", "name": "Velocity"}],
     "contentIds": []}]
})"));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    VelocityCurveMidiEffect* velocity = nullptr;
    // The predicate also assigns velocity, searching again on every poll, so the pointer used
    // below is the one found when the panel was showing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (velocity = find<VelocityCurveMidiEffect>()) != nullptr && velocity->isShowing(); }, 5000));
    pumpMessages (10);
    auto* bar = velocity->getPresetBar();
    ASSERT_NE (bar, nullptr) << "no preset bar";
    EXPECT_TRUE (bar->isShowing());
    // Above the curve, the full width of the body.
    EXPECT_LE (bar->getBottom() + 8, velocity->curve.getY());
    EXPECT_EQ (bar->getHeight(), 22);
    int id = 0;
    for (size_t i = 0; i < bar->getEntries().size(); ++i)
        if (bar->getEntries()[i].name == "Soft")
            id = (int) i + 1;
    ASSERT_GT (id, 0) << "the saved curve is not listed";
    bar->getCombo().setSelectedId (id, juce::sendNotificationSync);
    // Returns a copy of the slot's state as it is at the time of the call, so the polling below
    // sees changes instead of a value captured once.
    const auto stored = [this] { return shell->getStore().getState().tracks[0].midiEffects[0].state; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored()["presetName"].toString() == "Soft"; }, 3000))
        << juce::JSON::toString (stored());
    EXPECT_NEAR ((double) stored()["nodeY"][3], 0.6, 1.0e-4);
    // Index 2 is the third node, 0.3 in the file, while the store check above reads the fourth,
    // 0.6. One check covers the stored state, the other the curve on the panel.
    EXPECT_NEAR (velocity->curve.pointY[2], 0.3f, 1.0e-4f);
    screenshotOf (shell->getRackTab(), "rack-velocity-preset-bar");
}
// A drag on the velocity curve: each step is the slot's state while the
// button is still down, and the state coming back leaves the point under the mouse.
TEST_F (RackPresetBars, DraggingAVelocityPointStoresEachStepAndKeepsThePointUnderTheMouse)
{
    ShellHomeFixture::SetUp();
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Drag", "global": {"bpm": 100.0},
  "nextContentId": 30, "nextTrackId": 7300,
  "tracks": [
    {"trackId": 7216, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "vel-78", "internalPluginId": "midi_velocity_curve", "name": "Velocity"}],
     "contentIds": []}]
})"));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    VelocityCurveMidiEffect* velocity = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (velocity = find<VelocityCurveMidiEffect>()) != nullptr && velocity->isShowing(); }, 5000));
    pumpMessages (10);
    // This reference belongs to the panel and is used through the whole drag, so the refreshes
    // that follow each step must keep the same panel alive.
    auto& curve = velocity->curve;
    const auto stored = [this] { return shell->getStore().getState().tracks[0].midiEffects[0].state; };
    const auto plot = curve.plotArea();
    const auto down = curve.pointPosition (1);
    const auto steps = shell->getStore().getUndoLabels().size();
    curve.mouseDown (VirodadTest::mouseEventOn (curve, down));
    ASSERT_EQ (curve.getDraggedPoint(), 1);
    for (const float y : {0.6f, 0.8f})
    {
        SCOPED_TRACE (y);
        // Turns a curve value into a pixel row. Screen y grows downwards, so the value is measured
        // up from the plot's bottom: with a bottom of 110 and a height of 100, 0.6 gives 110 - 60
        // = 50. The x stays where the button went down.
        const juce::Point<float> to (down.x, plot.getBottom() - y * plot.getHeight());
        curve.mouseDrag (VirodadTest::dragEventOn (curve, down, to));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return std::abs ((double) stored()["nodeY"][1] - y) < 1.0e-3; }, 3000))
            << juce::JSON::toString (stored());
        pumpMessages (5);
        EXPECT_NEAR (curve.pointY[1], y, 1.0e-4f);
    }
    // The release is sent at the press position, not where the last move ended. The point is still
    // expected at 0.8 afterwards, so the release itself must not move it.
    curve.mouseUp (VirodadTest::mouseEventOn (curve, down));
    pumpMessages (5);
    EXPECT_NEAR ((double) stored()["nodeY"][1], 0.8, 1.0e-3);
    EXPECT_NEAR (curve.pointY[1], 0.8f, 1.0e-4f);
    EXPECT_EQ (shell->getStore().getUndoLabels().size(), steps + 1) << "one drag is one undo step";
}
} // namespace
