/*
 * Tests what the engine does with hosted plug-ins when it takes them in, prepares, resets,
 * replaces or releases them. Fake plug-ins go in through setInstrument() or a slot list, and the
 * tests read back the track's aux bus record, the plug-ins' own counters, the latency plan and the
 * log. Latency notices and the fallback that ends the wait for an editor run from the message
 * queue, so tests that depend on them pump messages before they look. Plug-ins marked as crashed
 * must be left out of preparation, reset and release.
 */
#include "engine/EffectStandIns.h"
#include "engine/hosting/PluginBuses.h"
#include "engine/support/EngineBuilder.h"
#include "support/CapturingLogger.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
using Buses = FakePluginInstance::Buses;
using Set = juce::AudioChannelSet;

// An instrument with a stereo main output and `aux` aux outputs of `auxSet`.
std::unique_ptr<FakePluginInstance> instrumentWithAux (int aux, Set auxSet = Set::stereo())
{
    // withOutput() returns a changed copy and leaves its object alone, so the loop has to assign
    // the result back or the aux buses would be lost.
    auto buses = Buses().withOutput ("Main", Set::stereo());
    for (int k = 0; k < aux; ++k)
        buses = buses.withOutput ("Aux " + juce::String (k + 1), auxSet, true);
    return std::make_unique<FakePluginInstance> (buses);
}

struct HostingFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, 48000.0, 512};

    // setInstrument() of the engine acts on the current track, so the track is selected first. The
    // raw pointer is taken before the move, and the returned reference is valid only until the
    // track's instrument is replaced or cleared.
    FakePluginInstance& setInstrument (int track, std::unique_ptr<FakePluginInstance> plugin)
    {
        auto* raw = plugin.get();
        engine.setCurrentTrack (track);
        engine.setInstrument (std::move (plugin));
        return *raw;
    }

    // Leaves this track selected as the current one, just as setInstrument() does.
    void clearInstrument (int track)
    {
        engine.setCurrentTrack (track);
        engine.setInstrument (nullptr);
    }
};
} // namespace

TEST_F (HostingFixture, TwentyOutputBusesRecordSixteenAuxBusesWithOffsetsCountingOn)
{
    CapturingLogger log;
    auto& plugin = setInstrument (0, instrumentWithAux (19));
    const auto& track = *engine.getTrack (0);

    // The main bus takes channels 0 and 1, so aux bus k starts at 2 + 2k and the sixteenth, k =
    // 15, at 32. The channel total still covers the buses that cannot be routed: 20 stereo buses
    // make 40 channels, since the plug-in writes them all.
    ASSERT_EQ (track.auxBusCount.load(), 16);
    EXPECT_EQ (track.auxBusGeometry[0].firstChannel, 2);
    EXPECT_EQ (track.auxBusGeometry[15].firstChannel, 32);
    EXPECT_EQ (track.auxBusGeometry[15].numChannels, 2);
    EXPECT_EQ (track.instrumentOutputChannels.load(), 40);
    EXPECT_EQ (
        log.linesContaining ("[P6.3] instrument 'Fake' exposes 19 aux output buses; only the first 16 are routable")
            .size(),
        1);
    EXPECT_EQ (plugin.preparedBlock, 2048) << "4 x the engine's block";
    EXPECT_EQ (plugin.getBlockSize(), 2048);
}

