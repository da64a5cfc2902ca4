/*
 * Checks what the engine answers about its tracks and slots: which tracks MIDI routers reach,
 * which stage or slot gave a non-finite sample, which slots hold a crashed plug-in, and where an
 * edge grip lies. The shared fixture gives six tracks known uids so that routes can name them. One
 * further test puts the same kind of routing through real renders and counts how often each
 * instrument is rendered.
 */
#include "engine/EffectStandIns.h"
#include "engine/mixing/EdgeGrip.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{

struct LookupFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, 48000.0, 128};

    LookupFixture()
    {
        for (int t = 0; t < 6; ++t)
            engine.getTrack (t)->uid = "track-" + juce::String (t);
    }

    // Adds one router slot and publishes the track's MIDI chain only. The engine graph has to be
    // published after the last route: reachedFrom does so itself, the idle test does it by hand.
    void route (int from, juce::StringArray targets, bool muted = false)
    {
        auto& track = *engine.getTrack (from);
        auto* slot = new MidiEffectSlot();
        slot->isBuiltIn = true;
        slot->muted = muted;
        slot->builtInProcessor = std::make_unique<RouterSendsTo> (std::move (targets));
        track.midiEffectSlots.add (slot);
        track.publishMidiEffectChain();
    }

    // Tracks are collected in rising order, so expected lists must be sorted, whatever order the
    // routers were followed in.
    std::vector<int> reachedFrom (int source)
    {
        engine.publishEngineGraph();
        const auto set = engine.midiRoutedTracks (source, *engine.engineGraph.readForAudio());
        std::vector<int> members;
        for (int t = 0; t < HostAudioProcessor::maxTracks; ++t)
            if (set.test (t))
                members.push_back (t);
        return members;
    }
};
} // namespace

