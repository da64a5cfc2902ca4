#include "engine/EffectStandIns.h"
#include "engine/support/ArmedRender.h"
#include "engine/support/EngineBuilder.h"
#include "engine/support/RenderStandIns.h"

#include <gtest/gtest.h>

using namespace VirodadTest;

namespace
{
constexpr double rate = 48000.0;
// Must differ from 64, the length of a reset call, because the tests tell a reset call from an
// ordinary block by its sample count.
constexpr int block = 128;

// A hosted plug-in that takes MIDI and notes, per call, the samples and the
// MIDI it was given (fixed storage: it runs on the audio thread).
class MidiTakingPlugin : public FakePluginInstance
{
public:
    bool acceptsMidi() const override { return true; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Calls past the 64th are passed on but not logged, so the index stays inside the arrays
        // and count stops at 64.
        if (count < (int)callSamples.size())
        {
            callSamples[(size_t)count] = buffer.getNumSamples();
            // Logged before the base class runs, so the numbers are those of the input whatever
            // the base does with the buffer.
            callEvents[(size_t)count] = midi.getNumEvents();
            int controllers = 0;
            for (const auto metadata : midi)
                if (metadata.getMessage().isController())
                    ++controllers;
            callControllers[(size_t)count] = controllers;
            ++count;
        }
        FakePluginInstance::processBlock (buffer, midi);
    }

    std::array<int, 64> callSamples{}, callEvents{}, callControllers{};
    // Number of logged calls and also the index of the next one; a test saves it to find the calls
    // that follow.
    int count = 0;
};

// A MIDI effect that starts note 64 once and ends it only when it is told
// to release what it holds.
class HoldingMidiEffect : public InternalMidiEffectProcessor
{
public:
    void prepareToPlay (double) override {}
    void processMidi (juce::MidiBuffer& midi, double, double, int) override
    {
        // started is not cleared by reset(), so the note begins in the first processMidi call and
        // does not come back after a reset. Silence later on therefore means that the note was
        // really ended.
        if (!started)
            midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8)127), 0);
        started = true;
    }
    void reset() override {}
    void setState (const juce::var&) override {}
    juce::var getState() const override { return {}; }
    // Writes the note-off at the sample the caller asks for, whether or not the note was started;
    // releases counts the calls, so a double release shows up as 2.
    void releaseSoundingNotes (juce::MidiBuffer& out, int samplePosition) override
    {
        ++releases;
        out.addEvent (juce::MidiMessage::noteOff (1, 64), samplePosition);
    }

    bool started = false;
    int releases = 0;
};

struct TrackResetFixture : ::testing::Test
{
    // Declared before build, which is constructed from it: members are initialised in the order of
    // their declaration.
    HostAudioProcessor engine;
    EngineBuilder build{engine, rate, block};

    // Returns a reference to a plug-in that the track owns, so it is valid as long as the track
    // keeps that instrument.
    MidiTakingPlugin& hostedInstrument (int t)
    {
        auto* plugin = new MidiTakingPlugin();
        // Held until the return, so the new instrument is put in place and prepared under one hold
        // of the engine lock.
        const juce::ScopedLock sl (engine.getEngineLock());
        auto& track = *engine.getTrack (t);
        track.kind = 0;
        track.hostedInstrument = plugin; // the track frees it
        engine.prepareTrackPlugins (t);
        return *plugin;
    }

    MidiTakingPlugin& hostedMidiEffect (int t)
    {
        return build.hostedMidiEffect (t, std::make_unique<MidiTakingPlugin>());
    }

    // Puts a HoldingMidiEffect on the track and returns the slot and the effect as plain pointers;
    // the slot belongs to the track's list and the effect to the slot.
    std::pair<MidiEffectSlot*, HoldingMidiEffect*> holdingEffect (int t)
    {
        auto processor = std::make_unique<HoldingMidiEffect>();
        // Taken before the move below, which leaves processor null.
        auto* raw = processor.get();
        auto* slot = new MidiEffectSlot();
        slot->isBuiltIn = true;
        slot->builtInProcessor = std::move (processor);
        auto& track = *engine.getTrack (t);
        track.midiEffectSlots.add (slot);
        track.publishMidiEffectChain();
        return {slot, raw};
    }
};
} // namespace

