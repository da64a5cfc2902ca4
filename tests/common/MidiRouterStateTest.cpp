/*
 * Checks how the MIDI router's settings are saved, read back and applied. A state goes to a var
 * through toVar and returns through fromVar, both directly and by way of JSON text. Reading
 * repairs what it can: missing keys keep their defaults, bad values are brought into range and an
 * empty id is replaced. The last test covers the channel that an output finally sends on.
 */
#include "Common/MidiRouterState.h"

#include <gtest/gtest.h>

namespace
{
// Moves a handful of settings off their defaults and adds an output of both types, so that a field
// lost on the way through JSON shows up in the comparison.
MidiRouterState customRouter()
{
    MidiRouterState s;
    s.instanceId = "0123456789abcdef0123456789abcdef";
    s.consumeInput = true;
    s.sendVelocity = false;
    s.sendOtherCC = false;
    s.noteRangeLow = 36;
    s.noteRangeHigh = 60;
    s.outputs.push_back ({true, MidiRouterState::Output::track, "trackuid", "Bass", 0});
    s.outputs.push_back ({false, MidiRouterState::Output::device, "dev-1", "Synth Out", 10});
    return s;
}

TEST (MidiRouterState, RoundTripsThroughJson)
{
    const auto original = customRouter();
    EXPECT_TRUE (MidiRouterState::fromVar (original.toVar()) == original);
    EXPECT_TRUE (MidiRouterState::fromVar (juce::JSON::parse (juce::JSON::toString (original.toVar()))) == original);
}

TEST (MidiRouterState, WritesKeysInOrderAndTheFullRangeNotAtAll)
{
    MidiRouterState s;
    s.instanceId = "id";
    const auto json = s.toVar();
    auto* full = json.getDynamicObject();
    ASSERT_NE (full, nullptr);
    // The comparison is exact, so a new key or a changed order fails. noteRangeLow and
    // noteRangeHigh are missing here because the default range covers every note.
    const std::vector<juce::String> expected{"instanceId",     "consumeInput",        "sendNotes",     "sendVelocity",
                                             "sendAftertouch", "sendChannelPressure", "sendPitchBend", "sendModWheel",
                                             "sendOtherCC",    "sendProgramChange",   "outputs"};
    std::vector<juce::String> keys;
    for (const auto& p : full->getProperties())
        keys.push_back (p.name.toString());
    EXPECT_EQ (keys, expected);
    EXPECT_TRUE (full->getProperty ("outputs").isArray());

    const auto narrow = customRouter().toVar();
    EXPECT_EQ ((int)narrow["noteRangeLow"], 36);
    EXPECT_EQ ((int)narrow["noteRangeHigh"], 60);
    EXPECT_EQ ((int)narrow["outputs"][1]["type"], 1);
}

TEST (MidiRouterState, ReadingKeepsDefaultsAndRepairsValues)
{
    const auto read = MidiRouterState::fromVar (juce::JSON::parse (R"({
        "instanceId": "", "sendNotes": false, "noteRangeLow": 200, "noteRangeHigh": -5,
        "outputs": [ { "type": 7, "remapChannel": 99 }, 3, { "type": 1, "targetId": "d", "enabled": false } ] })"));

    // An empty id is replaced by a fresh one of 32 characters.
    EXPECT_EQ (read.instanceId.length(), 32);
    EXPECT_FALSE (read.consumeInput);
    EXPECT_FALSE (read.sendNotes);
    EXPECT_TRUE (read.sendPitchBend);
    EXPECT_EQ (read.noteRangeLow, 0);
    EXPECT_EQ (read.noteRangeHigh, 127);
    // The entry 3 is no object but still yields a default output, so the outputs after it keep
    // their positions.
    ASSERT_EQ (read.outputs.size(), 3u);
    EXPECT_EQ (read.outputs[0].type, MidiRouterState::Output::track);
    EXPECT_EQ (read.outputs[0].remapChannel, 16);
    EXPECT_TRUE (read.outputs[1] == MidiRouterState::Output{});
    EXPECT_EQ (read.outputs[2].type, MidiRouterState::Output::device);
    EXPECT_FALSE (read.outputs[2].enabled);

    const auto notAnObject = MidiRouterState::fromVar (juce::var ("text"));
    EXPECT_TRUE (notAnObject.outputs.empty());
    EXPECT_EQ (notAnObject.instanceId.length(), 32);
    // Two reads without an id must give different ids, so the replacement can't be a constant.
    EXPECT_NE (notAnObject.instanceId, MidiRouterState::fromVar ({}).instanceId);
}
TEST (MidiRouterState, OutputChannelIsTheRemapInRangeElseTheIncomingOne)
{
    struct Case
    {
        int remap, incoming, expected;
    };
    // A remap of 1 to 16 wins over the incoming channel; 0, 17 and -1 let the incoming one
    // through. That one is clamped as well: 0 becomes 1 and 20 becomes 16.
    for (const auto& c : std::vector<Case>{{0, 5, 5}, {17, 5, 5}, {-1, 9, 9}, {1, 16, 1}, {16, 2, 16}, {0, 0, 1}, {0, 20, 16}})
    {
        MidiRouterState::Output output;
        output.remapChannel = c.remap;
        EXPECT_EQ (output.resolveChannel (c.incoming), c.expected) << "remap " << c.remap << ", incoming " << c.incoming;
    }
}
} // namespace
