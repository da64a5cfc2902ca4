/*
 * Tests Track alone and inside a HostAudioProcessor, mainly how edits reach the render and when
 * replaced objects are freed. Edits change plain members such as contents; a publish call then
 * hands the audio side a payload, read through readForAudio, and retires the one it replaces.
 * drainRetiredPayloads frees a retired payload once 2 more blocks have completed. The fixture sets
 * that block count by hand, while the engine tests render blocks and pump messages to let the
 * engine's own drain run. Probe objects note their destruction in variables of the test.
 */
#include "engine/Track.h"
#include "engine/ClipLoop.h"
#include "engine/EngineTestHelpers.h"
#include "support/QuietProcessor.h"
#include "engine/PluginStateText.h"
#include "support/MessagePump.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;
using VirodadTest::renderOnAudioThread;

// When and where something was freed.
struct FreeRecord
{
    bool freed = false;
    bool onMessageThread = false;
    // The completed block count at the moment of the free; it stays 0 for a probe that was given
    // no counter.
    uint64_t atBlock = 0;
};

// An empty function, passed where publish expects a block count provider, so that call has no
// count to go by.
std::function<uint64_t()> noBlocks;

// A MIDI-effect processor that records its destruction.
struct ProbeMidiProcessor : MidiRouterMidiProcessor
{
    ProbeMidiProcessor (FreeRecord& r, const std::atomic<uint64_t>* b) : record (r), blocks (b) {}
    ~ProbeMidiProcessor() override
    {
        record.freed = true;
        // Asked inside the destructor, because the thread that runs it is the one that frees the
        // slot.
        record.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        record.atBlock = blocks != nullptr ? blocks->load() : 0;
    }
    FreeRecord& record;
    const std::atomic<uint64_t>* blocks;
};

// The slot owns the processor, so the processor's destructor tells when the slot itself is freed.
std::unique_ptr<MidiEffectSlot> probeMidiSlot (FreeRecord& record, const std::atomic<uint64_t>* blocks = nullptr)
{
    auto slot = std::make_unique<MidiEffectSlot>();
    slot->builtInProcessor = std::make_unique<ProbeMidiProcessor> (record, blocks);
    return slot;
}

// An effect slot whose destruction shows: its modulator targets are
// released with it.
std::unique_ptr<EffectSlot> probeEffectSlot (FreeRecord& record)
{
    auto slot = std::make_unique<EffectSlot>();
    // An EffectSlot has no destructor the test could watch, so a shared_ptr with its own deleter
    // is put inside it. The deleter runs when the last owner lets go, which here happens as the
    // slot is destroyed.
    slot->modulators.targets.publish (
        std::shared_ptr<ModulatorEngine::TargetTable> (new ModulatorEngine::TargetTable,
                                                       [&record] (ModulatorEngine::TargetTable* t)
                                                       {
                                                           record.freed = true;
                                                           delete t;
                                                       }),
        noBlocks);
    return slot;
}

// Counts its resets and reports its destruction through references to the test's variables, which
// can still be read once the instrument is gone.
struct ProbeInstrument : InternalInstrumentProcessor
{
    ProbeInstrument (int& r, bool& d) : resets (r), deleted (d) {}
    ~ProbeInstrument() override { deleted = true; }
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override { ++resets; }
    void setState (const juce::var&) override {}
    juce::var getState() override { return {}; }
    juce::String getName() override { return "Probe"; }
    int& resets;
    bool& deleted;
};

// A hosted plug-in stand-in that keeps its state as text.
class FakePlugin : public VirodadTest::QuietProcessor<juce::AudioPluginInstance>
{
public:
    // The flag may be null, for tests that do not watch the plug-in's end; the destructor checks
    // for that.
    explicit FakePlugin (bool* deletedFlag = nullptr) : deleted (deletedFlag) {}
    ~FakePlugin() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = "Fake"; }
    const juce::String getName() const override { return "Fake"; }
    void releaseResources() override { ++releases; }
    bool acceptsMidi() const override { return true; }
    void getStateInformation (juce::MemoryBlock& block) override
    {
        // The byte count leaves out the terminating zero. That is why setStateInformation passes
        // the size on when it turns the bytes back into text.
        block.replaceAll (state.toRawUTF8(), state.getNumBytesAsUTF8());
    }
    void setStateInformation (const void* data, int size) override
    {
        state = juce::String::fromUTF8 ((const char*)data, size);
    }

    juce::String state;
    int releases = 0;
    bool* deleted;
};

