/*
 * Sends known signals through effect slots and checks what comes out: pan, dry and wet mix, the
 * delay of the dry signal, channel fitting for hosted plug-ins, sidechain keys and the state after
 * a crash. Helpers put the processor and the sidechain source in place before they prepare the
 * slot, and a test then sets pan, mix or delay and runs a block. Ramp values rise along the block
 * and scale with the channel, so a wrong delay, gain or channel shows up as a wrong number. The
 * last tests prepare a slot again or release it and look at what it keeps.
 */
#include "engine/EffectSlot.h"
#include "engine/HostAudioProcessor.h"
#include "engine/EffectStandIns.h"
#include "plugins/PluginInstanceLifetime.h"
#include "support/CapturingLogger.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VirodadTest::DelayEffect;
using VirodadTest::FakePluginInstance;
using VirodadTest::GainEffect;

using Buses = FakePluginInstance::Buses;

// A ramp 1, 2, 3 ... on every channel, channel c scaled by c + 1.
juce::AudioBuffer<float> ramp (int channels, int samples, int start = 1)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int s = 0; s < samples; ++s)
            b.setSample (c, s, (float)(start + s) * (float)(c + 1));
    // Small whole numbers are exact in float, which lets tests compare ramps with EXPECT_EQ. For
    // example, ramp (2, 4, 9) holds 9 to 12 on channel 0 and 18 to 24 on channel 1.
    return b;
}

std::unique_ptr<EffectSlot> builtInSlot (float gain, GainEffect** out = nullptr)
{
    auto slot = std::make_unique<EffectSlot>();
    slot->isBuiltIn = true;
    auto effect = std::make_unique<GainEffect> (gain);
    // The pointer is taken before the move empties effect. The slot owns the processor, so the
    // pointer is good only while the slot lives and keeps that processor.
    if (out != nullptr)
        *out = effect.get();
    slot->builtInProcessor = std::move (effect);
    slot->prepare (48000.0, 64);
    return slot;
}

std::unique_ptr<EffectSlot> hostedSlot (FakePluginInstance* plugin, int blockSize = 64, int64_t sidechainSourceId = 0)
{
    auto slot = std::make_unique<EffectSlot>();
    slot->hostedPlugin = plugin;
    // Set ahead of prepare, which reads it; a source set later needs another preparation to take
    // effect.
    slot->sidechainSourceId = sidechainSourceId;
    slot->prepare (48000.0, blockSize);
    return slot;
}

void run (EffectSlot& slot, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    slot.process (buffer, midi, 120.0, nullptr);
}

// Pairs a pan value with the gain expected on each channel. A pan of -5 lies outside the range of
// -1 to 1 and must act as hard left, so its row has the same gains as -1.
struct PanCase
{
    float pan;
    float left;
    float right;
};

class SlotPanLaw : public ::testing::TestWithParam<PanCase>
{
};

TEST_P (SlotPanLaw, FullWetStereoIsPannedExactly)
{
    auto slot = builtInSlot (1.0f);
    slot->pan = GetParam().pan;
    juce::AudioBuffer<float> b (2, 16);
    b.clear();
    for (int s = 0; s < 16; ++s)
        b.setSample (0, s, 0.5f), b.setSample (1, s, 0.5f);

    run (*slot, b);

    for (int s = 0; s < 16; ++s)
    {
        // The comparison is exact on purpose. A float cosine or sine taken at the end of the range
        // can leave a tiny residue instead of 0, and a centre at equal power would give about
        // 0.707 instead of 1.
        EXPECT_EQ (b.getSample (0, s), 0.5f * GetParam().left);
        EXPECT_EQ (b.getSample (1, s), 0.5f * GetParam().right);
    }
}

// Hard left and right are exact; the centre applies no pan at all.
INSTANTIATE_TEST_SUITE_P (EndsAndCentre, SlotPanLaw,
                          ::testing::Values (PanCase{-1.0f, 1.0f, 0.0f}, PanCase{0.0f, 1.0f, 1.0f},
                                             PanCase{1.0f, 0.0f, 1.0f}, PanCase{-5.0f, 1.0f, 0.0f}));

TEST (EffectSlot, HalfRightPanUsesTheEqualPowerAngle)
{
    auto slot = builtInSlot (1.0f);
    // Pan p stands for the angle (p + 1) x pi / 4, so 0.5 gives 0.375 pi. At index 3 the ramp
    // holds 4 on the left and 8 on the right, which become about 1.53 and 7.39.
    slot->pan = 0.5f;
    auto b = ramp (2, 8);
    run (*slot, b);
    EXPECT_NEAR (b.getSample (0, 3), 4.0f * 0.38268343f, 1e-5f); // cos (0.375 pi)
    EXPECT_NEAR (b.getSample (1, 3), 8.0f * 0.92387953f, 1e-5f); // sin (0.375 pi)
}

