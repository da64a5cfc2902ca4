/*
 * Checks a pronouncing dictionary that is filled from text lines or from a compact binary form and
 * then looked up by word, whatever the case of its ASCII letters. loadFrom takes both forms and
 * turns to the text when the binary one is rejected; the tests give the two forms different
 * contents to tell which was read. Where a lookup follows loadFrom, the test sets loaded itself
 * first. The last test looks up the embedded dictionary from two threads.
 */
#include "SpeechTestDictionary.h"

#include <gtest/gtest.h>

#include <thread>

using speechtest::cmdb;
using speechtest::fillFromText;

namespace
{
// Builds one pronunciation from pairs of symbol and stress. A stress of -1 means the phoneme
// carries no digit, so IY1 is {"IY", 1} and D is {"D", -1}.
Pronunciation p (std::initializer_list<Phoneme> list)
{
    return Pronunciation (list);
}
} // namespace

TEST (PronouncingDictionaryText, CaseAlternatesStressAndComments)
{
    PronouncingDictionary d;
    fillFromText (d, ";;; a comment line\n"
                     "\n"
                     "READ  R IY1 D\n"
                     "READ(2)  R EH1 D\r\n"
                     "ABANDON  AH0 B AE1 N D AH0 N\n"
                     "WORD  W ER1 D # a comment AA1\n"
                     "LONELY\n"
                     "CAF\xc3\x89  K AE1 F\n");

    EXPECT_EQ (d.lookup ("Read"), (std::vector<Pronunciation>{p ({{"R", -1}, {"IY", 1}, {"D", -1}}),
                                                              p ({{"R", -1}, {"EH", 1}, {"D", -1}})}));
    const auto abandon = d.lookup ("abandon");
    ASSERT_EQ (abandon.size(), 1u);
    EXPECT_EQ (abandon[0], p ({{"AH", 0}, {"B", -1}, {"AE", 1}, {"N", -1}, {"D", -1}, {"AH", 0}, {"N", -1}}));
    EXPECT_EQ (d.lookup ("WORD"), (std::vector<Pronunciation>{p ({{"W", -1}, {"ER", 1}, {"D", -1}})}));
    EXPECT_TRUE (d.lookup ("lonely").empty());
    EXPECT_TRUE (d.lookup (";;;").empty());
    // Only ASCII letters change case: the stored bytes of É match only themselves.
    EXPECT_EQ (d.lookup ("caf\xc3\x89").size(), 1u);
    EXPECT_EQ (d.lookup ("CAF\xc3\x89").size(), 1u);
    EXPECT_TRUE (d.lookup ("caf\xc3\xa9").empty());
    // The four are read, abandon, word and the one with É. READ(2) joins read as a second
    // pronunciation, and LONELY has no phonemes, so it is not stored.
    EXPECT_EQ (d.wordCount(), 4u);
}

TEST (PronouncingDictionaryBinary, ReadsTheCompactForm)
{
    // The first number of a pair is an index into the symbol list, so {3, 1} is OW with stress 1.
    // The second hello adds a pronunciation to the first instead of replacing it.
    const auto bytes =
        cmdb ({"HH", "AH", "L", "OW"},
              {{"hello", {{{0, -1}, {1, 0}, {2, -1}, {3, 1}}}}, {"empty", {{}}}, {"hello", {{{2, -1}}}}});
    PronouncingDictionary d;
    d.loadFrom (bytes.data(), bytes.size(), "HELLO  X Y\n", 11);
    d.loaded = true;
    EXPECT_EQ (d.lookup ("HELLO"),
               (std::vector<Pronunciation>{p ({{"HH", -1}, {"AH", 0}, {"L", -1}, {"OW", 1}}), p ({{"L", -1}})}));
    EXPECT_EQ (d.lookup ("empty"), (std::vector<Pronunciation>{Pronunciation{}}));
    EXPECT_EQ (d.symbols.size(), 4u) << "the text form must not be read after a good binary form";
}

TEST (PronouncingDictionaryBinary, ZeroWordsIsAcceptedAndEmpty)
{
    const auto bytes = cmdb ({"AA"}, {});
    PronouncingDictionary d;
    d.loadFrom (bytes.data(), bytes.size(), "CAT  K AE1 T\n", 13);
    // A valid binary form with no words still wins over the text; reading CAT would have made the
    // count 1.
    EXPECT_EQ (d.wordCount(), 0u);
}

