/*
 * Checks the steps that turn typed text into phonemes, first one at a time and then joined. Text
 * is normalised and cut into tokens, words go through a dictionary or letter rules, and the result
 * comes out as syllables or as one list per word. Expected phonemes are written as short strings,
 * which show produces from the real lists. The tests that need a dictionary share one small
 * instance, filled on first use, so a word outside it shows what happens on a failed look-up.
 */
#include "instruments/SpeechText.h"
#include "SpeechTestDictionary.h"

#include <gtest/gtest.h>

namespace
{
// "HH AH0 L OW1" style text for compact expectations.
std::string show (const Pronunciation& p)
{
    std::string out;
    for (const auto& ph : p)
    {
        if (!out.empty())
            out += ' ';
        out += ph.symbol;
        // A negative stress means the phoneme carries none, so K in CAT prints as "K" while its
        // vowel prints as "AE1".
        if (ph.stress >= 0)
            out += std::to_string (ph.stress);
    }
    return out;
}
} // namespace

TEST (SpeechText, NormaliseTurnsTypographicQuotesAndCase)
{
    EXPECT_EQ (normalizeSpeechText (juce::CharPointer_UTF8 ("Don\xe2\x80\x99t")), "don't");
    // The escapes are UTF-8 bytes: e2 80 9c and e2 80 9d are curly double quotes, and c3 89 is a
    // capital E with an acute accent. It must become c3 a9, so lower-casing has to reach beyond
    // ASCII.
    EXPECT_EQ (normalizeSpeechText (juce::CharPointer_UTF8 ("\xe2\x80\x9cHI\xe2\x80\x9d \xc3\x89T\xc3\x89")),
               "\"hi\" \xc3\xa9t\xc3\xa9");
}

TEST (SpeechText, TokenisesWordsBracesSpacesAndPunctuation)
{
    const auto tokens = tokenizeSpeechText ("hi, {HH AY1} there!");
    ASSERT_EQ (tokens.size(), 7u);
    const TextToken::Kind kinds[] = {TextToken::Word,       TextToken::Punctuation, TextToken::Space,
                                     TextToken::Phonemes,   TextToken::Space,       TextToken::Word,
                                     TextToken::Punctuation};
    // The braces token has empty text because its content is parsed into phonemes, which are
    // compared separately below.
    const char* texts[] = {"hi", ",", " ", "", " ", "there", "!"};
    for (std::size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (tokens[i].kind, kinds[i]) << i;
        EXPECT_EQ (tokens[i].text, texts[i]) << i;
    }
    EXPECT_EQ (show (tokens[3].phonemes), "HH AY1");
}

TEST (SpeechText, UnclosedBraceDigitsAndForeignBytesAreDropped)
{
    auto words = [] (const std::string& text)
    {
        std::vector<std::string> out;
        for (const auto& t : tokenizeSpeechText (text))
            if (t.kind == TextToken::Word)
                out.push_back (t.text);
        return out;
    };
    // A brace that never closes is dropped alone, and what follows it is read as ordinary words.
    EXPECT_EQ (words ("{oh no"), (std::vector<std::string>{"oh", "no"}));
    // A digit is dropped but still ends the word, so the letters on either side do not join into
    // "rd".
    EXPECT_EQ (words ("r2d2"), (std::vector<std::string>{"r", "d"}));
    EXPECT_EQ (words ("caf\xc3\xa9 rock-n-roll"), (std::vector<std::string>{"caf", "rock", "n", "roll"}));
    // Symbols are upper-cased and x2 passes through, so the parser does not insist on a known
    // phoneme.
    EXPECT_EQ (show (parsePhonemeText ("hh ay1 x2")), "HH AY1 X2");
    EXPECT_TRUE (parsePhonemeText ("   ").empty());
}

