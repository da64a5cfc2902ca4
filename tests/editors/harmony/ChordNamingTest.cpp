/*
 * Checks the chord and scale tables and the functions built on them: parsing a symbol, writing it
 * back, numerals, voicings and naming a chord from sounding notes. Pitch classes run from 0 for C
 * to 11 for B, and a bass of -1 means none was given. Most tests are tables of inputs and results,
 * with chord and scale building the events to pass in. Unknown ids and bad text have fixed results
 * too, so callers can count on them.
 */
#include "store/HarmonyTables.h"

#include <gtest/gtest.h>

using namespace Virodad;
using namespace Virodad::Harmony;

namespace
{
HarmonyChordEvent chord (int root, const juce::String& quality, int bass = -1, int inversion = 0)
{
    HarmonyChordEvent c;
    c.root = root;
    c.qualityId = quality;
    c.bass = bass;
    c.inversion = inversion;
    return c;
}

HarmonyScaleEvent scale (int root, const juce::String& id)
{
    return {0.0, root, id};
}
} // namespace

TEST (ChordTables, RowsAreDistinctAndInOrder)
{
    // These stop the test on a mismatch, so the fixed positions read below exist.
    ASSERT_EQ (chordTypes().size(), 20u);
    ASSERT_EQ (scaleTypes().size(), 13u);
    EXPECT_EQ (chordTypes().front().id, "maj");
    EXPECT_EQ (chordTypes().back().id, "min6");
    EXPECT_EQ (scaleTypes()[4].id, "dorian");
    EXPECT_EQ (scaleTypes()[4].intervalSetIndex, 7);
    // Each quality's pitch-class set names that quality back.
    for (const auto& row : chordTypes())
        EXPECT_EQ (matchChordQuality (row.intervals), row.id) << row.id;
    EXPECT_EQ (scaleIntervals ("blues"), (std::vector<int>{0, 3, 5, 6, 7, 10}));
    // An unknown scale id falls back to major, and an unknown chord id to the major triad.
    EXPECT_EQ (scaleIntervals ("nope"), scaleIntervals ("major"));
    EXPECT_EQ (chordIntervals ("xyz"), (std::vector<int>{0, 4, 7}));
}

// One table: a symbol parsed, the chord it gives, and that chord named again.
TEST (ChordNames, ParseNameAndRoundTrip)
{
    struct Case
    {
        const char* text;
        bool ok;
        int root;
        const char* quality;
        int bass;
        const char* named; // the symbol written back with sharps
    };
    // "Cb" is one below 0 and wraps to 11. "C/C" keeps its bass of 0 when parsed, but the symbol
    // drops a bass equal to the root. Spaces around the text are ignored, while one inside it, as
    // in "C m7", makes the parse fail.
    const Case cases[] = {
        {"C", true, 0, "maj", -1, "C"},
        {"Cmaj", true, 0, "maj", -1, "C"},
        {"Cm", true, 0, "min", -1, "Cm"},
        {"F#m7/A", true, 6, "min7", 9, "F#m7/A"},
        {"Bbm7b5", true, 10, "m7b5", -1, "A#m7b5"},
        {"C/E", true, 0, "maj", 4, "C/E"},
        {"C/C", true, 0, "maj", 0, "C"},
        {"  F#sus4  ", true, 6, "sus4", -1, "F#sus4"},
        {"Gm(maj7)", true, 7, "minmaj7", -1, "Gm(maj7)"},
        {"Ebm(add9)/Gb", true, 3, "madd9", 6, "D#m(add9)/F#"},
        {"Cb", true, 11, "maj", -1, "B"},
        {"Am7/G", true, 9, "min7", 7, "Am7/G"},
        {"Ddim7", true, 2, "dim7", -1, "Ddim7"},
        {"E5", true, 4, "5", -1, "E5"},
        {"C m7", false, 0, "", -1, ""},
        {"cm", false, 0, "", -1, ""},
        {"H7", false, 0, "", -1, ""},
        {"F#sus4/", false, 0, "", -1, ""},
        {"C/Ebb", false, 0, "", -1, ""},
        {"C/E/G", false, 0, "", -1, ""},
        {"", false, 0, "", -1, ""},
        {"   ", false, 0, "", -1, ""},
        {"Cmin7x", false, 0, "", -1, ""},
    };
    for (const auto& c : cases)
    {
        // Values no parse would give, so the checks below can tell that a failed parse left the
        // root and quality alone.
        int root = -7, bass = -7;
        juce::String quality ("untouched");
        auto ok = parseChordName (c.text, root, quality, bass);
        ASSERT_EQ (ok, c.ok) << c.text;
        if (!ok)
        {
            EXPECT_EQ (root, -7) << c.text;
            EXPECT_EQ (quality, "untouched") << c.text;
            continue;
        }
        EXPECT_EQ (root, c.root) << c.text;
        EXPECT_EQ (quality, c.quality) << c.text;
        EXPECT_EQ (bass, c.bass) << c.text;
        EXPECT_EQ (chordSymbol (chord (root, quality, bass), false), c.named) << c.text;
    }
}

