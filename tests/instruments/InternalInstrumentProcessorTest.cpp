/*
 * Exercises the base class that built-in instruments share, together with the two small MIDI
 * holders used around it. A minimal instrument registers one linear and one logarithmic modulation
 * target, and the tests drive those through parameter sync and modulation blocks. The note mask
 * collects key presses between blocks and injects them into the next MIDI buffer, while the
 * deferred queue stores MIDI up to a fixed capacity and remembers only the channels of releases
 * that no longer fit.
 */
#include "instruments/DeferredMidiQueue.h"
#include "instruments/InternalInstrumentProcessor.h"
#include "instruments/PendingNoteMask.h"

#include <gtest/gtest.h>

namespace
{
struct MiniInstrument : InternalInstrumentProcessor
{
    MiniInstrument()
    {
        // A bound target has a base value holding the setting and a live value that modulation may
        // change. The cutoff below is registered with a single variable and no base.
        addBoundModulationTarget ("gain", &baseGain, &liveGain, 0.0f, 2.0f);
        addModulationTarget ("cutoff", &cutoff, 20.0f, 20000.0f, 1);
    }
    void prepare (double, int) override {}
    void render (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void reset() override { ++resets; }
    void setState (const juce::var& s) override { baseGain = (float)s.getProperty ("gain", 1.0); }
    juce::var getState() override
    {
        // The returned juce::var takes a counted reference to the object, so it needs no delete.
        auto* o = new juce::DynamicObject();
        o->setProperty ("gain", baseGain);
        return o;
    }
    juce::String getName() override { return "Mini"; }

    using InternalInstrumentProcessor::addModulationTarget;
    float baseGain = 1.0f, liveGain = 0.0f, cutoff = 1000.0f;
    int resets = 0;
};

struct Event
{
    bool on;
    int note;
    int sample;
};

std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> out;
    for (const auto m : midi)
    {
        // JUCE reports a note-on with velocity 0 as a note-off, so such an event is listed here
        // with on set to false.
        const auto msg = m.getMessage();
        if (msg.isNoteOnOrOff())
            out.push_back ({msg.isNoteOn(), msg.getNoteNumber(), m.samplePosition});
    }
    return out;
}
} // namespace

TEST (InstrumentInterface, FreshInstrumentDefaults)
{
    MiniInstrument inst;
    // -1 means "not modulated". It lies outside the displayed range of 0 to 1, and an unknown name
    // gives the same answer.
    EXPECT_EQ (inst.getModulationValue ("gain"), -1.0f);
    EXPECT_EQ (inst.getModulationValue ("nothing"), -1.0f);
    EXPECT_EQ (inst.getNumOutputGroups(), 0);
    EXPECT_EQ (inst.getOutputGroup (0), nullptr);
    EXPECT_TRUE (inst.getOutputTargets (0).empty());
    EXPECT_FALSE (inst.hasOutputGroups());
    EXPECT_FALSE (inst.isDefaultOutputTarget (-1));
    InstrumentEqSettings eq;
    eq.bands[2].gain = 5.0f;
    EXPECT_FALSE (inst.getMasterEq (eq));
    EXPECT_EQ (eq.bands[2].gain, 5.0f); // untouched
    EXPECT_FALSE (inst.setMasterEq (eq));
    EXPECT_FALSE (inst.getGroupEq (0, eq));
    EXPECT_FALSE (inst.setGroupEq (0, eq));
    EXPECT_EQ (juce::JSON::toString (inst.getVisualState ({})), juce::JSON::toString (inst.getState()));
    juce::int64 dst[4] = {7, 7, 7, 7};
    EXPECT_EQ (inst.copyOutputTargets (0, dst, 4), 0);
    EXPECT_EQ (inst.copyOutputTargets (0, nullptr, 4), 0);
    // The default implementation goes through reset(), which the counter makes visible.
    inst.allNotesOff();
    EXPECT_EQ (inst.resets, 1);
    EXPECT_FALSE (inst.consumeStateChanged());
}