TEST_F (HostingFixture, DisabledAuxBusIsLoggedAndEveryRefreshTriesItAgain)
{
    auto plugin = instrumentWithAux (3);
    // The plug-in refuses to switch its third aux bus on.
    plugin->acceptsLayout = [] (const juce::AudioProcessor::BusesLayout& l)
    { return l.outputBuses.size() < 4 || l.outputBuses[3].isDisabled(); };
    // Output bus 0 is the main one, so index 3 is the third aux bus. With it disabled the layout
    // is one that acceptsLayout takes.
    auto layout = plugin->getBusesLayout();
    layout.outputBuses.getReference (3) = Set::disabled();
    ASSERT_TRUE (plugin->setBusesLayout (layout));

    CapturingLogger log;
    auto& p = setInstrument (2, std::move (plugin));
    const auto& track = *engine.getTrack (2);
    // The play configuration switches the aux buses off; the plug-in refuses
    // them back as a whole because of the third one, so none is routable.
    ASSERT_EQ (track.auxBusCount.load(), 3);
    // A disabled bus has no channels and does not move the next offset on, so all three stay at 2,
    // right behind the stereo main bus. The count remains 3 because the buses exist even when they
    // cannot be routed.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (track.auxBusGeometry[(size_t)k].numChannels, 0) << k;
        EXPECT_EQ (track.auxBusGeometry[(size_t)k].firstChannel, 2) << k;
    }
    EXPECT_FALSE (log.linesContaining ("has aux output buses that are DISABLED").isEmpty());
    EXPECT_FALSE (log.linesContaining ("refused to enable its aux output buses").isEmpty());

    // The preparation done by setInstrument() is already in this count, so only the refreshes are
    // measured. Each one returns true and prepares the plug-in once more, because the buses are
    // still off and the attempt is repeated; a track without a hosted instrument returns false.
    const int prepares = p.prepares;
    EXPECT_TRUE (engine.refreshInstrumentAuxOutputBuses (2));
    EXPECT_TRUE (engine.refreshInstrumentAuxOutputBuses (2));
    EXPECT_EQ (p.prepares, prepares + 2);
    EXPECT_FALSE (engine.refreshInstrumentAuxOutputBuses (3)) << "no hosted instrument there";
}

TEST_F (HostingFixture, SurroundAuxBusIsRecordedWideAndLogged)
{
    CapturingLogger log;
    setInstrument (1, instrumentWithAux (1, Set::create5point1()));
    const auto& track = *engine.getTrack (1);
    ASSERT_EQ (track.auxBusCount.load(), 1);
    // The record keeps all six channels of the 5.1 bus although only its first pair is routed;
    // recording 2 would put the offset of a following bus in the wrong place.
    EXPECT_EQ (track.auxBusGeometry[0].numChannels, 6);
    EXPECT_EQ (log.linesContaining ("has an aux output bus wider than stereo; routing its first pair only").size(), 1);
    EXPECT_FALSE (engine.refreshInstrumentAuxOutputBuses (1)) << "nothing changed";
}

// Each case says which key layouts the plug-in takes and whether a sidechain is wanted. In the
// second one stereo is refused and mono accepted, giving 1 channel; in the last one both would be
// accepted, but the key bus must be off because nobody asked for it.
TEST (HostedEffectBuses, SidechainFallsBackFromStereoToMonoToOff)
{
    struct Case
    {
        bool stereoKeys, monoKeys, wanted;
        int expectedKeyChannels;
    };
    const Case cases[] = {
        {true, true, true, 2}, {false, true, true, 1}, {false, false, true, 0}, {true, true, false, 0}};
    for (const auto& c : cases)
    {
        // The key bus starts out enabled, so an expected 0 shows that it was switched off and not
        // merely left alone.
        FakePluginInstance plugin (Buses()
                                       .withInput ("In", Set::stereo())
                                       .withOutput ("Out", Set::stereo())
                                       .withInput ("Key", Set::stereo(), true));
        plugin.acceptsLayout = [c] (const juce::AudioProcessor::BusesLayout& l)
        {
            // A layout without a second input bus counts as one with the key off, which also keeps
            // the index within range.
            const auto key = l.inputBuses.size() > 1 ? l.inputBuses[1] : Set::disabled();
            return key.isDisabled() || (key == Set::stereo() && c.stereoKeys) || (key == Set::mono() && c.monoKeys);
        };
        Virodad::configureHostedEffectBuses (plugin, 48000.0, 256, c.wanted);
        const auto* key = plugin.getBus (true, 1);
        EXPECT_EQ (key->isEnabled() ? key->getNumberOfChannels() : 0, c.expectedKeyChannels)
            << c.stereoKeys << c.monoKeys << c.wanted;
        EXPECT_EQ (plugin.preparedBlock, 1024);
    }
}

