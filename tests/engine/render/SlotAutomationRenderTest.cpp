/*
 * Checks that automation lanes, modulators, meters and latency requests reach the slots of track
 * and master chains while the engine renders. Lanes hold normalised values that are mapped to a
 * parameter's range, and an edited lane list must be published before a block can follow it. Most
 * tests play a constant level of 1.0, so the expected output is a product of gains, including
 * cos(pi/4), about 0.7071, for a centred pan. Processors defined here expose plain fields, which
 * lets a test compare the mapped value with the normalised one. In builder and meter calls, index
 * -1 means the master chain.
 */
#include "engine/EffectStandIns.h"
#include "engine/render/EffectChainRender.h"
#include "engine/routing/LatencyPlan.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128;

// A gain of 0..2 that automation and modulators can drive.
class AutomatableGain : public InternalEffectProcessor
{
public:
    // Automation writes through this pointer into the member, so the object must stay at its
    // address. A lane value of 0.25 becomes 0 + 0.25 x 2 = 0.5.
    AutomatableGain() { addModulatableParameter ("gain", &gain, 0.0f, 2.0f); }
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer) override { buffer.applyGain (gain); }
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    // Unity by default, so the effect changes nothing until something drives it.
    float gain = 1.0f;
};

// A MIDI effect with one parameter, "amount" (0..10), that it never uses.
class AmountMidiEffect : public InternalMidiEffectProcessor
{
public:
    // Since the effect ignores the value, tests have to read the field itself; the audio would
    // show no difference.
    AmountMidiEffect() { addModulatableParameter ("amount", &amount, 0.0f, 10.0f); }
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer&, double, double, int) override {}
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    float amount = 0.0f;
};

struct SlotAutomationFixture : ::testing::Test
{
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // A single point at beat 0 makes the lane constant for the whole render. Each call appends a
    // lane and keeps the earlier ones, and the value is normalised, not in the parameter's units.
    void lane (int t, const juce::String& id, float value)
    {
        auto& track = *engine.getTrack (t);
        AutomationLane l;
        l.parameterId = id;
        l.points.push_back ({0.0, value});
        track.automationLanes.push_back (l);
        // The edit above touches only the track's own list; publishing hands it to the render.
        track.publishAutomationLanes();
    }

    void noLanes (int t)
    {
        auto& track = *engine.getTrack (t);
        track.automationLanes.clear();
        // Publishing the empty list is what releases the parameters; clearing alone would not pass
        // the change on.
        track.publishAutomationLanes();
    }

    void dcTrack (int t)
    {
        build.instrument (t, std::make_unique<DcInstrument>());
        build.notes (t, {{60, 127, 0.0, 1000.0}});
    }
};
} // namespace

TEST_F (SlotAutomationFixture, BuiltInParameterFollowsItsLaneAndIsReleasedWhenTheLaneGoes)
{
    dcTrack (0);
    auto& slot = build.effect (0, std::make_unique<AutomatableGain>(), 77);
    // The cast holds because the slot was given an AutomatableGain on the line before.
    auto& gain = static_cast<AutomatableGain&> (*slot.builtInProcessor);
    lane (0, "effect:0:gain", 0.25f); // 0.5 on a 0..2 range
    build.graph();
    build.play();

    const auto out = renderBlocks (engine, 2);
    // Sample 200 lies in the second block of 128. The expected level is 0.5 x 0.7071, about 0.354.
    EXPECT_NEAR (out.getSample (0, 200), 0.5f * std::cos (juce::MathConstants<float>::pi / 4.0f), 1e-5f);
    EXPECT_FLOAT_EQ (gain.gain, 0.5f);
    // This array keeps the normalised lane value, while the field above holds the mapped one.
    EXPECT_FLOAT_EQ (gain.modulationValues[0], 0.25f);
    EXPECT_TRUE (gain.modulatedNow.test (0));

    noLanes (0);
    renderBlocks (engine, 1);
    // -1 lies outside the normalised range and marks a parameter that nothing drives. One block
    // without the lane is enough to get there.
    EXPECT_EQ (gain.modulationValues[0], -1.0f);
    EXPECT_FALSE (gain.modulatedLastBlock.test (0));
}