TEST_F (TrackResetFixture, ResetRequestSendsTheSilencingControllersToTheHostedInstrumentOnce)
{
    auto& plugin = hostedInstrument (0);
    build.graph();
    renderBlocks (engine, 1);
    const int before = plugin.count;
    ASSERT_EQ (before, 1); // the block itself

    // The render takes the request and clears the flag, as the last check shows. Two blocks
    // follow, so a request that was served twice would give four new calls, not three.
    engine.getTrack (0)->resetRequested.store (true);
    const auto counts = renderArmed (engine, 2, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);

    // One reset call of 64 samples with 123, 120 and 121 on 16 channels, then the two blocks.
    ASSERT_EQ (plugin.count, before + 3);
    EXPECT_EQ (plugin.callSamples[(size_t)before], 64);
    EXPECT_EQ (plugin.callControllers[(size_t)before], 48);
    EXPECT_EQ (plugin.callSamples[(size_t)before + 1], block);
    EXPECT_EQ (plugin.callSamples[(size_t)before + 2], block);
    EXPECT_FALSE (engine.getTrack (0)->resetRequested.load());
}

TEST_F (TrackResetFixture, StoredResetMessagesReachHostedMidiEffectsAndThenTheInstrument)
{
    auto& instrument = hostedInstrument (0);
    auto& effect = hostedMidiEffect (0);
    juce::MidiBuffer resetData;
    resetData.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);
    resetData.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    engine.setInstrumentResetMidi (resetData);
    build.graph();

    engine.getTrack (0)->resetRequested.store (true);
    renderBlocks (engine, 1);

    // The effect's reset call comes first (then its block); the instrument the same.
    ASSERT_EQ (effect.count, 2);
    EXPECT_EQ (effect.callSamples[0], 64);
    // Two events are the two stored messages; without stored data the reset call carries 48
    // controllers instead, as in the test above.
    EXPECT_EQ (effect.callEvents[0], 2);
    ASSERT_EQ (instrument.count, 2);
    EXPECT_EQ (instrument.callSamples[0], 64);
    EXPECT_EQ (instrument.callEvents[0], 2);
}

TEST_F (TrackResetFixture, CrashedHostedInstrumentIsNotReset)
{
    auto& plugin = hostedInstrument (0);
    build.graph();
    engine.getTrack (0)->instrumentCrashed.store (true);
    engine.getTrack (0)->resetRequested.store (true);
    renderBlocks (engine, 1);
    // Zero means that the crash flag keeps back the ordinary block as well as the reset call.
    EXPECT_EQ (plugin.count, 0);
}

TEST_F (TrackResetFixture, BypassedMidiEffectEndsTheNoteItStarted)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    auto [slot, effect] = holdingEffect (0);
    build.graph();

    auto out = renderBlocks (engine, 2);
    // Sample 133 lies in the second block, and cos(pi/4) is about 0.7071. This proves that the
    // note sounds before the bypass, without which the silence below would show nothing.
    EXPECT_NEAR (out.getSample (0, block + 5), std::cos (juce::MathConstants<float>::pi / 4.0f), 1e-5f);

    // The sync bypasses it and raises the slot's reset request.
    slot->muted = true;
    engine.getTrack (0)->publishMidiEffectChain();
    slot->resetRequested.store (true);

    const auto counts = renderArmed (engine, 1, block);
    EXPECT_TRUE (counts.clean()) << describe (counts);
    // The release is due in the first block after the request; the two blocks rendered next must
    // then be silent to the exact zero.
    EXPECT_EQ (effect->releases, 1);
    out = renderBlocks (engine, 2);
    EXPECT_EQ (out.getMagnitude (0, 0, 2 * block), 0.0f);
}

