/*
 * Checks how phrase text becomes rendered syllables and how these are shared with a playing
 * thread. New text or voice settings make a phrase stale, and a rebuild puts a new cache in its
 * slot. A player takes shared references and hands them back through retire, so that the release,
 * which may free memory, can wait for collectRetired or rebuildPhrase instead of happening on the
 * audio thread.
 */
#include "instruments/RobotPhraseCache.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

// The phrase tests use the embedded dictionary: "hello world" is HH AH0 L OW1, W ER1 L D.
TEST (RobotPhraseCache, BuildsPublishesAndStaysFresh)
{
    RobotPhraseCache bank;
    bank.setVoice (500.0f, 1.0f, 1.0f, 44100.0);
    bank.setPhraseText (0, "hello world");
    EXPECT_TRUE (bank.isStale (0));
    // A phrase without text has nothing to render, so it isn't stale.
    EXPECT_FALSE (bank.isStale (1));
    bank.refreshPhrase (0);
    const auto cache = bank.getPhraseCache (0);
    ASSERT_NE (cache, nullptr);
    EXPECT_EQ (cache->syllableTexts, (std::vector<juce::String>{"hel", "lo", "world"}));
    // The pitch of 500 asked for above is held at 300.
    EXPECT_FLOAT_EQ (cache->pitch, 300.0f);
    for (const auto& s : cache->syllables)
    {
        ASSERT_NE (s.audio, nullptr);
        EXPECT_FALSE (s.audio->empty());
        EXPECT_LE (s.vowelStart, s.vowelEnd);
    }
    EXPECT_FALSE (bank.isStale (0));
    bank.refreshPhrase (0);
    EXPECT_EQ (bank.getPhraseCache (0), cache) << "a fresh phrase is not rebuilt";

    // Only the sample rate differs, and that is enough: the stored audio was rendered for 44100.
    bank.setVoice (500.0f, 1.0f, 1.0f, 48000.0);
    EXPECT_TRUE (bank.isStale (0));
    EXPECT_EQ (bank.getPhraseCache (-1), nullptr);
    EXPECT_EQ (bank.getPhraseCache (8), nullptr);
    bank.refreshPhrase (8);

    bank.pendingPreviewPhrase = 0;
    bank.pendingPreviewWholeSentence = true;
    // Rebuilding an emptied phrase clears its slot and withdraws the preview waiting for it, back
    // to -1 and false.
    bank.setPhraseText (0, "");
    bank.rebuildPhrase (0);
    EXPECT_EQ (bank.getPhraseCache (0), nullptr);
    EXPECT_EQ (bank.pendingPreviewPhrase.load(), -1);
    EXPECT_FALSE (bank.pendingPreviewWholeSentence.load());

    bank.setPhraseText (2, "...");
    bank.rebuildPhrase (2);
    ASSERT_NE (bank.getPhraseCache (2), nullptr);
    EXPECT_EQ (bank.getPhraseCache (2)->syllableTexts, (std::vector<juce::String>{"..."}));
}

TEST (RobotPhraseCache, AudioThreadPlaysAndRetiresWithoutAllocating)
{
    RobotPhraseCache bank;
    bank.setVoice (120.0f, 1.0f, 1.0f, 44100.0);
    bank.setPhraseText (3, "robot");
    bank.rebuildPhrase (3);
    // A weak pointer watches the cache without keeping it alive.
    std::weak_ptr<const RobotPhraseCache::PhraseCache> watch = bank.getPhraseCache (3);

    float sum = 0.0f;
    {
        VirodadTest::RealtimeChecker checker;
        auto cache = bank.getPhraseCache (3);
        auto clip = cache->syllables[0].audio;
        SpeechClipPlayer player;
        player.source = clip.get();
        player.loopStart = static_cast<double> (cache->syllables[0].vowelStart);
        player.loopEnd = static_cast<double> (cache->syllables[0].vowelEnd);
        for (int i = 0; i < 4096; ++i)
            sum += std::abs (player.nextSample (1.0));
        // The player holds a raw pointer, so it is detached before the clip is handed over. Moving
        // both references leaves the locals empty, so nothing is freed when the scope ends.
        player.source = nullptr;
        bank.retire (std::move (clip));
        bank.retire (std::move (cache));
        EXPECT_TRUE (checker.counts().clean()) << VirodadTest::describe (checker.counts());
    }
    EXPECT_GT (sum, 0.0f);

    bank.setPhraseText (3, "hi");
    bank.collectRetired(); // the slot still holds the cache
    EXPECT_FALSE (watch.expired());
    // Now the ring and the slot hold one reference each, and the rebuild has to drop both before
    // the watch expires.
    bank.retire (bank.getPhraseCache (3));
    bank.rebuildPhrase (3); // collects the ring, then replaces the slot's reference
    EXPECT_TRUE (watch.expired());
}

TEST (RobotPhraseCache, FullRingDropsOnTheSpot)
{
    RobotPhraseCache bank;
    auto keep = std::make_shared<int> (1);
    // The ring has room for 32 references, which makes 33 with the test's own. One more finds it
    // full and is dropped, so the count stays there.
    for (int i = 0; i < 32; ++i)
        bank.retire (keep);
    EXPECT_EQ (keep.use_count(), 33);
    bank.retire (keep);
    EXPECT_EQ (keep.use_count(), 33) << "the 33rd reference is released at once";
    bank.collectRetired();
    EXPECT_EQ (keep.use_count(), 1);
}

TEST (RobotPhraseCache, APhraseRendersTheSameInEveryCache)
{
    // Breath noise included: "she sells" has voiceless fricatives.
    std::vector<std::vector<float>> first;
    // The two runs use separate banks and are compared sample for sample, so the noise has to come
    // out the same in both.
    for (int run = 0; run < 2; ++run)
    {
        RobotPhraseCache bank;
        bank.setVoice (120.0f, 1.0f, 1.0f, 44100.0);
        bank.setPhraseText (3, "she sells sea shells");
        bank.rebuildPhrase (3);
        const auto cache = bank.getPhraseCache (3);
        ASSERT_NE (cache, nullptr);
        ASSERT_FALSE (cache->syllables.empty());
        for (size_t s = 0; s < cache->syllables.size(); ++s)
        {
            if (run == 0)
                first.push_back (*cache->syllables[s].audio);
            else
                EXPECT_EQ (*cache->syllables[s].audio, first[s]) << "syllable " << s;
        }
    }
}

TEST (RobotPhraseCache, APageOfTextIsCutToAPhrase)
{
    RobotPhraseCache bank;
    bank.setVoice (120.0f, 1.0f, 1.0f, 44100.0);
    // 3 characters x 333334 make 1000002, cut as the text is set, before anything is rendered.
    bank.setPhraseText (1, juce::String::repeatedString ("la ", 333334));
    EXPECT_EQ (bank.getPhraseText (1).length(), RobotPhraseCache::maxPhraseCharacters);
    bank.setPhraseText (2, "hello world");
    EXPECT_EQ (bank.getPhraseText (2), "hello world");
}