TEST_F (SlotAutomationFixture, MidiEffectParameterFollowsItsLane)
{
    dcTrack (0);
    auto processor = std::make_unique<AmountMidiEffect>();
    // Kept for the checks below, since the move leaves the unique_ptr empty.
    auto* amount = processor.get();
    auto* slot = new MidiEffectSlot();
    slot->isBuiltIn = true;
    slot->builtInProcessor = std::move (processor);
    engine.getTrack (0)->midiEffectSlots.add (slot);
    // The slot was added straight to the track's list without the builder, so the chain has to be
    // published by hand.
    engine.getTrack (0)->publishMidiEffectChain();
    lane (0, "midi_effect:0:amount", 0.3f);
    build.graph();
    build.play();

    const auto counts = renderArmed (engine, 2, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    // 0.3 on a range of 0..10.
    EXPECT_NEAR (amount->amount, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ (amount->modulationValues[0], 0.3f);
}

TEST_F (SlotAutomationFixture, SlotMetersAndLoadsReachTheMeterBankUnderTheSlotsId)
{
    dcTrack (0);
    build.effect (0, std::make_unique<GainEffect> (0.5f), 42);
    build.effect (-1, std::make_unique<GainEffect> (1.0f), 43);
    build.graph();
    build.play();
    renderBlocks (engine, 4);

    const auto track = engine.meterBank.readSlotMeter (0, 42);
    EXPECT_EQ (track.ownerKey, 42u);
    EXPECT_NEAR (track.value0, 0.5f, 1e-5f); // the slot's output peak (before the fader)
    EXPECT_GE (track.value2, 0.0f);
    // The same slot id on another track finds no owner, so meters are looked up by track and id
    // together.
    EXPECT_EQ (engine.meterBank.readSlotMeter (1, 42).ownerKey, 0u);

    const auto master = engine.meterBank.readSlotMeter (-1, 43);
    EXPECT_EQ (master.ownerKey, 43u);
    // The master slot has unity gain and sees the track after its effect and its centred pan: 0.5
    // x 0.7071, about 0.354.
    EXPECT_NEAR (master.value0, std::cos (juce::MathConstants<float>::pi / 4.0f) * 0.5f, 1e-5f);
}

TEST_F (SlotAutomationFixture, SlotThatStartsReportingLatencyAsksForOneRefresh)
{
    dcTrack (0);
    build.graph();
    build.play();
    renderBlocks (engine, 2);
    EXPECT_FALSE (engine.latencyRefreshRequested.load());

    // The graph is not built again after this, so the render itself has to notice the new latency.
    build.effect (0, std::make_unique<DelayEffect> (32));
    renderBlocks (engine, 1);
    // exchange clears the flag as it reads it. Otherwise the check three blocks later could not
    // tell a second request from this one.
    EXPECT_TRUE (engine.latencyRefreshRequested.exchange (false));
    renderBlocks (engine, 3);
    EXPECT_FALSE (engine.latencyRefreshRequested.load());
}

// The window's latency scan counts a chain only while it is not bypassed: a bypass the render's
// command drain applies asks for one scan, and one that changes nothing asks for none.
TEST_F (SlotAutomationFixture, BypassingAChainThatReportsLatencyAsksForOneRefresh)
{
    dcTrack (0);
    build.effect (0, std::make_unique<DelayEffect> (32));
    build.graph();
    build.play();
    renderBlocks (engine, 2);
    // The delay was present from the first block and may already have raised the flag, so it is
    // cleared to isolate the effect of the bypass.
    engine.latencyRefreshRequested.store (false);
    const auto id = engine.getTrack (0)->engineId;
    // Shows that the chain counts 32 samples before the bypass, so the 0 further down is a real
    // change.
    ASSERT_EQ (HostAudioProcessor::trackPluginLatencySamples (*engine.getTrack (0)), 32);

    ASSERT_TRUE (enqueueTrackCommand (engine, Virodad::SetTrackEffectChainBypassed{id, true}));
    // The command only waits in the queue until a block is rendered, so the flag and the latency
    // can't be checked before this.
    renderBlocks (engine, 1);
    EXPECT_TRUE (engine.latencyRefreshRequested.exchange (false));
    EXPECT_EQ (HostAudioProcessor::trackPluginLatencySamples (*engine.getTrack (0)), 0);

    ASSERT_TRUE (enqueueTrackCommand (engine, Virodad::SetTrackEffectChainBypassed{id, true}));
    renderBlocks (engine, 1);
    EXPECT_FALSE (engine.latencyRefreshRequested.load()) << "an unchanged bypass asks for no scan";
}

TEST_F (SlotAutomationFixture, EffectSendsItsOwnOutputToTheTrackItNamesAtItsLevel)
{
    dcTrack (0);
    engine.getTrack (0)->pan = -1.0f;
    engine.getTrack (1)->pan = 1.0f;
    build.bus (1);
    // The target is named by engine id, not by track index.
    build.effect (0, std::make_unique<SendingEffect> ((int64_t)engine.getTrack (1)->engineId), 9);
    build.graph();
    build.play();

    const auto out = renderBlocks (engine, 3);
    // Sample 300 lies in the third block. With the source hard left and the bus hard right,
    // neither level can leak into the other's check.
    EXPECT_NEAR (out.getSample (0, 300), 1.0f, 1e-5f); // the source itself, all left
    EXPECT_NEAR (out.getSample (1, 300), 0.5f, 1e-5f); // the send, through the bus, all right

    const auto counts = renderArmed (engine, 3, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
}

TEST_F (SlotAutomationFixture, NoteClipLanesFollowTheNotesPlaybackOffset)
{
    // Volume lane of a note clip: 0.5 at beat 0 rising to 1.0 at beat 1.
    build.instrument (0, std::make_unique<DcInstrument>());
    auto& track = *engine.getTrack (0);
    {
        // The modifier covers the whole edit of the clip and is released at the end of this scope,
        // before the graph is built.
        const Track::ContentsLockedModifier edit (&track);
        auto* clip = track.contents.add (new TrackContent());
        clip->type = TrackContent::notesKind;
        clip->startBeat = 0.0;
        clip->lengthBeats = 8.0;
        AutomationLane lane;
        lane.parameterId = "volume";
        // A normalised volume of 0.5 is unity, so lane values count double: 0.25 stands for a
        // volume of 0.5.
        lane.points.push_back ({0.0, 0.25f});
        lane.points.push_back ({1.0, 0.5f});
        clip->clipAutomationLanes.push_back (lane);
    }
    build.graph();

    // Replaces the playback notes with the given offset, renders one block from beat 1 and returns
    // the volume it reached. The start position is the same for both calls, so only the offset can
    // change the result.
    auto volumeAt = [&] (double offsetSeconds)
    {
        juce::MidiMessageSequence notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)127), 0.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60), 100.0);
        // Links the note-on to its note-off, which JUCE does not do when events are added.
        notes.updateMatchedPairs();
        track.replacePlaybackNotes (std::move (notes), offsetSeconds, {}, 0.0, -1.0);
        build.play (24000); // beat 1
        renderBlocks (engine, 1);
        return engine.getTrackRenderState (0).smoothedVolume;
    };

    EXPECT_NEAR (volumeAt (0.0), 1.0f, 1e-4f);
    // The notes play 0.25 s late, so their lanes read beat 0.5: 2 x 0.375.
    EXPECT_NEAR (volumeAt (0.25), 0.75f, 1e-4f);
}

