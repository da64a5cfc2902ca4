/*
 * Feeds MIDI messages to effect slots and checks the three things a slot keeps from them: state
 * per note, state per channel and a ring of recent events for a monitor. Recording updates all of
 * these, while a reader fetches the events with a cursor of its own that moves on with each read.
 * Two tests cover recording under realtime rules and against a reader on another thread. The rest
 * run hosted plug-ins over a chain's MIDI and check what a replacement slot takes over and how a
 * new slot starts.
 */
#include "engine/MidiEffectSlot.h"
#include "support/QuietProcessor.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Adds one note-on of note 100 when it produces MIDI; otherwise empties what it is given.
struct MidiPlugin : VirodadTest::QuietProcessor<juce::AudioPluginInstance>
{
    explicit MidiPlugin (bool makesMidi) : makes (makesMidi) {}
    bool producesMidi() const override { return makes; }
    void fillInPluginDescription (juce::PluginDescription&) const override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        // Clearing comes first in both cases. A plug-in that makes no MIDI thus hands back an
        // empty buffer, which lets a test see whether the slot still keeps the chain's own notes.
        midi.clear();
        if (makes)
            midi.addEvent (juce::MidiMessage::noteOn (1, 100, (juce::uint8)90), 0);
    }
    bool makes;
};

std::vector<int> noteNumbers (const juce::MidiBuffer& midi)
{
    std::vector<int> notes;
    // A note-on with velocity 0 does not pass isNoteOn here, so it is not listed.
    for (const auto e : midi)
        if (e.getMessage().isNoteOn())
            notes.push_back (e.getMessage().getNoteNumber());
    return notes;
}
} // namespace

TEST (MidiEffectSlotRuntime, HeldNotesCountNoteOnsAgainstNoteOffs)
{
    MidiEffectSlot slot;
    slot.recordMidiMessage (juce::MidiMessage::noteOn (2, 60, 0.5f));
    slot.recordMidiMessage (juce::MidiMessage::noteOn (2, 60, 0.75f));
    slot.recordMidiMessage (juce::MidiMessage::aftertouchChange (2, 60, 127));
    slot.recordMidiMessage (juce::MidiMessage::noteOff (2, 60));
    EXPECT_EQ (slot.heldCount[60].load(), 1);
    // The later note-on wins. The tolerance is needed because velocity is stored in 7 bits: 0.75
    // becomes 95 / 127, about 0.748.
    EXPECT_NEAR (slot.noteVelocity[60].load(), 0.75f, 0.01f);
    EXPECT_NEAR (slot.noteLevel[60].load(), 0.75f, 0.01f);
    EXPECT_FLOAT_EQ (slot.notePressure[60].load(), 1.0f);
    EXPECT_EQ (slot.noteChannel[60].load(), 2);

    slot.recordMidiMessage (juce::MidiMessage::noteOn (2, 60, (juce::uint8)0)); // a note-off too
    EXPECT_EQ (slot.heldCount[60].load(), 0);
    EXPECT_FLOAT_EQ (slot.noteVelocity[60].load(), 0.0f);
    EXPECT_FLOAT_EQ (slot.notePressure[60].load(), 0.0f);
    slot.recordMidiMessage (juce::MidiMessage::noteOff (2, 60));
    EXPECT_EQ (slot.heldCount[60].load(), 0) << "never below 0";

    // Levels decay by the factor and fall to 0 below 0.0001.
    slot.decayActivity (0.5f);
    // Releasing the note cleared its velocity and pressure but not its level, which falls only
    // through decay: about 0.75 x 0.5 = 0.375.
    EXPECT_NEAR (slot.noteLevel[60].load(), 0.375f, 0.01f);
    for (int i = 0; i < 20; ++i)
        slot.decayActivity (0.5f);
    // Halving alone would leave a tiny remainder, so an exact 0 needs the cut-off. From about
    // 0.374 the level passes below 0.0001 at the twelfth of these 20 steps.
    EXPECT_EQ (slot.noteLevel[60].load(), 0.0f);
}

