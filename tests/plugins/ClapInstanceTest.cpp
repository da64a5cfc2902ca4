/*
 * Runs real CLAP test plug-ins through the host side: creation, parameters, audio and event
 * conversion, state, timers, activation and destruction. Most tests create an instance through the
 * fixture, drive it as a JUCE processor, and read what the plug-in saw from a probe into the same
 * library. The test body runs on the message thread, so deferred work such as listener calls,
 * flushes and timers happens when a test pumps messages, and sleeping stands in for a blocked
 * message thread. The last tests use this to pin which calls may be made from which thread.
 */
#include "plugins/ClapTestSupport.h"
#include "plugins/PluginCrashGuard.h"
#include "plugins/PluginInstanceLifetime.h"
#include "plugins/clap/ClapEventList.h"
#include "plugins/clap/ClapPluginInstance.h"
#include "support/CapturingLogger.h"
#include "support/MessagePump.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Virodad::Clap;

namespace
{
constexpr const char* gainId = "org.virodad.test.gain";
constexpr const char* synthId = "org.virodad.test.synth";
constexpr const char* echoId = "org.virodad.test.echo";

// Members are initialised in order, so file has to stay ahead of probe, which opens it. The
// probe's counters belong to the library and are shared by its instances, so tests save a starting
// value and check the difference.
struct ClapInstanceFixture : ::testing::Test
{
    juce::File file = VirodadTest::testClapFile ("VirodadTestClap");
    VirodadTest::ProbeHandle probe{file};