// The samples are not filled in, since the tests compare only the pointer and the length. A length
// of 0 is allowed and stands for a render that produced nothing.
std::shared_ptr<const juce::AudioBuffer<float>> audioOf (int samples)
{
    return std::make_shared<const juce::AudioBuffer<float>> (2, samples);
}

//==============================================================================
TEST (TrackStructure, ConstructionDefaults)
{
    Track a, b;
    EXPECT_EQ (b.engineId, a.engineId + 1);
    EXPECT_GE (a.engineId, 2u);
    EXPECT_EQ (a.name, "(empty)");
    EXPECT_NE (a.uid, b.uid);
    // The targets and their levels are two lists with matching positions: one target, 0, at full
    // level.
    EXPECT_EQ (a.outputTargets, std::vector<int64_t>{0});
    EXPECT_EQ (a.outputTargetLevels, std::vector<float>{1.0f});
    EXPECT_EQ (a.instrumentSidechainIndex, -1);
    EXPECT_EQ (a.instrumentOutputChannels.load(), 2);
    EXPECT_EQ (a.midiRecordRing[0].sequence.load(), -1);
    EXPECT_EQ (a.midiRecordRing[255].sequence.load(), -1);
    // NaN is not equal to itself, so this start value needs isnan instead of a comparison.
    EXPECT_TRUE (std::isnan (a.smoothedGain));
    EXPECT_EQ (a.delayLine.getNumChannels(), 2);
    EXPECT_EQ (a.delayLine.getNumSamples(), 2);
    EXPECT_EQ (a.notesLoopEndSeconds, -1.0);
}

