#include "ControlTestHost.h"
#include "remote/commands/ControllerMappingCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

TEST (ControllerMappingCommands, SetTrimsTheTargetStoresLinksAndUndoesEachStep)
{
    TestHost host;
    addControllerMappingCommands (host.executor);
    const auto reply = host.executor.execute (
        "control.mapping.set",
        parse (R"({"targetControlId": " master/volume ", "links": [{"linkType": "midi_cc", "ccNumber": 7, "midiChannel": 2}]})"));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_EQ (reply["data"]["count"], juce::var (1));
    const auto mapping = reply["data"]["mappings"][0];
    EXPECT_EQ (mapping["targetControlId"].toString(), "master/volume");
    EXPECT_EQ (mapping["links"][0]["ccNumber"], juce::var (7));
    EXPECT_EQ (mapping["links"][0]["midiChannel"], juce::var (2));

    host.executor.execute ("control.mapping.delete", parse (R"({"targetControlId": "master/volume"})"));
    EXPECT_EQ (host.store.getUndoLabels(), juce::StringArray ({"Set control mapping", "Set control mapping"}));
    // an id with no mapping: nothing changes, still a success
    EXPECT_TRUE (static_cast<bool> (
        host.executor.execute ("control.mapping.delete", parse (R"({"targetControlId": "never/mapped"})"))["ok"]));
    EXPECT_EQ (host.executor.execute ("control.mapping.list", {})["data"]["count"], juce::var (0));
}

TEST (ControllerMappingCommands, BadRequestsChangeNothing)
{
    TestHost host;
    addControllerMappingCommands (host.executor);
    struct Case
    {
        const char* method;
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {"control.mapping.set", R"({"targetControlId": "   ", "links": []})", "targetControlId is required"},
        {"control.mapping.set", R"({"targetControlId": 5, "links": []})", "targetControlId is required"},
        {"control.mapping.set", R"({"targetControlId": "a/b"})", "links must be an array"},
        {"control.mapping.set", R"({"targetControlId": "a/b", "links": [{"ccNumber": 1}, 3]})", "each link must be an object"},
        {"control.mapping.delete", R"({})", "targetControlId is required"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.params);
        const auto reply = host.executor.execute (c.method, parse (c.params));
        EXPECT_EQ (codeOf (reply), "INVALID_PARAM");
        EXPECT_EQ (messageOf (reply), c.message);
    }
    EXPECT_TRUE (host.store.getState().controllerMappings.empty());
    EXPECT_EQ (host.store.getUndoCount(), 0u);
}
} // namespace
} // namespace Virodad