    // Uses EXPECT because a gtest ASSERT cannot return from a function with a result; on failure
    // the caller gets null. The library is passed as a temporary, so the instance has to keep it
    // open by itself.
    std::unique_ptr<ClapPluginInstance> create (const juce::String& id, double rate = 48000.0, int block = 256)
    {
        juce::String error;
        auto instance = createClapInstance (EntryLibrary::open (file, error), id, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static ClapParameter* param (ClapPluginInstance& instance, clap_id id)
    {
        for (auto* p : instance.getClapParameters())
            if (p->getClapId() == id)
                return p;
        return nullptr;
    }

    // skip counts matching events, since the decrement is reached when the type already matches:
    // skip 1 gives the second event of that type. Returns null when there are too few.
    const TestClapEvent* receivedOfType (uint16_t type, int skip = 0) const
    {
        for (uint32_t i = 0; i < probe->eventCount; ++i)
            if (probe->events[i].type == type && skip-- == 0)
                return &probe->events[i];
        return nullptr;
    }
};

void fill (juce::AudioBuffer<float>& buffer, float value)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
}
} // namespace

TEST_F (ClapInstanceFixture, CreationBuildsBusesParametersAndLatency)
{
    auto gain = create (gainId);
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getName(), "Test Gain");
    ASSERT_EQ (gain->getBusCount (true), 1);
    ASSERT_EQ (gain->getBusCount (false), 1);
    EXPECT_EQ (gain->getBus (true, 0)->getName(), "Main In");
    EXPECT_EQ (gain->getBus (false, 0)->getName(), "Output 1"); // empty name at index 0
    EXPECT_EQ (gain->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (gain->isActive());
    EXPECT_EQ (gain->getLatencySamples(), 64);
    // create has already activated the plug-in, so its rate and block size have arrived without a
    // prepareToPlay call here.
    EXPECT_DOUBLE_EQ (probe->lastSampleRate, 48000.0);
    EXPECT_EQ (probe->lastMaxFrames, 256u);
    EXPECT_FALSE (gain->acceptsMidi());
    // The plug-in gives its tail in samples, and the host divides by the rate: 4410 / 48000 is
    // about 0.092 s. The synth below reports an endless tail, which becomes infinity rather than a
    // large number.
    EXPECT_DOUBLE_EQ (gain->getTailLengthSeconds(), 4410.0 / 48000.0);

    ASSERT_EQ (gain->getClapParameters().size(), 5u);
    ASSERT_NE (gain->getBypassParameter(), nullptr);
    EXPECT_EQ (gain->getBypassParameter()->getName (100), "Bypass");

    juce::PluginDescription d;
    gain->fillInPluginDescription (d);
    EXPECT_EQ (d.pluginFormatName, "CLAP");
    EXPECT_EQ (d.uniqueId, clapPluginUid (gainId));
    EXPECT_EQ (d.category, "audio-effect|stereo");
    EXPECT_TRUE (d.hasSharedContainer);
    EXPECT_EQ (d.numInputChannels, 2);

    auto synth = create (synthId);
    EXPECT_TRUE (synth->acceptsMidi());
    EXPECT_TRUE (synth->producesMidi());
    EXPECT_EQ (synth->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    auto echo = create (echoId);
    EXPECT_EQ (echo->getName(), echoId); // empty descriptor name gives the id
    EXPECT_TRUE (echo->isMidiEffect());
}

TEST_F (ClapInstanceFixture, CreationErrors)
{
    juce::String error;
    EXPECT_EQ (createClapInstance (nullptr, {}, 0, 0, error), nullptr);
    EXPECT_EQ (error, "No CLAP library");
    EXPECT_EQ (createClapInstance (EntryLibrary::open (file, error), "org.gone", 0, 0, error), nullptr);
    EXPECT_EQ (error, "No CLAP plugin with id org.gone");
    auto noFactory = EntryLibrary::open (VirodadTest::testClapFile ("VirodadTestClapNoFactory"), error);
    EXPECT_EQ (createClapInstance (noFactory, {}, 0, 0, error), nullptr);
    EXPECT_EQ (error, "CLAP file exposes no plugin factory");

    // With no id the library's first plug-in is taken, and a rate and block size of 0 fall back to
    // 44100 and 512.
    auto first = createClapInstance (EntryLibrary::open (file, error), {}, 0, 0, error);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getPluginId(), gainId);
    EXPECT_DOUBLE_EQ (first->getSampleRate(), 44100.0);
    EXPECT_EQ (first->getBlockSize(), 512);
}

TEST_F (ClapInstanceFixture, ParameterMappingStepsAndText)
{
    auto gain = create (gainId);
    auto* g = param (*gain, 1);
    auto* bypass = param (*gain, 2);
    auto* mode = param (*gain, 3);
    auto* meter = param (*gain, 4);
    auto* fault = param (*gain, 99);
    ASSERT_TRUE (g && bypass && mode && meter && fault);

    // The host side works in 0..1 and the plug-in in its own range. Gain runs from 0 to 2, so 0.75
    // is shown as 1.5 and the typed text 0.5 comes back as 0.25. Mode runs from 0 to 3 in whole
    // steps, which makes four steps, and without text of its own it gets three decimals.
    EXPECT_FLOAT_EQ (g->getValue(), 0.5f); // 1.0 of 0..2
    EXPECT_FLOAT_EQ (g->getDefaultValue(), 0.5f);
    EXPECT_EQ (g->getText (0.75f, 100), "1.5 x");
    EXPECT_FLOAT_EQ (g->getValueForText ("0.5"), 0.25f);
    EXPECT_EQ (mode->getText (1.0f, 100), "3.000"); // no text from the plug-in
    EXPECT_EQ (fault->getParameterID(), "99");

    EXPECT_TRUE (bypass->isBoolean());
    EXPECT_EQ (bypass->getNumSteps(), 2);
    EXPECT_FALSE (mode->isBoolean());
    EXPECT_EQ (mode->getNumSteps(), 4);
    EXPECT_FALSE (g->isBoolean());
    EXPECT_TRUE (bypass->isMetaParameter());

    // A 0..0 range becomes 0..1; a read-only parameter ignores the host.
    EXPECT_DOUBLE_EQ (meter->getMaximum(), 1.0);
    EXPECT_FALSE (meter->isAutomatable());
    meter->setValue (1.0f);
    EXPECT_DOUBLE_EQ (meter->getPlainValue(), 0.0);

    mode->setValue (0.5f); // 1.5 rounds away from zero
    EXPECT_DOUBLE_EQ (mode->getPlainValue(), 2.0);
}

TEST_F (ClapInstanceFixture, GainProcessesAudioWithParameterEventsAndReportsMeter)
{
    auto gain = create (gainId, 48000.0, 64);
    juce::AudioBuffer<float> buffer (4, 64);
    juce::MidiBuffer midi;
    fill (buffer, 0.5f);
    // setValue stores a pending value and does not call the plug-in; the next block carries it
    // over as an event. That is why two changes before one block can collapse into the later one.
    param (*gain, 1)->setValue (0.1f);  // 0.2, replaced before it is sent
    param (*gain, 1)->setValue (0.25f); // gain 0.5
    gain->processBlock (buffer, midi);

    ASSERT_EQ (probe->eventCount, 1u); // two changes, one event with the last value
    EXPECT_EQ (probe->events[0].type, eventParamValue);
    EXPECT_DOUBLE_EQ (probe->events[0].value, 0.5);
    for (int ch = 0; ch < 4; ++ch) // channels 2 and 3 copy channel 1
        for (int s = 0; s < 64; ++s)
            ASSERT_FLOAT_EQ (buffer.getSample (ch, s), 0.25f) << ch << " " << s;
    // No play head is set on this instance, so the plug-in is given a default of 120 beats per
    // minute with a time signature, and no flag saying that the transport is playing.
    EXPECT_EQ (probe->lastTransportFlags, transportHasTempo | transportHasTimeSignature);
    EXPECT_DOUBLE_EQ (probe->lastTempo, 120.0);

    // The plug-in's meter output reaches the parameter and, later on the
    // message thread, its listeners.
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        // Parameter values lie in 0..1, so -1 shows that no callback has come yet.
        float last = -1.0f;
        void parameterValueChanged (int, float v) override { last = v; }
        void parameterGestureChanged (int, bool) override {}
    } listener;
    auto* meter = param (*gain, 4);
    meter->addListener (&listener);
    // The new value can be read as soon as the block returns, before messages are pumped; the
    // listener hears of it during the pump. The meter shows 0.25, the 0.5 input at a gain of 0.5.
    EXPECT_DOUBLE_EQ (meter->getPlainValue(), 0.25);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return listener.last >= 0.0f; }));
    EXPECT_FLOAT_EQ (listener.last, 0.25f);
    // The listener is a local that is destroyed before gain, so it must be taken off the parameter
    // first.
    meter->removeListener (&listener);

    // steady time counts the processed samples.
    gain->processBlock (buffer, midi);
    EXPECT_EQ (probe->lastSteadyTime, 64);
}