TEST (TrackStructure, LoopRepeatCount)
{
    struct Case
    {
        double length, loop;
        int repeats;
    };
    // 8 / 2 gives 4, and 8.5 / 2 = 4.25 is rounded up to 5 so that the rest is covered. A loop of
    // 0 or 0.05 beats counts as no loop and gives 1, and 10000 repeats are capped at 4096. With 8
    // - 1e-10 the quotient is just above 1; rounding that up would give 2, so a loop this close to
    // the full length counts as equal to it.
    const Case cases[] = {{8, 2, 4},         {8, 0.05, 1}, {10000, 1, 4096}, {8, 8, 1},
                          {8, 8 - 1e-10, 1}, {8.5, 2, 5},  {8, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ (loopRepeatCount (c.length, c.loop), c.repeats) << c.length << " / " << c.loop;
}

TEST (TrackStructure, PluginStateRoundTripsAsBase64AndBadTextIsIgnored)
{
    FakePlugin plugin;
    plugin.state = "preset seven";
    const auto text = pluginStateToBase64 (&plugin);
    EXPECT_FALSE (text.isEmpty());
    EXPECT_EQ (pluginStateToBase64 (nullptr), "");

    FakePlugin other;
    other.state = "untouched";
    // Text that does not decode must leave the plug-in's state as it was, and so must the empty
    // text below.
    restorePluginStateFromBase64 (&other, "not*base64!");
    EXPECT_EQ (other.state, "untouched");
    restorePluginStateFromBase64 (&other, "");
    EXPECT_EQ (other.state, "untouched");
    // A null plug-in is accepted and nothing happens, just as asking it for its state gives an
    // empty text.
    restorePluginStateFromBase64 (nullptr, text);

    restorePluginStateFromBase64 (&other, text);
    EXPECT_EQ (other.state, "preset seven");
}

//==============================================================================
class TrackPayloads : public ::testing::Test
{
protected:
    Track track;
    std::atomic<uint64_t> blocks{0};

    void SetUp() override
    {
        // Makes the track read the fixture's counter, so a test moves the render on by assigning
        // to blocks, with no audio thread involved.
        track.blocksCompletedProvider = [this] { return blocks.load(); };
    }

    // Adds a clip straight to the contents, which own it from then on. It neither locks nor
    // publishes, so the render side sees the clip only after a publish call or at the end of a
    // guard.
    TrackContent* addClip (int type, double start, double length)
    {
        auto* clip = track.contents.add (new TrackContent());
        clip->type = type;
        clip->startBeat = start;
        clip->lengthBeats = length;
        return clip;
    }

    const ClipSnapshot& snapshot() const
    {
        // Reads through the same call as the render, so the tests see the published state and not
        // the clips being edited.
        const auto* s = track.clipSnapshot.readForAudio();
        EXPECT_NE (s, nullptr);
        return *s;
    }
};

TEST_F (TrackPayloads, TrackWithoutClipsPublishesAnEmptySnapshot)
{
    // An empty track still publishes a snapshot, so the render finds an object without entries
    // instead of null.
    track.publishClipSnapshot();
    const auto& s = snapshot();
    EXPECT_TRUE (s.entries.empty());
    EXPECT_FALSE (s.hasSampleAudio || s.hasBeatsClips || s.hasClipAutomation || s.hasRenderedNoteAudio);
    EXPECT_EQ (s.maxEndBeat, 0.0);
}

TEST_F (TrackPayloads, SnapshotCopiesEachKindOfClip)
{
    auto* unloaded = addClip (TrackContent::sampleKind, 0, 4);
    auto* loaded = addClip (TrackContent::sampleKind, 4, 2);
    loaded->sampleLoaded = true;
    loaded->processedAudio = audioOf (100);
    loaded->sampleGain = 0.5f;
    loaded->fadeInBeats = 0.25;
    loaded->fadeOutCurveY = 0.8f;
    auto* silentSinger = addClip (TrackContent::notesKind, 1, 1);
    // Sung audio that exists but has no samples. It must not reach the snapshot, or the clip would
    // count as having rendered audio.
    silentSinger->sungAudio = audioOf (0);
    auto* singer = addClip (TrackContent::notesKind, 2, 10);
    singer->sungAudio = audioOf (64);
    singer->sungAudioSampleRate = 22050.0;
    auto* beats = addClip (TrackContent::beatsKind, 0, 1);
    beats->beatsStepData->steps[3][5] = true;
    beats->getOrCreateClipAutomationLane ("volume");
    // A null entry is skipped: the list holds six items and the snapshot has five entries.
    track.contents.add (nullptr);

    track.publishClipSnapshot();
    const auto& s = snapshot();
    ASSERT_EQ (s.entries.size(), 5u);

    EXPECT_FALSE (s.entries[0].hasAudio);
    EXPECT_EQ (s.entries[0].contentId, (uint64_t)unloaded->uniqueId);
    EXPECT_TRUE (s.entries[1].hasAudio);
    // Compares the pointers: the snapshot takes a reference to the same buffer, so publishing
    // copies no samples.
    EXPECT_EQ (s.entries[1].sampleAudio, loaded->processedAudio) << "sample audio is shared";
    EXPECT_FLOAT_EQ (s.entries[1].gain, 0.5f);
    EXPECT_EQ (s.entries[1].fadeInBeats, 0.25);
    EXPECT_FLOAT_EQ (s.entries[1].fadeOutShape, 0.8f);
    EXPECT_TRUE (s.hasSampleAudio);

    EXPECT_EQ (s.entries[2].renderedAudio, nullptr) << "rendered audio of 0 samples is left out";
    EXPECT_EQ (s.entries[3].renderedAudio, singer->sungAudio);
    EXPECT_EQ (s.entries[3].renderedAudioRate, 22050.0);
    EXPECT_TRUE (s.hasRenderedNoteAudio);

    ASSERT_NE (s.entries[4].beatsData, nullptr);
    EXPECT_TRUE (s.entries[4].beatsData->steps[3][5]);
    ASSERT_NE (s.entries[4].clipAutomation, nullptr);
    EXPECT_EQ (s.entries[4].clipAutomation->at (0).parameterId, "volume");
    EXPECT_TRUE (s.hasBeatsClips && s.hasClipAutomation);
    // The clips end at beats 4, 6, 2, 12 and 1. The furthest end is 2 + 10 = 12 and belongs to a
    // clip that is not the last in the list.
    EXPECT_EQ (s.maxEndBeat, 12.0);

    // Changes the clip after publishing. If the entry pointed at the clip's own grid, an edit
    // could alter steps that the render is reading.
    beats->beatsStepData->steps[3][5] = false;
    EXPECT_TRUE (s.entries[4].beatsData->steps[3][5]) << "step data is copied, never shared";
}

TEST_F (TrackPayloads, SnapshotWithoutLoadedSampleDoesNotClaimSampleAudio)
{
    // Has audio but is not marked as loaded, and the flag decides: having a buffer is not enough.
    addClip (TrackContent::sampleKind, 0, 4)->processedAudio = audioOf (50);
    track.publishClipSnapshot();
    EXPECT_FALSE (snapshot().hasSampleAudio);
}

TEST_F (TrackPayloads, ModifierHoldsTheLockAndPublishesAtItsEnd)
{
    track.publishClipSnapshot();
    {
        const Track::ContentsLockedModifier modifier (&track);
        EXPECT_TRUE (track.contentsDirty);
        // This fails on the very thread that holds the lock, so the lock is not re-entrant. Code
        // inside a modifier must not enter it again, or it would wait for itself.
        EXPECT_FALSE (track.contentsLock.tryEnter()) << "held for the edit";
        addClip (TrackContent::notesKind, 0, 4);
        EXPECT_TRUE (snapshot().entries.empty()) << "the render sees nothing until the edit ends";
    }
    EXPECT_FALSE (track.contentsDirty);
    EXPECT_EQ (snapshot().entries.size(), 1u);
    // Shows that the modifier let go of the lock. As tryEnter takes it, it has to be given back
    // before the next part.
    ASSERT_TRUE (track.contentsLock.tryEnter());
    track.contentsLock.exit();

    {
        // Marks the contents dirty and publishes at its end like the modifier, but leaves locking
        // to the caller.
        const Track::ContentsModifyGuard guard (&track);
        EXPECT_TRUE (track.contentsDirty);
        EXPECT_TRUE (track.contentsLock.tryEnter()) << "a guard takes no lock";
        track.contentsLock.exit();
        addClip (TrackContent::beatsKind, 0, 1);
    }
    EXPECT_FALSE (track.contentsDirty);
    EXPECT_EQ (snapshot().entries.size(), 2u);

    // A null track is allowed for both, so their constructors and, at the end of the test, their
    // destructors have to do nothing.
    const Track::ContentsLockedModifier nobody (nullptr);
    const Track::ContentsModifyGuard nobodyEither (nullptr);
}

TEST_F (TrackPayloads, ChainsListTheirSlotsAndGiveThemTheBlockCount)
{
    auto* first = track.effectSlots.add (new EffectSlot());
    track.effectSlots.add (nullptr);
    auto* second = track.effectSlots.add (new EffectSlot());
    track.publishEffectChain();
    const auto* chain = track.effectChain.readForAudio();
    ASSERT_NE (chain, nullptr);
    // The null entry between the two slots is left out and the order is kept, so the render can
    // walk the chain without null checks.
    EXPECT_EQ (*chain, (EffectChainPayload{first, second}));
    // Set after the chain was published. The slot answers 41, so it was given the provider itself
    // and not the count at that time.
    blocks = 41;
    ASSERT_TRUE (first->modulators.blocksCompletedProvider);
    EXPECT_EQ (first->modulators.blocksCompletedProvider(), 41u);

    FreeRecord unused;
    // The array takes over a raw pointer, so the unique_ptr has to release its slot or both would
    // delete it.
    auto* router = track.midiEffectSlots.add (probeMidiSlot (unused).release());
    router->name = "Router";
    router->muted = true;
    auto* plain = track.midiEffectSlots.add (new MidiEffectSlot());
    plain->soloed = true;
    track.publishMidiEffectChain();
    const auto* midiChain = track.midiChain.readForAudio();
    ASSERT_NE (midiChain, nullptr);
    ASSERT_EQ (midiChain->entries.size(), 2u);
    EXPECT_EQ (midiChain->entries[0].slot, router);
    EXPECT_EQ (midiChain->entries[0].name, "Router");
    EXPECT_TRUE (midiChain->entries[0].muted);
    // The entry holds the processor ready for the render when it is a MidiRouterMidiProcessor; the
    // plain slot has no processor and gets null.
    EXPECT_EQ (midiChain->entries[0].router, router->builtInProcessor.get());
    EXPECT_EQ (midiChain->entries[1].router, nullptr);
    EXPECT_TRUE (midiChain->entries[1].soloed);
    EXPECT_TRUE (plain->modulators.blocksCompletedProvider);
}

TEST_F (TrackPayloads, LanesArePublishedAsACopyAndAnsweredFromIt)
{
    track.automationLanes.resize (2);
    track.automationLanes[0].parameterId = "volume";
    track.automationLanes[1].parameterId = "pan";
    // One default point is enough, because hasAutomation asks whether a lane has points and not
    // what they say.
    track.automationLanes[1].points.push_back ({});
    EXPECT_FALSE (track.hasAutomation ("pan")) << "nothing published yet";

    track.publishAutomationLanes();
    EXPECT_FALSE (track.hasAutomation ("volume")) << "a lane without points";
    EXPECT_TRUE (track.hasAutomation ("pan"));
    // The two queries use different data: findAutomationLane searches the editable lanes, while
    // hasAutomation looks at the published copy. After the clear below, hasAutomation still
    // answers yes.
    EXPECT_EQ (track.findAutomationLane ("pan"), &track.automationLanes[1]);
    EXPECT_EQ (track.findAutomationLane ("mute"), nullptr);

    track.automationLanes.clear();
    EXPECT_TRUE (track.hasAutomation ("pan")) << "the published copy stays until republished";
}

TEST_F (TrackPayloads, RenderQueriesTakeNoLock)
{
    track.automationLanes.resize (1);
    track.automationLanes[0].parameterId = "pan";
    track.automationLanes[0].points.push_back ({});
    track.publishAutomationLanes();
    track.setMidiPlaybackOffsetAndLoop (120, Virodad::TempoMap(), 0.0, -1.0);
    // Built before the checker starts, since making a juce::String from text allocates memory and
    // would be counted against the queries.
    const juce::String pan ("pan"), volume ("volume");

    // Both start as the opposite of what is expected, so a right answer can only come from the
    // calls.
    bool panAutomated = false, volumeAutomated = true;
    int32_t offsetMs = 0;
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        panAutomated = track.hasAutomation (pan);
        volumeAutomated = track.hasAutomation (volume);
        offsetMs = track.getMidiPlaybackOffsetMs();
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_TRUE (panAutomated);
    EXPECT_FALSE (volumeAutomated);
    EXPECT_EQ (offsetMs, 120);
}

// Replaced payloads: kept while the render may read them, freed by the
// drain 2 completed blocks after they were replaced.
TEST_F (TrackPayloads, EverySlotIsDrainedOnceTwoBlocksHavePassed)
{
    FreeRecord record;
    auto audio = std::shared_ptr<juce::AudioBuffer<float>> (new juce::AudioBuffer<float> (1, 8),
                                                            [&record] (juce::AudioBuffer<float>* a)
                                                            {
                                                                record.freed = true;
                                                                delete a;
                                                            });
    // Fills the frozen audio slot while the block count is still 0. The count that matters later
    // is the one at its replacement, 10.
    track.publishFrozenAudio (std::move (audio), 1.5);
    EXPECT_EQ (track.frozenAudio.readForAudio()->startSeconds, 1.5);

    blocks = 10;
    // Publishes twice: the first call fills the slot and the second retires what the first put
    // there. The same goes for the pairs below, while the frozen audio, filled above, needs only
    // one more call. That leaves one retired payload in each of the six lists.
    track.publishClipSnapshot();
    track.publishClipSnapshot();
    track.clearPlaybackNotes();
    track.clearPlaybackNotes();
    track.publishMidiEffectChain();
    track.publishMidiEffectChain();
    track.publishEffectChain();
    track.publishEffectChain();
    track.publishAutomationLanes();
    track.publishAutomationLanes();
    track.publishFrozenAudio (nullptr, 0.0);
    ASSERT_FALSE (record.freed);

    const auto retiredCount = [this]
    {
        return track.clipSnapshot.retired.size() + track.playbackNotes.retired.size() + track.midiChain.retired.size() +
               track.effectChain.retired.size() + track.lanesPayload.retired.size() + track.frozenAudio.retired.size();
    };
    EXPECT_EQ (retiredCount(), 6u);

    // One block after the replacement at 10. The drain runs but frees nothing, and its result of
    // true means that something is still waiting.
    blocks = 11;
    EXPECT_TRUE (track.drainRetiredPayloads());
    EXPECT_TRUE (track.hasRetiredPayloads());
    EXPECT_FALSE (record.freed);

    // 12 - 10 = 2 blocks have passed, so the whole lot goes in one drain and the result turns
    // false.
    blocks = 12;
    EXPECT_FALSE (track.drainRetiredPayloads());
    EXPECT_FALSE (track.hasRetiredPayloads());
    EXPECT_EQ (retiredCount(), 0u);
    EXPECT_TRUE (record.freed);
}

// Without an engine bin (a track outside the engine's slots) a removed slot
// must still outlive the block that may be rendering it.
TEST_F (TrackPayloads, RemovedSlotsWithoutASinkWaitForTwoBlocks)
{
    FreeRecord midiRecord, effectRecord;
    auto midiSlot = probeMidiSlot (midiRecord);
    auto effectSlot = probeEffectSlot (effectRecord);
    blocks = 5;
    // Takes the slot out of the unique_ptr, which is null afterwards. With no sink set, the track
    // keeps the slot itself and notes block 5.
    track.retireMidiEffectSlot (midiSlot);
    track.retireEffectSlot (effectSlot);
    EXPECT_EQ (midiSlot, nullptr);
    EXPECT_EQ (effectSlot, nullptr);
    EXPECT_FALSE (midiRecord.freed || effectRecord.freed) << "never freed in place";
    EXPECT_TRUE (track.hasRetiredPayloads());

    blocks = 6;
    EXPECT_TRUE (track.drainRetiredPayloads());
    EXPECT_FALSE (midiRecord.freed || effectRecord.freed);

    // Two blocks after 5. The MIDI slot and the effect slot wait by the same rule and go in the
    // same drain.
    blocks = 7;
    EXPECT_FALSE (track.drainRetiredPayloads());
    EXPECT_TRUE (midiRecord.freed && effectRecord.freed);
}

TEST (TrackRetire, WithoutABlockCountRemovedSlotsLiveAsLongAsTheTrack)
{
    FreeRecord record;
    {
        // This track has no block count provider, so it cannot tell when a render is done with a
        // slot. Draining therefore keeps the slot, and only the end of the scope frees it.
        Track track;
        auto slot = probeMidiSlot (record);
        track.retireMidiEffectSlot (slot);
        EXPECT_FALSE (track.drainRetiredPayloads() && record.freed);
        EXPECT_FALSE (record.freed);
    }
    EXPECT_TRUE (record.freed);
}

// A replaced payload goes through the engine's periodic drain: freed on the
// message thread once 2 more blocks have completed.
TEST (TrackRetire, ReplacedPayloadIsFreedByTheEngineDrainTwoBlocksLater)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);
    auto& track = *engine.getTrack (2);
    FreeRecord record;
    track.publishFrozenAudio (std::shared_ptr<juce::AudioBuffer<float>> (
                                  new juce::AudioBuffer<float> (2, 16),
                                  [&] (juce::AudioBuffer<float>* a)
                                  {
                                      record.freed = true;
                                      record.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                                      record.atBlock = engine.blocksCompleted.load();
                                      delete a;
                                  }),
                              0.0);

    // Brings the block count to 3 before the replacement, so the count in the record can be told
    // from a start at 0.
    renderOnAudioThread (engine, 3);
    track.publishFrozenAudio (nullptr, 0.0); // replaced at block 3
    // Publishing directly on the track is followed here by a request for the engine's drain, which
    // runs on the message thread. The test therefore has to pump messages for it to happen.
    engine.armNodeRetireDrain();

    renderOnAudioThread (engine, 1);
    // Gives the drain a chance to run at block 4, one block after the replacement, so that finding
    // the buffer alive means something.
    pumpMessages (350);
    EXPECT_FALSE (record.freed);

    // Completes block 5, which is 3 + 2, the earliest count at which the buffer may be freed.
    renderOnAudioThread (engine, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&record] { return record.freed; }));
    EXPECT_TRUE (record.onMessageThread);
    EXPECT_GE (record.atBlock, 5u);
}

