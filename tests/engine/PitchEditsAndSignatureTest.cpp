#include "engine/PitchRenderPlan.h"
#include "engine/ProcessingSignature.h"

#include <gtest/gtest.h>

namespace
{
TEST (PitchEdits, EmptyObjectAndVoid)
{
    const auto plan = Virodad::parsePitchEdits (juce::JSON::parse ("{}"));
    EXPECT_TRUE (plan.enabled);
    EXPECT_EQ (plan.version, 1);
    EXPECT_EQ (plan.renderSignature, "");
    EXPECT_EQ (plan.keyRoot, 0);
    EXPECT_EQ (plan.scaleId, "chromatic");
    EXPECT_EQ (plan.strength, 1.0f);
    EXPECT_EQ (plan.retuneMs, 80.0f);
    EXPECT_EQ (plan.flatten, -1.0f);
    EXPECT_EQ (plan.vibratoKeep, 0.0f);
    EXPECT_FALSE (plan.correctAll);
    EXPECT_TRUE (plan.notes.empty());

    const auto none = Virodad::parsePitchEdits ({});
    EXPECT_FALSE (none.enabled);
    EXPECT_EQ (none.flatten, 0.15f);
    EXPECT_EQ (none.vibratoKeep, 1.0f);
}

TEST (PitchEdits, ClampsVersionAndNotes)
{
    const auto plan = Virodad::parsePitchEdits (juce::JSON::parse (R"({
        "strength": 1.7, "retuneMs": -5, "keyRoot": 14, "flatten": 3, "renderSignature": "abc",
        "notes": [
            {"id": 4, "startSample": 10, "endSample": 500, "medianF0": 220.5, "targetMidi": 57,
             "strength": 1.7, "flatten": -0.5, "vibratoKeep": 2, "detectionOctaveShift": 9},
            {"id": 5, "startSample": 600, "endSample": 600}
        ]})"));
    EXPECT_EQ (plan.strength, 1.0f);
    EXPECT_EQ (plan.retuneMs, 0.0f);
    EXPECT_EQ (plan.keyRoot, 11);
    EXPECT_EQ (plan.flatten, 1.0f);
    EXPECT_EQ (plan.renderSignature, "abc");
    ASSERT_EQ (plan.notes.size(), 1u); // an empty range is dropped
    const auto& n = plan.notes[0];
    EXPECT_EQ (n.id, 4);
    EXPECT_EQ (n.endSample, 500);
    EXPECT_DOUBLE_EQ (n.medianF0, 220.5);
    EXPECT_EQ (n.targetMidi, 57);
    EXPECT_EQ (n.autoTargetMidi, -1);
    EXPECT_EQ (n.strength, 1.7f); // per-note strength is not clamped
    EXPECT_EQ (n.flatten, -1.0f);
    EXPECT_EQ (n.vibratoKeep, 1.0f);
    EXPECT_EQ (n.detectionOctaveShift, 3);

    EXPECT_FALSE (Virodad::parsePitchEdits (juce::JSON::parse ("{\"version\": 2}")).enabled);
}

std::uint64_t fnv (const juce::String& text)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        h = (h ^ (unsigned char)*p) * 0x100000001b3ull;
    return h;
}

juce::String hex (std::uint64_t v)
{
    return juce::String::toHexString ((juce::int64)v).toLowerCase();
}

TEST (ProcessingSignature, HashesTheDescribedText)
{
    EXPECT_EQ (makeProcessingSignature ({}, true, false, false, true, "/a.wav", 44100),
               hex (fnv ("null|1001|/a.wav|44100")));

    const auto ops = juce::JSON::parse ("[{\"type\": \"scale\", \"startSec\": 0.1, \"endSec\": 0.2, \"value\": -3.0}]");
    const auto text = juce::JSON::toString (ops, true, 15) + "|0110|p|7";
    EXPECT_EQ (makeProcessingSignature (ops, false, true, true, false, "p", 7), hex (fnv (text)));
}

TEST (ProcessingSignature, ChangesWithEveryInput)
{
    const auto a = juce::JSON::parse ("[{\"type\": \"reverse\"}, {\"type\": \"toMono\"}]");
    const auto b = juce::JSON::parse ("[{\"type\": \"toMono\"}, {\"type\": \"reverse\"}]");
    const auto base = makeProcessingSignature (a, false, false, false, false, "x.wav", 100);
    EXPECT_EQ (base, makeProcessingSignature (a, false, false, false, false, "x.wav", 100));
    const juce::String others[] = {
        makeProcessingSignature (b, false, false, false, false, "x.wav", 100),
        makeProcessingSignature (a, true, false, false, false, "x.wav", 100),
        makeProcessingSignature (a, false, true, false, false, "x.wav", 100),
        makeProcessingSignature (a, false, false, true, false, "x.wav", 100),
        makeProcessingSignature (a, false, false, false, true, "x.wav", 100),
        makeProcessingSignature (a, false, false, false, false, "y.wav", 100),
        makeProcessingSignature (a, false, false, false, false, "x.wav", 101),
    };
    for (const auto& s : others)
        EXPECT_NE (s, base);
    EXPECT_FALSE (base.startsWith ("0"));
    EXPECT_EQ (base, base.toLowerCase());
}
} // namespace