TEST (PronouncingDictionaryBinary, DamagedDataIsRejectedAndTheTextRead)
{
    const std::vector<std::string> syms{"K", "AE", "T"};
    const std::vector<speechtest::BinaryWord> words{{"dog", {{{0, -1}, {1, 1}, {2, -1}}}}};
    const auto good = cmdb (syms, words);

    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // After the words, cmdb takes the version and the symbol and word counts to claim, where -1
    // keeps the true count. Three symbols are stored, so 3 is the first code out of range.
    std::vector<Case> cases{
        {"version 2", cmdb (syms, words, 2)},
        {"wrong magic", "XMDB" + good.substr (4)},
        {"eleven bytes", good.substr (0, 11)},
        {"no symbols", cmdb ({}, {}, 1, 0)},
        {"zero-length word", cmdb (syms, {{"", {}}})},
        {"code equal to the symbol count", cmdb (syms, {{"dog", {{{3, -1}}}}})},
        {"word count past the data", cmdb (syms, words, 1, -1, 0xFFFFFFFFL)},
        {"symbol count past the data", cmdb (syms, words, 1, 60000)},
        {"one word more than stored", cmdb (syms, words, 1, -1, 2)},
    };
    for (std::size_t cut = 12; cut < good.size(); ++cut)
        cases.push_back ({"truncated", good.substr (0, cut)});

    for (const auto& c : cases)
    {
        // The bytes live in a buffer of exactly their size, so a read past the
        // end shows under the address sanitiser.
        std::vector<char> exact (c.bytes.begin(), c.bytes.end());
        PronouncingDictionary probe;
        std::string reason;
        EXPECT_FALSE (parseCmuDictBinary (probe, exact.data(), exact.size(), &reason)) << c.name << " " << exact.size();
        EXPECT_FALSE (reason.empty()) << c.name;

        PronouncingDictionary d;
        const std::string text = "CAT  K AE1 T\n";
        d.loadFrom (exact.data(), exact.size(), text.data(), text.size());
        d.loaded = true;
        // In the case that claims one word too many, dog itself is intact, yet it must not be
        // found: a rejected form leaves none of its words behind.
        EXPECT_TRUE (d.lookup ("dog").empty()) << c.name;
        EXPECT_EQ (d.lookup ("cat").size(), 1u) << c.name;
    }
}

TEST (PronouncingDictionaryBinary, ArbitraryBytesNeverCrash)
{
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round)
    {
        auto bytes = cmdb ({"A", "B"}, {{"ab", {{{0, 1}, {1, -1}}}}});
        for (int k = 0; k < 4; ++k)
        {
            // The fixed start value gives the same damage on each run, and the unsigned arithmetic
            // wraps by definition.
            seed = seed * 1664525u + 1013904223u;
            bytes[(seed >> 8) % bytes.size()] = static_cast<char> (seed >> 24);
        }
        std::vector<char> exact (bytes.begin(), bytes.end());
        PronouncingDictionary d;
        // The result is ignored because a damaged copy may still parse; what matters is that
        // reading it stays within the buffer.
        parseCmuDictBinary (d, exact.data(), exact.size());
    }
}

TEST (PronouncingDictionaryFill, NoResourcesLeavesItEmptyAndLoaded)
{
    PronouncingDictionary d;
    d.loadFrom (nullptr, 0, nullptr, 0);
    d.loaded = true;
    EXPECT_TRUE (d.lookup ("hello").empty());
}

TEST (PronouncingDictionaryFill, TwoThreadsFillTheEmbeddedDictionaryOnce)
{
    auto& d = cmuDictionary();
    std::vector<Pronunciation> a, b;
    // Each thread writes its own result, and both are read after the joins, so the dictionary is
    // the only object the threads share.
    std::thread t1 ([&] { a = d.lookup ("hello"); });
    std::thread t2 ([&] { b = d.lookup ("HELLO"); });
    t1.join();
    t2.join();
    EXPECT_TRUE (d.loaded.load());
    EXPECT_FALSE (d.loading.load());
    EXPECT_EQ (a, b);
    // The shipped dictionary holds about 134,000 words with stress digits.
    EXPECT_GT (d.wordCount(), 120000u);
    ASSERT_FALSE (a.empty());
    EXPECT_EQ (a[0], p ({{"HH", -1}, {"AH", 0}, {"L", -1}, {"OW", 1}}));
    EXPECT_EQ (d.lookup ("read").size(), 2u);
}