TEST (InstrumentInterface, BoundPairsFollowBaseAtSync)
{
    MiniInstrument inst;
    EXPECT_EQ (inst.liveGain, 1.0f); // registration copies base to live
    inst.baseGain = 0.25f;
    inst.liveGain = 1.8f; // modulation from an earlier block
    // Sync copies base over live, so modulation left from an earlier block cannot build up or leak
    // into the next one.
    inst.syncParameters();
    EXPECT_EQ (inst.liveGain, 0.25f);
}

TEST (InstrumentInterface, ModulationDisplayClampsAndExpires)
{
    MiniInstrument inst;
    inst.beginModulationBlock();
    // The setter returns the target's index in registration order, or -1 for an unknown name. The
    // stored display value is clamped to 0..1.
    EXPECT_EQ (inst.setModulationValue ("gain", 1.5f), 0);
    EXPECT_EQ (inst.setModulationValue ("cutoff", -0.2f), 1);
    EXPECT_EQ (inst.setModulationValue ("unknown", 0.5f), -1);
    inst.endModulationBlock();
    EXPECT_EQ (inst.getModulationValue ("gain"), 1.0f);
    EXPECT_EQ (inst.getModulationValue ("cutoff"), 0.0f);

    // Each begin and end pair replaces the displayed set, so a target must be set in every block
    // to stay visible.
    inst.beginModulationBlock();
    inst.setModulationValue ("gain", 0.5f);
    inst.endModulationBlock();
    EXPECT_EQ (inst.getModulationValue ("gain"), 0.5f);
    EXPECT_EQ (inst.getModulationValue ("cutoff"), -1.0f); // not set again: gone

    inst.clearModulation();
    EXPECT_EQ (inst.getModulationValue ("gain"), -1.0f);
}

TEST (InstrumentInterface, TargetMappingLinearAndLogarithmic)
{
    MiniInstrument inst;
    const auto& t = inst.getModulationTargets();
    ASSERT_EQ (t.size(), 2u);
    // The linear target covers 0 to 2, so 0.25 maps to 0.5.
    EXPECT_FLOAT_EQ (t[0].mapNormalised (0.25f), 0.5f);
    EXPECT_NEAR (t[1].mapNormalised (0.5f), 632.4555f, 0.01f); // sqrt(20 * 20000)
    EXPECT_NEAR (t[1].mapNormalised (1.0f), 20000.0f, 0.5f);
}

TEST (InstrumentInterface, TableHoldsAtMost256Targets)
{
    MiniInstrument inst;
    float dummy = 0.0f;
    ModulationRamp* first = nullptr;
    // The instrument's own two targets take slots 0 and 1, so t0 lands in slot 2 and t253 in slot
    // 255, the last one. Later registrations are dropped from the table but still return a ramp
    // reference.
    for (int i = 0; i < 260; ++i)
    {
        auto& r = inst.addModulationTarget ("t" + juce::String (i), &dummy, 0.0f, 1.0f);
        if (i == 0)
            first = &r;
    }
    EXPECT_EQ (inst.getModulationTargets().size(), 256u);
    EXPECT_EQ (inst.findModulationTarget ("t253"), 255);
    EXPECT_EQ (inst.findModulationTarget ("t254"), -1);
    // ramps never move while the table grows
    EXPECT_EQ (inst.getModulationTargets()[2].ramp, first);
}

TEST (InstrumentInterface, SerialsAreUniqueAndAliveFlagOutlivesInstrument)
{
    std::shared_ptr<std::atomic<bool>> alive;
    std::uint64_t s1 = 0;
    {
        MiniInstrument a;
        // The flag is shared, so a holder can still read it after the instrument is gone and see
        // that it turned false.
        alive = a.getAliveFlag();
        s1 = a.getInstanceSerial();
        EXPECT_TRUE (alive->load());
    }
    EXPECT_FALSE (alive->load());
    MiniInstrument b;
    MiniInstrument c;
    EXPECT_GT (s1, 0u);
    EXPECT_GT (b.getInstanceSerial(), s1);
    // This holds only while no other instrument is constructed between b and c.
    EXPECT_EQ (c.getInstanceSerial(), b.getInstanceSerial() + 1);
}

