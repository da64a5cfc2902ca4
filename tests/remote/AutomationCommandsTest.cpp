/*
 * Sends automation commands as JSON through a command executor and checks the replies, the store
 * and what the fake host recorded. The host's constructor registers the commands, and run parses
 * the parameter text and executes one method. A lane request returns to the host through
 * toggleAutomationLane, which dispatches to the store, while menu and picker requests end in an
 * outcome or a recorded string. The tests switch arrangement and pickerOpen midway to reach the
 * refusals, so the order of their statements matters.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/AutomationCommands.h"
#include "store/ActionUndoInfo.h"
#include "store/actions/AutomationActions.h"
#include "store/dispatch/TypedDispatch.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// An arrangement with a header for tracks 0 and 1 only, and an open picker
// with three rows when `pickerOpen`.
struct AutomationHost : TestHost
{
    AutomationHost() { addAutomationCommands (executor); }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }

    // Passes a constant true, so a repeated call asks for the lane to be on again and does not
    // flip it. With arrangement false it does nothing and, returning void, reports nothing.
    void toggleAutomationLane (int track, const juce::String& id) override
    {
        if (arrangement && track < 3)
            VirodadStore::dispatchSetAutomationLaneEnabledAction (
                store, {track, id, true, VirodadStore::makeActionUndoInfo ("Toggle automation lane", true, false)});
    }
    void dismissModalComponents() override { ++modalsDismissed; }
    // The panel is checked before the track, so track 1 gives noPanel once arrangement is false,
    // and track 2 gives noTarget while it is true.
    PanelMenuOutcome showTrackAutomationMenu (int track) override
    {
        if (! arrangement)
            return PanelMenuOutcome::noPanel;
        return track < 2 ? PanelMenuOutcome::opened : PanelMenuOutcome::noTarget;
    }
    bool hasOpenAutomationPicker() override { return pickerOpen; }
    void setAutomationPickerSearchText (const juce::String& text) override { searchText = text; }
    // Lowers only the label, so the text must arrive in lower case to match. The first label
    // containing it wins, and picked keeps its old value when none does.
    bool pickAutomationPickerRow (const juce::String& text) override
    {
        for (const auto* label : {"Volume", "Filter Cutoff", "Pan"})
            if (juce::String (label).toLowerCase().contains (text))
            {
                picked = label;
                return true;
            }
        return false;
    }

    // Returns null when the track has no such lane. The track index is not checked, so it must be
    // one the store holds.
    const VirodadStore::AutomationLaneState* lane (int track, const juce::String& id) const
    {
        for (const auto& l : store.getState().tracks[static_cast<size_t> (track)].automationLanes)
            if (l.parameterId == id)
                return &l;
        return nullptr;
    }

    bool arrangement = true, pickerOpen = false;
    int modalsDismissed = 0;
    juce::String searchText, picked;
};

TEST (AutomationCommands, LanesAndPoints)
{
    AutomationHost host;
    ASSERT_TRUE (static_cast<bool> (host.run ("automation.addLane", R"({"trackIndex": 1, "param": "volume"})")["ok"]));
    EXPECT_NE (host.lane (1, "volume"), nullptr);
    // Adding a lane also closes open modal components, once for the one command sent so far.
    EXPECT_EQ (host.modalsDismissed, 1);
    host.run ("automation.addLane", R"({"trackIndex": 1, "param": "volume", "parameterId": "pan"})"); // parameterId wins
    EXPECT_NE (host.lane (1, "pan"), nullptr);

    host.arrangement = false; // success, but nothing shown
    EXPECT_TRUE (static_cast<bool> (host.run ("automation.addLane", R"({"trackIndex": 2, "param": "volume"})")["ok"]));
    EXPECT_EQ (host.lane (2, "volume"), nullptr);

    // trackId 7 is the track at index 1, as the lane lookup below shows. The lane was made earlier
    // in this test, so the point needs no help from the toggle hook, which is still switched off.
    // The value 1.7 is limited to 1.0.
    ASSERT_TRUE (static_cast<bool> (host.run ("automation.addPoint", R"({"trackId": 7, "param": "volume", "beat": 4, "value": 1.7})")["ok"]));
    const auto* volume = host.lane (1, "volume");
    ASSERT_NE (volume, nullptr);
    // Stops the test here if the count is wrong, because the next lines index element 0.
    ASSERT_EQ (volume->points->size(), 1u);
    EXPECT_FLOAT_EQ ((*volume->points)[0].value, 1.0f);
    EXPECT_DOUBLE_EQ ((*volume->points)[0].beatPosition, 4.0);
    EXPECT_TRUE (host.store.getUndoLabels().contains ("Add automation point"));

    struct Case
    {
        const char* method;
        const char* params;
        const char* code;
        const char* message;
    };
    // The text "4" is refused like a missing number, so numeric strings are not converted. The
    // last two rows send good values, which leaves the track as the reason for refusal.
    const Case cases[] = {
        {"automation.addLane", R"({"trackIndex": 0})", "INVALID_PARAM", "param (automation parameter id) is required"},
        {"automation.addPoint", R"({"trackIndex": 0, "param": "volume", "beat": "4", "value": 0.5})", "INVALID_PARAM", "beat and value must be numeric"},
        {"automation.addPoint", R"({"trackIndex": 0, "param": "volume", "beat": 4})", "INVALID_PARAM", "beat and value must be numeric"},
        {"automation.addPoint", R"({"trackIndex": 5, "param": "volume", "beat": 4, "value": 0})", "INVALID_TRACK", "trackIndex is out of range"},
        {"automation.addPoint", R"({"trackId": 99, "param": "volume", "beat": 4, "value": 0})", "INVALID_TRACK", "trackId was not found"},
    };
    for (const auto& c : cases)
    {
        const auto reply = host.run (c.method, c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.params;
    }
}

TEST (AutomationCommands, MenusAndThePicker)
{
    AutomationHost host;
    EXPECT_TRUE (static_cast<bool> (host.run ("automation.openMenu", R"({"trackIndex": 1})")["ok"]));
    // Track 2 is in the store but has no header in this host, so the outcome is noTarget.
    EXPECT_EQ (messageOf (host.run ("automation.openMenu", R"({"trackIndex": 2})")), "track info component not available");
    EXPECT_EQ (messageOf (host.run ("automation.openSliderMenu", "{}")), "Terrain panel is not showing in the Rack");
    // pickerOpen starts false, and both picker commands are refused before their text is used.
    EXPECT_EQ (messageOf (host.run ("automation.menuSearch", R"({"text": "cut"})")), "no automation menu is open");
    EXPECT_EQ (messageOf (host.run ("automation.menuPick", R"({"text": "cut"})")), "no automation menu is open");
    host.arrangement = false;
    EXPECT_EQ (messageOf (host.run ("automation.openMenu", R"({"trackIndex": 1})")), "tracks panel is not available");

    host.pickerOpen = true;
    // Search text reaches the host with its case kept, whereas a pick is lowered first: "CUTOFF"
    // becomes "cutoff" and finds "Filter Cutoff", and the failure message repeats "resonance" in
    // lower case.
    host.run ("automation.menuSearch", R"({"text": "Cut"})");
    EXPECT_EQ (host.searchText, "Cut");
    EXPECT_TRUE (static_cast<bool> (host.run ("automation.menuPick", R"({"text": "CUTOFF"})")["ok"]));
    EXPECT_EQ (host.picked, "Filter Cutoff");
    EXPECT_EQ (messageOf (host.run ("automation.menuPick", R"({"text": "ReSoNance"})")), "no menu item matches: resonance");
    EXPECT_EQ (messageOf (host.run ("automation.menuPick", "{}")), "text is required");
}
} // namespace
} // namespace Virodad
