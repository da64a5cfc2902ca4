// The MIDI outputs the settings enable: opened through a stand-in device
// provider, kept open across settings changes, closed when dropped, fed by
// SysEx transfers and by the engine's MIDI; and the system's "Midi Through"
// port when the machine has one.

#include "Common/MidiTrafficLog.h"
#include "engine/midi/MidiOutRing.h"
#include "shell/MidiController.h"
#include "shell/MidiDeviceListWatcher.h"
#include "shell/ops/OpsShellFixture.h"
#include "interchange/sysex/SysExFile.h"
#include "interchange/sysex/SysExSendDialog.h"
#include "shell/ops/SysExTransferJob.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// What the stand-in devices saw, shared with the test after they are gone.
struct DeviceLog
{
    // Identifiers in the order of the events, never removed, so comparing with a whole vector
    // checks order, duplicates and unwanted extra openings or closings at once.
    std::vector<juce::String> opened, closed;
    // Messages by device identifier. Looking up a device that got nothing creates an empty vector,
    // so tests can ask for its size or emptiness directly.
    std::map<juce::String, std::vector<juce::MidiMessage>> sent;
};

// Records its own destruction as the closing, so an identifier appears in the closed list exactly
// when its owner lets the device go.
struct StandInOutput : MidiController::OutputDevice
{
    StandInOutput (juce::String i, std::shared_ptr<DeviceLog> l) : id (std::move (i)), log (std::move (l)) {}
    ~StandInOutput() override { log->closed.push_back (id); }
    void sendNow (const juce::MidiMessage& m) override { log->sent[id].push_back (m); }
    juce::String id;
    // Shared, not borrowed: several tests declare the controller before the StandInSystem, so the
    // system is destroyed first and a device that is still open writes its closing to the log
    // afterwards.
    std::shared_ptr<DeviceLog> log;
};

// Plays the part of the operating system's MIDI outputs. The providers set by attach capture this
// object's address, so it must stay where it is and exist whenever the controller calls them.
struct StandInSystem
{
    // Tests edit this array to unplug a device. "Broken" is offered like the others but cannot be
    // opened, which separates a failed opening from a device that is absent.
    juce::Array<juce::MidiDeviceInfo> offered{juce::MidiDeviceInfo ("Synth", "synth-id"),
                                              juce::MidiDeviceInfo ("Drums", "drums-id"),
                                              juce::MidiDeviceInfo ("Broken", "broken-id")};
    std::shared_ptr<DeviceLog> log = std::make_shared<DeviceLog>();

    void attach (MidiController& midi)
    {
        // Returns a copy of the array as it is at the time of the call, so a removal shows at the
        // next enquiry without attaching again.
        midi.availableOutputs = [this] { return offered; };
        midi.openOutputDevice = [this] (const juce::String& id) -> std::unique_ptr<MidiController::OutputDevice>
        {
            // Fails before anything is logged, so the opened list holds successful openings only.
            if (id == "broken-id")
                return nullptr;
            log->opened.push_back (id);
            return std::make_unique<StandInOutput> (id, log);
        };
    }
};

// Builds a settings entry whose name is the identifier up to the dash: "synth-id" gives "synth".
// The system calls the same device "Synth", so the difference in case shows whether a result took
// the configured or the system's name.
Virodad::ConfiguredMidiPort port (const char* id, bool enabled = true)
{
    return {id, juce::String (id).upToFirstOccurrenceOf ("-", false, false), enabled, 1, {}};
}

// Gives "identifier=name" for each listed output, in the controller's order, so one comparison
// covers membership, order and the name in use.
juce::StringArray listed (const MidiController& midi)
{
    juce::StringArray ids;
    for (const auto& output : midi.snapshotMidiOutputEntries())
        ids.add (output.id + "=" + output.name);
    return ids;
}

