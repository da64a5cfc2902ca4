/*
 * Follows the way from notes and lyrics to timed singer phonemes. Small tests call the single
 * steps directly: mapping ARPABET to singer phonemes, resolving a note, timing its phonemes and
 * parsing dictionary text. The others go through singerLyricsToPhonemes, which joins these steps
 * into a plan of notes, words and phrases. Dictionary loading keeps a cache per voice root and
 * reads an environment variable, so that test has to set up its folders and the variable in order.
 */
#include "ml/singer/SingerPhonemes.h"

#include <gtest/gtest.h>

using namespace Virodad;

namespace
{
SharedSingerDictionary emptyDictionary()
{
    // An empty dictionary, not a null pointer: it keeps bank words out, so the phonemes come from
    // the other sources.
    return std::make_shared<const SingerDictionary>();
}

// Sets the singer phonemes directly, so timing can be tested without any lyrics.
SingerNote noteWith (std::vector<std::string> singer, double start, double length)
{
    SingerNote n;
    n.start = start;
    n.length = length;
    n.singerPhonemes = std::move (singer);
    return n;
}

// A stress of -1 marks a phoneme that carries no stress digit, as consonants do. Vowels have 0, 1
// or 2.
std::vector<Phoneme> arpabet (std::initializer_list<std::pair<const char*, int>> list)
{
    std::vector<Phoneme> out;
    for (const auto& [s, stress] : list)
        out.push_back ({s, stress});
    return out;
}
} // namespace