TEST_F (SlotAutomationFixture, TrackMetersShowTheSignalBeforeTheChainAfterItAndAfterTheFader)
{
    dcTrack (0);
    build.effect (0, std::make_unique<GainEffect> (0.5f));
    // About a factor of 0.5. It must not show in the chain meter but must show in the one after
    // the fader, which tells the two points apart.
    engine.getTrack (0)->effectChainOutputGainDb = -6.0206f; // after the chain meter
    build.graph();
    build.play();
    renderBlocks (engine, 3);

    const auto [preLeft, preRight] = engine.meterBank.getTrackPeakPair (0, 0);
    EXPECT_NEAR (preLeft, 1.0f, 1e-5f);
    EXPECT_NEAR (preRight, 1.0f, 1e-5f);
    // The instrument's 1.0 after the gain effect's 0.5, without the output gain.
    EXPECT_NEAR (engine.getTrackSecondaryPeaks (0).first, 0.5f, 1e-5f);
    // The fader's pan law at the centre, after the chain's output gain.
    EXPECT_NEAR (engine.meterBank.getTrackPeakPair (0, 1).first,
                 0.25f * std::cos (juce::MathConstants<float>::pi / 4.0f), 1e-4f);
}

TEST_F (SlotAutomationFixture, TargetsBeingRecordedAreLeftToTheUserOnTheirTrackOnly)
{
    // Both tracks get the same lane on the same parameter, so a mask that ignored the track would
    // change track 1 as well.
    dcTrack (0);
    dcTrack (1);
    lane (0, "volume", 0.25f);
    lane (1, "volume", 0.25f);
    build.graph();
    build.play();
    renderBlocks (engine, 1);
    EXPECT_NEAR (engine.getTrackRenderState (0).smoothedVolume, 0.5f, 1e-5f);

    // The entry pairs a parameter id with a track index. While it is published, the lane of track
    // 0 no longer sets its volume.
    engine.publishAutomationWriteMask ({{"volume", 0}});
    renderBlocks (engine, 3);
    EXPECT_NEAR (engine.getTrackRenderState (0).smoothedVolume, 1.0f, 1e-5f); // the track's own volume
    EXPECT_NEAR (engine.getTrackRenderState (1).smoothedVolume, 0.5f, 1e-5f);

    // An empty mask hands the parameter back to its lane, so 0.25 maps to 0.5 again.
    engine.publishAutomationWriteMask ({});
    renderBlocks (engine, 3);
    EXPECT_NEAR (engine.getTrackRenderState (0).smoothedVolume, 0.5f, 1e-5f);
}