TEST (MidiOutputs, TheEnabledOutputsTheSystemOffersAreOpenedAndTheRestClosed)
{
    MidiController midi;
    StandInSystem system;
    system.attach (midi);
    juce::StringArray failures;
    midi.onOpenFailed = [&] (const juce::String& text) { failures.add (text); };

    // One step of a sequence, not an independent case: all steps run on the same controller, and
    // the "SoFar" fields are running totals. Reordering or removing a step changes what the later
    // ones must expect.
    struct Case
    {
        const char* what;
        std::vector<Virodad::ConfiguredMidiPort> configured;
        juce::StringArray listed;
        std::vector<juce::String> openedSoFar, closedSoFar;
        int failuresSoFar;
    };
    // In the third step, for example, the synth and the drums are open beforehand. The new
    // settings drop the synth, which is closed, keep the drums without a second opening, and try
    // "broken-id", which raises the failures from 0 to 1. The absent "gone-id" of the first step
    // is no failure.
    const Case cases[] = {
        {"a disabled, an unplugged and a doubled entry open nothing more",
         {port ("synth-id"), port ("drums-id", false), port ("gone-id"), port ("synth-id")},
         {"synth-id=Synth"},
         {"synth-id"},
         {},
         0},
        {"an open output stays open when another is added",
         {port ("synth-id"), port ("drums-id")},
         {"synth-id=Synth", "drums-id=Drums"},
         {"synth-id", "drums-id"},
         {},
         0},
        {"one that fails is left out and reported by its configured name",
         {port ("drums-id"), port ("broken-id")},
         {"drums-id=Drums"},
         {"synth-id", "drums-id"},
         {"synth-id"},
         1},
        {"nothing enabled closes everything", {port ("drums-id", false)}, {}, {"synth-id", "drums-id"}, {"synth-id", "drums-id"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each call passes the complete wanted set, so an output left out of it is closed just
        // like a disabled one.
        midi.openMidiOutputs (c.configured);
        EXPECT_EQ (listed (midi), c.listed);
        EXPECT_EQ (system.log->opened, c.openedSoFar);
        EXPECT_EQ (system.log->closed, c.closedSoFar);
        EXPECT_EQ (failures.size(), c.failuresSoFar);
    }
    // The lower-case "broken" comes from the settings entry; the system's own name for it is
    // "Broken".
    EXPECT_EQ (failures[0], "Failed to open MIDI output(s):\nbroken");
    // Counts successful openings since the start, not outputs open now: the last step closed
    // everything, yet the synth and the drums still make 2.
    EXPECT_EQ (midi.getOutputOpenCount(), 2);
}

// A device whose sends take a while, so that a reconcile can come in the middle of one.
struct SlowOutput : MidiController::OutputDevice
{
    void sendNow (const juce::MidiMessage&) override
    {
        // Raised before the pause, so the test thread can tell that a send is inside the device
        // and has about 300 ms to act during it.
        sending.store (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        sending.store (false);
    }
    // Atomic because the transfer thread writes it while the test thread polls it.
    std::atomic<bool> sending{false};
};

TEST (MidiOutputs, ARenamedDeviceTakesItsNewNameOnlyBetweenTheSendsOfATransfer)
{
    MidiController midi;
    juce::Array<juce::MidiDeviceInfo> offered{juce::MidiDeviceInfo ("Synth", "synth-id")};
    SlowOutput* device = nullptr;
    midi.availableOutputs = [&offered] { return offered; };
    midi.openOutputDevice = [&device] (const juce::String&) -> std::unique_ptr<MidiController::OutputDevice>
    {
        auto made = std::make_unique<SlowOutput>();
        // The controller takes ownership on return; this plain pointer only lets the test watch
        // the flag while the output stays open.
        device = made.get();
        return made;
    };
    midi.openMidiOutputs ({port ("synth-id")});
    ASSERT_NE (device, nullptr);
    auto claim = midi.acquireExclusiveOutput ("synth-id");
    ASSERT_NE (claim, nullptr);

    // Emptied so that the single entry expected below can only be this test's note.
    Virodad::TestHostIo::midiTrafficLog().clear();
    std::thread transfer ([&claim] { claim->sendNow (juce::MidiMessage::noteOn (1, 60, 0.5f)); });
    // Holds back the rename until the send has really begun; otherwise the settings could be
    // applied first and the note would rightly carry the new name.
    while (!device->sending.load())
        std::this_thread::yield();
    // Only the name changes. The identifier stays "synth-id", so the settings below still refer to
    // the same device.
    offered.getReference (0).name = "Synth 2";
    midi.openMidiOutputs ({port ("synth-id")});
    // The send must have returned before its traffic entry is read, and the thread uses the claim
    // by reference, so it has to end before the claim does.
    transfer.join();

    // The note went out while the device was still "Synth".
    const auto traffic = Virodad::TestHostIo::midiTrafficLog().snapshot();
    ASSERT_EQ (traffic.size(), 1u);
    EXPECT_EQ (traffic[0].device, "Synth");
    EXPECT_EQ (listed (midi), juce::StringArray ({"synth-id=Synth 2"}));
}

TEST (MidiOutputs, AClaimOutlivesItsOutputButSendsNothingOnceItIsClosed)
{
    MidiController midi;
    StandInSystem system;
    system.attach (midi);
    midi.openMidiOutputs ({port ("synth-id")});
    // A claim reserves the output for one holder. A null result means it could not be had, as the
    // second request below shows while the first claim is alive.
    auto claim = midi.acquireExclusiveOutput ("synth-id");
    ASSERT_NE (claim, nullptr);
    EXPECT_TRUE (claim->sendNow (juce::MidiMessage::noteOn (1, 60, 0.5f)));

    // Applying the same settings again keeps the device and the claim.
    midi.openMidiOutputs ({port ("synth-id"), port ("drums-id")});
    EXPECT_EQ (midi.acquireExclusiveOutput ("synth-id"), nullptr) << "still claimed";
    EXPECT_TRUE (claim->sendNow (juce::MidiMessage::noteOff (1, 60)));

    midi.openMidiOutputs ({port ("drums-id")});
    // The device is destroyed as soon as the settings drop it; the claim still held here does not
    // keep it open.
    EXPECT_EQ (system.log->closed, std::vector<juce::String> ({"synth-id"}));
    // The claim remains usable as an object but reports false, and the device's log stays at the
    // two earlier messages.
    EXPECT_FALSE (claim->sendNow (juce::MidiMessage::noteOn (1, 61, 0.5f)));
    EXPECT_EQ (system.log->sent["synth-id"].size(), 2u);
    // Released while the controller exists but the output is already gone, so letting go of a
    // claim must not depend on its device.
    claim.reset();
}

TEST (MidiOutputs, ABufferGoesInOrderToTheOutputNamedByIdentifierOrName)
{
    MidiController midi;
    StandInSystem system;
    system.attach (midi);
    midi.openMidiOutputs ({port ("synth-id"), port ("drums-id")});
    juce::MidiBuffer buffer;
    // The events lie at sample positions 0 and 12, and that order is what the sent messages are
    // checked against.
    buffer.addEvent (juce::MidiMessage::noteOn (10, 36, 0.8f), 0);
    buffer.addEvent (juce::MidiMessage::noteOff (10, 36), 12);

    EXPECT_TRUE (midi.sendToOutput ("drums-id", buffer));
    // "Drums" is the system's name for the device, not the "drums" of the settings entry.
    EXPECT_TRUE (midi.sendToOutput ("Drums", buffer));
    EXPECT_FALSE (midi.sendToOutput ("Nowhere", buffer));
    const auto& sent = system.log->sent["drums-id"];
    // Two successful calls with two messages each make 4; the call for "Nowhere" adds none. The
    // first two entries belong to the call by identifier.
    ASSERT_EQ (sent.size(), 4u);
    EXPECT_TRUE (sent[0].isNoteOn());
    EXPECT_TRUE (sent[1].isNoteOff());
    EXPECT_TRUE (system.log->sent["synth-id"].empty());
}

class MidiOutputsShell : public VirodadTest::OpsShellFixture
{
protected:
    StandInSystem system;
    // The two strings of every message the shell shows, collected instead of displayed; the tests
    // read the second one, the text.
    std::vector<std::pair<juce::String, juce::String>> messages;

    void SetUp() override
    {
        // Has to come first, since the lines below already use the shell.
        OpsShellFixture::SetUp();
        shell->shellMessageHook = [this] (const juce::String& t, const juce::String& m) { messages.emplace_back (t, m); };
        system.attach (*shell->getMidiController());
        // The shell has a device list provider of its own beside the controller's. Both read the
        // same array, so they agree on what is plugged in.
        shell->midiOutputDevices = [this] { return system.offered; };
    }
};

// Applying the MIDI settings starts the shell's watch on the device lists;
// an output unplugged afterwards is marked by the watch's next reading.
TEST_F (MidiOutputsShell, AppliedPortsAreWatchedAndAnUnpluggedOutputIsMarked)
{
    auto* watcher = shell->getMidiDeviceWatcher();
    ASSERT_NE (watcher, nullptr);
    shell->applyConfiguredMidiPorts ({}, {});
    EXPECT_FALSE (watcher->isWatching()) << "nothing listed, nothing to watch";

    shell->applyConfiguredMidiPorts ({}, {port ("synth-id"), port ("drums-id")});
    EXPECT_TRUE (watcher->isWatching());
    // Polling by hand makes the reading happen now instead of at the timer's next tick. This first
    // one finds both devices and must mark neither.
    watcher->poll();
    EXPECT_FALSE (shell->getMidiController()->isOutputMissing ("drums-id"));
    // Index 1 is "Drums"; the synth at index 0 stays offered and must remain unmarked.
    system.offered.remove (1);
    watcher->poll();
    EXPECT_TRUE (shell->getMidiController()->isOutputMissing ("drums-id"));
    EXPECT_FALSE (shell->getMidiController()->isOutputMissing ("synth-id"));
}

// The MIDI settings' choice opens the device: the SysEx transfer and the
// engine's device MIDI reach it.
TEST_F (MidiOutputsShell, TheMidiSettingsOpenTheOutputForSysExAndTheEnginesMidi)
{
    shell->getMainCommands().execute ("midi.sendSysEx");
    ASSERT_FALSE (messages.empty());
    EXPECT_EQ (messages.back().second, "No MIDI output is enabled. Enable one in MIDI Settings first.");

    // The first argument holds the inputs, none here, and the second the outputs.
    shell->applyConfiguredMidiPorts ({}, {port ("synth-id")});
    EXPECT_EQ (listed (*shell->getMidiController()), juce::StringArray ("synth-id=Synth"));
    EXPECT_EQ (system.log->opened, std::vector<juce::String> ({"synth-id"}));

    Virodad::SysExFile file;
    // Only the payload: createSysExMessage puts 0xf0 before it and 0xf7 after it, so these 4 bytes
    // become a 6-byte message.
    const juce::uint8 data[] = {0x41, 0x10, 0x14, 0x01};
    file.messages.push_back (juce::MidiMessage::createSysExMessage (data, (int) sizeof (data)));
    // Drops the earlier notice, so the wait below can only be ended by a message from this
    // transfer.
    messages.clear();
    shell->startSysExTransfer (std::move (file), "synth-id", 0, 0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return !messages.empty() && messages.back().second == "SysEx transfer completed."; }));
    ASSERT_EQ (system.log->sent["synth-id"].size(), 1u);
    EXPECT_TRUE (system.log->sent["synth-id"][0].isSysEx());

    // A note the render queued for the device by name, drained on the message thread.
    Virodad::MidiOutEvent event;
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, "Synth", juce::MidiMessage::noteOn (10, 38, 0.7f), 0));
    ASSERT_TRUE (engine.midiOutRing.push (event));
    // Called directly on the test's thread, so the note is delivered before the next check without
    // pumping messages.
    engine.drainMidiOutRing (512);
    ASSERT_EQ (system.log->sent["synth-id"].size(), 2u);
    EXPECT_TRUE (system.log->sent["synth-id"][1].isNoteOn());

    // Switched off in the settings: closed.
    shell->applyConfiguredMidiPorts ({}, {port ("synth-id", false)});
    EXPECT_TRUE (shell->getMidiController()->snapshotMidiOutputEntries().empty());
    EXPECT_EQ (system.log->closed, std::vector<juce::String> ({"synth-id"}));
}