TEST (SingerPhonemes, SimultaneousNotesKeepTheHighestAndOverlapsAreCut)
{
    // Input order and note indices unlike those the plan makes itself.
    const std::vector<SingerNoteRef> notes{{7, 67, 3.0, 1.0}, {2, 64, 0.00005, 2.0}, {5, 60, 0.0, 2.0}, {9, 62, 1.0, 1.0}};
    // Sorted by start, notes 5 and 2 lie 0.00005 s apart and count as one attack, so the higher
    // pitch, 64, stays. Its length of 2 is cut where note 9 begins, at 1.0. The plan keeps the
    // caller's note indices and numbers its own order from 0.
    const auto plan = singerLyricsToPhonemes (notes, "la la la", "", std::nullopt, emptyDictionary());
    ASSERT_EQ (plan.notes.size(), 3u);
    EXPECT_EQ (plan.notes[0].noteIndex, 2);
    EXPECT_EQ (plan.notes[0].pitch, 64);
    EXPECT_NEAR (plan.notes[0].length, 1.0 - 0.00005, 1e-9);
    EXPECT_EQ (plan.notes[1].noteIndex, 9);
    EXPECT_EQ (plan.notes[2].noteIndex, 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (plan.notes[(size_t) i].order, i);
    EXPECT_EQ (plan.words.size(), 3u);

    // Notes 2 and 9 join up to 2.0, and the silence until 3.0 starts a second phrase. endNote is
    // one past the last note.
    ASSERT_EQ (plan.phrases.size(), 2u);
    EXPECT_EQ (plan.phrases[0].firstNote, 0);
    EXPECT_EQ (plan.phrases[0].endNote, 2);
    EXPECT_DOUBLE_EQ (plan.phrases[0].end, 2.0);
    EXPECT_EQ (plan.phrases[1].index, 1);
    EXPECT_DOUBLE_EQ (plan.phrases[1].start, 3.0);
    EXPECT_EQ (plan.phrases[1].notes.size(), 1u);
    EXPECT_EQ (plan.phrases[0].timings.size(), plan.notes[0].timings.size() + plan.notes[1].timings.size());
}

TEST (SingerPhonemes, ExtendingNoteHoldsTheLastVowelOfThePrevious)
{
    SingerNote hold;
    hold.extendsPrevious = true;
    const auto previous = arpabet ({{"HH", -1}, {"AH", 0}, {"L", -1}, {"OW", 1}});
    // The last vowel of HH AH L OW is OW, and it keeps its stress of 1. The hold sings that vowel
    // alone, without repeating the consonants.
    const auto r = resolveNotePhonemes (hold, previous, arpabetToSingerPhonemes (previous));
    EXPECT_EQ (arpabetToSingerPhonemes (previous), (std::vector<std::string>{"hh", "ax", "l", "ow"}));
    EXPECT_EQ (r.arpabet, arpabet ({{"OW", 1}}));
    EXPECT_EQ (r.singerPhonemes, (std::vector<std::string>{"ow"}));

    // Only singer phonemes before it: their last vowel.
    EXPECT_EQ (resolveNotePhonemes (hold, {}, {"s", "ih", "ng"}).singerPhonemes, (std::vector<std::string>{"ih"}));
    // Nothing before it and no text: the fallback vowel.
    EXPECT_EQ (resolveNotePhonemes (hold, {}, {}).singerPhonemes, (std::vector<std::string>{"aa"}));
}

TEST (SingerPhonemes, ArpabetMapping)
{
    struct Case
    {
        std::vector<Phoneme> in;
        std::vector<std::string> out;
    };
    // Pairs such as T R and T S merge from left to right, so T S S gives "ts" and a single "s",
    // while R T stays apart. Only AH with stress 0 becomes "ax". Unknown and empty symbols are
    // dropped.
    const Case cases[] = {
        {arpabet ({{"T", -1}, {"R", -1}, {"AY", 1}}), {"tr", "ay"}},
        {arpabet ({{"D", -1}, {"R", -1}}), {"dr"}},
        {arpabet ({{"D", -1}, {"Z", -1}}), {"dz"}},
        {arpabet ({{"T", -1}, {"S", -1}, {"S", -1}}), {"ts", "s"}},
        {arpabet ({{"AH", 0}, {"AH", 2}, {"AH", -1}}), {"ax", "ah", "ah"}},
        {arpabet ({{"XX", -1}, {"ZH", -1}, {"", -1}}), {"zh"}},
        {arpabet ({{"R", -1}, {"T", -1}}), {"r", "t"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (arpabetToSingerPhonemes (c.in), c.out);
    EXPECT_TRUE (lastArpabetVowel ({}).empty());
    // Without a vowel the last phoneme is taken instead, so a hold after consonants still has
    // something to sing.
    EXPECT_EQ (lastArpabetVowel (arpabet ({{"S", -1}, {"T", -1}})), arpabet ({{"T", -1}}));
    EXPECT_EQ (lastSingerVowel ({"s", "t"}), (std::vector<std::string>{"t"}));
}

TEST (SingerPhonemes, WordWithoutPhonemesFallsBackToAa)
{
    SingerNote note;
    note.word = "";
    EXPECT_EQ (resolveNotePhonemes (note, {}, {}).singerPhonemes, (std::vector<std::string>{"aa"}));
    note.word = "!!";
    EXPECT_EQ (resolveNotePhonemes (note, {}, {}).singerPhonemes, (std::vector<std::string>{"aa"}));
}

TEST (SingerPhonemes, TimingWeightsVowelsAndEndsExactly)
{
    // The weights work out as 3 : 7 : 3, so one second splits into 3/13 = 0.2308, 7/13 = 0.5385
    // and 0.2308. The last phoneme starts at 10/13 = 0.7692 of the note.
    const auto t = timeNotePhonemes (noteWith ({"s", "ih", "ng"}, 4.0, 1.0));
    ASSERT_EQ (t.size(), 3u);
    EXPECT_NEAR (t[0].duration, 0.2308, 1e-4);
    EXPECT_NEAR (t[1].duration, 0.5385, 1e-4);
    EXPECT_NEAR (t[2].duration, 0.2308, 1e-4);
    EXPECT_NEAR (t[1].start, 4.2308, 1e-4);
    EXPECT_FLOAT_EQ (t[0].startFraction, 0.0f);
    EXPECT_NEAR (t[1].startFraction, 0.2308f, 1e-4);
    EXPECT_NEAR (t[2].startFraction, 0.7692f, 1e-4);
    EXPECT_FLOAT_EQ (t[2].endFraction, 1.0f);
    EXPECT_TRUE (t[1].isVowel);
    EXPECT_FALSE (t[2].isVowel);
    EXPECT_EQ (t[2].phonemeIndex, 2);
    // Rounding must not pile up over the phonemes: the last one has to end where the note ends,
    // within 1e-12.
    EXPECT_NEAR (t[2].start + t[2].duration, 5.0, 1e-12);

    EXPECT_TRUE (timeNotePhonemes (noteWith ({}, 0, 1)).empty());
    // A note of length 0 would make the fractions 0 / 0. The first phoneme gets the whole range
    // from 0 to 1 instead.
    const auto zero = timeNotePhonemes (noteWith ({"aa", "m"}, 0, 0.0));
    EXPECT_FLOAT_EQ (zero[0].startFraction, 0.0f);
    EXPECT_FLOAT_EQ (zero[0].endFraction, 1.0f);
    EXPECT_DOUBLE_EQ (zero[1].duration, 0.0);
}

TEST (SingerPhonemes, DictionaryLinesAliasesAndFirstWins)
{
    const auto d = parseSingerDictionaryText ("# header\n"
                                              "  - {grapheme: \"Hello\", phonemes: [hh, e, ll, ow]}\n"
                                              "- {grapheme: \"hello\", phonemes: [x]}\n"
                                              "- {grapheme: \"sing\", phonemes: [s, ing, , c]}\n"
                                              "- {grapheme: \"none\", phonemes: x}\n"
                                              "- {grapheme: \"\", phonemes: [a]}\n"
                                              "- {grapheme: \"blank\", phonemes: [ , ]}\n"
                                              "- {grapheme: \"Case\", phonemes: [K, Ae]}\n"
                                              "- {grapheme: 'single', phonemes: [a]}\n");
    // Only "hello", "sing" and "case" remain. Dropped are the second "hello", a value that is not
    // a list, the empty word, the list of blanks and the entry in single quotes. Words are
    // lowercased, but phonemes keep their case.
    ASSERT_EQ (d.size(), 3u);
    EXPECT_EQ (d.at ("hello"), (std::vector<std::string>{"hh", "e", "l", "ow"}));
    EXPECT_EQ (d.at ("sing"), (std::vector<std::string>{"s", "ih", "ng", "s"}));
    EXPECT_EQ (d.at ("case"), (std::vector<std::string>{"K", "Ae"}));
    EXPECT_TRUE (parseSingerDictionaryLines (juce::File ("/nonexistent/dsdict-en.yaml")).empty());

    // A line that is not well-formed UTF-8 (an overlong form) is skipped, the lines around it kept.
    const auto file = juce::File::createTempFile (".yaml");
    // The literal is split before the d because a hex escape takes in every hex digit that
    // follows, and d is one.
    const char bytes[] = "- {grapheme: \"one\", phonemes: [w, ah, n]}\n"
                         "- {grapheme: \"b\xE0\x92\xBA" "d\", phonemes: [b, \xE0\x92\xBA]}\n"
                         "- {grapheme: \"two\", phonemes: [t, uw]}\n";
    // The - 1 leaves out the literal's closing zero byte.
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof (bytes) - 1));
    const auto read = parseSingerDictionaryLines (file);
    file.deleteFile();
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read.at ("two"), (std::vector<std::string>{"t", "uw"}));

    // The alias map is the fixed table, and each entry reaches the parsed words.
    const std::unordered_map<std::string, std::vector<std::string>> table{
        {"h", {"hh"}}, {"ee", {"iy"}},     {"i", {"ih"}},         {"ing", {"ih", "ng"}}, {"j", {"jh"}},
        {"ll", {"l"}}, {"nd", {"n", "d"}}, {"or", {"ao", "r"}}, {"c", {"s"}}};
    EXPECT_EQ (singerPhonemeAliases(), table);
    juce::String lines;
    // The table is unordered, so each alias gets a word of its own, found by name. The extra "hh"
    // shows that expanding an alias into two phonemes does not swallow the one after it.
    for (const auto& [from, to] : table)
        lines << "- {grapheme: \"w" << from << "\", phonemes: [" << from << ", hh]}\n";
    const auto aliased = parseSingerDictionaryText (lines);
    for (const auto& [from, to] : table)
    {
        auto expected = to;
        expected.push_back ("hh");
        EXPECT_EQ (aliased.at ("w" + from), expected) << from;
    }
}

TEST (SingerPhonemes, BankDictionaryIsToppedUpAndCachedPerRoot)
{
    juce::TemporaryFile tree{"", juce::TemporaryFile::useHiddenFile};
    const auto resources = tree.getFile().getChildFile ("Resources");
    const auto root = resources.getChildFile ("ai_singer/TIGER_DS_v110");
    ::unsetenv ("VIRODAD_TIGER_VOICE_ROOT");
    // Writes the words w0, w1 and so on, all with the same phoneme, so a looked up word tells
    // which file it came from.
    const auto lines = [] (int count, const juce::String& phoneme, int from = 0) {
        juce::String text;
        for (int i = from; i < from + count; ++i)
            text << "- {grapheme: \"w" << i << "\", phonemes: [" << phoneme << "]}\n";
        return text;
    };
    // createDirectory also makes the missing parents, among them the folder that takes the shared
    // dictionary below.
    root.getChildFile ("dsdur").createDirectory();
    root.getChildFile ("dsdur/dsdict-en.yaml").replaceWithText (lines (80, "bank"));
    resources.getChildFile ("ai_singer/dsdict-en.yaml").replaceWithText (lines (150, "shared"));

    const auto d = loadSingerDictionary (resources);
    // The bank's 80 words are fewer than 100, so the shared file fills in. w0 to w79 stay with the
    // bank and w80 to w149 come from the shared file, 150 in all.
    ASSERT_EQ (d->size(), 150u);
    EXPECT_EQ (d->at ("w79"), (std::vector<std::string>{"bank"}));
    EXPECT_EQ (d->at ("w80"), (std::vector<std::string>{"shared"}));
    // The same root again: the cached one, even after the file changed.
    root.getChildFile ("dsdur/dsdict-en.yaml").replaceWithText (lines (120, "changed"));
    // Comparing the pointers shows that the same object is returned, not an equal one read again.
    EXPECT_EQ (loadSingerDictionary (resources).get(), d.get());

    // Another root with 100 or more words: used alone.
    ::setenv ("VIRODAD_TIGER_VOICE_ROOT", root.getFullPathName().toRawUTF8(), 1);
    const auto other = tree.getFile().getChildFile ("other");
    other.getChildFile ("dspitch").createDirectory();
    // With exactly 100 words this bank sits on the limit. It also shows that the dictionary is
    // found in this folder when the bank has none under "dsdur".
    other.getChildFile ("dspitch/dsdict-en.yaml").replaceWithText (lines (100, "pitch"));
    ::setenv ("VIRODAD_TIGER_VOICE_ROOT", other.getFullPathName().toRawUTF8(), 1);
    const auto alone = loadSingerDictionary (resources);
    EXPECT_EQ (alone->size(), 100u);
    EXPECT_EQ (alone->at ("w0"), (std::vector<std::string>{"pitch"}));
    ::unsetenv ("VIRODAD_TIGER_VOICE_ROOT");

    // No resources and no bank: empty, and words fall back to their spelling.
    const auto none = loadSingerDictionary (tree.getFile().getChildFile ("missing"));
    EXPECT_TRUE (none->empty());
    const auto plan = singerLyricsToPhonemes ({{0, 60, 0.0, 1.0}}, "go", "", std::nullopt, none);
    ASSERT_EQ (plan.notes.size(), 1u);
    EXPECT_EQ (plan.notes[0].singerPhonemes, (std::vector<std::string>{"g", "ow"}));
    tree.getFile().deleteRecursively();
}

TEST (SingerPhonemes, BankWordsAndHoldsThroughTheLyrics)
{
    auto dictionary = std::make_shared<SingerDictionary>();
    (*dictionary)["hello"] = {"hh", "ax", "l", "ow"};
    const std::vector<SingerNoteRef> notes{{0, 60, 0.0, 1.0}, {1, 62, 1.0, 1.0}, {2, 64, 2.0, 1.0}, {3, 65, 3.0, 1.0}};
    const auto plan = singerLyricsToPhonemes (notes, "hello _ world", "", std::nullopt, dictionary);
    ASSERT_EQ (plan.notes.size(), 4u);
    EXPECT_FALSE (plan.notes[0].extendsPrevious);
    // Each note always sings something, and the hold repeats a vowel of the note before it.
    for (const auto& n : plan.notes)
        EXPECT_FALSE (n.singerPhonemes.empty());
    // Without this flag the loop would pass even if no note had been marked as a hold.
    bool sawHold = false;
    for (size_t i = 1; i < plan.notes.size(); ++i)
        if (plan.notes[i].extendsPrevious)
        {
            sawHold = true;
            ASSERT_EQ (plan.notes[i].singerPhonemes.size(), 1u);
            EXPECT_TRUE (isSingerVowel (plan.notes[i].singerPhonemes[0]));
        }
    EXPECT_TRUE (sawHold);
    // Each note starts exactly where the one before it ends, so no gap splits the phrase.
    EXPECT_EQ (plan.phrases.size(), 1u);
}

TEST (SingerPhonemes, LyricGroupsPlaceTextOnTheirNotes)
{
    const std::vector<SingerNoteRef> notes{{0, 60, 0.0, 1.0}, {1, 62, 1.0, 1.0}, {2, 64, 2.0, 1.0}};
    // Both ends of a range are inclusive and may lie outside the notes: -4 to 0 covers only note
    // 0, and 2 to 5 only note 2. Note 1 is in no group but still stays in the plan.
    const std::vector<LyricRange> groups{{-4, 0, "go"}, {2, 5, "sing"}};
    const auto plan = singerLyricsToPhonemes (notes, "", "", groups, emptyDictionary());
    ASSERT_EQ (plan.notes.size(), 3u);
    EXPECT_EQ (plan.notes[0].word, "go");
    EXPECT_EQ (plan.notes[2].word, "sing");
    // Text without notes gives an empty plan, as there is nothing to sing it on.
    EXPECT_TRUE (singerLyricsToPhonemes ({}, "x", "", std::nullopt, emptyDictionary()).notes.empty());
}

TEST (SingerPhonemes, CmuDictionaryIsEmbedded)
{
    EXPECT_EQ (checkCmuDictResource(), "");
}