//==============================================================================
TEST (TrackDelayLine, OffsetIsClampedAndSizesTheLine)
{
    Track track;
    track.delayLineWritePos = 7;
    // The offset is limited to 96000 samples, and the line gets one sample more than the delay,
    // 96001. A new size also puts the write position back to 0.
    track.setDelayOffsetSamples (200000);
    EXPECT_EQ (track.delayOffsetSamples.load(), 96000);
    EXPECT_EQ (track.delayLine.getNumSamples(), 96001);
    EXPECT_EQ (track.delayLineWritePos, 0);

    track.setDelayOffsetSamples (-4);
    EXPECT_EQ (track.delayOffsetSamples.load(), 0);
    // No delay would need 0 + 1 = 1 sample, but the line is kept at 2 or more, the size a new
    // track has.
    EXPECT_EQ (track.delayLine.getNumSamples(), 2);

    track.setDelayOffsetSamples (100);
    // A mark in the old line: it reads 0 after the resize below, which shows that old audio is not
    // carried over.
    track.delayLine.setSample (0, 5, 0.5f);
    // The offset and the latency share one line, so it needs 100 + 400 + 1 = 501 samples. The new
    // line is silent already, hence no request to clear it.
    track.setLatencyCompensationSamples (400); // needs 501
    EXPECT_EQ (track.delayLine.getNumSamples(), 501);
    EXPECT_EQ (track.delayLine.getNumChannels(), 2);
    EXPECT_EQ (track.delayLine.getSample (0, 5), 0.0f);
    EXPECT_EQ (track.delayLineWritePos, 0);
    EXPECT_FALSE (track.delayLineNeedsClear.load());

    track.delayLineWritePos = 9;
    // 100 + 50 + 1 = 151 samples fit, so the line keeps its size. It still holds audio for the old
    // delay, which is why the flag asks for a clear instead of the position being moved here.
    track.setLatencyCompensationSamples (50); // fits in 501
    EXPECT_TRUE (track.delayLineNeedsClear.load());
    EXPECT_EQ (track.delayLine.getNumSamples(), 501);
    EXPECT_EQ (track.delayLineWritePos, 9) << "only marked for clearing";

    track.setLatencyCompensationSamples (-3);
    EXPECT_EQ (track.latencyCompensationSamples, 0);

    track.setLatencyCompensationSamples (400);
    track.setDelayOffsetSamples (100); // 100 + 400 + 1: the same size, kept
    EXPECT_EQ (track.delayLine.getNumSamples(), 501);
}