TEST_F (SlotAutomationFixture, MasterSlotParameterFollowsItsMasterLane)
{
    dcTrack (0);
    auto& slot = build.effect (-1, std::make_unique<AutomatableGain>(), 5);
    auto& gain = static_cast<AutomatableGain&> (*slot.builtInProcessor);
    AutomationLane l;
    // Master lanes live on the engine instead of a track, and their ids carry their own prefix
    // with the slot index.
    l.parameterId = "master_effect:0:gain";
    l.points.push_back ({0.0, 0.25f});
    engine.masterAutomationLanes.push_back (l);
    engine.publishMasterAutomationLanes();
    build.graph();
    build.play();

    const auto out = renderBlocks (engine, 2);
    EXPECT_FLOAT_EQ (gain.gain, 0.5f);
    // The master gain of 0.5 acts on a track already lowered to 0.7071 by its centred pan.
    EXPECT_NEAR (out.getSample (0, 200), 0.5f * std::cos (juce::MathConstants<float>::pi / 4.0f), 1e-5f);

    engine.masterAutomationLanes.clear();
    engine.publishMasterAutomationLanes();
    renderBlocks (engine, 1);
    EXPECT_EQ (gain.modulationValues[0], -1.0f);
}

namespace
{
// A DC instrument scaled by its "level" parameter (0..2).
class LevelInstrument : public DcInstrument
{
public:
    LevelInstrument() { addModulationTarget ("level", &level, 0.0f, 2.0f); }
    void render (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi) override
    {
        // The base class has to fill the buffer first, as the gain scales what is already there.
        DcInstrument::render (output, midi);
        output.applyGain (level);
    }
    float level = 1.0f;
};
} // namespace

