/*
 * Checks that an instrument's effect state survives the trip to JSON and back, and that reading
 * copes with odd input. instrumentFxStateFromVar falls back to defaults value by value, so one
 * wrong part doesn't cost the rest, and instrumentFxStateToVar leaves empty group maps out. A
 * single channel strip has its own pair of functions.
 */
#include "instruments/SfzInstrumentState.h"

#include <gtest/gtest.h>

namespace
{
juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

TEST (SfzInstrumentStateJson, AnythingButAnObjectReadsAsTheDefaultsAndTheDefaultsWriteNoMaps)
{
    // None of the three holds a key to read: no value, a text, and an object without members.
    for (const auto& v : {juce::var(), juce::var ("state"), parse ("{}")})
    {
        const auto s = instrumentFxStateFromVar (v);
        EXPECT_FLOAT_EQ (s.reverb, 0.3f);
        EXPECT_EQ (s.numVoices, 64);
        EXPECT_TRUE (s.groupGains.empty() && s.groupElements.empty() && s.groupOutputTargets.empty());
        EXPECT_EQ (s.eq, InstrumentFxState::defaultEq());
    }
    const auto written = instrumentFxStateToVar ({});
    for (const char* key : {"groupGains", "groupElements", "groupOutputTargets"})
        EXPECT_FALSE (written.hasProperty (key)) << key;
    // The object keeps its keys in the order they were written, and reverb comes first.
    EXPECT_EQ (written.getDynamicObject()->getProperties().getName (0).toString(), "reverb");
}

TEST (SfzInstrumentStateJson, NumericTextsCountAndOddGroupValuesReadAsTheirDefaults)
{
    // Kick's 3 is no object and gives a whole default strip, while Snare's missing keys are filled
    // in around the two it has. An empty or non-array target list becomes the single target -1,
    // and the text "5" counts as a number.
    const auto s = instrumentFxStateFromVar (parse (R"({"numVoices": "12", "reverb": "0.5",
        "groupElements": {"Kick": 3, "Snare": {"gain": 0.5, "eq2Gain": -6}},
        "groupOutputTargets": {"Kick": [], "Snare": 7, "Hat": [4, "5"]}})"));
    EXPECT_EQ (s.numVoices, 12);
    EXPECT_FLOAT_EQ (s.reverb, 0.5f);
    // The entries are looked up by name and dereferenced at once, so their number is settled
    // first.
    ASSERT_EQ (s.groupElements.size(), 2u);
    EXPECT_EQ (*findByName (s.groupElements, "Kick"), InstrumentFxState::defaultElement());
    const auto snare = *findByName (s.groupElements, "Snare");
    EXPECT_FLOAT_EQ (snare[0], 0.5f);
    EXPECT_FLOAT_EQ (snare[1], 0.0f);
    EXPECT_FLOAT_EQ (snare[10], -6.0f); // eq2Gain
    EXPECT_EQ (*findByName (s.groupOutputTargets, "Kick"), std::vector<juce::int64> ({-1}));
    EXPECT_EQ (*findByName (s.groupOutputTargets, "Snare"), std::vector<juce::int64> ({-1}));
    EXPECT_EQ (*findByName (s.groupOutputTargets, "Hat"), std::vector<juce::int64> ({4, 5}));
}

TEST (SfzInstrumentStateJson, AWrittenStateReadsBackWithEveryValue)
{
    InstrumentFxState s;
    s.reverb = 0.1f;
    s.masterGainDb = -3.0f;
    s.sfzFile = "kits/dry kit.sfz";
    s.presetName = "Dry";
    s.numVoices = 32;
    // These are not in name order, so the sorting can be seen below.
    s.groupGains = {{"Room / far", 0.25f}, {"Close mics", 1.5f}};
    auto strip = InstrumentFxState::defaultElement();
    strip[1] = -0.5f;
    strip[14] = 2.0f;
    s.groupElements = {{"Room / far", strip}};
    // 123456789012345 doesn't fit in 32 bits, so a target cut to an int would show here.
    s.groupOutputTargets = {{"Room / far", {-1, 123456789012345}}};
    s.eq[5] = 4.0f;

    const auto text = juce::JSON::toString (instrumentFxStateToVar (s));
    const auto back = instrumentFxStateFromVar (juce::JSON::parse (text));
    EXPECT_FLOAT_EQ (back.reverb, 0.1f);
    EXPECT_FLOAT_EQ (back.masterGainDb, -3.0f);
    EXPECT_EQ (back.sfzFile, s.sfzFile);
    EXPECT_EQ (back.presetName, "Dry");
    EXPECT_EQ (back.numVoices, 32);
    // The group maps come back ordered by group name.
    const std::vector<std::pair<juce::String, float>> sortedGains{{"Close mics", 1.5f}, {"Room / far", 0.25f}};
    EXPECT_EQ (back.groupGains, sortedGains);
    // This var owns the object, so it has to stay alive while the raw pointer is used.
    const auto parsed = juce::JSON::parse (text);
    auto* written = parsed["groupGains"].getDynamicObject();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getProperties().getName (0).toString(), "Close mics") << "written in name order";
    EXPECT_EQ (back.groupElements, s.groupElements);
    EXPECT_EQ (back.groupOutputTargets, s.groupOutputTargets);
    EXPECT_EQ (back.eq, s.eq);

    // A strip on its own: fifteen keys in order.
    const auto one = channelStripToVar (strip);
    const auto& names = one.getDynamicObject()->getProperties();
    ASSERT_EQ (names.size(), InstrumentFxState::numElementValues);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (names.getName (i).toString(), InstrumentFxState::elementKeys[i]);
    EXPECT_EQ (channelStripFromVar (one), strip);
    EXPECT_EQ (channelStripFromVar (juce::var (2)), InstrumentFxState::defaultElement());
}
} // namespace