TEST (EffectSlot, MixZeroBuiltInSkipsTheProcessorAndDelaysByTheLatency)
{
    GainEffect* effect = nullptr;
    auto slot = builtInSlot (4.0f, &effect);
    slot->mix = 0.0f;
    ASSERT_TRUE (slot->alignDryDelay (3));

    auto b = ramp (2, 8);
    run (*slot, b);

    EXPECT_EQ (effect->calls, 0);
    const float expected[] = {0, 0, 0, 1, 2, 3, 4, 5};
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_EQ (b.getSample (0, s), expected[s]);
        EXPECT_EQ (b.getSample (1, s), 2.0f * expected[s]);
    }

    // The delay carries across blocks.
    auto next = ramp (2, 4, 9);
    // The first block left 6, 7 and 8 in the delay line, so this one, fed with 9 to 12, comes out
    // as 6, 7, 8, 9.
    run (*slot, next);
    EXPECT_EQ (next.getSample (0, 0), 6.0f);
    EXPECT_EQ (next.getSample (0, 3), 9.0f);
}

TEST (EffectSlot, MixZeroHostedStillRunsThePluginAndOutputsTheDelayedInput)
{
    auto* plugin = new FakePluginInstance();
    // With a gain this high, any wet signal that leaked into the output would break the checks on
    // the delayed input.
    plugin->gain = 8.0f;
    auto slot = hostedSlot (plugin);
    slot->mix = 0.0f;
    ASSERT_TRUE (slot->alignDryDelay (2));

    for (int block = 0; block < 3; ++block)
    {
        auto b = ramp (2, 4, 1 + 4 * block);
        run (*slot, b);
        EXPECT_EQ (plugin->calls, block + 1);
        // Block 1 is fed 5 to 8 and puts out 3 to 6, so the last sample of channel 1 is 6 x 2 =
        // 12. Its first two values come from block 0, which shows that the delay line carries over
        // here too.
        if (block == 1)
        {
            EXPECT_EQ (b.getSample (0, 0), 3.0f); // input 5 delayed by 2
            EXPECT_EQ (b.getSample (1, 3), 12.0f);
        }
    }
}

TEST (EffectSlot, HalfMixOnSixChannelsAveragesDryAndWetWithoutPan)
{
    auto slot = builtInSlot (3.0f);
    slot->mix = 0.5f;
    slot->pan = 1.0f; // ignored on a buffer that is not stereo
    auto b = ramp (6, 8);
    run (*slot, b);
    // On channel 0 the dry sample at index 2 is 3 and the wet one 9, and half of each makes 6. The
    // other channels scale with c + 1.
    for (int c = 0; c < 6; ++c)
        EXPECT_FLOAT_EQ (b.getSample (c, 2), 3.0f * (float)(c + 1) * 2.0f); // 0.5 x dry + 0.5 x 3 dry
}

TEST (EffectSlot, HalfMixHandsTheDryCopyToTheProcessorAndPansOnlyTheWet)
{
    GainEffect* effect = nullptr;
    auto slot = builtInSlot (2.0f, &effect);
    slot->mix = 0.5f;
    slot->pan = -1.0f;
    auto b = ramp (2, 4);
    run (*slot, b);
    // The dry copy is the slot's own scratch buffer, not the buffer the caller passed in.
    EXPECT_EQ (effect->dryGiven, &slot->scratchA);
    // Left is half of dry 1 plus half of wet 2, which is 1.5. Right is half of dry 2, which is 1,
    // because hard left removes the wet 4.
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.5f * 1.0f + 2.0f * 0.5f);
    EXPECT_FLOAT_EQ (b.getSample (1, 0), 0.5f * 2.0f); // wet panned away, dry stays
}