TEST_F (SlotAutomationFixture, BuiltInInstrumentParameterFollowsItsLaneAndShowsAsModulated)
{
    auto& inst = build.instrument (0, std::make_unique<LevelInstrument>());
    build.notes (0, {{60, 127, 0.0, 1000.0}});
    lane (0, "instrument:level", 0.25f); // 0.5 on 0..2
    build.graph();
    build.play();

    const auto out = renderBlocks (engine, 2);
    EXPECT_FLOAT_EQ (inst.level, 0.5f);
    EXPECT_NEAR (out.getSample (0, 200), 0.5f * std::cos (juce::MathConstants<float>::pi / 4.0f), 1e-5f);
    // Read by parameter name here, unlike the indexed array of the effects, but with the same
    // meaning: the normalised value, or -1 when nothing drives it.
    EXPECT_FLOAT_EQ (inst.getModulationValue ("level"), 0.25f);

    noLanes (0);
    renderBlocks (engine, 1);
    EXPECT_EQ (inst.getModulationValue ("level"), -1.0f);
}

namespace
{
// Gives out NaN: the master loop must clear the bus and name this slot.
class NanMasterEffect : public InternalEffectProcessor
{
public:
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer) override
    {
        // One bad sample on the left channel is enough. The buffer needs at least four samples for
        // this index.
        buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    }
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
};
} // namespace

// The master chain's slot loop: solo and mute pass audio through unchanged,
// a slot that leaves NaN clears the bus and is the result.
TEST_F (SlotAutomationFixture, MasterEffectSlotsFollowSoloMuteAndNameTheBadSlot)
{
    // With 1.0 on the bus and a gain of 0.5 per slot, the result tells how many slots ran: 0.125
    // for three, 0.25 for two and 0.5 for one.
    struct Case
    {
        const char* name;
        int soloed, muted; // slot index or -1
        bool nanSlot;
        float expected;
        // The id of the slot that failed, or 0 for none. The ids used are 10 to 12 and 99, so 0
        // can't be confused with a slot.
        int64_t result;
    } cases[] = {
        {"all three halve", -1, -1, false, 0.125f, 0},
        {"slot 2 of 3 soloed", 1, -1, false, 0.5f, 0},
        {"slot 2 muted", -1, 1, false, 0.25f, 0},
        {"a NaN slot", -1, -1, true, 0.0f, 99},
    };
    for (const auto& c : cases)
    {
        // A fresh engine for each case keeps slots and flags of one case out of the next.
        HostAudioProcessor master;
        EngineBuilder builder{master, rate, block};
        std::vector<EffectSlot*> slots;
        for (int i = 0; i < 3; ++i)
        {
            auto gain = std::make_unique<AutomatableGain>();
            gain->gain = 0.5f;
            // The bad slot sits in the middle, with a working slot before and after it.
            if (c.nanSlot && i == 1)
                slots.push_back (&builder.effect (-1, std::make_unique<NanMasterEffect>(), 99));
            else
                slots.push_back (&builder.effect (-1, std::move (gain), 10 + i));
        }
        if (c.soloed >= 0)
            slots[(size_t)c.soloed]->soloed = true;
        if (c.muted >= 0)
            slots[(size_t)c.muted]->muted = true;

        juce::AudioBuffer<float> bus (2, block);
        // A JUCE buffer built with a size has undefined contents, so both channels are set before
        // use.
        juce::FloatVectorOperations::fill (bus.getWritePointer (0), 1.0f, block);
        juce::FloatVectorOperations::fill (bus.getWritePointer (1), 1.0f, block);
        juce::MidiBuffer slotMidi;
        const EffectChainPayload chain (slots.begin(), slots.end());
        // The slot loop is called directly, without playback or a graph, so the bus holds nothing
        // but the result of the chain.
        const auto result = master.renderMasterEffectSlots (chain, bus, slotMidi, nullptr, true, 120.0, rate,
                                                            TransportInfo{}, false, -1);
        EXPECT_EQ (result, c.result) << c.name;
        EXPECT_NEAR (bus.getSample (0, block - 1), c.expected, 1e-6f) << c.name;
        // The NaN is written to the left channel only; a zero on the right shows that the whole
        // bus was cleared.
        EXPECT_NEAR (bus.getSample (1, 0), c.expected, 1e-6f) << c.name;
    }
}