TEST_F (LookupFixture, MidiRoutersAreFollowedTrackByTrackAndNeverBackToTheSource)
{
    route (0, {"track-1"});
    // This route closes a loop with track 0, so following it must come to an end, and "nobody"
    // matches no uid and adds no track.
    route (1, {"track-0", "track-2", "nobody"});
    route (2, {"track-1", "track-3"});
    route (3, {"track-4"}, true); // a muted router sends nowhere
    // From track 0 the path runs through 1 and 2 to 3 and ends at the muted router. From track 2
    // it runs through 1 to 0, so track 0 is a member there: only the track asked about is left
    // out.
    EXPECT_EQ (reachedFrom (0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ (reachedFrom (2), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ (reachedFrom (5), (std::vector<int>{}));
    EXPECT_EQ (reachedFrom (-1), (std::vector<int>{}));
    EXPECT_EQ (reachedFrom (128), (std::vector<int>{}));
}

TEST_F (LookupFixture, NonFiniteSourcesNameTheStageOrTheSlot)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    build.notes (0, {{60, 127, 0.0, 64.0}});
    build.effect (0, std::make_unique<GainEffect> (1.0f), 41).name = "Crusher";
    // The gain of 1 in front passes finite audio on, so the blame must fall on the second slot,
    // index 1, and not on the first slot of the chain.
    build.effect (0, std::make_unique<NanEffect>(), 42).name = "Broken";
    build.play();
    renderBlocks (engine, 2);

    auto info = engine.nonFiniteSourceInfo (0);
    EXPECT_EQ (info.kind, 2);
    EXPECT_EQ (info.sourceId, 42);
    EXPECT_EQ (info.slotIndex, 1);
    EXPECT_EQ (info.slotName, "Broken");

    // The slot goes away: the id stays, its place and name are gone.
    {
        auto& track = *engine.getTrack (0);
        // The lock covers the whole removal. The chain is published without the slot before the
        // slot is retired, so the published chain no longer holds it by then.
        const juce::ScopedLock sl (engine.getEngineLock());
        std::unique_ptr<EffectSlot> removed (track.effectSlots.removeAndReturn (1));
        track.publishEffectChain();
        track.retireEffectSlot (removed);
    }
    info = engine.nonFiniteSourceInfo (0);
    EXPECT_EQ (info.kind, 2);
    EXPECT_EQ (info.sourceId, 42);
    EXPECT_EQ (info.slotIndex, -1);
    EXPECT_TRUE (info.slotName.isEmpty());

    EXPECT_EQ (engine.nonFiniteSourceInfo (1).kind, 0);
    EXPECT_EQ (engine.nonFiniteSourceInfo (-3).kind, 0);
    EXPECT_EQ (engine.nonFiniteSourceInfo (-3).slotIndex, -1);

    struct Case
    {
        // A positive mark is a slot's id and gives kind 2, and 0 means no source. Negative marks
        // name stages: -1 gives kind 1, while -2 and -7 both give kind 3.
        int64_t mark;
        int kind;
    } cases[] = {{0, 0}, {-1, 1}, {-2, 3}, {-7, 3}, {5, 2}};
    for (const auto& c : cases)
    {
        engine.masterNonFiniteSource = c.mark;
        EXPECT_EQ (engine.masterNonFiniteSourceInfo().kind, c.kind) << c.mark;
    }
}

TEST (CrashedSlotMask, OnlyCrashedHostedSlotsAreMarked)
{
    std::vector<std::unique_ptr<EffectSlot>> owned;
    EffectChainPayload chain;
    // 66 slots take the chain past the 64 bits of the mask: index 63 is the last that has a bit,
    // index 65 has none.
    for (int i = 0; i < 66; ++i)
    {
        owned.push_back (std::make_unique<EffectSlot>());
        chain.push_back (owned.back().get());
    }
    FakePluginInstance a, b, c;
    chain[1]->hostedPlugin = &a;
    chain[1]->crashed = true;
    chain[2]->crashed = true;    // crashed but nothing hosted
    chain[3]->hostedPlugin = &b; // hosted, fine
    chain[63]->hostedPlugin = &c;
    chain[63]->crashed = true;
    chain[65]->hostedPlugin = &a;
    chain[65]->crashed = true; // beyond the mask
    EXPECT_EQ (crashedSlotMask (chain), (uint64_t{1} << 1) | (uint64_t{1} << 63));
    // The fakes are declared after the slots and so are destroyed before them; a slot that kept
    // its pointer would be left with a dangling one.
    for (auto* slot : chain)
        slot->hostedPlugin = nullptr; // the plug-ins live on the stack
    EXPECT_EQ (crashedSlotMask ({}), 0u);
}

TEST (EdgeGrip, ReachesTwoPixelsBeyondTheRightEdge)
{
    // The right edge lies at 10 + 100 = 110. A grip from 105 to 112 covers 5 pixels inside it and
    // 2 outside, over the full height.
    EXPECT_EQ (Virodad::rightEdgeGripBounds ({10, 20, 100, 30}), juce::Rectangle<int> (105, 20, 7, 30));
}

TEST_F (LookupFixture, TracksThatTheLiveTracksRoutersFeedAreNeverSkippedAsIdle)
{
    // None of these tracks is given notes, so silence alone would let all three sleep.
    auto& fed = build.instrument (1, std::make_unique<DcInstrument>());
    auto& fedFurther = build.instrument (2, std::make_unique<DcInstrument>());
    auto& unrelated = build.instrument (3, std::make_unique<DcInstrument>());
    route (0, {"track-1"});
    route (1, {"track-2"});
    engine.currentTrackIndex.store (0);
    engine.publishEngineGraph();
    build.play();

    // Well past the quarter second of silence after which a silent track sleeps.
    const int blocks = (int)(48000.0 * 0.25) / 128 + 20;
    // 12000 samples hold 93 whole blocks, and 20 more make 113. The fed tracks must render in all
    // 113, the unrelated one has to miss at least 11.
    renderBlocks (engine, blocks);
    EXPECT_EQ (fed.renders, blocks);
    EXPECT_EQ (fedFurther.renders, blocks);
    EXPECT_LT (unrelated.renders, blocks - 10);

    // Once the keyboard plays another track, the fed one sleeps too.
    engine.currentTrackIndex.store (5);
    const int before = fed.renders;
    renderBlocks (engine, 30);
    EXPECT_LT (fed.renders, before + 30);
}