TEST_F (HostingFixture, CrashedMasterPluginIsSkippedByThePreparation)
{
    auto* plugin = new FakePluginInstance();
    auto* slot = new EffectSlot();
    slot->hostedPlugin = plugin;
    slot->crashed = true;
    engine.masterEffectSlots.add (slot);
    engine.prepareMasterEffectPlugins();
    EXPECT_EQ (plugin->prepares, 0);

    // With the flag cleared the same slot is prepared at once, so it was the flag alone that held
    // it back. The block is 4 x 512 = 2048.
    slot->crashed = false;
    engine.prepareMasterEffectPlugins();
    EXPECT_EQ (plugin->prepares, 1);
    EXPECT_EQ (plugin->preparedBlock, 2048);
}

//==============================================================================
TEST_F (HostingFixture, ClearingTheInstrumentFallsBackToStereoAndRefreshesTheLatencyPlan)
{
    // The latency is set before the engine sees the plug-in, so setInstrument() has to read it by
    // itself and no message needs pumping.
    auto plugin = instrumentWithAux (2);
    plugin->setLatency (64);
    auto& first = setInstrument (4, std::move (plugin));
    EXPECT_EQ (engine.getLatencyPlan().ownLatency[4], 64);
    const int releases = first.releases;

    // Capturing starts after the first instrument is in place, so the lines counted below belong
    // to the clearing alone.
    CapturingLogger log;
    clearInstrument (4);
    const auto& track = *engine.getTrack (4);
    EXPECT_EQ (track.hostedInstrument, nullptr);
    // The main bus and two stereo aux buses made this 6; without a hosted instrument it returns to
    // plain stereo.
    EXPECT_EQ (track.instrumentOutputChannels.load(), 2);
    EXPECT_EQ (track.auxBusCount.load(), 0);
    EXPECT_EQ (engine.getLatencyPlan().ownLatency[4], 0);
    EXPECT_EQ (log.linesContaining ("[INSTRUMENT] Track 4 now has instrument: (null) (was: Fake)").size(), 1);
    EXPECT_EQ (log.linesContaining ("[INSTRUMENT] setInstrument called for track 4 with null").size(), 1);
    juce::ignoreUnused (releases);
}

TEST_F (HostingFixture, ReplacementMarksLoadingPendingOnlyWhileTheShellExpectsAnEditor)
{
    setInstrument (0, instrumentWithAux (0));
    EXPECT_FALSE (engine.getTrack (0)->instrumentLoadingPending.load());
    // The serial goes up by one with a replacement, which lets a fallback timer tell whether the
    // instrument it was started for is still the current one.
    const auto serial = engine.getTrack (0)->instrumentSerial.load();

    engine.expectInstrumentEditor.store (true);
    setInstrument (0, instrumentWithAux (0));
    EXPECT_TRUE (engine.getTrack (0)->instrumentLoadingPending.load());
    EXPECT_EQ (engine.getTrack (0)->instrumentSerial.load(), serial + 1);
}

TEST_F (HostingFixture, LatencyChangeRepublishesTheGraphOnceAndClampsHugeValues)
{
    auto& plugin = setInstrument (3, instrumentWithAux (0));
    // Publishing puts a new graph object in place, so comparing addresses shows whether a
    // republish took place.
    const auto* before = engine.engineGraph.readForMessageThread().get();

    plugin.setLatency (128);
    // The plug-in's notice is handled from the message queue, so the plan changes only once
    // messages have run.
    pumpMessages (50);
    EXPECT_EQ (engine.getLatencyPlan().ownLatency[3], 128);
    const auto* afterChange = engine.engineGraph.readForMessageThread().get();
    EXPECT_NE (afterChange, before);

    plugin.setLatency (500000);
    pumpMessages (50);
    EXPECT_EQ (engine.getLatencyPlan().ownLatency[3], 192000);
    const auto* clamped = engine.engineGraph.readForMessageThread().get();

    // The comparison must use the clamped latency. Holding the reported 500000 against the stored
    // 192000 would find a difference on every call and republish the graph each time.
    engine.refreshLatencyPlanIfChanged();
    EXPECT_EQ (engine.engineGraph.readForMessageThread().get(), clamped) << "192000 already in the plan";
}

