/*
 * Pins down two text formats and the pitch rules that rest on them. Pitch edits are parsed from
 * JSON into a plan, with defaults and clamping, and written back so that a second pass gives the
 * same text. The processing signature is compared with a hash computed here from the text it is
 * meant to cover, so a change in flag order, separators or number format shows up. The last test
 * covers which edits count as audible and how a pitch is moved to a note of a scale.
 */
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

    // A void value gives a disabled plan, and its flatten and vibratoKeep differ from those of an
    // empty object. Absent edits and edits with absent keys are therefore two separate cases.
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
    // The key root is clamped and not wrapped: 14 becomes 11, where wrapping by octave would give
    // 2.
    EXPECT_EQ (plan.keyRoot, 11);
    EXPECT_EQ (plan.flatten, 1.0f);
    EXPECT_EQ (plan.renderSignature, "abc");
    ASSERT_EQ (plan.notes.size(), 1u); // an empty range is dropped
    const auto& n = plan.notes[0];
    EXPECT_EQ (n.id, 4);
    EXPECT_EQ (n.endSample, 500);
    EXPECT_DOUBLE_EQ (n.medianF0, 220.5);
    EXPECT_EQ (n.targetMidi, 57);
    // The key is missing from the note, and -1 stands for no automatic target.
    EXPECT_EQ (n.autoTargetMidi, -1);
    EXPECT_EQ (n.strength, 1.7f); // per-note strength is not clamped
    // A negative flatten is not clamped to 0: -0.5 becomes -1, the value a note without the key
    // also gets.
    EXPECT_EQ (n.flatten, -1.0f);
    EXPECT_EQ (n.vibratoKeep, 1.0f);
    EXPECT_EQ (n.detectionOctaveShift, 3);

    // A version other than the known one switches the plan off, so its contents are not applied
    // under the wrong rules.
    EXPECT_FALSE (Virodad::parsePitchEdits (juce::JSON::parse ("{\"version\": 2}")).enabled);
}

// A separate 64-bit FNV-1a, so the expected value does not come from the code under test. Each
// byte is XORed in before the multiplication, whose overflow is intended. The cast to unsigned
// char stops bytes above 127 from being sign-extended into the upper bits.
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
    // The four flags become the digits 1001 in argument order, and void operations are written as
    // null.
    EXPECT_EQ (pitchSourceSignature ({}, true, false, false, true, "/a.wav", 44100),
               hex (fnv ("null|1001|/a.wav|44100")));

    const auto ops = juce::JSON::parse ("[{\"type\": \"scale\", \"startSec\": 0.1, \"endSec\": 0.2, \"value\": -3.0}]");
    // The text has to match to the character, so the operations are written on one line with up to
    // 15 decimal places, as the signature expects.
    const auto text = juce::JSON::toString (ops, true, 15) + "|0110|p|7";
    EXPECT_EQ (pitchSourceSignature (ops, false, true, true, false, "p", 7), hex (fnv (text)));
}

TEST (ProcessingSignature, ChangesWithEveryInput)
{
    const auto a = juce::JSON::parse ("[{\"type\": \"reverse\"}, {\"type\": \"toMono\"}]");
    // The same two operations in the other order: swapping them must change the signature.
    const auto b = juce::JSON::parse ("[{\"type\": \"toMono\"}, {\"type\": \"reverse\"}]");
    const auto base = pitchSourceSignature (a, false, false, false, false, "x.wav", 100);
    EXPECT_EQ (base, pitchSourceSignature (a, false, false, false, false, "x.wav", 100));
    // Each entry differs from the base in one argument, so an equal signature points straight at
    // the input that was left out of the hash.
    const juce::String others[] = {
        pitchSourceSignature (b, false, false, false, false, "x.wav", 100),
        pitchSourceSignature (a, true, false, false, false, "x.wav", 100),
        pitchSourceSignature (a, false, true, false, false, "x.wav", 100),
        pitchSourceSignature (a, false, false, true, false, "x.wav", 100),
        pitchSourceSignature (a, false, false, false, true, "x.wav", 100),
        pitchSourceSignature (a, false, false, false, false, "y.wav", 100),
        pitchSourceSignature (a, false, false, false, false, "x.wav", 101),
    };
    for (const auto& s : others)
        EXPECT_NE (s, base);
    EXPECT_FALSE (base.startsWith ("0"));
    EXPECT_EQ (base, base.toLowerCase());
}