TEST (SpeechText, WordsThroughTheDictionaryAndItsDerivedForms)
{
    auto& d = speechtest::frontEndDictionary();
    // Endings follow the last sound of the stem: plural s is S after T but Z after N, and -ed is
    // IH0 D after T but D after K. "running" has to lose its doubled n to find RUN, and "won't" is
    // built from WILL and NOT. An unknown word gives an empty list here, with no fall-back to the
    // letter rules.
    const struct
    {
        const char* word;
        const char* phonemes;
    } cases[] = {
        {"hello", "HH AH0 L OW1"},     {"'hello'", "HH AH0 L OW1"},   {"cats", "K AE1 T S"},
        {"runs", "R AH1 N Z"},         {"running", "R AH1 N IH0 NG"}, {"cat's", "K AE1 T S"},
        {"wanted", "W AA1 N T IH0 D"}, {"liked", "L AY1 K D"},        {"stops", "S T AA1 P S"},
        {"won't", "W IH1 L N AA1 T"},  {"don't", "D UW1 N AA1 T"},    {"zzyzx", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (show (wordToPhonemes (c.word, d)), c.phonemes) << c.word;
}

TEST (SpeechText, LetterToSoundRules)
{
    // The rules depend on position and neighbours: th gives DH at the start of "think" but TH at
    // the end of "both", and c before e gives S. Input without letters gives an empty list.
    const struct
    {
        const char* word;
        const char* phonemes;
    } cases[] = {
        {"think", "DH IH1 N K"},
        {"make", "M EY1 K EH1"},
        {"box", "B AA1 K S"},
        {"quit", "K AH0 IH1 T"},
        {"night", "N IH1 T"},
        {"Cell", "S EH1 L L"},
        {"gym", "JH IY1 M"},
        {"both", "B AA1 TH"},
        {"", ""},
        {"123", ""},
        {"shout", "SH AW1 T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (show (letterToSound (c.word)), c.phonemes) << c.word;
}

TEST (SpeechText, SyllablesFromText)
{
    auto& d = speechtest::frontEndDictionary();
    // Text without words still gives one syllable, which is empty, so the result has an element 0
    // even here.
    const auto empty = textToSyllables ("", d);
    ASSERT_EQ (empty.size(), 1u);
    EXPECT_TRUE (empty[0].empty());

    std::vector<std::string> got;
    for (const auto& s : textToSyllables ("Hello world, robot", d))
        got.push_back (show (s));
    EXPECT_EQ (got, (std::vector<std::string>{"HH AH0", "L OW1", "W ER1 L D", "R OW1", "B AA2 T"}));

    // Numbers are not spoken: their digits are dropped like any other non-letter.
    for (const auto* text : {"1999", "3.5"})
    {
        const auto numbers = textToSyllables (text, d);
        ASSERT_EQ (numbers.size(), 1u) << text;
        EXPECT_TRUE (numbers[0].empty()) << text;
    }
    got.clear();
    // Dropped numbers leave no empty syllables between real ones; the single empty syllable
    // appears only when the text has no words.
    for (const auto& s : textToSyllables ("3.5 cats, hi 1999", d))
        got.push_back (show (s));
    EXPECT_EQ (got, (std::vector<std::string>{"K AE1 T S", "HH AY1"}));
}

TEST (SpeechText, ArpabetGroupsAreOneListPerWord)
{
    auto& d = speechtest::frontEndDictionary();
    const auto shown = [&d] (const char* text)
    {
        std::vector<std::string> out;
        for (const auto& group : textToArpabetGroups (text, d))
            out.push_back (show (group));
        return out;
    };
    struct Case
    {
        const char* text;
        std::vector<std::string> groups;
    };
    // Empty text gives no groups at all, unlike textToSyllables. "shout" is not in the dictionary,
    // so its phonemes here come from the letter rules.
    const std::vector<Case> cases{
        {"Hello world, robot", {"HH AH0 L OW1", "W ER1 L D", "R OW1 B AA2 T"}},
        {"", {}},
        {"3.5 cats, hi 1999", {"K AE1 T S", "HH AY1"}}, // digits are not spoken
        {"hi {M AY1} shout", {"HH AY1", "M AY1", "SH AW1 T"}}, // written phonemes are a word of their own
    };
    for (const auto& c : cases)
        EXPECT_EQ (shown (c.text), c.groups) << c.text;
    // Joined, the groups are the syllables of the same text.
    Pronunciation joinedGroups, joinedSyllables;
    for (const auto& g : textToArpabetGroups ("hello robot", d))
        joinedGroups.insert (joinedGroups.end(), g.begin(), g.end());
    for (const auto& s : textToSyllables ("hello robot", d))
        joinedSyllables.insert (joinedSyllables.end(), s.begin(), s.end());
    EXPECT_EQ (joinedGroups, joinedSyllables);
}

TEST (SpeechText, WrittenSyllables)
{
    const struct
    {
        const char* word;
        std::vector<const char*> pieces;
    } cases[] = {
        {"hello", {"hel", "lo"}}, {"robot", {"ro", "bot"}},     {"singing", {"sin", "ging"}},
        {"apple", {"ap", "ple"}}, {"strong", {"strong"}},       {"rhythm", {"rhythm"}},
        {"go", {"go"}},           {"monster", {"mon", "ster"}}, {"brother", {"bro", "ther"}},
    };
    for (const auto& c : cases)
    {
        juce::StringArray expected;
        for (const auto* p : c.pieces)
            expected.add (p);
        EXPECT_EQ (splitSpellingSyllables (c.word), expected) << c.word;
    }
    // Text is lower-cased, the double space adds no empty piece, and punctuation stays on the
    // piece it follows.
    EXPECT_EQ (spellingSyllables ("Hello  ROBOT!"), juce::StringArray ({"hel", "lo", "ro", "bot!"}));
}

TEST (SpeechText, AnyBytesGivePhonemesOrNothing)
{
    auto& d = speechtest::frontEndDictionary();
    std::string big (1 << 20, 'a');
    // Every seventh byte becomes a space, starting with the first, which leaves words of six
    // letters.
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = ' ';
    std::string controls;
    for (int c = 0; c < 32; ++c)
        controls += static_cast<char> (c);
    // Covers bytes that never occur in UTF-8 (ff, fe), a lead byte with a wrong follower (c3 28),
    // a stray continuation byte inside braces, and sequences cut short (e2 82 and f0 9f).
    const std::string invalid = "\xff\xfe\xc3\x28 hi \xe2\x82 {\x80} \xf0\x9f";

    EXPECT_GT (textToSyllables (juce::String (big), d).size(), 1000u);
    EXPECT_EQ (textToSyllables (juce::String::fromUTF8 (controls.data(), static_cast<int> (controls.size())), d).size(),
               1u);
    // Invalid UTF-8 goes through as raw bytes: only ASCII letters can make words.
    for (const auto& t : tokenizeSpeechText (invalid))
    {
        if (t.kind == TextToken::Word)
        {
            EXPECT_EQ (t.text, "hi");
        }
    }
    EXPECT_FALSE (
        textToSyllables (juce::String::fromUTF8 (invalid.data(), static_cast<int> (invalid.size())), d).empty());
    // No brace closes, so nothing may be left over. Searching to the end again for each of the
    // 100000 braces would take about five billion steps, so this input also tests running time.
    std::string braces (100000, '{');
    EXPECT_TRUE (tokenizeSpeechText (braces).empty());
}