// The engine's MIDI is drained on the message thread, which must not wait for
// a transfer whose long message is still going out to the same device.
TEST_F (MidiOutputsShell, TheEnginesMidiNeverWaitsForATransferInFlight)
{
    // Unlike the timed device above, this one stays inside a SysEx send until the test lets it go,
    // and counts whatever else arrives.
    struct SlowOutput final : MidiController::OutputDevice
    {
        juce::WaitableEvent inside, letGo;
        std::atomic<int> notes{0};
        void sendNow (const juce::MidiMessage& m) override
        {
            if (m.isSysEx())
            {
                inside.signal();
                // The limit lets the transfer thread finish even if the signal never comes.
                letGo.wait (3000);
            }
            else
                ++notes;
        }
    };
    auto* slow = new SlowOutput();
    std::unique_ptr<MidiController::OutputDevice> owned (slow);
    auto& midi = *shell->getMidiController();
    // Replaces the provider from SetUp and can hand over a device only once: after the move, a
    // further opening would get null. The plain pointer kept above stays valid while the
    // controller holds the output.
    midi.openOutputDevice = [&owned] (const juce::String&) { return std::move (owned); };
    shell->applyConfiguredMidiPorts ({}, {port ("synth-id")});
    auto claim = midi.acquireExclusiveOutput ("synth-id");
    ASSERT_NE (claim, nullptr);
    std::thread transfer ([&claim]
                          {
                              const juce::uint8 data[] = {0x41, 0x10, 0x42};
                              claim->sendNow (juce::MidiMessage::createSysExMessage (data, (int) sizeof (data)));
                          });
    // The transfer must already be inside the device before the engine's note is drained, or the
    // two would not meet.
    ASSERT_TRUE (slow->inside.wait (3000));

    Virodad::MidiOutEvent event;
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, "Synth", juce::MidiMessage::noteOn (10, 38, 0.7f), 0));
    ASSERT_TRUE (engine.midiOutRing.push (event));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    engine.drainMidiOutRing (512);
    const auto waited = juce::Time::getMillisecondCounterHiRes() - started;
    // Signalled only after the time is taken. A drain that waited for the transfer would last
    // until the 3000 ms limit, far beyond the 500 ms allowed below.
    slow->letGo.signal();
    transfer.join();
    claim.reset();
    EXPECT_LT (waited, 500.0) << "the message thread waited for the transfer";
    // Read after the transfer has ended, so a note merely postponed until the device was free
    // would have a chance to be counted by then.
    EXPECT_EQ (slow->notes.load(), 0) << "the note met the transfer's message and is dropped";
}