TEST (ChordNames, SymbolsNumeralsAndNames)
{
    EXPECT_EQ (pitchClassName (-1, false), "B");
    EXPECT_EQ (pitchClassName (13, true), "Db");
    // An unknown quality stays visible in the symbol, though its notes are those of a major triad:
    // 2, 6 and 9.
    EXPECT_EQ (chordSymbol (chord (2, "xyz"), false), "Dxyz");
    EXPECT_EQ (chordPitchClasses (chord (2, "xyz")), (std::vector<int>{2, 6, 9}));
    EXPECT_EQ (chordSymbol (chord (0, "maj", -1, 1), false), "C/E");
    EXPECT_EQ (chordSymbol (chord (9, "min7", 7), true), "Am7/G");
    // Inversion 9 is past the last of four chord notes and settles on that one, 11. In the next
    // check a bass of 12 is no pitch class and is ignored, so inversion 1 decides and gives 4.
    EXPECT_EQ (chordBassPitchClass (chord (0, "maj7", -1, 9)), 11);
    EXPECT_EQ (chordBassPitchClass (chord (0, "maj7", 12, 1)), 4);
    // The ninth folds down to 2 but keeps its place at the end, so the list isn't sorted.
    EXPECT_EQ (chordPitchClasses (chord (0, "9")), (std::vector<int>{0, 4, 7, 10, 2}));
    EXPECT_EQ (chordLabelText (14, "", 3), "D");
    // Here a bass of 12 does wrap: it becomes 0, equals the root and is left out, while 15 becomes
    // 3 and is written as D#.
    EXPECT_EQ (chordLabelText (0, "min", 12), "Cm");
    EXPECT_EQ (chordLabelText (0, "min", 15), "Cm/D#");
    EXPECT_EQ (scaleDisplayName (scale (9, "minor"), false), "A Natural Minor");
    EXPECT_EQ (scaleDisplayName (scale (1, "odd"), true), "Db odd");

    struct Numeral
    {
        int root;
        const char* quality;
        int scaleRoot;
        const char* scaleId;
        const char* expected;
    };
    // Roots outside the scale take an accidental: 10 in C major is a lowered seventh degree, and 9
    // in harmonic minor a raised sixth. The blues scale has six notes and gets no numeral, nor
    // does an unknown quality or scale.
    const Numeral numerals[] = {
        {2, "min7", 0, "major", "ii7"},  {7, "7", 0, "major", "V7"},       {11, "m7b5", 0, "major", "vii7b5"},
        {10, "maj", 0, "major", "bVII"}, {9, "maj", 0, "harmonic-minor", "#VI"}, {11, "dim", 0, "major", "viio"},
        {0, "maj", 0, "blues", ""},      {0, "xyz", 0, "major", ""},        {0, "maj", 0, "nope", ""},
        {5, "aug", 0, "major", "IV+"},
    };
    for (const auto& n : numerals)
        EXPECT_EQ (romanNumeral (chord (n.root, n.quality), scale (n.scaleRoot, n.scaleId)), n.expected)
            << n.root << n.quality << n.scaleId;

    EXPECT_TRUE (isPitchInScale (62, scale (0, "major")));
    EXPECT_FALSE (isPitchInScale (61, scale (0, "major")));
    EXPECT_FALSE (isPitchInScale (58, scale (2, "dorian")));
}