TEST (MidiEffectSlotRuntime, ANoteByteOf128OrMoreIsIgnored)
{
    MidiEffectSlot slot;
    int cursor = 0;
    // The three status bytes are note-on, note-off and key pressure, the messages whose first data
    // byte is a note number. Masking that byte instead of rejecting it would change note 72.
    for (const juce::uint8 status : {(juce::uint8)0x90, (juce::uint8)0x80, (juce::uint8)0xA0})
    {
        const juce::uint8 bytes[] = {status, 200, 100}; // 200 & 127 would be note 72
        slot.recordMidiMessage (bytes, 3);
    }
    EXPECT_EQ (slot.heldCount[72].load(), 0);
    EXPECT_FLOAT_EQ (slot.noteLevel[72].load(), 0.0f);
    EXPECT_FLOAT_EQ (slot.notePressure[72].load(), 0.0f);
    EXPECT_TRUE (slot.readMonitorEvents (cursor).empty()) << "no event is logged either";
}

TEST (MidiEffectSlotRuntime, ChannelValuesFollowControllersAndBends)
{
    MidiEffectSlot slot;
    // The cases share one slot and run in this order, and the later ones build on the state left
    // by earlier ones. The portamento switch goes on, off, on and is then reset, so each check
    // needs a real change.
    struct Case
    {
        juce::MidiMessage message;
        const char* what;
        std::function<bool (const MidiEffectSlot&)> holds;
    } cases[] = {
        {juce::MidiMessage::pitchWheel (16, 16383), "bend up",
         [] (const MidiEffectSlot& s) { return std::abs (s.pitchBend[15].load() - 0.999878f) < 1.0e-5f; }},
        {juce::MidiMessage::pitchWheel (16, 0), "bend down",
         [] (const MidiEffectSlot& s) { return s.pitchBend[15].load() == -1.0f; }},
        {juce::MidiMessage::controllerEvent (3, 1, 127), "mod wheel",
         [] (const MidiEffectSlot& s) { return s.modWheel[2].load() == 1.0f; }},
        {juce::MidiMessage::controllerEvent (3, 84, 1), "portamento control on",
         [] (const MidiEffectSlot& s) { return s.portamentoSwitch[2].load() == 1; }},
        {juce::MidiMessage::controllerEvent (3, 65, 63), "portamento switch off",
         [] (const MidiEffectSlot& s) { return s.portamentoSwitch[2].load() == 0; }},
        {juce::MidiMessage::controllerEvent (3, 65, 64), "portamento switch on",
         [] (const MidiEffectSlot& s) { return s.portamentoSwitch[2].load() == 1; }},
        {juce::MidiMessage::controllerEvent (3, 121, 0), "reset all controllers",
         [] (const MidiEffectSlot& s) { return s.modWheel[2].load() == 0.0f && s.portamentoSwitch[2].load() == 0; }},
    };
    // Channels count from 1 in the messages and from 0 in the arrays, so channel 16 is index 15.
    // The full upward bend is (16383 - 8192) / 8192, about 0.999878, and so never quite reaches 1.
    for (const auto& c : cases)
    {
        slot.recordMidiMessage (c.message);
        EXPECT_TRUE (c.holds (slot)) << c.what;
    }

    // Two notes held on different channels show that channel pressure and all-notes-off reach only
    // the notes of their own channel.
    slot.recordMidiMessage (juce::MidiMessage::noteOn (5, 40, 1.0f));
    slot.recordMidiMessage (juce::MidiMessage::noteOn (6, 41, 1.0f));
    slot.recordMidiMessage (juce::MidiMessage::channelPressureChange (5, 64));
    EXPECT_NEAR (slot.notePressure[40].load(), 64.0f / 127.0f, 1.0e-6f);
    EXPECT_EQ (slot.notePressure[41].load(), 0.0f);
    slot.recordMidiMessage (juce::MidiMessage::allNotesOff (5));
    EXPECT_EQ (slot.heldCount[40].load(), 0);
    EXPECT_EQ (slot.heldCount[41].load(), 1);

    slot.reset();
    EXPECT_EQ (slot.heldCount[41].load(), 0);
    EXPECT_EQ (slot.noteLevel[41].load(), 0.0f);
    // The bend was still at -1 here, because the controller reset above went to channel 3 and not
    // to channel 16.
    EXPECT_EQ (slot.pitchBend[15].load(), 0.0f);
}

