/*
 * Checks how controller links, and the mapping that holds them, are read and written. The link
 * type decides whether the sidechain fields take part, so one test shows them ignored for a MIDI
 * link and another carries them through JSON text and back. The remaining tests cover defaults,
 * clamping and a mapping without a usable list of links.
 */
#include "JsonTestHelpers.h"

#include "store/json/ControllerMappingJson.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// The keys in written order. With auto this is a std::initializer_list<const char*>, the type
// keyList takes, and its backing array lives as long as this constant.
const auto commonLinkKeys = {"linkType", "inputDevice", "midiChannel", "ccNumber",     "formula",      "inputMin",
                             "inputMax", "outputMin",   "outputMax",   "learnEnabled", "strength",     "name",
                             "shortcut", "formulaCode", "takeover",    "step",         "stepIsPercent"};

TEST (ControllerMappingJson, MidiLinkHasNoSidechainKeys)
{
    const auto link = controllerLinkFromVar (parseJson (R"({"linkType": "midi_cc", "sidechainTrackIndex": 3,
                                                          "sidechainAttackMs": 50})"));
    // The 3 and 50 in the text are ignored for this link type, so the fields keep their defaults
    // of -1 and 10.
    EXPECT_EQ (link.sidechainTrackIndex, -1);
    EXPECT_EQ (link.sidechainAttackMs, 10.0f);

    EXPECT_EQ (keysOf (controllerLinkToVar (link)), keyList (commonLinkKeys));
}

TEST (ControllerMappingJson, SidechainLinkSurvivesWriteAndRead)
{
    ControllerLink link;
    link.linkType = "sidechain";
    link.inputDevice = "Keys";
    link.midiChannel = 3;
    link.ccNumber = 74;
    link.formula = "Input * 2";
    link.inputMin = 10.0f;
    link.inputMax = 100.0f;
    link.outputMin = 0.2f;
    link.outputMax = 0.8f;
    link.learnEnabled = true;
    link.strength = 0.5f;
    link.sidechainTrackIndex = 2;
    link.sidechainPreFader = true;
    link.sidechainSensitivity = 1.5f;
    link.sidechainAttackMs = 5.0f;
    link.sidechainReleaseMs = 250.0f;
    link.sidechainTrackName = "Kick";
    link.name = "Pump";
    link.takeover = 2;
    link.formulaCode = 2;

    ControllerMapping mapping;
    mapping.targetControlId = "master/volume";
    // A default link follows the sidechain one, so the round trip covers both kinds and their
    // order.
    mapping.links = {link, ControllerLink{}};

    const auto written = controllerMappingToVar (mapping);
    EXPECT_EQ (keysOf (written), keyList ({"targetControlId", "links"}));

    auto expectedKeys = keyList (commonLinkKeys);
    // The sidechain keys follow the common ones as a single block.
    expectedKeys.addArray (keyList ({"sidechainTrackIndex", "sidechainPreFader", "sidechainSensitivity",
                                     "sidechainAttackMs", "sidechainReleaseMs", "sidechainTrackName"}));
    EXPECT_EQ (keysOf (written["links"][0]), expectedKeys);

    EXPECT_TRUE (controllerMappingFromVar (juce::JSON::parse (juce::JSON::toString (written))) == mapping);
}

TEST (ControllerMappingJson, LinkReaderDefaultsAndClamps)
{
    struct Case
    {
        const char* json;
        int channel;
        int cc;
        float strength;
    };

    // Channels are held to 0..16, controller numbers to 0..127 and strength to 0..1. A missing
    // ccNumber reads as 1, but -5 is clamped to 0. Fractions are cut off, so 64.7 gives 64, and
    // numbers given as text are accepted.
    const Case cases[] = {
        {R"({})", 0, 1, 1.0f},
        {R"({"midiChannel": 20, "ccNumber": 200, "strength": 2})", 16, 127, 1.0f},
        {R"({"midiChannel": -1, "ccNumber": -5, "strength": -0.5})", 0, 0, 0.0f},
        {R"({"midiChannel": "9", "ccNumber": 64.7, "strength": "0.25"})", 9, 64, 0.25f},
    };

    for (const auto& c : cases)
    {
        const auto link = controllerLinkFromVar (parseJson (c.json));
        EXPECT_EQ (link.midiChannel, c.channel) << c.json;
        EXPECT_EQ (link.ccNumber, c.cc) << c.json;
        EXPECT_EQ (link.strength, c.strength) << c.json;
    }

    const auto defaults = controllerLinkFromVar (parseJson ("{}"));
    // Ties the reader's fallbacks to the struct's own initial values; changing one without the
    // other fails here.
    EXPECT_TRUE (defaults == ControllerLink{});
    EXPECT_EQ (defaults.linkType, "midi_cc");
    EXPECT_EQ (defaults.inputDevice, "Any Input");
    EXPECT_EQ (defaults.formula, "Default(Input)");
}

TEST (ControllerMappingJson, MappingWithoutLinksArray)
{
    // An object in place of the links array gives no links, and the target id is still read.
    const auto mapping = controllerMappingFromVar (parseJson (R"({"targetControlId": "t", "links": {"ccNumber": 3}})"));
    EXPECT_EQ (mapping.targetControlId, "t");
    EXPECT_TRUE (mapping.links.empty());

    const auto written = controllerMappingToVar (ControllerMapping{});
    ASSERT_TRUE (written["links"].isArray());
    EXPECT_EQ (written["links"].size(), 0);
}
} // namespace