TEST (ChordNames, VoicingStartsOnTheBass)
{
    // The ninth sits within the octave above 48, at 50, yet still comes last.
    EXPECT_EQ (chordVoicing (chord (0, "maj9"), 48), (std::vector<int>{48, 52, 55, 59, 50}));
    EXPECT_EQ (chordVoicing (chord (0, "maj9"), 200).front(), 104);
    // The bass comes first and the other notes follow in chord order, lifted an octave where they
    // would lie below it. With E at 52, C goes from 48 to 60 and G stays at 55.
    EXPECT_EQ (chordVoicing (chord (0, "maj", -1, 1), 48), (std::vector<int>{52, 60, 55}));
    EXPECT_EQ (chordVoicing (chord (9, "min7", 7), 36), (std::vector<int>{43, 45, 48, 52}));
}

TEST (ChordNames, IdentifyFromNotes)
{
    struct Case
    {
        std::vector<int> pitches;
        bool ok;
        int root;
        const char* quality;
        // The lowest note's pitch class, reported even when it equals the root, where the parser
        // would give -1.
        int bass;
    };
    // 60, 64, 67, 69 and 57, 60, 64, 67 hold the same four pitch classes. The lowest note decides
    // between them: C gives a "6" on 0, A a "min7" on 9.
    const Case cases[] = {
        {{60}, false, 0, "", -1},
        {{}, false, 0, "", -1},
        {{60, 67}, true, 0, "5", 0},
        {{64, 67, 72}, true, 0, "maj", 4},
        {{60, 64, 67, 69}, true, 0, "6", 0},
        {{57, 60, 64, 67}, true, 9, "min7", 9},
        {{72, 60, 67, 64, 76}, true, 0, "maj", 0}, // doubled notes and octaves
        {{60, 61, 62}, false, 0, "", -1},
        {{50, 53, 57, 60, 64}, true, 2, "min9", 2},
    };
    for (const auto& c : cases)
    {
        int root = -1, bass = -9;
        juce::String quality;
        auto ok = identifyChord (c.pitches, root, quality, &bass);
        ASSERT_EQ (ok, c.ok);
        if (!ok)
            continue;
        EXPECT_EQ (root, c.root);
        EXPECT_EQ (quality, c.quality);
        EXPECT_EQ (bass, c.bass);
    }
    // Intervals count from the root, so a set without 0 names no quality.
    EXPECT_EQ (matchChordQuality ({4, 7}), "");
    EXPECT_EQ (matchChordQuality ({}), "");
}

// Bytes from outside that are not well-formed UTF-8 (an overlong "/") are no chord
// name and no UI path: JUCE's string code would read past their end.
TEST (ChordNames, MalformedTextIsRefusedBeforeParsing)
{
    const char overlong[] = {'C', 'm', '7', char (0xC0), char (0xAF), 'E', 0};
    // The array's closing zero is left out of the length, so six bytes are passed.
    const auto text = juce::String::createStringFromData (overlong, (int) sizeof (overlong) - 1);
    int root = -100, bass = -100;
    juce::String quality ("unset");
    EXPECT_FALSE (parseChordName (text, root, quality, bass));
    EXPECT_EQ (root, -100);
    EXPECT_EQ (quality, "unset");
    EXPECT_TRUE (parseChordName ("F#m7/A", root, quality, bass));
}