TEST (MidiEffectSlotRuntime, TheMonitorKeepsTheNewestEventsAndDecodesThem)
{
    MidiEffectSlot slot;
    int cursor = 0;
    slot.recordMidiMessage (juce::MidiMessage::noteOn (4, 61, (juce::uint8)99));
    slot.recordMidiMessage (juce::MidiMessage::pitchWheel (4, 12345));
    const juce::uint8 sysex[] = {1, 2, 3, 4, 5};
    slot.recordMidiMessage (juce::MidiMessage::createSysExMessage (sysex, 5));
    slot.recordMidiMessage (juce::MidiMessage::programChange (4, 7));
    auto events = slot.readMonitorEvents (cursor);
    ASSERT_EQ (events.size(), 4u);
    // The cursor counts the events recorded so far, so the next read starts after these four.
    EXPECT_EQ (cursor, 4);
    EXPECT_EQ (events[0].type, MidiMonitorEvent::noteOn);
    EXPECT_EQ (events[0].channel, 4);
    EXPECT_EQ (events[0].data1, 61);
    EXPECT_EQ (events[0].data2, 99);
    EXPECT_EQ (events[1].type, MidiMonitorEvent::pitchBend);
    EXPECT_EQ (events[1].value, 12345);
    EXPECT_EQ (events[2].type, MidiMonitorEvent::sysEx);
    // The size covers the five payload bytes without the start and end bytes around them. A SysEx
    // message belongs to no channel, hence channel 0 below.
    EXPECT_EQ (events[2].size, 5);
    EXPECT_EQ (events[2].channel, 0);
    EXPECT_EQ (events[3].type, MidiMonitorEvent::programChange);
    EXPECT_EQ (events[3].data1, 7);

    for (int i = 0; i < 300; ++i)
        slot.recordMidiMessage (juce::MidiMessage::controllerEvent (1, 7, i % 128));
    events = slot.readMonitorEvents (cursor);
    // The ring holds 128 events, so of the 300 only numbers 172 to 299 remain. Their values run
    // from 172 % 128 = 44 up to 127 and then from 0 to 43.
    ASSERT_EQ (events.size(), 128u);
    EXPECT_EQ (events.back().data2, 299 % 128);
    EXPECT_EQ (events.front().data2, (300 - 128) % 128);
    EXPECT_TRUE (slot.readMonitorEvents (cursor).empty());
}

// What leaves a slot goes into its monitor ring on the thread that renders
// it: every kind of message, a 3,000-byte SysEx one too, without allocating,
// locking or waiting.
TEST (MidiEffectSlotRuntime, RecordingEveryKindOfMessageIsRealtimeSafe)
{
    MidiEffectSlot slot;
    std::vector<juce::uint8> sysex (3000, 0x11);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 50), 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 2);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 3);
    midi.addEvent (juce::MidiMessage::channelPressureChange (3, 70), 4);
    midi.addEvent (juce::MidiMessage::programChange (4, 9), 5);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int)sysex.size()), 6);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 7);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 8);
    midi.addEvent (juce::MidiMessage::midiClock(), 9);
    {
        // The checker lives only in this scope. The messages are built before it, and reading the
        // events, which returns a container, comes after it.
        VirodadTest::RealtimeChecker checker;
        for (const auto e : midi)
            slot.recordMidiMessage (e.data, e.numBytes);
        EXPECT_TRUE (checker.counts().clean()) << VirodadTest::describe (checker.counts());
    }
    int cursor = 0;
    const auto events = slot.readMonitorEvents (cursor);
    ASSERT_EQ (events.size(), 10u);
    EXPECT_EQ (events[6].type, MidiMonitorEvent::sysEx);
    EXPECT_EQ (events[6].size, 3000);
    EXPECT_EQ (events[9].type, MidiMonitorEvent::other);
    EXPECT_EQ (events[9].data1, 0xF0) << "the status byte's upper four bits";
}