TEST (EffectSlot, OverridesWinForOneBlockAndAreReported)
{
    // A gain of 0 silences the wet signal, so the output shows the dry share alone. A mix override
    // of 0.25 leaves 0.75 of the dry 2, which is 1.5, and the pan has nothing to act on.
    auto slot = builtInSlot (0.0f);
    slot->mix = 1.0f;
    slot->mixOverride = 0.25f;
    slot->panOverride = 0.5f;
    auto b = ramp (2, 4);
    run (*slot, b);
    EXPECT_FLOAT_EQ (slot->reportedMix, 0.25f);
    // Pan is reported on a scale of 0 to 1: (0.5 + 1) / 2 = 0.75. That keeps -1 free as the mark
    // for a value that is not automated.
    EXPECT_FLOAT_EQ (slot->reportedPan, 0.75f);
    EXPECT_FLOAT_EQ (b.getSample (0, 1), 0.75f * 2.0f);
    EXPECT_TRUE (std::isnan (slot->mixOverride));

    auto c = ramp (2, 4);
    run (*slot, c); // NaN override: the command value, reported as not automated
    EXPECT_EQ (slot->reportedMix, -1.0f);
    EXPECT_EQ (slot->reportedPan, -1.0f);
    // The slot's own mix of 1 applies again, so only the silenced wet signal is left.
    EXPECT_EQ (c.getSample (0, 1), 0.0f);
}

TEST (EffectSlot, MonoOutputPluginFeedsBothChannels)
{
    auto* plugin = new FakePluginInstance (Buses()
                                               .withInput ("In", juce::AudioChannelSet::mono())
                                               .withOutput ("Out", juce::AudioChannelSet::mono()));
    plugin->monoValue = 0.25f;
    auto slot = hostedSlot (plugin);
    auto b = ramp (2, 4);
    run (*slot, b);
    // The input differs between the channels, 3 and 6 at this index, so two equal values can only
    // come from the plug-in's one output channel.
    EXPECT_EQ (b.getSample (0, 2), 0.25f);
    EXPECT_EQ (b.getSample (1, 2), 0.25f);
}

TEST (EffectSlot, AStereoPluginOnASurroundBusLeavesTheOtherChannelsAlone)
{
    auto* plugin = new FakePluginInstance();
    plugin->gain = 0.5f;
    auto slot = hostedSlot (plugin);
    auto b = ramp (6, 4);
    run (*slot, b);
    EXPECT_EQ (b.getSample (1, 0), 1.0f); // processed: 2 x 0.5
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ (b.getSample (c, 0), (float)(c + 1)) << c; // not a copy of channel 1
}

TEST (EffectSlot, FortyChannelPluginIsNeverCalledAndTheLogSaysWhy)
{
    // Created before the slot, so that it catches lines logged during the preparation as well as
    // during the block.
    VirodadTest::CapturingLogger log;
    auto* plugin = new FakePluginInstance (Buses()
                                               .withInput ("In", juce::AudioChannelSet::discreteChannels (40))
                                               .withOutput ("Out", juce::AudioChannelSet::discreteChannels (40)));
    auto slot = hostedSlot (plugin);
    auto b = ramp (2, 4);
    run (*slot, b);
    EXPECT_EQ (plugin->calls, 0);
    // A skipped plug-in leaves the input as it was: 4 x 2 = 8.
    EXPECT_EQ (b.getSample (1, 3), 8.0f);

    const auto lines = log.linesContaining ("[HostedPlugin] slot serial=");
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].endsWith (" [SKIPPED: needs 40 channels, cap is 31]")) << lines[0];
}

TEST (EffectSlot, WidePluginGetsZeroedExtraChannels)
{
    auto* plugin = new FakePluginInstance (Buses()
                                               .withInput ("In", juce::AudioChannelSet::create5point1())
                                               .withOutput ("Out", juce::AudioChannelSet::create5point1()));
    auto slot = hostedSlot (plugin);
    auto b = ramp (2, 4);
    run (*slot, b);
    // The buffer has two channels, but the plug-in must be called with all six of its own, so the
    // slot has to supply the other four.
    EXPECT_EQ (plugin->channelsSeen, 6);
    EXPECT_EQ (b.getSample (0, 0), 1.0f);
}

TEST (EffectSlot, SidechainKeysComeFromTheSourceBuffer)
{
    auto* plugin = new FakePluginInstance (Buses()
                                               .withInput ("In", juce::AudioChannelSet::stereo())
                                               .withOutput ("Out", juce::AudioChannelSet::stereo())
                                               .withInput ("Sidechain", juce::AudioChannelSet::mono()));
    auto slot = hostedSlot (plugin, 64, 1234); // the key bus is only switched on for a slot with a source
    ASSERT_EQ (slot->sidechainChannels, 1);

    juce::AudioBuffer<float> key (1, 4);
    key.clear();
    key.setSample (0, 0, 0.75f);
    slot->sidechainSource = &key;
    auto b = ramp (2, 4);
    run (*slot, b);
    // Two main channels and one key channel, handed over together in one buffer.
    EXPECT_EQ (plugin->channelsSeen, 3);
    EXPECT_EQ (plugin->lastKeyFirstSample, 0.75f);
    // The slot forgets the pointer after one block, so it cannot read a source buffer that has
    // since gone. Whoever feeds the keys has to set it again for each block.
    EXPECT_EQ (slot->sidechainSource, nullptr); // consumed

    run (*slot, b); // no source: silent keys
    EXPECT_EQ (plugin->lastKeyFirstSample, 0.0f);
}