TEST_F (ClapInstanceFixture, BlocksThePluginMustNotSee)
{
    auto gain = create (gainId, 48000.0, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

    const int before = probe->processes;
    // One sample more than the 64 the plug-in was activated for. The block is refused whole rather
    // than cut: the process count stays, and both audio and MIDI come out empty.
    juce::AudioBuffer<float> tooLong (2, 65);
    fill (tooLong, 1.0f);
    gain->processBlock (tooLong, midi);
    EXPECT_EQ (probe->processes, before);
    EXPECT_EQ (tooLong.getMagnitude (0, 65), 0.0f);
    EXPECT_TRUE (midi.isEmpty());

    // Mode 3 makes the plug-in answer an error: silence, and the next block is processed again.
    param (*gain, 3)->setValue (1.0f);
    juce::AudioBuffer<float> buffer (2, 64);
    fill (buffer, 1.0f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    gain->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    param (*gain, 3)->setValue (0.0f);
    fill (buffer, 1.0f);
    gain->processBlock (buffer, midi);
    // The refused block does not count; the one answered with an error and the one after it do.
    // Back in mode 0, the default gain of 1.0 passes the input unchanged.
    EXPECT_EQ (probe->processes, before + 2);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 1.0f);

    // An inactive plug-in: input channels pass, the rest are zeroed.
    gain->releaseResources();
    EXPECT_FALSE (gain->isActive());
    juce::AudioBuffer<float> wide (3, 64);
    fill (wide, 0.5f);
    gain->processBlock (wide, midi);
    EXPECT_FLOAT_EQ (wide.getSample (1, 5), 0.5f);
    EXPECT_EQ (wide.getMagnitude (2, 0, 64), 0.0f);
}

TEST_F (ClapInstanceFixture, ReactivatesOnlyForANewRateOrALargerBlock)
{
    auto gain = create (gainId, 48000.0, 256);
    // Taken after create, whose own activation is therefore left out. A block of 128 fits the 256
    // already active, so nothing happens; the larger block and the new rate each cost one
    // deactivate and one activate.
    const int activates = probe->activates, deactivates = probe->deactivates;
    gain->prepareToPlay (48000.0, 128);
    EXPECT_EQ (probe->activates, activates);
    gain->prepareToPlay (48000.0, 512);
    EXPECT_EQ (probe->activates, activates + 1);
    gain->prepareToPlay (44100.0, 512);
    EXPECT_EQ (probe->activates, activates + 2);
    EXPECT_EQ (probe->deactivates, deactivates + 2);
}

TEST_F (ClapInstanceFixture, ClapDialectGetsNotesAndExpressionsButNoControllers)
{
    auto synth = create (synthId, 48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)127), 10);
    // A note-on with velocity 0 is a note-off in MIDI, so key 62 must arrive as one.
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)0), 11);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 16383), 12);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 0), 13);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 14); // sustain
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 15);   // mod wheel
    midi.addEvent (juce::MidiMessage::channelPressureChange (3, 127), 16);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 200); // clamped to the last sample
    synth->processBlock (buffer, midi);

    const auto* on = receivedOfType (eventNoteOn);
    ASSERT_NE (on, nullptr);
    EXPECT_EQ (on->time, 10u);
    EXPECT_EQ (on->key, 60);
    EXPECT_EQ (on->channel, 0);
    EXPECT_DOUBLE_EQ (on->value, 1.0);
    const auto* off = receivedOfType (eventNoteOff);
    ASSERT_NE (off, nullptr);
    EXPECT_EQ (off->key, 62);
    EXPECT_DOUBLE_EQ (off->value, 0.0);

    const auto* up = receivedOfType (eventNoteExpression, 0);
    const auto* down = receivedOfType (eventNoteExpression, 1);
    const auto* pressure = receivedOfType (eventNoteExpression, 2);
    ASSERT_TRUE (up && down && pressure);
    EXPECT_EQ (up->expression, noteExpressionTuning);
    // The wheel is 14 bits wide with its centre at 8192, and the range is two semitones: (16383 -
    // 8192) / 8192 * 2 = 1.999755859375. The low end reaches -2 exactly. MIDI channel 2 becomes
    // channel 1, as CLAP counts from 0.
    EXPECT_DOUBLE_EQ (up->value, 1.999755859375);
    EXPECT_DOUBLE_EQ (down->value, -2.0);
    EXPECT_EQ (up->channel, 1);
    EXPECT_EQ (pressure->expression, noteExpressionPressure);
    // A key of -1 addresses every note of the channel, which is what channel pressure means. The
    // choke made from all-notes-off uses it in the same way.
    EXPECT_EQ (pressure->key, -1);
    EXPECT_DOUBLE_EQ (pressure->value, 1.0);

    // Controllers have no CLAP note event, and a port without the MIDI dialect
    // gets no raw MIDI: sustain and mod wheel do not reach the plug-in.
    EXPECT_EQ (receivedOfType (eventMidi), nullptr);
    EXPECT_EQ (receivedOfType (eventMidiSysex), nullptr);

    const auto* choke = receivedOfType (eventNoteChoke);
    ASSERT_NE (choke, nullptr);
    EXPECT_EQ (choke->time, 63u);
    EXPECT_EQ (choke->key, -1);

    // The synth sounds from the note's sample on, and echoes the note one channel up.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 10), 0.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 1.0f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 62), 1.0f);
    // processBlock replaces the buffer's MIDI with the plug-in's output. An input note-on left
    // behind would be counted here and would show channel 1 instead of 2.
    int noteOns = 0;
    for (const auto m : midi)
    {
        const auto message = m.getMessage();
        if (message.isNoteOn())
        {
            ++noteOns;
            EXPECT_EQ (message.getChannel(), 2);
            EXPECT_EQ (message.getNoteNumber(), 60);
            EXPECT_EQ (m.samplePosition, 10);
        }
    }
    EXPECT_EQ (noteOns, 1);
}

