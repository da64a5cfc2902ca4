#include "ShellMaker.h"
#include "mixer/routing/RoutingGraphCanvas.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "shell/ShellMixer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// The routing commands on the real window's routing view: each edit is the
// panel's own, judged by its rules and sent as its intents to the store.
namespace
{
using VirodadTest::pumpMessages;

class ShellRoutingCommands : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override
    {
        openShellWindow (1400, 1000);
        pumpMessages (10);
        ASSERT_TRUE (ok (run ("track.create", R"({"type": "audio", "name": "Mic"})")));
        ASSERT_TRUE (ok (run ("track.create", R"({"type": "bus", "name": "Verb"})")));
        pumpMessages (10);
    }
    static juce::String codeOf (const juce::var& reply) { return reply["error"]["code"].toString(); }
    static juce::String messageOf (const juce::var& reply) { return reply["error"]["message"].toString(); }
    const VirodadStore::TrackState& mic() const { return shell->getStore().getState().tracks[0]; }
};

TEST_F (ShellRoutingCommands, ARouteIsConnectedRefusedTwiceLevelledAndRemoved)
{
    ASSERT_EQ (shell->getStore().getState().tracks.size(), 2u);
    const auto connected = run ("ui.routing.connect", R"({"source": "track:0", "target": "bus:1"})");
    ASSERT_TRUE (ok (connected)) << juce::JSON::toString (connected);
    EXPECT_TRUE (connected["data"]["kind"].toString().isNotEmpty());
    // Beside the master (0) the track now sends to the bus.
    const auto busId = shell->getStore().getState().tracks[1].trackId;
    ASSERT_EQ (mic().effectOutputBusTargets, (std::vector<juce::int64> {0, busId}));

    // The same route again: the routing view's own refusal, the graph unchanged.
    const auto again = run ("ui.routing.connect", R"({"source": "track:0", "target": "bus:1", "port": "audio-in"})");
    EXPECT_EQ (codeOf (again), "ROUTING_REJECTED");
    EXPECT_EQ (messageOf (again), "Already connected");
    EXPECT_EQ (mic().effectOutputBusTargets.size(), 2u);

    // Levels are held to 0..1; a numeric text is no number.
    ASSERT_TRUE (ok (run ("ui.routing.setLevel", R"({"source": "track:0", "target": "bus:1", "level": 1.7})")));
    ASSERT_EQ (mic().effectOutputBusSendLevels.size(), 2u);
    EXPECT_FLOAT_EQ (mic().effectOutputBusSendLevels[1], 1.0f);
    ASSERT_TRUE (ok (run ("ui.routing.setLevel", R"({"source": "track:0", "target": "bus:1", "level": 0.25})")));
    EXPECT_FLOAT_EQ (mic().effectOutputBusSendLevels[1], 0.25f);
    EXPECT_EQ (messageOf (run ("ui.routing.setLevel", R"({"source": "track:0", "target": "bus:1", "level": "0.5"})")),
               "level must be numeric (0..1)");
    EXPECT_FLOAT_EQ (mic().effectOutputBusSendLevels[1], 0.25f);

    const auto removed = run ("ui.routing.disconnect", R"({"source": "track:0", "target": "bus:1"})");
    ASSERT_TRUE (ok (removed)) << juce::JSON::toString (removed);
    EXPECT_TRUE (removed["data"]["role"].toString().isNotEmpty());
    EXPECT_EQ (mic().effectOutputBusTargets, (std::vector<juce::int64> {0}));
    EXPECT_EQ (codeOf (run ("ui.routing.disconnect", R"({"source": "track:0", "target": "bus:1"})")), "INVALID_PARAM");
}