TEST_F (HostingFixture, LatencyChangeDuringAnExportWaitsForItsEnd)
{
    auto& plugin = setInstrument (3, instrumentWithAux (0));
    // While this flag is up, a latency notice only marks a refresh as due and leaves the plan at
    // 0, so the graph does not change in the middle of an export.
    engine.exportInProgress.store (true);
    plugin.setLatency (256);
    pumpMessages (50);
    EXPECT_EQ (engine.getLatencyPlan().ownLatency[3], 0);
    EXPECT_TRUE (engine.deferredLatencyRefresh.load());

    // The export flag goes down first, then applyDeferredPrepare() carries out the waiting refresh
    // and clears its mark.
    engine.exportInProgress.store (false);
    engine.applyDeferredPrepare();
    EXPECT_EQ (engine.getLatencyPlan().ownLatency[3], 256);
    EXPECT_FALSE (engine.deferredLatencyRefresh.load());
}

TEST_F (HostingFixture, ResetAllPluginsResetsInstrumentsAndSlotsButNotCrashedOnes)
{
    auto& instrument = setInstrument (0, instrumentWithAux (0));
    auto* effect = new FakePluginInstance();
    auto* slot = new EffectSlot();
    slot->hostedPlugin = effect;
    // The slot is added without a call to publishEffectChain(), yet its plug-in has to be reset.
    engine.getTrack (0)->effectSlots.add (slot);
    auto* crashedPlugin = new FakePluginInstance();
    auto* crashedSlot = new EffectSlot();
    crashedSlot->hostedPlugin = crashedPlugin;
    // The crash mark sits on the slot, not on the plug-in, so a sweep must check the slot before
    // it calls into the plug-in.
    crashedSlot->crashed = true;
    engine.masterEffectSlots.add (crashedSlot);

    engine.resetAllPlugins();
    EXPECT_EQ (instrument.resets, 1);
    EXPECT_EQ (effect->resets, 1);
    EXPECT_EQ (crashedPlugin->resets, 0);
}

TEST_F (HostingFixture, OnlyTheNewestReplacementsFallbackLiftsTheEditorWait)
{
    CapturingLogger log;
    engine.expectInstrumentEditor.store (true);
    setInstrument (5, instrumentWithAux (0));
    // The pause spaces the two fallback timers, so the first runs out while the second replacement
    // is still waiting and must not lift that wait.
    pumpMessages (1000);
    setInstrument (5, instrumentWithAux (0));
    ASSERT_TRUE (engine.getTrack (5)->instrumentLoadingPending.load());

    // The first timer finds another serial; the second lifts the wait once.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !engine.getTrack (5)->instrumentLoadingPending.load(); }, 6000));
    // The extra time gives a second clearing the chance to reach the log, so a count of 1 really
    // means once.
    pumpMessages (200);
    EXPECT_EQ (log.linesContaining ("[HostAudioProcessor] instrumentLoadingPending fallback cleared on track 5").size(),
               1);
}

TEST (InstrumentFallback, AnEngineGoneBeforeTheTimerIsLeftAlone)
{
    // Declared outside the engine's scope, so it still captures what a late timer might log after
    // the engine has been destroyed.
    CapturingLogger log;
    {
        HostAudioProcessor engine;
        engine.prepareToPlay (48000.0, 128);
        engine.expectInstrumentEditor.store (true);
        engine.setCurrentTrack (0);
        engine.setInstrument (std::make_unique<FakePluginInstance>());
    }
    // The wait has to outlast the fallback's delay; a shorter one would pass without the timer
    // ever having fired.
    pumpMessages (5300);
    EXPECT_TRUE (log.linesContaining ("fallback cleared").isEmpty());
}

//==============================================================================
// The device's preparation, an export's and a project load's reach the master
// chain through one sweep: a hosted master effect gets the engine's play head,
// both stereo buses and four times the block.
TEST_F (HostingFixture, EveryPreparationGivesTheMastersHostedEffectThePlayHeadAndFourTimesTheBlock)
{
    auto* plugin = new FakePluginInstance();
    auto* slot = new EffectSlot();
    slot->hostedPlugin = plugin;
    engine.masterEffectSlots.add (slot);
    ASSERT_EQ (plugin->getPlayHead(), nullptr);

    engine.prepareToPlay (44100.0, 256);
    EXPECT_EQ (plugin->getPlayHead(), &engine);
    EXPECT_EQ (plugin->prepares, 1);
    EXPECT_EQ (plugin->preparedBlock, 1024);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getSampleRate(), 44100.0);

    // The load's sweep is the same routine.
    plugin->setPlayHead (nullptr);
    // The play head was taken away just above, so finding it again shows that this sweep sets it
    // and that it is not left over from prepareToPlay().
    engine.prepareMasterEffectPlugins();
    EXPECT_EQ (plugin->getPlayHead(), &engine);
    EXPECT_EQ (plugin->prepares, 2);
}