TEST_F (ClapInstanceFixture, MidiDialectCarriesRawMidiAndSysex)
{
    auto echo = create (echoId, 48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    const juce::uint8 sysex[] = {0x7D, 0x01, 0x02, 0x03};
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 4), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 7, 100), 4);
    std::vector<juce::uint8> huge (40000, 0x11);
    // Too large for the event storage, so it is dropped whole. The smaller events around it still
    // go through, and no second sysex event is seen.
    midi.addEvent (juce::MidiMessage::createSysExMessage (huge.data(), (int)huge.size()), 5); // does not fit
    echo->processBlock (buffer, midi);

    const auto* received = receivedOfType (eventMidiSysex);
    ASSERT_NE (received, nullptr);
    // The plug-in gets the payload without its frame: four bytes from 0x7D to 0x03. On the way out
    // F0 and F7 are put back, which makes the six bytes checked below.
    EXPECT_EQ (received->sysexSize, 4u);
    EXPECT_EQ (received->sysexFirst, 0x7D);
    EXPECT_EQ (received->sysexLast, 0x03);
    EXPECT_EQ (receivedOfType (eventMidiSysex, 1), nullptr);

    std::vector<juce::MidiMessage> out;
    for (const auto m : midi)
        out.push_back (m.getMessage());
    ASSERT_EQ (out.size(), 2u);
    ASSERT_TRUE (out[0].isSysEx());
    EXPECT_EQ (out[0].getRawDataSize(), 6); // framed again in F0 .. F7
    EXPECT_EQ (out[0].getRawData()[0], 0xF0);
    EXPECT_EQ (out[0].getRawData()[5], 0xF7);
    EXPECT_TRUE (out[1].isControllerOfType (7));
    EXPECT_EQ (out[1].getChannel(), 5);
}

