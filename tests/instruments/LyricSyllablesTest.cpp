/*
 * Checks how lyric text is spread over notes, and how ranges and phoneme overrides change the
 * result. Alignment returns one entry per note with its text, its label, its word and the sounds
 * to sing, taken from a pronunciation dictionary or from a singer's own table. Ranges replace the
 * lyrics of some notes, overrides replace sounds on notes already aligned, and word spans gather
 * the notes back into words.
 */
#include "instruments/LyricSyllables.h"
#include "SpeechTestDictionary.h"

#include <gtest/gtest.h>

namespace
{
struct Expected
{
    const char* text;
    const char* label;
    int word;
    bool continuation;
};

// The size is asserted first because the loop indexes both lists with the same counter.
void expectNotes (const std::vector<NoteLyric>& notes, const std::vector<Expected>& expected, const char* what)
{
    ASSERT_EQ (notes.size(), expected.size()) << what;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (notes[i].text, expected[i].text) << what << " note " << i;
        EXPECT_EQ (notes[i].label, expected[i].label) << what << " note " << i;
        EXPECT_EQ (notes[i].wordIndex, expected[i].word) << what << " note " << i;
        EXPECT_EQ (notes[i].isContinuation, expected[i].continuation) << what << " note " << i;
    }
}
} // namespace

TEST (LyricSyllables, SplitTable)
{
    const struct
    {
        const char* text;
        int notes;
        std::vector<Expected> expected;
    } cases[] = {
        {"hel lo | world", 3, {{"hel", "hel", 0, false}, {"lo", "lo", 0, false}, {"world", "world", 1, false}}},
        {"hello _ world", 3, {{"hello", "hello", 0, false}, {"hello", "_", 0, true}, {"world", "world", 0, false}}},
        {"a b c d _", 3, {{"a", "a", 0, false}, {"b", "b", 0, false}, {"c", "c", 0, false}}},
        {"a b _ c",
         5,
         {{"a", "a", 0, false}, {"b", "b", 0, false}, {"b", "_", 0, true}, {"c", "c", 0, false}, {"c", "_", 0, true}}},
        {"hello world", 2, {{"hel", "hel", 0, false}, {"lo world", "lo world", 0, false}}},
        {"hello",
         5,
         {{"hel", "hel", 0, false},
          {"lo", "lo", 0, false},
          {"lo", "_", 0, true},
          {"lo", "_", 0, true},
          {"lo", "_", 0, true}}},
        {"", 3, {{"la", "_", 0, true}, {"la", "_", 0, true}, {"la", "_", 0, true}}},
        {"hello", 1, {{"hello", "hel-lo", 0, false}}},
    };
    for (const auto& c : cases)
        expectNotes (alignLyricsToNotes (c.text, c.notes, nullptr, speechtest::frontEndDictionary()), c.expected, c.text);
    EXPECT_TRUE (alignLyricsToNotes ("hello", 0, nullptr, speechtest::frontEndDictionary()).empty());

    const auto hello = alignLyricsToNotes ("Hello", 2, nullptr, speechtest::frontEndDictionary());
    // The sounds are cut along with the text: the first note ends on the unstressed AH and the
    // second on the stressed OW. The capital letter does not prevent the lookup.
    ASSERT_EQ (hello[0].phonemes.size(), 2u);
    EXPECT_EQ (hello[0].phonemes[1], (Phoneme{"AH", 0}));
    EXPECT_EQ (hello[1].phonemes[1], (Phoneme{"OW", 1}));
}

TEST (LyricSyllables, SingerTableCutsAfterVowelsAndJoinsWrittenSyllables)
{
    // "banana" has three written syllables (ba, na, na); its table entry two vowels.
    const SingerDictionary table{{"banana", {"b", "ah", "n", "aa", "n"}}};
    const auto notes = alignLyricsToNotes ("banana", 2, &table, speechtest::frontEndDictionary());
    expectNotes (notes, {{"ba", "ba", 0, false}, {"nana", "nana", 0, false}}, "banana");
    EXPECT_EQ (notes[0].singerSymbols, (std::vector<std::string>{"b", "ah"}));
    // The closing consonant has no vowel after it, so it stays with the last group instead of
    // forming its own.
    EXPECT_EQ (notes[1].singerSymbols, (std::vector<std::string>{"n", "aa", "n"}));
    EXPECT_TRUE (notes[0].phonemes.empty());

    // Groups are built around vowels, so symbols without one stay together even when three groups
    // are requested.
    EXPECT_EQ (groupSingerSymbols ({"k", "t"}, 3), (std::vector<std::vector<std::string>>{{"k", "t"}}));
    EXPECT_TRUE (groupSingerSymbols ({}, 2).empty());
    EXPECT_TRUE (isSingerVowel ("uex"));
    EXPECT_FALSE (isSingerVowel ("AA"));
}

