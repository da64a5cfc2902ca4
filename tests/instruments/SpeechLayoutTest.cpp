/*
 * Checks how text becomes syllables for speech, using a small test dictionary. Text is turned into
 * phonemes, these into timed segments, and the segments are cut into groups, each of which is
 * matched back to a stretch of the input. The last test enters halfway, with phonemes given
 * directly, to look at the cutting alone.
 */
#include "instruments/SpeechLayout.h"
#include "SpeechTestDictionary.h"

#include <gtest/gtest.h>

namespace
{
// Start and length locate the syllable in the input text; segments is a count, not an index.
struct Expected
{
    const char* text;
    int start;
    int length;
    std::size_t segments;
};

void expectSyllables (const SpeechLayout& layout, const std::vector<Expected>& expected, const char* what)
{
    // Stops before the loop can index past the shorter list, but only leaves this helper, so the
    // caller goes on with its next case.
    ASSERT_EQ (layout.syllables.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& s = layout.syllables[i];
        EXPECT_EQ (s.text, expected[i].text) << what << " " << i;
        EXPECT_EQ (s.textStart, expected[i].start) << what << " " << i;
        EXPECT_EQ (s.textLength, expected[i].length) << what << " " << i;
        EXPECT_EQ (s.segments.size(), expected[i].segments) << what << " " << i;
        EXPECT_EQ (s.index, static_cast<int> (i)) << what;
    }
}
} // namespace

TEST (SpeechLayout, SyllablesWithTheirTextsAndPlaces)
{
    // A length of 0 means the syllable's text was not found as written: "hel" does not match the
    // capital in "Hello". Phonemes given in braces go to the first syllable as a whole and leave
    // the second with an empty text.
    const struct
    {
        const char* text;
        std::vector<Expected> expected;
    } cases[] = {
        {"hello world", {{"hel", 0, 3, 2}, {"lo", 3, 2, 2}, {"world", 6, 5, 4}}},
        {"Hello", {{"hel", 0, 0, 2}, {"lo", 3, 2, 2}}},
        {"every", {{"e", 0, 1, 1}, {"very", 1, 4, 3}}},
        {"{hh ah0 l ow1}", {{"HH AH0 L OW1", 0, 0, 2}, {"", 0, 0, 2}}},
        {"...", {{"...", 0, 3, 3}}},
    };
    for (const auto& c : cases)
        expectSyllables (buildSpeechLayout (c.text, 1.0f, speechtest::frontEndDictionary()), c.expected, c.text);

    const auto hello = buildSpeechLayout ("hello world", 1.0f, speechtest::frontEndDictionary());
    // The syllables hold 2 + 2 + 4 = 8 segments; the ninth, at index 4, is the 50 ms pause between
    // the words, which belongs to no syllable.
    ASSERT_EQ (hello.segments.size(), 9u);
    EXPECT_FLOAT_EQ (hello.segments[4].durationMs, 50.0f);
    EXPECT_FLOAT_EQ (hello.segments[4].formant1Hz, 0.0f);
    const auto stops = buildSpeechLayout ("...", 1.0f, speechtest::frontEndDictionary());
    for (const auto& s : stops.segments)
        EXPECT_FLOAT_EQ (s.durationMs, 100.0f);
    EXPECT_TRUE (buildSpeechLayout ("", 1.0f, speechtest::frontEndDictionary()).syllables.empty());
    EXPECT_TRUE (buildSpeechLayout ("123", 1.0f, speechtest::frontEndDictionary()).segments.empty());
}

TEST (SpeechLayout, PausesCutGroupsAndVanish)
{
    // The empty name is a pause. It closes the first group after AA and is dropped, so S, T, AA
    // and M form the second and only five of the six segments remain.
    const auto segs = phonemesToSegments ({{"AA", 1}, {"", -1}, {"S", -1}, {"T", -1}, {"AA", 1}, {"M", -1}}, 1.0f);
    const auto groups = splitSegmentsIntoSyllables (segs);
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[0].size(), 1u);
    EXPECT_EQ (groups[1].size(), 4u);
    EXPECT_TRUE (splitSegmentsIntoSyllables ({}).empty());
}