TEST_F (ClapInstanceFixture, StateIsExactlyThePluginsBytesAndRestoresParameters)
{
    auto gain = create (gainId);
    param (*gain, 1)->setValue (0.75f); // 1.5
    param (*gain, 3)->setValue (1.0f);  // 3
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Pending values stay on the host side until a block delivers them. The state is written by
    // the plug-in itself, so saving without this block would store its old values.
    gain->processBlock (buffer, midi); // delivers the changes

    juce::MemoryBlock saved;
    gain->getStateInformation (saved);
    ASSERT_EQ (saved.getSize(), 20u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()), 4), "VTST");

    auto restored = create (gainId);
    EXPECT_DOUBLE_EQ (param (*restored, 1)->getPlainValue(), 1.0);
    restored->setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_DOUBLE_EQ (param (*restored, 1)->getPlainValue(), 1.5);
    EXPECT_DOUBLE_EQ (param (*restored, 3)->getPlainValue(), 3.0);

    // A load the plug-in refuses is logged and changes nothing.
    VirodadTest::CapturingLogger log;
    const char junk[] = "not a state";
    restored->setStateInformation (junk, (int)sizeof (junk));
    EXPECT_EQ (log.linesContaining ("[CLAP] state load failed for Test Gain").size(), 1);
    EXPECT_DOUBLE_EQ (param (*restored, 1)->getPlainValue(), 1.5);
    // An empty state is skipped without a log line, so the total stays at the one line from the
    // refused load.
    restored->setStateInformation (junk, 0);
    EXPECT_EQ (log.allLines().size(), 1);
}

TEST_F (ClapInstanceFixture, InactivePluginGetsParameterChangesThroughTheFlush)
{
    auto gain = create (gainId);
    gain->releaseResources();
    const int flushes = probe->flushes;
    // No blocks run on an inactive plug-in, so the change has to travel by a flush made while
    // messages are pumped. The meter then reads 2.0 although its range ends at 1, so values
    // reported by the plug-in are not clamped.
    param (*gain, 3)->setValue (2.0f / 3.0f); // mode 2, and the plug-in mirrors it into the meter
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return probe->flushes > flushes; }));
    EXPECT_EQ (probe->flushEventCount, 1u);
    EXPECT_DOUBLE_EQ (param (*gain, 4)->getPlainValue(), 2.0);
}

TEST_F (ClapInstanceFixture, TimerRegisteredDuringInitKeepsItsIdAndFires)
{
    auto synth = create (synthId);
    // The plug-in asks for this timer in init, before its instance exists, so the host has to hold
    // the request and hand it over under the same id. Waiting for two fires shows that the timer
    // repeats.
    EXPECT_NE (probe->registeredTimer, 0u);
    const int fires = probe->timerFires;
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return probe->timerFires >= fires + 2; }));
}

// Destroying a crashed instance keeps it alive, but its timer must no longer reach the
// plug-in, whichever way it was marked.
TEST_F (ClapInstanceFixture, AQuarantinedInstanceStopsItsTimer)
{
    // release gives up ownership because destroyPluginInstance takes the raw pointer and decides
    // whether to delete. The crash mark has to be set before that call for the instance to be
    // kept.
    auto* synth = create (synthId).release();
    ASSERT_NE (synth, nullptr);
    ASSERT_NE (probe->registeredTimer, 0u);
    Virodad::markPluginInstanceCrashed (synth);
    destroyPluginInstance (synth); // quarantined: deliberately leaked
    const int fires = probe->timerFires;
    // A false result is the wanted one here: the pump runs its full 300 ms without another timer
    // call.
    EXPECT_FALSE (VirodadTest::pumpMessagesUntil ([&] { return probe->timerFires > fires; }, 300));
}

// A crash caught on the audio thread makes the instance inert there with no lock or
// allocation; its timer is stopped on the message thread.
TEST_F (ClapInstanceFixture, ACrashWhileProcessingGoesInertWithoutALockAndItsTimerStops)
{
    auto* synth = create (synthId, 48000.0, 128).release();
    ASSERT_NE (synth, nullptr);
    ASSERT_NE (probe->registeredTimer, 0u);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    synth->processBlock (buffer, midi);         // the first block starts processing
    param (*synth, 99)->setValue (1.0f / 3.0f); // "Fault": crash
    bool returned = true;
    VirodadTest::RealtimeCounts counts;
    {
        // The checker covers the guarded call alone. Its counts are copied out inside the scope,
        // so what the test checks and prints afterwards does not add to them.
        VirodadTest::RealtimeChecker checker;
        returned = Virodad::processBlockGuarded (*synth, buffer, midi);
        counts = checker.counts();
    }
    EXPECT_FALSE (returned);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own fault handling allocates on the way back; locks and waits are still ours.
    EXPECT_EQ (counts.blockingLocks, 0) << VirodadTest::describe (counts);
    EXPECT_EQ (counts.waits, 0) << VirodadTest::describe (counts);
#else
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
#endif
    // The instance has already let go of the plug-in when the guarded call returns, before
    // messages are pumped. The timer is stopped later, and the pump below gives that a chance to
    // happen.
    EXPECT_EQ (synth->getPlugin(), nullptr);
    const int fires = probe->timerFires;
    EXPECT_FALSE (VirodadTest::pumpMessagesUntil ([&] { return probe->timerFires > fires; }, 300));
    destroyPluginInstance (synth); // quarantined: deliberately leaked
}