TEST (PitchEdits, WritesTheTablesKeysAndReadsThemBack)
{
    Virodad::PitchRenderPlan plan;
    // With a missing key the parser assumes 0 for vibratoKeep, so writing may leave it out at that
    // value. The plan's flatten is written even at -1.
    plan.vibratoKeep = 0.0f;
    plan.flatten = -1.0f;
    const auto bare = plan.toVar();
    EXPECT_FALSE (bare.hasProperty ("vibratoKeep"));
    EXPECT_FALSE (bare.hasProperty ("notes"));
    // The comparison is on text, so the order of the keys is part of what is checked.
    EXPECT_EQ (juce::JSON::toString (bare, true),
               R"({"version": 1, "enabled": true, "renderSignature": "", "keyRoot": 0, "scaleId": "chromatic", )"
               R"("strength": 1.0, "retuneMs": 80.0, "flatten": -1.0, "correctAll": false})");

    plan.renderSignature = "9f";
    plan.keyRoot = 7;
    plan.scaleId = "minor";
    plan.vibratoKeep = 0.5f;
    Virodad::PitchRenderPlan::Note plain, edited;
    plain.id = 3;
    plain.startSample = 100;
    plain.endSample = 900;
    plain.medianF0 = 196.0;
    edited = plain;
    edited.id = 8;
    edited.startSample = 900;
    edited.endSample = 2000;
    edited.autoTargetMidi = 55;
    edited.flatten = 0.25f;
    // A note's 0 must be written, although the plan's own 0 is left out: the same value is treated
    // differently at the two levels.
    edited.vibratoKeep = 0.0f;
    edited.detectionOctaveShift = -1;
    plan.notes = {plain, edited};
    const auto written = plan.toVar();
    const auto* notes = written["notes"].getArray();
    ASSERT_NE (notes, nullptr);
    // The plain note holds the defaults for these four and so omits them; the edited one changes
    // all four. Strength is written even when untouched.
    for (const char* key : {"autoTargetMidi", "flatten", "vibratoKeep", "detectionOctaveShift"})
    {
        EXPECT_FALSE ((*notes)[0].hasProperty (key)) << key;
        EXPECT_TRUE ((*notes)[1].hasProperty (key)) << key;
    }
    EXPECT_TRUE ((*notes)[0].hasProperty ("strength"));

    // Through text, as the project file keeps it.
    const auto back = Virodad::parsePitchEdits (juce::JSON::parse (juce::JSON::toString (written)));
    EXPECT_EQ (back.renderSignature, "9f");
    EXPECT_EQ (back.keyRoot, 7);
    EXPECT_EQ (back.scaleId, "minor");
    EXPECT_EQ (back.vibratoKeep, 0.5f);
    ASSERT_EQ (back.notes.size(), 2u);
    EXPECT_EQ (back.notes[0].autoTargetMidi, -1);
    EXPECT_EQ (back.notes[0].flatten, -1.0f);
    EXPECT_EQ (back.notes[1].id, 8);
    EXPECT_EQ (back.notes[1].autoTargetMidi, 55);
    EXPECT_EQ (back.notes[1].flatten, 0.25f);
    EXPECT_EQ (back.notes[1].vibratoKeep, 0.0f);
    EXPECT_EQ (back.notes[1].detectionOctaveShift, -1);
    // Writing the parsed plan once more must give identical text, which shows that no key was
    // lost, added or altered on the way.
    EXPECT_EQ (juce::JSON::toString (back.toVar()), juce::JSON::toString (written));
}

TEST (PitchEdits, ActiveEditsAndScaleRules)
{
    auto plan = Virodad::parsePitchEdits (juce::JSON::parse ("{}"));
    EXPECT_FALSE (plan.hasAudibleEdits());
    plan.notes.resize (1);
    plan.notes[0].detectionOctaveShift = 2;
    EXPECT_FALSE (plan.hasAudibleEdits()) << "an octave shift alone";
    plan.notes[0].vibratoKeep = 0.0f;
    EXPECT_TRUE (plan.hasAudibleEdits());
    plan.enabled = false;
    EXPECT_FALSE (plan.hasAudibleEdits());

    const int dMajor = Virodad::pitchScaleMask ("major", 2);
    // Bit n stands for pitch class n with C as 0, so D major sets D, E, F sharp, G, A, B and C
    // sharp.
    EXPECT_EQ (dMajor, (1 << 1) | (1 << 2) | (1 << 4) | (1 << 6) | (1 << 7) | (1 << 9) | (1 << 11));
    // 4095 has all twelve bits set: an id that is not recognised falls back to the chromatic
    // scale.
    EXPECT_EQ (Virodad::pitchScaleMask ("Major", 2), 4095) << "ids compare exactly";
    struct Case { double x; int mask; int snapped; };
    // A tie goes to the lower note: 61.5 is equally far from 61 and 62 and gives 61. With 60.5 in
    // D major, 60 is not in the scale, so 61 is taken.
    const Case cases[] = {{61.5, dMajor, 61}, {60.5, dMajor, 61}, {60.5, 4095, 60}, {-0.6, 4095, -1}, {59.4, dMajor, 59}};
    for (const auto& c : cases)
        EXPECT_EQ (Virodad::snapToScale (c.x, c.mask), c.snapped) << c.x;

    // Hysteresis: the previous note stays until the nearest is closer by more than the margin.
    struct Pick { double x; int previous; int picked; };
    // At 60.55 note 61 is closer than 60 by 0.10, less than 0.15, so 60 stays. At 60.6 the gain is
    // 0.20 and the pick moves to 61. A previous note of -1 means there is none.
    const Pick picks[] = {{60.55, 60, 60}, {60.6, 60, 61}, {60.55, -1, 61}, {60.45, 61, 61}, {60.4, 61, 60}, {60.55, 58, 61}};
    for (const auto& p : picks)
        EXPECT_EQ (Virodad::pickScaleNoteWithHysteresis (p.x, 4095, p.previous, 0.15), p.picked) << p.x << " " << p.previous;
    // 62 is closer than 61 by 0.10. Taken with its sign, a margin of -0.15 would let 62 win; its
    // size of 0.15 keeps 61.
    EXPECT_EQ (Virodad::pickScaleNoteWithHysteresis (61.55, dMajor, 61, -0.15), 61) << "the margin's size counts";
    // 60 is a mere 0.05 away but not in D major, so it is not held and the nearest scale note
    // wins.
    EXPECT_EQ (Virodad::pickScaleNoteWithHysteresis (60.05, dMajor, 60, 0.15), 61) << "a previous note out of the scale";
}
} // namespace