TEST_F (HostingFixture, TheDevicesPreparationCatchesUpALatencyNoNoticeHasReachedYet)
{
    auto& plugin = setInstrument (3, instrumentWithAux (0));
    ASSERT_EQ (engine.getLatencyPlan().ownLatency[3], 0);
    plugin.setLatency (320); // its notice waits on the message queue

    // No message has been pumped since setLatency(), so the notice cannot have been handled. The
    // 320 reaches the plan only because prepareToPlay() compares the latencies itself.
    engine.prepareToPlay (48000.0, 256);
    EXPECT_EQ (engine.getLatencyPlan().ownLatency[3], 320);
}

namespace
{
// Counts into a number that outlives the plug-in.
struct ReleaseCountingPlugin : FakePluginInstance
{
    explicit ReleaseCountingPlugin (int& count) : released (count) {}
    void releaseResources() override { ++released; }
    int& released;
};
} // namespace

TEST (EngineShutdown, ReleasesTheMastersHostedEffectsButNotACrashedOne)
{
    // The releases under test happen in the engine's destructor at the end of the inner scope, so
    // both counts live outside it and are read afterwards. A healthy plug-in is released exactly
    // once, a crashed one not at all.
    int released = 0, crashedReleased = 0;
    {
        HostAudioProcessor engine;
        engine.prepareToPlay (48000.0, 128);
        auto* healthy = new EffectSlot();
        healthy->hostedPlugin = new ReleaseCountingPlugin (released);
        auto* crashed = new EffectSlot();
        crashed->hostedPlugin = new ReleaseCountingPlugin (crashedReleased);
        crashed->crashed = true;
        engine.masterEffectSlots.add (healthy);
        engine.masterEffectSlots.add (crashed);
    }
    EXPECT_EQ (released, 1);
    EXPECT_EQ (crashedReleased, 0);
}

// Two multi-output instruments render in different stages at the same place,
// so they share one render scratch set: the wider one keeps getting its full
// width after the narrower one used the set, also when loading it had to
// widen every set first.
TEST (HostedInstrumentWidth, AWideInstrumentKeepsItsWidthAfterANarrowerOneSharedItsScratch)
{
    // Channel counts include the stereo main bus: 5 aux buses give 2 + 5 x 2 = 12 and 19 give 40,
    // while the narrow ones see 4 and 6.
    struct Case
    {
        int wideAux, narrowAux, wideChannels, narrowChannels;
    };
    for (const auto& c : {Case{5, 1, 12, 4}, Case{19, 2, 40, 6}})
    {
        HostAudioProcessor engine;
        EngineBuilder build{engine, 48000.0, 512};
        engine.setCurrentTrack (0);
        auto widePlugin = instrumentWithAux (c.wideAux);
        auto& wide = *widePlugin;
        engine.setInstrument (std::move (widePlugin));
        engine.setCurrentTrack (1);
        auto narrowPlugin = instrumentWithAux (c.narrowAux);
        auto& narrow = *narrowPlugin;
        engine.setInstrument (std::move (narrowPlugin));
        // Track 0 feeds track 1, so track 1 has to render after it; this is what puts the two
        // instruments into different stages.
        build.route (0, {{1, 1.0f}});
        build.play();
        // One block at a time, because in the first the wide instrument runs before the narrow one
        // has touched the set. Only from the second block on could a narrowed set cut its width.
        for (int block = 0; block < 3; ++block)
        {
            renderBlocks (engine, 1, 512);
            EXPECT_EQ (wide.channelsSeen, c.wideChannels) << c.wideChannels << " channels, block " << block;
            EXPECT_EQ (narrow.channelsSeen, c.narrowChannels) << c.wideChannels << " channels, block " << block;
        }
    }
}