TEST_F (ClapInstanceFixture, DestructionDeactivatesAndDestroysOnce)
{
    auto gain = create (gainId);
    const int destroys = probe->destroys, deactivates = probe->deactivates;
    gain.reset();
    EXPECT_EQ (probe->destroys, destroys + 1);
    EXPECT_EQ (probe->deactivates, deactivates + 1);
}

TEST_F (ClapInstanceFixture, APluginBeingDestroyedNoLongerReachesItsInstance)
{
    auto gain = create (gainId);
    VirodadTest::CapturingLogger log;
    gain.reset();
    // Its host has no instance any more: the line carries no instance name.
    EXPECT_EQ (log.linesContaining ("[CLAP] test plug-in destroy").size(), 1);
    // The log prefix normally carries the instance name. Its absence shows that the host was
    // detached from the instance before the plug-in's destroy was called, so a late callback
    // cannot reach a half-destroyed object.
    EXPECT_TRUE (log.linesContaining ("Test Gain: test plug-in destroy").isEmpty());
}

TEST_F (ClapInstanceFixture, ProcessingMakesNoAllocationOrBlockingLock)
{
    auto synth = create (synthId, 48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // The events below and the plug-in's output share this buffer. Reserving room now, and adding
    // the events before the checker exists, keeps its growth out of the measured block.
    midi.ensureSize (4096);
    synth->processBlock (buffer, midi); // the first block starts processing

    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 1);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 2);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 100);
    param (*synth, 1)->setValue (0.3f);
    VirodadTest::RealtimeChecker checker;
    synth->processBlock (buffer, midi);
    EXPECT_TRUE (checker.counts().clean())
        << checker.counts().allocations << " allocations, " << checker.counts().blockingLocks << " locks";
}

TEST_F (ClapInstanceFixture, ParameterOutputIsAnnouncedWithoutTouchingTheAudioThread)
{
    // The gain reports its meter every block: taking that value must not post
    // a message (which locks and allocates) from the audio thread.
    auto gain = create (gainId, 48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    gain->processBlock (buffer, midi);
    fill (buffer, 0.5f);
    {
        VirodadTest::RealtimeChecker checker;
        gain->processBlock (buffer, midi);
        EXPECT_TRUE (checker.counts().clean())
            << checker.counts().allocations << " allocations, " << checker.counts().blockingLocks << " locks";
    }
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        std::atomic<int> calls{0};
        void parameterValueChanged (int, float) override { ++calls; }
        void parameterGestureChanged (int, bool) override {}
    } listener;
    // Added after both blocks and before messages are pumped, yet it is still called: the
    // announcement is left pending by the audio thread and made later on the message thread.
    param (*gain, 4)->addListener (&listener);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return listener.calls.load() > 0; }));
    param (*gain, 4)->removeListener (&listener);
}

TEST (ClapEventList, ParameterChangesThatDoNotFitGoWithTheNextBlock)
{
    // The list holds one event: the second pending change must wait, not vanish.
    juce::String error;
    auto module = EntryLibrary::open (VirodadTest::testClapFile ("VirodadTestClap"), error);
    auto gain = createClapInstance (module, "org.virodad.test.gain", 48000.0, 64, error);
    ASSERT_NE (gain, nullptr);
    auto& params = gain->getClapParameters();
    params[0]->setValue (1.0f);
    params[2]->setValue (1.0f);

    ClapEventList small;
    // 256 bytes would hold several events, so it is the limit of one event that takes effect.
    // Clearing the list stands for the start of the next block.
    small.allocate (256, 1);
    pushPendingParameterChanges (*gain, small);
    ASSERT_EQ (small.size(), 1u);
    EXPECT_EQ (reinterpret_cast<const clap_event_param_value_t*> (small.get (0))->param_id, 1u);

    small.clear();
    pushPendingParameterChanges (*gain, small);
    ASSERT_EQ (small.size(), 1u);
    const auto* carried = reinterpret_cast<const clap_event_param_value_t*> (small.get (0));
    // The value carried over is full scale of mode's 0 to 3. The third push finds nothing, so a
    // change that was delivered is no longer pending.
    EXPECT_EQ (carried->param_id, 3u);
    EXPECT_DOUBLE_EQ (carried->value, 3.0);

    small.clear();
    pushPendingParameterChanges (*gain, small);
    EXPECT_EQ (small.size(), 0u);
}