TEST_F (ShellRoutingCommands, ParametersAreCheckedBeforeThePanelIsAsked)
{
    struct Case
    {
        const char* method;
        const char* params;
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"ui.routing.connect", R"({"source": "track:0", "target": ""})", "INVALID_PARAM", "source and target node ids are required"},
        {"ui.routing.connect", R"({"source": "track:0", "target": "bus:1", "port": "AUDIO-IN"})", "INVALID_PARAM",
         "port must be one of audio-in, midi-in, key"},
        {"ui.routing.disconnect", R"({"source": "track:0", "target": "bus:1", "role": "bus"})", "INVALID_PARAM",
         "unknown role: bus"},
        {"ui.routing.setLevel", R"({"target": "bus:1", "level": 0.5})", "INVALID_PARAM", "source and target node ids are required"},
        {"ui.routing.connect", R"({"source": "track:7", "target": "bus:1"})", "INVALID_PARAM", "unknown source node: track:7"},
        // Node ids are read as given, a number by its decimal text and blanks kept: the panel names what it lacks.
        {"ui.routing.connect", R"({"source": 5, "target": "bus:1"})", "INVALID_PARAM", "unknown source node: 5"},
        {"ui.routing.getOutputChoices", R"({"source": "track:0", "target": 12})", "INVALID_PARAM", "unknown target node: 12"},
        {"ui.routing.getOutputChoices", R"({"source": " track:0", "target": "bus:1"})", "INVALID_PARAM",
         "unknown source node:  track:0"},
    };
    for (const auto& c : cases)
    {
        const auto reply = run (c.method, c.params);
        EXPECT_EQ (codeOf (reply), c.code) << c.method << " " << c.params;
        EXPECT_EQ (messageOf (reply), c.message) << c.method << " " << c.params;
    }
    EXPECT_EQ (mic().effectOutputBusTargets, (std::vector<juce::int64> {0})) << "nothing changed";

    // A role beside an aux bus is not used: the aux route is named by its number.
    const auto aux = run ("ui.routing.disconnect", R"({"source": "track:0", "target": "bus:1", "role": "sidechain", "auxBus": 0})");
    EXPECT_NE (messageOf (aux), "unknown role: sidechain");
}
} // namespace

// With the routing view in the window and a wire clicked, Delete reaches the
// canvas through the window's key handling: the route goes, and the
// application's own Delete (which removes selected clips) is never reached.
TEST_F (ShellRoutingCommands, DeleteOnAClickedWireRemovesItsRouteAndNothingElse)
{
    ASSERT_TRUE (ok (run ("ui.routing.connect", R"({"source": "track:0", "target": "bus:1"})")));
    ASSERT_TRUE (ok (run ("ui.setTracksView", R"({"name": "routing"})")));
    auto& panel = shell->getMixer().getRoutingPanel();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.isShowing(); }));
    const auto busId = shell->getStore().getState().tracks[1].trackId;
    ASSERT_EQ (mic().effectOutputBusTargets, (std::vector<juce::int64> {0, busId}));
    const auto tracks = shell->getStore().getState().tracks.size();
    // A selected clip, which the application's Delete would remove.
    const auto clip = run ("content.create", R"({"trackIndex": 0, "startBeat": 0, "lengthBeats": 4, "name": "Take"})");
    ASSERT_TRUE (ok (clip)) << juce::JSON::toString (clip);
    const auto contentId = (juce::int64) clip["data"]["contentId"];
    ASSERT_TRUE (ok (run ("content.select", "{\"contentId\": " + juce::String (contentId) + "}")));
    const auto clips = shell->getStore().getState().contents.size();

    const auto clicked = run ("routing.gesture", R"({"from": "routing/edge/track:0/bus:1", "kind": "click", "instant": true})");
    ASSERT_TRUE (ok (clicked)) << juce::JSON::toString (clicked);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return panel.getCanvas().getSelectedEdge().has_value(); }));
    auto* peer = panel.getPeer();
    ASSERT_NE (peer, nullptr);
    // Another test's window on the shared display may hold the focus: the canvas
    // takes the keys only once this window is focused.
    const auto giveCanvasTheKeys = [&] {
        return VirodadTest::pumpMessagesUntil ([&] {
            if (! peer->isFocused())
                peer->grabFocus();
            else
                panel.getCanvas().grabKeyboardFocus();
            return panel.getCanvas().hasKeyboardFocus (false);
        }, 3000);
    };
    ASSERT_TRUE (giveCanvasTheKeys()) << "the routing canvas has the keys";
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return mic().effectOutputBusTargets == std::vector<juce::int64> {0}; }))
        << "the clicked send is removed";
    EXPECT_EQ (shell->getStore().getState().tracks.size(), tracks) << "no track went with it";
    EXPECT_EQ (shell->getStore().getState().contents.size(), clips) << "nor the selected clip";

    // Backspace with the wire gone (its selection dropped with the snapshot) removes nothing more.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !panel.getCanvas().getSelectedEdge().has_value(); }));
    ASSERT_TRUE (giveCanvasTheKeys()) << "the routing canvas still has the keys";
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::backspaceKey));
    pumpMessages (10);
    EXPECT_EQ (shell->getStore().getState().tracks.size(), tracks);
    EXPECT_EQ (mic().effectOutputBusTargets, (std::vector<juce::int64> {0}));
    EXPECT_EQ (shell->getStore().getState().contents.size(), clips);
}
