/*
 * Checks the document hash at three levels: single texts and values against numbers worked out by
 * hand, whole states against changed copies, and the caching hasher against the plain computation.
 * States come from makeCollabState and are changed either field by field or through reduce. The
 * single-value tests start from sharedHashSeed and fold into it, so each expectation can be
 * rebuilt with hashCombineInto alone.
 */
#include "cloud/CollabTestStates.h"
#include "cloud/collab/SharedDocHash.h"

#include "store/Action.h"
#include "store/Reducer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VirodadCollab;

TEST (SharedDocHash, TextHash)
{
    EXPECT_EQ (hashText (""), 0x14650FB0739D0383ull);
    // One round per character: xor the character into the running value, then multiply. The empty
    // text above runs no round and returns the start value.
    EXPECT_EQ (hashText ("a"), (0x14650FB0739D0383ull ^ 0x61u) * 0x100000001B3ull);
    // Code points, not bytes.
    EXPECT_EQ (hashText (juce::String::fromUTF8 ("\xc3\xa9")), (0x14650FB0739D0383ull ^ 0xE9u) * 0x100000001B3ull);
}

TEST (SharedDocHash, NumbersHashByValue)
{
    // hashValueInto changes the seed it is given, so each call starts from a fresh one.
    const auto hashOf = [] (const juce::var& v)
    {
        juce::uint64 seed = sharedHashSeed;
        hashValueInto (seed, v);
        return seed;
    };
    // Folds in a bare integer, so an expectation can say which integer a value is reduced to.
    const auto combined = [] (juce::uint64 v)
    {
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, v);
        return seed;
    };
    EXPECT_EQ (hashOf (1), hashOf (1.0));
    // 1 goes in as a count of billionths, while 5e9 below goes in as its own whole value,
    // unscaled.
    EXPECT_EQ (hashOf (1), combined (1000000000u));
    EXPECT_EQ (hashOf (5e9), combined (5000000000u));
    // NaN has no integer to scale to, so it gets a fixed mark. So do true, which therefore differs
    // from 1, and the void value.
    EXPECT_EQ (hashOf (std::numeric_limits<double>::quiet_NaN()), combined (0xBADu));
    EXPECT_EQ (hashOf (true), combined (9u));
    EXPECT_EQ (hashOf (juce::var()), combined (5u));
    // Just over one billionth apart: 500000000 against 500000001 after scaling, so the two must
    // not meet.
    EXPECT_NE (hashOf (0.5), hashOf (0.5000000011));
}

TEST (SharedDocHash, LocalOnlyFieldsDoNotCount)
{
    const auto base = VirodadTest::makeCollabState (3, 2, 4);
    const auto baseHash = computeSharedDocHash (base);
    struct Case
    {
        const char* name;
        std::function<void (VirodadStore::AppState&)> change;
        bool same;
    };
    // The rows expecting a different hash matter as much as the others: without them a hash that
    // left everything out would pass.
    const std::vector<Case> cases{
        {"mute", [] (auto& s) { s.tracks[1].mute = true; }, true},
        {"solo", [] (auto& s) { s.tracks[0].solo = true; }, true},
        {"clip selection", [] (auto& s) { s.contents[2].selected = true; }, true},
        {"master volume", [] (auto& s) { s.project.masterVolume = 0.3f; }, true},
        {"track name", [] (auto& s) { s.tracks[1].name = "Renamed"; }, false},
        {"volume", [] (auto& s) { s.tracks[2].volume = 0.5f; }, false},
        {"clip move", [] (auto& s) { s.contents[3].startBeat += 1.0; }, false},
        {"tempo", [] (auto& s) { s.project.bpm = 99.0; }, false},
        {"track order", [] (auto& s) { std::swap (s.tracks[0], s.tracks[1]); }, false},
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each row, so that one change cannot hide or cancel another.
        auto changed = base;
        c.change (changed);
        EXPECT_EQ (computeSharedDocHash (changed).combined == baseHash.combined, c.same) << c.name;
    }
}

TEST (SharedDocHash, ClipTableOrderDoesNotCount)
{
    auto a = VirodadTest::makeCollabState (2, 3, 2);
    VirodadStore::AppState b = a;
    b.contents.clear();
    std::vector<juce::int64> ids;
    for (auto& [id, clip] : a.contents)
        ids.push_back (id);
    // Inserting the same clips in the opposite order can change the order in which the table is
    // walked; the hash must not follow it.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        b.contents.emplace (*it, a.contents.at (*it));
    EXPECT_EQ (computeSharedDocHash (a).docHashText(), computeSharedDocHash (b).docHashText());
}