TEST (ClapEventList, RefusesWhatDoesNotFitAndEventsSmallerThanAHeader)
{
    ClapEventList list;
    list.allocate (64, 8);
    clap_event_note_t note{};
    note.header = {sizeof (note), 0, 0, eventNoteOn, 0};
    EXPECT_TRUE (list.append (note.header));
    clap_event_param_value_t big{};
    big.header = {sizeof (big), 0, 0, eventParamValue, 0};
    EXPECT_FALSE (list.append (big.header)); // 40 + 56 > 64
    // An event header takes 16 bytes, so a stated size of 8 cannot be a whole event. 24 bytes are
    // still free at this point, so the refusal comes from the size check and not from lack of
    // room.
    clap_event_header_t tiny{8, 0, 0, 0, 0};
    EXPECT_FALSE (list.asOutput()->try_push (list.asOutput(), &tiny));
    EXPECT_EQ (list.asInput()->size (list.asInput()), 1u);
    EXPECT_EQ (list.asInput()->get (list.asInput(), 1), nullptr);
}

// Before its instance exists (while the plug-in runs init) the host still
// answers: who it is, the extensions it offers, timers kept for the instance,
// every log line, and no resize without an editor.
TEST (ClapHost, TheHostAnswersBeforeItsInstanceExists)
{
    ClapHostContext context;
    const auto* host = &context.host;
    EXPECT_EQ (host->host_data, &context);
    EXPECT_EQ (host->clap_version.major, 1u);
    EXPECT_EQ (host->clap_version.minor, 2u);
    EXPECT_EQ (host->clap_version.revision, 10u);
    EXPECT_STREQ (host->name, "Virodad");
    EXPECT_STREQ (host->vendor, "Virodad");
    EXPECT_STREQ (host->version, "1.0");
    EXPECT_EQ (host->get_extension (host, nullptr), nullptr);
    EXPECT_EQ (host->get_extension (host, "clap.no-such-extension"), nullptr);

    VirodadTest::CapturingLogger log;
    const auto* hostLog = static_cast<const clap_host_log_t*> (host->get_extension (host, "clap.log"));
    ASSERT_NE (hostLog, nullptr);
    hostLog->log (host, 0, "starting up"); // debug is written before the instance exists
    // Neither a null message nor a null host may crash the call. A null host still gets its line
    // written, since there is just no instance name to add.
    hostLog->log (host, 3, nullptr);
    hostLog->log (nullptr, 1, "no host");
    EXPECT_EQ (log.linesContaining ("[CLAP] starting up").size(), 1);
    EXPECT_EQ (log.linesContaining ("[CLAP] no host").size(), 1);

    const auto* gui = static_cast<const clap_host_gui_t*> (host->get_extension (host, "clap.gui"));
    ASSERT_NE (gui, nullptr);
    EXPECT_FALSE (gui->request_resize (host, 400, 300));
    EXPECT_FALSE (gui->request_show (host));
    EXPECT_FALSE (gui->request_hide (host));

    const auto* notes = static_cast<const clap_host_note_ports_t*> (host->get_extension (host, "clap.note-ports"));
    ASSERT_NE (notes, nullptr);
    // The value is a bit set: 1 for the CLAP dialect plus 2 for MIDI.
    EXPECT_EQ (notes->supported_dialects (host), 3u);
    const auto* audio = static_cast<const clap_host_audio_ports_t*> (host->get_extension (host, "clap.audio-ports"));
    ASSERT_NE (audio, nullptr);
    EXPECT_FALSE (audio->is_rescan_flag_supported (host, 1));

    const auto* timers = static_cast<const clap_host_timer_support_t*> (host->get_extension (host, "clap.timer-support"));
    ASSERT_NE (timers, nullptr);
    // Without a place to store the id the plug-in could not unregister the timer, so the call is
    // refused. The refusal uses up no id, as the next timer still gets 1.
    EXPECT_FALSE (timers->register_timer (host, 10, nullptr));
    clap_id first = 0, second = 0;
    ASSERT_TRUE (timers->register_timer (host, 0, &first));
    ASSERT_TRUE (timers->register_timer (host, 25, &second));
    EXPECT_EQ (first, 1u);
    EXPECT_EQ (second, 2u);
    ASSERT_EQ (context.pendingTimers.size(), 2u);
    EXPECT_EQ (context.pendingTimers[0].periodMs, 1u) << "a period of 0 becomes 1";
    EXPECT_TRUE (timers->unregister_timer (host, first));
    EXPECT_FALSE (timers->unregister_timer (host, first));
    ASSERT_EQ (context.pendingTimers.size(), 1u);
    EXPECT_EQ (context.pendingTimers[0].id, second);
}