TEST (EffectSlot, ASidechainSourceSetLaterIsTakenUpByThePreparationAgain)
{
    auto* plugin = new FakePluginInstance (Buses()
                                               .withInput ("In", juce::AudioChannelSet::stereo())
                                               .withOutput ("Out", juce::AudioChannelSet::stereo())
                                               .withInput ("Sidechain", juce::AudioChannelSet::stereo()));
    auto slot = hostedSlot (plugin);
    EXPECT_FALSE (slot->sidechainActive);
    slot->sidechainSourceId = 1234;
    slot->reprepareHostedPlugin (48000.0, 64);
    EXPECT_TRUE (slot->sidechainActive);
    EXPECT_EQ (slot->sidechainChannels, 2);
    EXPECT_EQ (slot->mainIns, 2);

    // With the id at 0 a full preparation would switch the sidechain off. That it stays on shows
    // that the crash flag stops the preparation before it changes anything here.
    slot->crashed = true;
    slot->sidechainSourceId = 0;
    slot->reprepareHostedPlugin (48000.0, 64); // a crashed plug-in is left alone
    EXPECT_TRUE (slot->sidechainActive);
}

TEST (EffectSlot, CrashedPluginIsNeverCalledAgainAndPassesTheInput)
{
    auto* plugin = new FakePluginInstance();
    plugin->throwOnProcess = true;
    auto slot = hostedSlot (plugin);
    auto b = ramp (2, 4);
    // The plug-in throws inside this call. The exception must not leave process; the slot marks
    // itself as crashed and then reports that it has no processor.
    run (*slot, b);
    EXPECT_TRUE (slot->crashed);
    EXPECT_FALSE (slot->hasProcessor());

    auto c = ramp (2, 4);
    run (*slot, c);
    EXPECT_EQ (plugin->calls, 1);
    EXPECT_EQ (c.getSample (1, 3), 8.0f);
}

TEST (EffectSlot, DryLineGrowsForMoreLatencyAndKeepsItsSizeForLess)
{
    EffectSlot slot;
    ASSERT_TRUE (slot.alignDryDelay (100));
    // A delay of 100 takes a line of 101 samples. Going down to 10 changes only the delay in use
    // and keeps the storage, so a later return to 100 fits without growing it.
    EXPECT_EQ (slot.dryDelayLine.getNumSamples(), 101);
    EXPECT_EQ (slot.dryDelaySamples, 100);
    ASSERT_TRUE (slot.alignDryDelay (10));
    EXPECT_EQ (slot.dryDelayLine.getNumSamples(), 101);
    EXPECT_EQ (slot.dryDelaySamples, 10);
    ASSERT_TRUE (slot.alignDryDelay (0));
    EXPECT_EQ (slot.dryDelaySamples, 0);
}

TEST (EffectSlot, ChainLatencyCountsOnlyTakingPartSlots)
{
    auto a = std::make_unique<EffectSlot>();
    a->isBuiltIn = true;
    a->builtInProcessor = std::make_unique<DelayEffect> (64);
    auto b = std::make_unique<EffectSlot>();
    b->isBuiltIn = true;
    b->builtInProcessor = std::make_unique<DelayEffect> (100);
    // The chain holds raw pointers, so both slots must outlive it, and changes to their mute and
    // solo flags count at the next query without building the chain again.
    EffectChainPayload chain{a.get(), b.get()};
    EXPECT_EQ (HostAudioProcessor::effectChainLatency (&chain), 164);
    b->muted = true;
    EXPECT_EQ (HostAudioProcessor::effectChainLatency (&chain), 64);
    b->muted = false;
    // One soloed slot shuts out those that are not: a is not muted, yet its 64 samples drop out
    // and 100 remain.
    b->soloed = true;
    EXPECT_EQ (HostAudioProcessor::effectChainLatency (&chain), 100);

    // An empty place, first or between, is passed over.
    b->soloed = false;
    EffectChainPayload gappy{nullptr, a.get(), nullptr, b.get()};
    EXPECT_EQ (HostAudioProcessor::effectChainLatency (&gappy), 164);
}