// What the shell sends to an output, a SysEx transfer and the engine's MIDI,
// is in the MIDI traffic the control API reports.
TEST_F (MidiOutputsShell, WhatTheShellSendsToAnOutputIsInTheMidiTraffic)
{
    ASSERT_TRUE ((bool) shell->executeControlCommand ("test.midi.clear", juce::var())["ok"]);
    shell->applyConfiguredMidiPorts ({}, {port ("synth-id")});

    Virodad::SysExFile file;
    const juce::uint8 data[] = {0x43, 0x10, 0x4c};
    file.messages.push_back (juce::MidiMessage::createSysExMessage (data, (int) sizeof (data)));
    messages.clear();
    shell->startSysExTransfer (std::move (file), "synth-id", 0, 0);
    // Waiting for the SysEx entry before queuing the note fixes the order of the two events
    // checked below.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return Virodad::TestHostIo::midiTrafficLog().snapshot().size() == 1; }));
    // The transfer's window ends (and frees its job) before the shell goes.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&] { return !messages.empty() && messages.back().second == "SysEx transfer completed."; }));
    Virodad::MidiOutEvent event;
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, "Synth", juce::MidiMessage::noteOn (10, 38, 0.7f), 0));
    ASSERT_TRUE (engine.midiOutRing.push (event));
    engine.drainMidiOutRing (512);

    const auto captured = shell->executeControlCommand ("test.midi.getCaptured", juce::var());
    const auto* events = captured["data"]["events"].getArray();
    ASSERT_NE (events, nullptr) << juce::JSON::toString (captured);
    ASSERT_EQ (events->size(), 2) << juce::JSON::toString (captured);
    // 0xf0 starts the SysEx message. 0x99 is a note-on, 0x90, on channel 10, which is stored as 9.
    const int statuses[] = {0xf0, 0x99};
    for (int i = 0; i < 2; ++i)
    {
        const auto& e = (*events)[i];
        EXPECT_EQ (e["direction"].toString(), "output");
        // Both read "Synth", although the transfer was addressed by the identifier and the note by
        // the name.
        EXPECT_EQ (e["device"].toString(), "Synth");
        EXPECT_EQ ((int) e["port"], 1);
        EXPECT_EQ ((int) e["status"], statuses[i]);
    }
}