//==============================================================================
TEST (TrackReset, ResetAndDetachRestoresDefaultsAndHandsTheInstrumentOver)
{
    HostAudioProcessor engine;
    auto& track = *engine.getTrack (4);
    const auto id = track.engineId;
    const auto generation = track.instrumentGeneration.load();

    int resets = 0;
    bool builtInDeleted = false, pluginDeleted = false;
    track.kind = 2;
    track.name = "Drums";
    // The track takes over the raw pointers to the instrument, the plug-in and the beats engine.
    // resetAndDetach passes them on to the object it returns.
    track.builtInInstrument = new ProbeInstrument (resets, builtInDeleted);
    track.builtInInstrumentId = "drumkit";
    auto* plugin = new FakePlugin (&pluginDeleted);
    track.hostedInstrument = plugin;
    track.beatsEngine = new BeatsEngine();
    // A sounding voice, so that the test can see the reset stop it.
    track.beatsEngine->rows[3].voices[2].active = true;
    track.contents.add (new TrackContent());
    track.effectSlots.add (new EffectSlot());
    track.midiEffectSlots.add (new MidiEffectSlot());
    track.automationLanes.resize (1);
    track.frozen = true;
    track.freezeFilePath = "/tmp/freeze.wav";
    track.volume = 0.2f;
    track.muted = true;
    track.instrumentOutputGainDb = -6.0f;
    track.instrumentCrashReported = true;
    track.setDelayOffsetSamples (300);
    track.outputTargets = {7};
    const auto oldUid = track.uid;

    {
        // The result owns the old instrument. The inner scope ends its life before the two flags
        // are checked at the bottom.
        auto detached = track.resetAndDetach();
        EXPECT_EQ (track.engineId, id);
        // The track keeps its engine id but counts up its instrument generation, so the same track
        // can be told apart from before the change of instrument.
        EXPECT_EQ (track.instrumentGeneration.load(), generation + 1);
        EXPECT_EQ (track.name, "(empty)");
        EXPECT_NE (track.uid, oldUid);
        EXPECT_EQ (track.kind, 0);
        EXPECT_EQ (track.builtInInstrumentId, "");
        EXPECT_EQ (track.hostedInstrument, nullptr);
        EXPECT_EQ (track.builtInInstrument, nullptr);
        EXPECT_EQ (track.beatsEngine, nullptr);
        EXPECT_EQ (detached.plugin, plugin);
        // The built-in instrument is reset once while being detached, before anybody frees it.
        EXPECT_EQ (resets, 1);
        ASSERT_NE (detached.beats, nullptr);
        EXPECT_FALSE (detached.beats->rows[3].voices[2].active) << "voices stopped";
        EXPECT_FLOAT_EQ (track.volume, 1.0f);
        EXPECT_FALSE (track.muted);
        EXPECT_EQ (track.instrumentOutputGainDb, 0.0f);
        EXPECT_FALSE (track.instrumentCrashReported.load());
        EXPECT_FALSE (track.frozen);
        EXPECT_EQ (track.freezeFilePath, "");
        EXPECT_EQ (track.delayOffsetSamples.load(), 300) << "kept";
        EXPECT_EQ (track.outputTargets, std::vector<int64_t>{7}) << "kept";
        EXPECT_TRUE (track.contents.isEmpty());
        EXPECT_TRUE (track.effectSlots.isEmpty() && track.midiEffectSlots.isEmpty());
        EXPECT_TRUE (track.automationLanes.empty());

        // The reset publishes empty payloads rather than null ones. A render that comes next finds
        // no clips, notes or effects, and no pointer into what was just removed.
        EXPECT_TRUE (track.clipSnapshot.readForAudio()->entries.empty());
        EXPECT_TRUE (track.playbackNotes.readForAudio()->events.empty());
        EXPECT_TRUE (track.midiChain.readForAudio()->entries.empty());
        EXPECT_TRUE (track.effectChain.readForAudio()->empty());
        EXPECT_TRUE (track.lanesPayload.readForAudio()->empty());
        EXPECT_EQ (track.frozenAudio.readForAudio()->audio, nullptr);
        EXPECT_EQ (track.modulators.targets.readForAudio()->modulators[0].routeCount, 0);

        EXPECT_FALSE (builtInDeleted || pluginDeleted) << "the caller frees the old instrument";
        // The move must leave the source empty. Both objects are destroyed at the end of this
        // scope, and a pointer left in both would be deleted twice.
        auto moved = std::move (detached);
        EXPECT_EQ (detached.plugin, nullptr);
        EXPECT_EQ (moved.plugin, plugin);
    }
    EXPECT_TRUE (builtInDeleted);
    EXPECT_TRUE (pluginDeleted);
}

