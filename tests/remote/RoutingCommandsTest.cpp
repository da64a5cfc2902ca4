#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/RoutingCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

// Records what reaches the routing view and answers as told.
struct FakeRouting : RoutingControl
{
    juce::StringArray calls;
    Result next;
    juce::var describeGraph() override
    {
        calls.add ("describe");
        return parse (R"({"nodes": [], "edges": []})");
    }
    Result describeOutputChoices (const juce::String& s, const juce::String& t, juce::var& result) override
    {
        calls.add ("choices " + s + " " + t);
        result = parse (R"({"choices": [], "asksWhichOutput": false})");
        return next;
    }
    Result connect (const juce::String& s, const juce::String& t, const juce::String& port, std::optional<int> slot,
                    std::optional<int> aux) override
    {
        calls.add ("connect " + s + " " + t + " " + port + " " + juce::String (slot.value_or (-9)) + " "
                   + juce::String (aux.value_or (-9)));
        return next;
    }
    Result disconnectOutput (const juce::String& s, const juce::String& t, int output) override
    {
        calls.add ("disconnectOutput " + s + " " + t + " " + juce::String (output));
        return next;
    }
    Result disconnect (const juce::String& s, const juce::String& t, const juce::String& role) override
    {
        calls.add ("disconnect " + s + " " + t + " [" + role + "]");
        return next;
    }
    Result setLevel (const juce::String& s, const juce::String& t, float level) override
    {
        calls.add ("level " + s + " " + t + " " + juce::String (level));
        return next;
    }
    void fit() override { calls.add ("fit"); }
};

struct RoutingHost : TestHost
{
    RoutingHost() { addRoutingCommands (executor); }
    RoutingControl* getRoutingControl() override { return withPanel ? &fake : nullptr; }
    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return executor.execute (method, parse (params));
    }
    FakeRouting fake;
    bool withPanel = true;
};

TEST (RoutingCommands, EachCommandReadsItsParametersAndHandsThemOn)
{
    RoutingHost host;
    EXPECT_TRUE ((bool)host.run ("ui.routing.getGraph")["ok"]);
    host.fake.next = {true, {}, "audio"};
    const auto connected = host.run ("ui.routing.connect", R"({"source": "track:0", "target": "bus:2"})");
    EXPECT_EQ (connected["data"]["kind"].toString(), "audio");
    host.run ("ui.routing.connect", R"({"source": "track:0", "target": "track:1", "port": "key", "slotIndex": 2})");
    EXPECT_EQ (messageOf (host.run ("ui.routing.connect", R"({"source": "a", "target": "b", "port": "side"})")),
               "port must be one of audio-in, midi-in, key");
    EXPECT_EQ (messageOf (host.run ("ui.routing.connect", R"({"source": "a"})")), "source and target node ids are required");
    host.fake.next = {true, {}, "aux-output"};
    EXPECT_EQ (host.run ("ui.routing.disconnect", R"({"source": "track:0", "target": "bus:2", "auxBus": 1})")["data"]["role"].toString(),
               "aux-output");
    host.run ("ui.routing.disconnect", R"({"source": "track:0", "target": "bus:2", "role": "sidechain"})");
    EXPECT_EQ (messageOf (host.run ("ui.routing.disconnect", R"({"source": "a", "target": "b", "role": "sideways"})")),
               "unknown role: sideways");
    host.fake.next = {};
    EXPECT_TRUE ((bool)host.run ("ui.routing.setLevel", R"({"source": "track:0", "target": "bus:2", "level": 1.5})")["ok"]);
    EXPECT_EQ (messageOf (host.run ("ui.routing.setLevel", R"({"source": "track:0", "target": "bus:2", "level": "loud"})")),
               "level must be numeric (0..1)");
    host.run ("ui.routing.fit");
    EXPECT_EQ (host.fake.calls.joinIntoString ("|"),
               "describe|connect track:0 bus:2 audio-in -9 -9|connect track:0 track:1 key 2 -9|"
               "disconnectOutput track:0 bus:2 1|disconnect track:0 bus:2 [sidechain]|level track:0 bus:2 1|fit");

    // A refusal comes back as the error it names.
    host.fake.next = {false, "ROUTING_REJECTED", "That route would create a feedback loop"};
    const auto refused = host.run ("ui.routing.connect", R"({"source": "bus:2", "target": "track:0"})");
    EXPECT_EQ (codeOf (refused), "ROUTING_REJECTED");
    EXPECT_EQ (messageOf (refused), "That route would create a feedback loop");
    EXPECT_EQ (codeOf (host.run ("ui.routing.getOutputChoices", R"({"source": "x", "target": "y"})")), "ROUTING_REJECTED");

    host.withPanel = false;
    for (const char* method : {"ui.routing.getGraph", "ui.routing.connect", "ui.routing.fit", "ui.routing.setLevel"})
        EXPECT_EQ (messageOf (host.run (method, R"({"source": "a", "target": "b", "level": 0.5})")), "no routing panel") << method;
}
} // namespace
} // namespace Virodad