TEST (EffectSlot, ProcessingDoesNotAllocateOnceItIsPrepared)
{
    auto builtIn = builtInSlot (0.5f);
    builtIn->mix = 0.5f;
    builtIn->pan = 0.3f;
    ASSERT_TRUE (builtIn->alignDryDelay (32));
    auto* plugin = new FakePluginInstance (Buses()
                                               .withInput ("In", juce::AudioChannelSet::create5point1())
                                               .withOutput ("Out", juce::AudioChannelSet::create5point1()));
    auto hosted = hostedSlot (plugin);
    hosted->mix = 0.0f;

    // The blocks match the prepared size of 64, and everything that needs memory is set up before
    // the checker starts, so that it sees only the process calls.
    auto stereo = ramp (2, 64);
    auto wide = ramp (6, 64);
    auto narrow = ramp (2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize (64);

    VirodadTest::RealtimeChecker checker;
    for (int i = 0; i < 4; ++i)
    {
        // Going back and forth between two and six channels on the same slot must not resize its
        // scratch buffers or its delay line.
        builtIn->process (stereo, midi, 120.0, nullptr);
        builtIn->process (wide, midi, 120.0, nullptr);
        hosted->process (narrow, midi, 120.0, nullptr);
    }
    EXPECT_TRUE (checker.counts().clean());
}
} // namespace

TEST (EffectSlotPreparation, RepeatedPreparationKeepsTheBridgeStorageThatRoutesPointInto)
{
    EffectSlot slot;
    auto* plugin = new FakePluginInstance();
    plugin->addFakeParameter (0.25f);
    slot.hostedPlugin = plugin;
    slot.prepare (48000.0, 128);
    ASSERT_NE (slot.bridge, nullptr);
    ASSERT_EQ (slot.bridge->values.size(), 1u);
    // Routes hold the address of an element inside the bridge's values. If a later preparation
    // rebuilt that storage, they would be left with a dangling pointer even though the number of
    // parameters is unchanged.
    const float* routeTarget = slot.bridge->targets[0].target;

    slot.prepare (44100.0, 256); // a rate change re-prepares every slot
    EXPECT_EQ (slot.bridge->targets[0].target, routeTarget);
    EXPECT_EQ (slot.bridge->values.data(), routeTarget);
}

TEST (EffectSlotPreparation, ASlotThatBecameBuiltInLetsItsBridgeGo)
{
    EffectSlot slot;
    auto* plugin = new FakePluginInstance();
    slot.hostedPlugin = plugin;
    slot.prepare (48000.0, 128);
    ASSERT_NE (slot.bridge, nullptr);
    ASSERT_EQ (slot.bridge->plugin.load(), plugin);

    // The exchange clears the slot's pointer before the instance is destroyed, so the preparation
    // that follows finds no hosted plug-in to work on.
    destroyPluginInstance (std::exchange (slot.hostedPlugin, nullptr));
    slot.isBuiltIn = true;
    slot.builtInProcessor = std::make_unique<GainEffect>();
    slot.prepare (48000.0, 128);
    // The bridge object itself stays, as this line still reads through it. Only its plug-in
    // pointer is cleared, so that it no longer leads to the destroyed instance.
    EXPECT_EQ (slot.bridge->plugin.load(), nullptr);
}

TEST (EffectSlotPreparation, ReleaseEmptiesTheScratchAndCallsOnlyALivePlugin)
{
    for (const bool crashed : {false, true})
    {
        EffectSlot slot;
        auto* plugin = new FakePluginInstance (FakePluginInstance::Buses()
                                                   .withInput ("In", juce::AudioChannelSet::stereo())
                                                   .withOutput ("Out", juce::AudioChannelSet::create5point1())
                                                   .withInput ("Key", juce::AudioChannelSet::stereo(), true));
        slot.hostedPlugin = plugin;
        slot.sidechainSourceId = 7;
        slot.prepare (48000.0, 128);
        ASSERT_EQ (slot.sidechainChannels, 2);
        ASSERT_GT (slot.scratchC.getNumChannels(), 0);
        // Set after the preparation, so that both rounds release a slot in the same prepared state
        // and differ only in whether the plug-in may still be called.
        slot.crashed = crashed;

        const int releasedBefore = plugin->releases; // the preparation released it before its buses changed
        slot.release();
        EXPECT_EQ (plugin->releases - releasedBefore, crashed ? 0 : 1) << crashed;
        // The slot's own storage and channel counts are cleared in both rounds, since a crash
        // rules out only the call into the plug-in.
        for (const auto* scratch : {&slot.scratchA, &slot.scratchB, &slot.scratchC})
            EXPECT_EQ (scratch->getNumChannels(), 0) << crashed;
        EXPECT_EQ (slot.sidechainChannels, 0);
        EXPECT_EQ (slot.mainIns, 0);
        EXPECT_EQ (slot.mainOuts, 0);
    }
}