TEST_F (SlotAutomationFixture, MasterSlotThatStartsReportingLatencyAsksForOneRefresh)
{
    dcTrack (0);
    build.graph();
    build.play();
    renderBlocks (engine, 2);
    EXPECT_FALSE (engine.latencyRefreshRequested.load());

    // As on a track, the graph is not rebuilt, so the request has to come from rendering the
    // master chain.
    build.effect (-1, std::make_unique<DelayEffect> (32));
    renderBlocks (engine, 1);
    EXPECT_TRUE (engine.latencyRefreshRequested.exchange (false));
    renderBlocks (engine, 3);
    EXPECT_FALSE (engine.latencyRefreshRequested.load());
}

// The master chain's modulators hear the chain's MIDI: a controller that the
// master lanes send reaches a MIDI-controller modulator of a master slot.
TEST_F (SlotAutomationFixture, MasterSlotModulatorsHearTheMasterChainsMidi)
{
    dcTrack (0);
    auto& slot = build.effect (-1, std::make_unique<AutomatableGain>(), 5);
    auto& config = slot.modulators.configs[0];
    config.type = ModulatorConfig::midiControllerType;
    config.midiSource = 7; // a controller number
    // Must match the controller number at the end of the lane's id below, or the modulator would
    // not hear it.
    config.midiCc = 20;
    // Without smoothing, the output can reach its target within the few blocks rendered here.
    config.midiSmoothMs = 0.0f;
    // Raised after the other fields are set, so the new revision stands for the complete
    // configuration.
    config.midiSourceRevision.fetch_add (1);

    AutomationLane l;
    l.parameterId = "instrument:midi:cc:20";
    // The top of the normalised range, which the modulator is expected to give out as 1.0.
    l.points.push_back ({0.0, 1.0f});
    engine.masterAutomationLanes.push_back (l);
    engine.publishMasterAutomationLanes();
    build.graph();
    build.play();

    renderBlocks (engine, 3);
    EXPECT_FLOAT_EQ (slot.modulators.configs[0].output, 1.0f);
}

// A track's effect slots advance their modulators on the track's MIDI: a
// velocity modulator of the track's slot hears the notes its instrument plays.
TEST_F (SlotAutomationFixture, TrackSlotModulatorsHearTheTracksNotes)
{
    dcTrack (0);
    auto& slot = build.effect (0, std::make_unique<AutomatableGain>(), 5);
    auto& config = slot.modulators.configs[0];
    config.type = ModulatorConfig::midiControllerType;
    config.midiSource = 5; // note-on velocity
    config.midiSmoothMs = 0.0f;
    config.midiSourceRevision.fetch_add (1);
    build.graph();
    build.play();

    renderBlocks (engine, 3);
    // The note has velocity 127, the MIDI maximum, which corresponds to a full output of 1.0.
    EXPECT_FLOAT_EQ (slot.modulators.configs[0].output, 1.0f);
    // The note lasts far beyond the three blocks, so it must still count as held.
    EXPECT_GT (slot.modulators.heldNoteCount.load(), 0);
}