TEST (LyricSyllables, GroupsOverwriteTheirNotes)
{
    // Each range is a first note, a note count and a text. A count of 0 still covers one note, a
    // start of -2 is moved to note 0, and a start of 5 is past the last of five notes and ignored.
    // Word numbers restart at 0 inside a range, while untouched notes keep theirs.
    const std::vector<LyricRange> groups{{3, 0, "world"}, {-2, 2, "hi | there"}, {5, 1, "never"}};
    const auto notes = alignLyricsWithRanges (groups, "a b c d e", 5, nullptr, speechtest::frontEndDictionary());
    expectNotes (notes,
                 {{"hi", "hi", 0, false},
                  {"there", "there", 1, false},
                  {"c", "c", 2, false},
                  {"world", "world", 0, false},
                  {"e", "e", 4, false}},
                 "groups");
}

TEST (LyricSyllables, WordSpans)
{
    const auto spans = lyricWordSpans ("hel lo _ | world", 4, nullptr, speechtest::frontEndDictionary());
    ASSERT_EQ (spans.size(), 2u);
    EXPECT_EQ (spans[0].firstNote, 0);
    // The held note belongs to its word, so "hel", "lo" and "_" make a span of three notes with
    // the joined text "hello".
    EXPECT_EQ (spans[0].noteCount, 3);
    EXPECT_EQ (spans[0].text, "hello");
    EXPECT_EQ (spans[1].firstNote, 3);
    EXPECT_EQ (spans[1].noteCount, 1);
    EXPECT_EQ (spans[1].text, "world");
    EXPECT_TRUE (lyricWordSpans ("   ", 4, nullptr, speechtest::frontEndDictionary()).empty());
}

TEST (LyricSyllables, PhonemeOverrides)
{
    auto notes = alignLyricsToNotes ("a b c", 3, nullptr, speechtest::frontEndDictionary());
    notes[0].phonemes = {{"EY", 1}};
    // A dash leaves its note alone, an underscore turns it into a continuation without sounds, and
    // braces replace the sounds but keep the text. A phoneme written without a stress digit gets
    // -1.
    applyPhonemeOverrides (notes, "- _ {HH AH0}");
    EXPECT_EQ (notes[0].phonemes, (Pronunciation{{"EY", 1}}));
    EXPECT_TRUE (notes[1].isContinuation);
    EXPECT_TRUE (notes[1].phonemes.empty());
    EXPECT_EQ (notes[2].phonemes, (Pronunciation{{"HH", -1}, {"AH", 0}}));
    EXPECT_EQ (notes[2].text, "c");

    // Bars take up no note here, so {AP} reaches the second note and ends its continuation.
    // Lowercase symbols go to the singer list, and the dictionary phonemes are cleared.
    applyPhonemeOverrides (notes, "{k a} | | {AP}");
    EXPECT_EQ (notes[0].singerSymbols, (std::vector<std::string>{"k", "a"}));
    EXPECT_TRUE (notes[0].phonemes.empty());
    EXPECT_EQ (notes[1].phonemes, (Pronunciation{{"AP", -1}}));
    EXPECT_FALSE (notes[1].isContinuation);

    auto before = alignLyricsToNotes ("a b", 2, nullptr, speechtest::frontEndDictionary());
    applyPhonemeOverrides (before, "_ | |");
    // The first note has nothing before it to hold, so an underscore there does not make it a
    // continuation.
    EXPECT_FALSE (before[0].isContinuation);
    applyPhonemeOverrides (before, "{HH AH0");
    // A group without its closing brace gives no override at all, not a partial one.
    EXPECT_TRUE (parsePhonemeOverrides ("{unclosed AA").empty());
}

TEST (LyricSyllables, AnyTextIsAccepted)
{
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char> ((i * 37) & 0xFF);
    const auto text = juce::String::fromUTF8 (noise.data(), static_cast<int> (noise.size()));
    // The number of entries follows the number of notes, not the text. The calls after this have
    // no expectations and only need to return.
    EXPECT_EQ (alignLyricsToNotes (text, 16, nullptr, speechtest::frontEndDictionary()).size(), 16u);
    auto notes = alignLyricsToNotes (text, 4, nullptr, speechtest::frontEndDictionary());
    applyPhonemeOverrides (notes, text);
    lyricWordSpans (text, 4, nullptr, speechtest::frontEndDictionary());
}
