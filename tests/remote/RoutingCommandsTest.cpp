/*
 * Checks that the routing commands pass their parameters to the host's routing view and turn its
 * answers into replies. FakeRouting logs each call as text and returns a result chosen by the
 * test, while RoutingHost decides whether a view exists at all. The log is compared as one string,
 * so both the order and the number of calls count.
 */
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
    // Returned by the choices call. Left at its default it counts as accepted; a test sets code
    // and message to play a refusal.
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
    void fit() override { calls.add ("fit"); }
};

struct RoutingHost : TestHost
{
    RoutingHost() { addRoutingCommands (executor); }
    // The executor asks the host for the view, and null is the answer when no panel is there.
    RoutingControl* getRoutingControl() override { return withPanel ? &fake : nullptr; }
    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return executor.execute (method, parse (params));
    }
    FakeRouting fake;
    bool withPanel = true;
};

TEST (RoutingCommands, TheReadingCommandsAndTheFitReachTheRoutingView)
{
    RoutingHost host;
    EXPECT_TRUE ((bool)host.run ("ui.routing.getGraph")["ok"]);
    const auto choices = host.run ("ui.routing.getOutputChoices", R"({"source": "track:0", "target": "bus:2"})");
    EXPECT_FALSE ((bool)choices["data"]["asksWhichOutput"]);
    // The missing target is caught before the view is asked: the log below holds one "choices"
    // entry, not two.
    EXPECT_EQ (messageOf (host.run ("ui.routing.getOutputChoices", R"({"source": "a"})")),
               "source and target node ids are required");
    host.run ("ui.routing.fit");
    EXPECT_EQ (host.fake.calls.joinIntoString ("|"), "describe|choices track:0 bus:2|fit");

    // A refusal comes back as the error it names.
    host.fake.next = {false, "ROUTING_REJECTED", "That route would create a feedback loop"};
    EXPECT_EQ (codeOf (host.run ("ui.routing.getOutputChoices", R"({"source": "x", "target": "y"})")), "ROUTING_REJECTED");

    // The edits are the shell's registry commands: the executor alone has none.
    EXPECT_EQ (codeOf (host.run ("ui.routing.connect", R"({"source": "a", "target": "b"})")), "METHOD_NOT_FOUND");

    host.withPanel = false;
    // Valid parameters are sent along, so the missing panel is the one reason left to fail.
    for (const char* method : {"ui.routing.getGraph", "ui.routing.getOutputChoices", "ui.routing.fit"})
        EXPECT_EQ (messageOf (host.run (method, R"({"source": "a", "target": "b"})")), "no routing panel") << method;
}
} // namespace
} // namespace Virodad