TEST (TrackReset, CrashedPluginIsNeverAskedToRelease)
{
    bool deleted = false;
    auto* plugin = new FakePlugin (&deleted);
    {
        Track::DetachedInstrument detached;
        detached.plugin = plugin;
        // A crashed plug-in is still deleted with the object that holds it, as the flag after the
        // scope shows.
        detached.crashed = true;
    }
    EXPECT_TRUE (deleted);

    Track track;
    // The track owns this plug-in, and the raw pointer only reads the release count. It goes to 1
    // with the first call and stays there once the crash flag is set.
    auto* healthy = new FakePlugin();
    track.hostedInstrument = healthy;
    track.releaseResources();
    EXPECT_EQ (healthy->releases, 1);
    track.instrumentCrashed = true;
    track.releaseResources();
    EXPECT_EQ (healthy->releases, 1);
}

// Slots removed by a reset go through the engine's bin: freed on the message
// thread, only once 2 more blocks have completed.
TEST (TrackReset, SlotsRemovedByAResetAreFreedTwoBlocksLaterOnTheMessageThread)
{
    HostAudioProcessor engine;
    engine.prepareToPlay (48000.0, 256);
    auto& track = *engine.getTrack (9);
    FreeRecord record;
    // The probe gets the engine's block counter so that it can note at which block it was freed.
    track.midiEffectSlots.add (probeMidiSlot (record, &engine.blocksCompleted).release());
    // Puts the slot into the published chain before rendering, so the blocks below do have it in
    // use.
    track.publishMidiEffectChain();

    renderOnAudioThread (engine, 3);
    (void)track.resetAndDetach(); // retired at block 3

    // Block 4, one after the reset. Unlike the frozen audio test, this one does not arm the drain
    // itself.
    renderOnAudioThread (engine, 1);
    pumpMessages (350);
    EXPECT_FALSE (record.freed) << "one block is not enough";

    renderOnAudioThread (engine, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&record] { return record.freed; }));
    EXPECT_TRUE (record.onMessageThread);
    EXPECT_GE (record.atBlock, 5u);
    // The reset also replaced the track's published payloads. They wait in the track's own lists
    // and not in the engine's bin, so the test pumps on until those are empty too.
    EXPECT_TRUE (pumpMessagesUntil ([&track] { return !track.hasRetiredPayloads(); }));
}
} // namespace