TEST_F (TrackResetFixture, RemovedMidiEffectEndsTheNoteItStartedInTheNextBlock)
{
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    auto [slot, effect] = holdingEffect (0);
    build.graph();
    renderBlocks (engine, 2);
    ASSERT_GT (dc.level(), 0.0f);

    auto& track = *engine.getTrack (0);
    // Takes over the slot before it leaves the list. The false passed to removeObject keeps the
    // list from deleting it, so the slot has one owner throughout.
    std::unique_ptr<MidiEffectSlot> removed (slot);
    track.midiEffectSlots.removeObject (slot, false);
    // The chain without the slot is published first, and the slot is retired after that.
    track.publishMidiEffectChain();
    track.retireMidiEffectSlot (removed);

    const auto out = renderBlocks (engine, 1);
    EXPECT_EQ (dc.level(), 0.0f);
    EXPECT_EQ (out.getMagnitude (0, 0, block), 0.0f);
    // The note-off must lie on sample 0: at a later sample the start of the block would still
    // sound and the magnitude check would fail.
    EXPECT_EQ (dc.lastNoteOffSample, 0);
}

TEST_F (TrackResetFixture, RouterSendsToAMidiOutputDeviceByItsId)
{
    build.instrument (0, std::make_unique<DcInstrument>());
    // The note starts at 0.0 and outlasts the one block rendered, so a note-on and no note-off is
    // expected: one message.
    build.notes (0, {{62, 100, 0.0, 1.0}});
    auto* slot = new MidiEffectSlot();
    slot->isBuiltIn = true;
    slot->builtInProcessor = std::make_unique<RouterSendsTo> (juce::StringArray{"device:synth"});
    engine.getTrack (0)->midiEffectSlots.add (slot);
    engine.getTrack (0)->publishMidiEffectChain();
    build.graph();

    juce::StringArray names;
    std::vector<juce::MidiMessage> sent;
    // names gets one entry per call and sent one per message, so the two may differ in length when
    // a buffer holds several messages.
    engine.midiOutCallback = [&] (const juce::String& name, const juce::MidiBuffer& midi)
    {
        names.add (name);
        for (const auto metadata : midi)
            sent.push_back (metadata.getMessage());
    };

    build.play();
    renderBlocks (engine, 1);
    engine.drainMidiOutRing (100);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (names[0], "device:synth");
    EXPECT_TRUE (sent[0].isNoteOn());
    EXPECT_EQ (sent[0].getNoteNumber(), 62);
    EXPECT_EQ (sent[0].getVelocity(), 100);
}

TEST_F (TrackResetFixture, MovingATrackDoesNotEndTheNotesOfItsMidiEffects)
{
    auto& dc = build.instrument (0, std::make_unique<DcInstrument>());
    auto [slot, effect] = holdingEffect (0);
    build.instrument (1, std::make_unique<DcInstrument>());
    build.graph();
    renderBlocks (engine, 2);
    ASSERT_GT (dc.level(), 0.0f);

    engine.moveTrack (0, 1, true);
    renderBlocks (engine, 2);
    // Unlike a removal, a move must not release anything: the same slot object turns up under
    // track 1 and its note goes on sounding.
    EXPECT_EQ (effect->releases, 0);
    EXPECT_GT (dc.level(), 0.0f);
    EXPECT_EQ (engine.getTrack (1)->midiEffectSlots[0], slot);
}

