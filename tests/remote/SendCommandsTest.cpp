/*
 * Checks the commands for track sends and for routing a hosted instrument's extra outputs to
 * tracks. SendHost supplies the list of output buses, while sends and bus targets live in the
 * store, so the tests write with one command and read back with another. Refused calls are checked
 * by their message, and in one case by showing that the earlier value is still there.
 */
#include "ControlTestHost.h"
#include "remote/ControlReplies.h"
#include "remote/commands/SendCommands.h"

#include <gtest/gtest.h>

namespace Virodad
{
namespace
{
using namespace ControlTest;

struct SendHost : TestHost
{
    SendHost() { addSendCommands (executor); }
    // The track index is ignored: every track reports the same buses.
    InstrumentAuxBuses getInstrumentAuxBuses (int) override { return aux; }
    juce::var run (const juce::String& method, const juce::String& params) { return executor.execute (method, parse (params)); }
    InstrumentAuxBuses aux;
};

TEST (SendCommands, SendsListAddLevelAndRemove)
{
    SendHost host;
    // The clock stands still, so no time passes between the two level changes that are expected to
    // merge.
    host.store.setClock ([] { return juce::int64 (7000); });
    EXPECT_EQ (juce::JSON::toString (host.run ("track.sends.list", R"({"trackIndex": 1})")["data"], true),
               R"({"trackIndex": 1, "sends": [{"targetTrackId": 0, "level": 1.0}]})");
    EXPECT_EQ (messageOf (host.run ("track.sends.list", R"({"trackIndex": 99})")), "trackIndex is out of range");
    EXPECT_EQ (host.run ("track.sends.list", "{}")["data"]["trackIndex"], juce::var (0)); // the selected track

    EXPECT_TRUE (static_cast<bool> (host.run ("track.send.add", R"({"trackIndex": 1, "targetTrackId": 3})")["ok"]));
    host.run ("track.send.setLevel", R"({"trackIndex": 1, "targetTrackId": 3, "level": 1.5})");
    host.run ("track.send.setLevel", R"({"trackIndex": 1, "targetTrackId": 3, "level": 0.25})");
    const auto sends = host.run ("track.sends.list", R"({"trackIndex": 1})")["data"]["sends"];
    bool found = false;
    // Searched by id because the track already has a send to id 0, and the place of the new one is
    // not part of the check.
    for (const auto& send : *sends.getArray())
        if (static_cast<juce::int64> (send["targetTrackId"]) == 3)
        {
            found = true;
            EXPECT_DOUBLE_EQ (static_cast<double> (send["level"]), 0.25);
        }
    EXPECT_TRUE (found);
    // Three edits make two steps: the add, and the two level changes as one.
    EXPECT_EQ (host.store.getUndoCount(), 2u); // the two level changes merged
    // Ids must be real numbers; the text "12" is treated as if none were given.
    EXPECT_EQ (messageOf (host.run ("track.send.add", R"({"trackIndex": 1, "targetTrackId": "12"})")), "targetTrackId is required");
    EXPECT_EQ (messageOf (host.run ("track.send.setLevel", R"({"trackIndex": 1, "targetTrackId": 3})")), "level must be numeric");
}

TEST (SendCommands, AuxBusesAreListedUpToSixteen)
{
    SendHost host;
    auto reply = host.run ("track.instrumentOutputs.list", R"({"trackIndex": 0})");
    EXPECT_EQ (juce::JSON::toString (reply["data"], true),
               R"({"trackIndex": 0, "hostedInstrument": false, "auxBusCount": 0, "buses": []})");

    host.aux.hostedInstrument = true;
    // Twenty buses, four more than the limit, and without names, so both the cut to 16 and the
    // made-up names show.
    host.aux.buses.resize (20, {{}, true, 2});
    host.aux.buses[0].name = "Kick";
    host.run ("track.instrumentOutputs.setTargets", R"({"trackIndex": 0, "busIndex": 1, "targetTrackIds": [7, 3]})");
    reply = host.run ("track.instrumentOutputs.list", R"({"trackIndex": 0})");
    const auto buses = reply["data"]["buses"];
    EXPECT_EQ (reply["data"]["auxBusCount"], juce::var (16));
    EXPECT_EQ (buses[15]["busIndex"], juce::var (15));
    EXPECT_EQ (buses[0]["name"].toString(), "Kick");
    // An unnamed bus is called by its index plus two, so index 1 becomes "Bus 3".
    EXPECT_EQ (buses[1]["name"].toString(), "Bus 3");
    // The targets keep the order in which they were given; sorting would yield [3, 7].
    EXPECT_EQ (juce::JSON::toString (buses[1]["targets"], true), "[7, 3]");
    EXPECT_EQ (buses[2]["targets"].size(), 0);

    // The host does have a bus 16, but the limit of sixteen ends at index 15.
    EXPECT_EQ (messageOf (host.run ("track.instrumentOutputs.setTargets", R"({"trackIndex": 0, "busIndex": 16, "targetTrackIds": []})")),
               "busIndex is out of range");
    EXPECT_EQ (messageOf (host.run ("track.instrumentOutputs.setTargets", R"({"trackIndex": 0, "busIndex": 1, "targetTrackIds": [3, "4"]})")),
               "targetTrackIds must contain numbers");
    EXPECT_EQ (messageOf (host.run ("track.instrumentOutputs.setTargets", R"({"trackIndex": 0, "busIndex": 1})")),
               "targetTrackIds must be an array");
    EXPECT_EQ (messageOf (host.run ("track.instrumentOutputs.setTargets", R"({"trackIndex": 0, "targetTrackIds": []})")),
               "busIndex must be numeric");
    // The refused list [3, "4"] began with a valid number. The old targets remain, so nothing is
    // stored until the whole list has passed.
    EXPECT_EQ (juce::JSON::toString (host.run ("track.instrumentOutputs.list", R"({"trackIndex": 0})")["data"]["buses"][1]["targets"], true),
               "[7, 3]");
}

TEST (SendCommands, AFractionalBusIndexIsTruncatedBeforeItsRangeIsChecked)
{
    SendHost host;
    host.aux.hostedInstrument = true;
    host.aux.buses.resize (16, {{}, true, 2});
    struct Case { const char* busIndex; int bus; };
    // -0.5 truncates to 0 and 15.9 to 15, both in range. Checking first would refuse -0.5, and
    // rounding would turn 15.9 into 16, which is past the end.
    for (const auto& c : {Case {"-0.5", 0}, Case {"15.9", 15}})
    {
        const auto params = juce::String (R"({"trackIndex": 0, "targetTrackIds": [5], "busIndex": )") + c.busIndex + "}";
        EXPECT_TRUE (static_cast<bool> (host.run ("track.instrumentOutputs.setTargets", params)["ok"])) << c.busIndex;
        const auto buses = host.run ("track.instrumentOutputs.list", R"({"trackIndex": 0})")["data"]["buses"];
        EXPECT_EQ (juce::JSON::toString (buses[c.bus]["targets"], true), "[5]") << c.busIndex;
    }
    // -1 is still negative after truncation, so the lower bound does hold.
    EXPECT_EQ (messageOf (host.run ("track.instrumentOutputs.setTargets", R"({"trackIndex": 0, "busIndex": -1, "targetTrackIds": []})")),
               "busIndex is out of range");
}
} // namespace
} // namespace Virodad