TEST (PendingNoteMaskTest, OnThenOffBeforeBlockCancels)
{
    PendingNoteMask mask;
    mask.noteOn (64);
    mask.noteOff (64);
    juce::MidiBuffer midi;
    // inject() returns true only when it adds a note-on, so a lone note-off below also returns
    // false although it writes an event.
    EXPECT_FALSE (mask.inject (midi, 512));
    EXPECT_TRUE (midi.isEmpty());

    mask.noteOff (64);
    mask.noteOn (200); // ignored
    EXPECT_FALSE (mask.inject (midi, 512));
    auto ev = eventsOf (midi);
    ASSERT_EQ (ev.size(), 1u);
    EXPECT_FALSE (ev[0].on);
    EXPECT_EQ (ev[0].note, 64);
    EXPECT_EQ (ev[0].sample, 0);
}

TEST (PendingNoteMaskTest, TimedPreviewEndsInTheRightBlock)
{
    // 24000 samples at 512 per block: the note-off lands on sample 511 of block 47.
    PendingNoteMask mask;
    mask.timedPreviewNote = 60;
    mask.timedPreviewSamplesLeft = 24000;
    mask.noteOn (60);
    int offBlock = -1, offSample = -1;
    for (int block = 1; block <= 60; ++block)
    {
        juce::MidiBuffer midi;
        const bool on = mask.inject (midi, 512);
        EXPECT_EQ (on, block == 1);
        for (auto& e : eventsOf (midi))
            if (!e.on)
            {
                offBlock = block;
                offSample = e.sample;
            }
    }
    EXPECT_EQ (offBlock, 47);
    EXPECT_EQ (offSample, 511);
    // The note number stays after the preview ends; the samples left are what show that it is
    // over.
    EXPECT_EQ (mask.timedPreviewNote, 60);
    EXPECT_EQ (mask.timedPreviewSamplesLeft, 0);
}

TEST (DeferredMidiQueueTest, OverflowKeepsReleasesAsChannelBits)
{
    DeferredMidiQueue q;
    juce::MidiBuffer many;
    // 300 note-ons exceed the 256 slots. The surplus is lost without setting a channel bit,
    // because a missed note-on leaves nothing sounding.
    for (int i = 0; i < 300; ++i)
        many.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8)100), i);
    many.addEvent (juce::MidiMessage (0xF8), 0); // clock: not channel voice
    q.capture (many);
    EXPECT_EQ (q.count, 256);
    EXPECT_EQ (q.overflowChannelMask, 0);

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (3, 60), 0);
    q.capture (off);
    // The queue is still full, so the note-off survives only as its channel: channel 3 is bit 2.
    EXPECT_EQ (q.overflowChannelMask, 1 << 2);
}

TEST (DeferredMidiQueueTest, ReleaseMessages)
{
    struct Case
    {
        std::uint8_t b0, b1, b2;
        bool release;
    };
    // Releases are note-offs, note-ons with velocity 0, controllers 120, 121 and 123, and a
    // sustain pedal value below 64. The pairs around 63 and 64, and around 121 and 122, mark the
    // borders.
    const Case cases[] = {{0x80, 60, 0, true},   {0x93, 60, 0, true},   {0x93, 60, 1, false},
                          {0xB0, 120, 0, true},  {0xB0, 121, 0, true},  {0xB0, 122, 0, false},
                          {0xB0, 123, 0, true},  {0xB0, 64, 63, true},  {0xB0, 64, 64, false},
                          {0xE0, 0, 64, false}};
    for (auto& c : cases)
    {
        DeferredMidiQueue::Record r;
        r.bytes[0] = c.b0;
        r.bytes[1] = c.b1;
        r.bytes[2] = c.b2;
        EXPECT_EQ (DeferredMidiQueue::isReleaseMessage (&r, 3), c.release) << int (c.b0) << " " << int (c.b1);
    }
    DeferredMidiQueue::Record r;
    r.bytes[0] = 0x80;
    // A message shorter than three bytes is never taken as a release, even when its status byte is
    // a note-off.
    EXPECT_FALSE (DeferredMidiQueue::isReleaseMessage (&r, 2));
    EXPECT_FALSE (DeferredMidiQueue::isReleaseMessage (nullptr, 3));
}