// The engine's MIDI for a named device is in the traffic under the name the
// engine gave, once per message, whether or not that device is open.
TEST_F (MidiOutputsShell, TheEnginesMidiForADeviceIsInTheTrafficUnderTheNameItGave)
{
    ASSERT_TRUE ((bool) shell->executeControlCommand ("test.midi.clear", juce::var())["ok"]);
    shell->applyConfiguredMidiPorts ({}, {port ("synth-id")});
    // The first name matches no output; the second is the open device's identifier, which must be
    // reported as given and not turned into "Synth".
    for (const auto* device : {"Nowhere", "synth-id"})
    {
        Virodad::MidiOutEvent event;
        ASSERT_TRUE (Virodad::fillMidiOutEvent (event, device, juce::MidiMessage::noteOn (3, 60, 0.5f), 0));
        ASSERT_TRUE (engine.midiOutRing.push (event));
    }
    engine.drainMidiOutRing (512);

    const auto captured = shell->executeControlCommand ("test.midi.getCaptured", juce::var());
    const auto* events = captured["data"]["events"].getArray();
    ASSERT_NE (events, nullptr) << juce::JSON::toString (captured);
    // One entry per queued event: delivery to the open device must not log the note a second time.
    ASSERT_EQ (events->size(), 2) << juce::JSON::toString (captured);
    EXPECT_EQ ((*events)[0]["device"].toString(), "Nowhere");
    EXPECT_EQ ((*events)[1]["device"].toString(), "synth-id");
    for (const auto& e : *events)
        EXPECT_EQ (e["direction"].toString(), "output");
    EXPECT_EQ (system.log->sent["synth-id"].size(), 1u) << "the open device still gets its note";
}