TEST (ClapMainThreadHop, AnAbandonedCallNeverRuns)
{
    // result starts as true, so reading false later proves that the call returned and reported
    // failure.
    std::atomic<bool> ran{false}, result{true};
    struct Caller : juce::Thread
    {
        std::atomic<bool>& ran;
        std::atomic<bool>& result;
        Caller (std::atomic<bool>& r, std::atomic<bool>& res) : juce::Thread ("hop"), ran (r), result (res) {}
        void run() override
        {
            result = runOnMessageThread ([this] { ran = true; });
        }
    } caller (ran, result);
    caller.startThread();
    juce::Thread::sleep (50); // the message thread is busy here
    // The worker is waiting for a message thread that never gets to serve it. Asking it to exit
    // ends the wait, and the queued call must be withdrawn with it: the lambda points at the
    // worker, which may be gone when messages run again.
    caller.signalThreadShouldExit();
    caller.waitForThreadToExit (2000);
    EXPECT_FALSE (result.load());
    VirodadTest::pumpMessages (50);
    EXPECT_FALSE (ran.load());
}

TEST_F (ClapInstanceFixture, WithTheMessageThreadBlockedActivationWaitsAndDestructionLeaks)
{
    // Plug-in calls reserved for the main thread are never made elsewhere:
    // the deactivation is deferred (silent meanwhile), the destroy leaked.
    auto kept = create (gainId, 48000.0, 64);
    auto dropped = create (gainId, 48000.0, 64);
    VirodadTest::CapturingLogger log;
    const int deactivates = probe->deactivates, destroys = probe->destroys;

    std::thread releaser ([&] { kept->releaseResources(); });
    std::thread destroyer ([&] { dropped.reset(); });
    // This thread is the message thread, so neither worker can be served during the sleep or the
    // joins. Both have to give up on their own for the joins to return.
    juce::Thread::sleep (10500); // the message thread does nothing meanwhile
    releaser.join();
    destroyer.join();

    EXPECT_EQ (log.linesContaining ("[CLAP] Test Gain: could not reach the message thread to deactivate the plugin"
                                    " - it stays silent until the change is applied there")
                   .size(),
               1);
    EXPECT_EQ (log.linesContaining ("[CLAP] Test Gain: destroyed off the message thread with no way to reach it"
                                    " - leaking the plugin instead of calling it from the wrong thread")
                   .size(),
               1);
    // The pointer is gone but the plug-in behind it was neither deactivated nor destroyed. The
    // single deactivation counted at the end therefore belongs to the kept instance.
    EXPECT_EQ (probe->destroys, destroys);
    EXPECT_EQ (probe->deactivates, deactivates);
    EXPECT_TRUE (kept->isSilenced());

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    fill (buffer, 1.0f);
    kept->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    // Once the message thread runs again the deferred deactivation is applied there.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return !kept->isActive(); }));
    EXPECT_EQ (probe->deactivates, deactivates + 1);
}

// A block that arrives while the message thread deactivates the plug-in (a
// restart it asked for before its first block) must not start processing in
// the middle of that deactivation: it waits for none and outputs silence.
TEST_F (ClapInstanceFixture, ABlockDuringDeactivationDoesNotStartProcessing)
{
    auto gain = create (gainId, 48000.0, 64);
    ASSERT_TRUE (gain->isActive());
    struct AudioThread
    {
        ClapPluginInstance* instance = nullptr;
        float peak = -1.0f;
        static void run (void* context)
        {
            auto& self = *static_cast<AudioThread*> (context);
            // The plug-in calls this from inside its deactivate. Joining here makes the block run
            // completely within the deactivation, and a processBlock that waited for the
            // deactivation to end would hang the test.
            std::thread audio (
                [&self]
                {
                    juce::AudioBuffer<float> block (2, 64);
                    fill (block, 1.0f);
                    juce::MidiBuffer midi;
                    self.instance->processBlock (block, midi);
                    self.peak = block.getMagnitude (0, 64);
                });
            audio.join();
        }
    } audio{gain.get()};
    probe->startsWhileDeactivating = 0;
    probe->duringDeactivateContext = &audio;
    probe->duringDeactivate = &AudioThread::run;
    gain->releaseResources();
    // audio is destroyed before gain, and the hook would otherwise still point at it when gain is
    // deactivated on destruction.
    probe->duringDeactivate = nullptr;
    probe->duringDeactivateContext = nullptr;

    EXPECT_FALSE (gain->isActive());
    EXPECT_EQ (probe->startsWhileDeactivating, 0);
    // The peak started at -1, so 0 shows both that the block really ran and that its input of 1.0
    // was silenced.
    EXPECT_EQ (audio.peak, 0.0f);

    // Active again, the next block starts processing as usual.
    const int starts = probe->starts;
    // Same rate and block size as before, but the plug-in is inactive now, so this has to activate
    // it again.
    gain->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    fill (block, 1.0f);
    juce::MidiBuffer midi;
    gain->processBlock (block, midi);
    EXPECT_EQ (probe->starts, starts + 1);
    EXPECT_FLOAT_EQ (block.getSample (0, 10), 1.0f);
}