// A reader racing the writer never sees a torn entry: each controller event
// is written with equal data bytes, and every one read still has them.
TEST (MidiEffectSlotRuntime, AReaderRacingTheWriterSeesWholeEvents)
{
    MidiEffectSlot slot;
    // The writer waits for reading, so that it does not finish before the reader is ready to
    // start.
    std::atomic<bool> done{false}, reading{false};
    std::thread writer ([&]
    {
        while (!reading.load())
            std::this_thread::yield();
        for (int i = 0; i < 200000; ++i)
        {
            // The remainder by 120 keeps the controller number below 120, where the channel mode
            // messages such as all-notes-off begin.
            const juce::uint8 bytes[] = {0xB0, (juce::uint8)(i % 120), (juce::uint8)(i % 120)};
            slot.recordMidiMessage (bytes, 3);
        }
        done = true;
    });
    int cursor = 0, read = 0, torn = 0;
    reading = true;
    while (!done.load())
        for (const auto& e : slot.readMonitorEvents (cursor))
        {
            ++read;
            torn += e.type != MidiMonitorEvent::controller || e.data1 != e.data2 ? 1 : 0;
        }
    writer.join();
    // Picks up what was recorded between the reader's last pass and the end of the writer.
    for (const auto& e : slot.readMonitorEvents (cursor))
    {
        ++read;
        torn += e.data1 != e.data2 ? 1 : 0;
    }
    EXPECT_EQ (torn, 0);
    // The cursor reaches the full number written even if the reader fell behind and the ring
    // overwrote events, which is why the number read is only required to be above 0.
    EXPECT_EQ (cursor, 200000);
    EXPECT_GT (read, 0);
}

TEST (MidiEffectSlotRuntime, HostedPluginsPassOrReplaceTheChainsMidiWithoutAllocating)
{
    for (const bool makesMidi : {false, true})
    {
        MidiEffectSlot slot;
        slot.isBuiltIn = false;
        slot.hostedPlugin = new MidiPlugin (makesMidi);
        slot.prepare (48000.0, 256);
        EXPECT_EQ (slot.scratch.getNumSamples(), 1024);

        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        // Starts after prepare and ensureSize have claimed their memory, so that only the block
        // loop is measured.
        VirodadTest::RealtimeChecker checker;
        for (int block = 0; block < 3; ++block)
        {
            // Refilled for each block, because a plug-in that makes MIDI leaves its own note 100
            // in the buffer.
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)80), 5);
            slot.processHosted (midi, 256);
        }
        EXPECT_TRUE (checker.counts().clean());
        // The plug-in's output replaces the chain's MIDI only if it declares that it produces
        // MIDI. Otherwise note 60 must survive, although the plug-in emptied the buffer it was
        // given.
        EXPECT_EQ (noteNumbers (midi), makesMidi ? std::vector<int>{100} : std::vector<int>{60});
    }
}

TEST (MidiEffectSlotRuntime, AReplacementCopiesSettingsButNoInstance)
{
    MidiEffectSlot slot;
    slot.uid = "u";
    slot.name = "Arp";
    slot.muted = true;
    slot.crashed = true;
    slot.loadError = "gone";
    slot.modulatorState = juce::JSON::parse ("[{\"type\":1}]");
    slot.hostedPlugin = new MidiPlugin (false);
    const auto copy = MidiEffectSlot::copyForReplacement (slot);
    EXPECT_EQ (copy->uid, "u");
    EXPECT_EQ (copy->name, "Arp");
    EXPECT_TRUE (copy->muted);
    EXPECT_EQ (copy->loadError, "gone");
    EXPECT_EQ (copy->modulatorState.size(), 1);
    // The crash flag belongs to the old instance and starts afresh, while the load error is kept.
    // Copying the raw instance pointer would leave two slots using one plug-in.
    EXPECT_FALSE (copy->crashed);
    EXPECT_EQ (copy->hostedPlugin, nullptr);
    EXPECT_EQ (copy->bridge, nullptr);
}

TEST (MidiEffectSlotRuntime, ANewSlotStartsWithItsDefaults)
{
    MidiEffectSlot a, b;
    EXPECT_EQ (a.name, "MIDI Effect");
    EXPECT_EQ ((uint32_t)a.colour, 0xFF55CC88u);
    EXPECT_TRUE (a.isBuiltIn);
    EXPECT_FALSE (a.muted || a.soloed || a.crashed || a.loadFailed || a.hasEditor);
    EXPECT_EQ (a.uid.length(), 32) << "a fresh UUID text";
    // Each slot draws its own id, so two slots made one after the other can be told apart. Only
    // copyForReplacement carries an id over.
    EXPECT_NE (a.uid, b.uid);
}