TEST (SharedDocHash, PartsNameWhatDiffers)
{
    auto a = VirodadTest::makeCollabState (2, 1, 1);
    auto b = a;
    b.contents[1].name = "Other";
    const auto ha = computeSharedDocHash (a), hb = computeSharedDocHash (b);
    EXPECT_EQ (ha.global, hb.global);
    EXPECT_EQ (ha.tracks, hb.tracks);
    EXPECT_NE (ha.contents, hb.contents);
    EXPECT_EQ (ha.mappings, hb.mappings);
    // One part each for global, tracks, contents and mappings, separated by commas.
    EXPECT_EQ (juce::StringArray::fromTokens (ha.partsText(), ",", "").size(), 4);
    EXPECT_FALSE (ha.docHashText().startsWith ("0"));
}

// Peers compare hashes, so the session's cached hash must be the plain one
// after every kind of edit, including those that share or swap notes arrays.
TEST (SharedDocHash, HasherEqualsPlainHashOverEdits)
{
    using namespace VirodadStore;
    auto state = VirodadTest::makeCollabState (3, 4, 8);
    state.releaseEdits();
    SharedDocHasher hasher;
    // Hashes the current state both ways and returns the plain value, so that steps can be
    // compared with each other.
    const auto same = [&] (const char* step)
    {
        const auto plain = computeSharedDocHash (state), cached = hasher.compute (state);
        EXPECT_EQ (cached.docHashText(), plain.docHashText()) << step;
        EXPECT_EQ (cached.partsText(), plain.partsText()) << step;
        // Arrays that no clip uses any more must leave the cache, or it would grow with every
        // edit.
        EXPECT_LE (hasher.cachedArrays(), state.contents.size()) << step;
        return plain.combined;
    };
    const auto first = same ("first pass");
    EXPECT_EQ (same ("second pass"), first);

    const auto notes = juce::var (juce::Array<juce::var>{VirodadTest::noteObject (64, 0.0, 1.0, 90)});
    struct Step
    {
        const char* name;
        Action action;
    };
    const std::vector<Step> steps{
        {"notes replaced", SetContentNotesAction{3, notes, {}}},
        {"clip moved, notes kept", MoveContentAction{3, 17.0, {}}},
        {"clip renamed", RenameContentAction{5, "Verse", {}}},
        {"duplicate shares the array", DuplicateContentAction{3, 4.0, false, 900, {}}},
        {"alias", DuplicateContentAction{6, 8.0, true, 901, {}}},
        {"clip deleted", DeleteContentAction{2, {}}},
        {"track renamed", SetTrackNameAction{1, "Bass", {}}},
    };
    // Steps build on one another and one hasher lives through them all, so an entry gone stale in
    // an earlier step shows up in a later one.
    for (const auto& step : steps)
    {
        state = reduce (state, step.action);
        state.releaseEdits();
        same (step.name);
    }

    // Two clips trading their arrays: the same arrays meet other chains.
    const auto unswapped = same ("before the swap");
    std::swap (state.contents.at (3).notesData, state.contents.at (8).notesData);
    state.releaseEdits();
    EXPECT_NE (same ("arrays swapped"), unswapped);
    std::swap (state.contents.at (3).notesData, state.contents.at (8).notesData);
    state.releaseEdits();
    EXPECT_EQ (same ("swapped back"), unswapped);
}

// An object key is hashed by its text, also when the string pool has dropped
// an earlier key and a new key's text now sits at the address the earlier
// one had.
TEST (SharedDocHash, AKeyHashesByItsTextAfterThePoolReusedAnAddress)
{
    const auto hashOfObject = [] (const juce::Identifier& key)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty (key, 1);
        const juce::var v (o);
        juce::uint64 seed = sharedHashSeed;
        hashValueInto (seed, v);
        return seed;
    };
    // The key's text hash goes in first, then the value 1 as 1000000000; swapping the two would
    // give another hash.
    const auto expected = [] (const juce::String& key)
    {
        juce::uint64 seed = sharedHashSeed;
        hashCombineInto (seed, hashText (key));
        hashCombineInto (seed, 1000000000u);
        return seed;
    };
    // The random stem makes it very unlikely that the pool already holds these texts, so the block
    // below is what creates and releases the first key.
    const juce::String stem = "zq" + juce::Uuid().toDashedString().substring (0, 12);
    {
        const juce::Identifier first (stem + "_aaaa");
        EXPECT_EQ (hashOfObject (first), expected (first.toString()));
    }
    // The first key's scope has ended, so the pool can now drop its text and free the memory.
    juce::StringPool::getGlobalPool().garbageCollect();
    // Keeps the new keys alive so each has its own address. Their endings, 1000 to 1399, are as
    // long as "aaaa", which makes reuse of the freed block likely.
    std::vector<juce::Identifier> later;
    for (int i = 0; i < 400; ++i)
    {
        later.emplace_back (stem + "_" + juce::String (1000 + i));
        const auto& key = later.back();
        EXPECT_EQ (hashOfObject (key), expected (key.toString())) << key.toString();
    }
}