// MIDI the engine sends without naming a device (a hosted effect's output)
// goes to every open output, and is in the traffic once, without a device.
TEST_F (MidiOutputsShell, TheEnginesUnnamedMidiGoesToEveryOpenOutput)
{
    ASSERT_TRUE ((bool) shell->executeControlCommand ("test.midi.clear", juce::var())["ok"]);
    shell->applyConfiguredMidiPorts ({}, {port ("synth-id"), port ("drums-id")});
    Virodad::MidiOutEvent event;
    // A null device name marks the event as meant for no particular output; in the traffic it
    // reads as an empty string.
    ASSERT_TRUE (Virodad::fillMidiOutEvent (event, nullptr, juce::MidiMessage::controllerEvent (2, 74, 90), 0));
    ASSERT_TRUE (engine.midiOutRing.push (event));
    engine.drainMidiOutRing (512);

    for (const auto* id : {"synth-id", "drums-id"})
    {
        ASSERT_EQ (system.log->sent[id].size(), 1u) << id;
        EXPECT_TRUE (system.log->sent[id][0].isControllerOfType (74)) << id;
    }
    const auto captured = shell->executeControlCommand ("test.midi.getCaptured", juce::var());
    const auto* events = captured["data"]["events"].getArray();
    ASSERT_NE (events, nullptr) << juce::JSON::toString (captured);
    // A single entry although two devices received the message, because the traffic counts what
    // the engine sent and not the deliveries.
    ASSERT_EQ (events->size(), 1) << juce::JSON::toString (captured);
    EXPECT_EQ ((*events)[0]["direction"].toString(), "output");
    EXPECT_EQ ((*events)[0]["device"].toString(), "");
    // A controller message, 0xb0, on channel 2, which is stored as 1.
    EXPECT_EQ ((int) (*events)[0]["status"], 0xb1);
}

// The system's own loop-back port, when the machine has a sequencer with one:
// a note sent through the opened output comes back on its input.
TEST (MidiOutputsSystem, TheMidiThroughPortCarriesANoteWhenPresent)
{
    // Stays empty unless a port is found, and the empty identifier is what leads to the skip
    // below.
    juce::MidiDeviceInfo through;
    for (const auto& d : juce::MidiOutput::getAvailableDevices())
        if (d.name.containsIgnoreCase ("Midi Through"))
        {
            through = d;
            break;
        }
    if (through.identifier.isEmpty())
        GTEST_SKIP() << "no \"Midi Through\" port on this machine";

    // JUCE calls this from its own MIDI thread, hence the atomic counter. The receiver is declared
    // before the input, so it outlives the input that calls it.
    struct Receiver : juce::MidiInputCallback
    {
        std::atomic<int> notes{0};
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            if (m.isNoteOn())
                ++notes;
        }
    } receiver;
    std::unique_ptr<juce::MidiInput> input;
    for (const auto& d : juce::MidiInput::getAvailableDevices())
        if (d.name == through.name)
            input = juce::MidiInput::openDevice (d.identifier, &receiver);
    if (input == nullptr)
        GTEST_SKIP() << "the \"Midi Through\" input does not open";
    // An opened input delivers nothing until it is started, so this comes before the note is sent.
    input->start();

    // No providers are replaced here, so the controller works with the machine's real devices.
    MidiController midi;
    midi.openMidiOutputs ({{through.identifier, through.name, true, 1, {}}});
    ASSERT_EQ (midi.getOutputOpenCount(), 1);
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 0);
    EXPECT_TRUE (midi.sendToOutput (through.identifier, buffer));
    // The note returns through the system at a time of its own, so the test waits up to 3000 ms
    // for it.
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return receiver.notes.load() > 0; }, 3000));
    input->stop();
}
} // namespace