namespace
{
// A hosted MIDI effect that counts, per call, the note-offs and the
// channel-mode controllers (123, 120, 121) it is given and where the first
// note-off lies (fixed storage: it runs on the audio thread).
class FlushListeningPlugin : public FakePluginInstance
{
public:
    bool acceptsMidi() const override { return true; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The 512 entries must cover the loop case, which renders 380 blocks and gets an extra
        // call where the wrap splits a block.
        if (count < (int)noteOffs.size())
        {
            // The array starts as zeros, and 0 is a valid position, so -1 marks a call without a
            // note-off.
            firstNoteOffSample[(size_t)count] = -1;
            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();
                if (m.isNoteOff())
                {
                    // The old value is compared, so the first note-off stores its position and
                    // later ones are just counted.
                    if (noteOffs[(size_t)count]++ == 0)
                        firstNoteOffSample[(size_t)count] = metadata.samplePosition;
                }
                else if (m.isController() && m.getControllerNumber() >= 120 && m.getControllerNumber() <= 123)
                    ++modeControllers[(size_t)count];
            }
            ++count;
        }
        FakePluginInstance::processBlock (buffer, midi);
    }

    std::array<int, 512> noteOffs{}, modeControllers{}, firstNoteOffSample{};
    int count = 0;
};
} // namespace

// A stop and a loop wrap end the held clip notes for the MIDI effects too,
// not only for the instrument behind them.
TEST_F (TrackResetFixture, StopAndLoopWrapFlushReachTheMidiEffectChain)
{
    struct Case
    {
        bool loop;
        // Zero-based, so calls 0 to 3 are the four blocks before the stop and call 4 is the one
        // after it.
        int block; // the call that holds the flush
        int noteOffSample;
        int controllers;
    } cases[] = {
        {false, 4, 0, 48},  // stop after four blocks: note-off and all controllers at sample 0
        // loop [0, 1.01 s): the wrap lies 96 samples into block 378, so the
        // segment before it ends the note on its last sample
        {true, 378, 95, 48},
    };
    for (const auto& c : cases)
    {
        // Each case gets an engine of its own instead of the fixture's, so the call index and the
        // play position start from zero.
        HostAudioProcessor e;
        EngineBuilder b (e, rate, block);
        if (c.loop)
        {
            e.loopEnabled.store (true);
            // 1.01 s is 48480 samples at 48 kHz. 378 blocks of 128 make 48384, which leaves 96
            // samples before the wrap, numbered 0 to 95.
            e.loopState.setLoopRange (0.0, 1.01);
        }
        b.instrument (0, std::make_unique<DcInstrument>());
        // Long enough to be held still at the stop and at the wrap, so a note-off seen there comes
        // from the flush and not from the note's own end.
        b.notes (0, {{60, 127, 0.0, 8.0}});
        auto& effect = b.hostedMidiEffect (0, std::make_unique<FlushListeningPlugin>());
        b.play();
        renderBlocks (e, c.loop ? 380 : 4);
        if (!c.loop)
        {
            b.stop();
            renderBlocks (e, 1);
        }
        // Must be greater, not equal, since call c.block itself is read below.
        ASSERT_GT (effect.count, c.block) << c.loop;
        for (int i = 0; i < c.block; ++i)
            EXPECT_EQ (effect.noteOffs[(size_t)i], 0) << c.loop << " call " << i;
        EXPECT_EQ (effect.noteOffs[(size_t)c.block], 1) << c.loop;
        EXPECT_EQ (effect.firstNoteOffSample[(size_t)c.block], c.noteOffSample) << c.loop;
        EXPECT_EQ (effect.modeControllers[(size_t)c.block], c.controllers) << c.loop;
    }
}

TEST_F (TrackResetFixture, SuspendedHostedInstrumentIsNotReset)
{
    auto& plugin = hostedInstrument (0);
    build.graph();
    plugin.suspendProcessing (true);
    engine.getTrack (0)->resetRequested.store (true);
    renderBlocks (engine, 1);
    // Looks for the 64-sample length and not for a count of zero, so the test holds whether or not
    // a suspended plug-in is still given its ordinary block.
    for (int i = 0; i < plugin.count; ++i)
        EXPECT_NE (plugin.callSamples[(size_t)i], 64) << "a reset call of 64 samples";
}
