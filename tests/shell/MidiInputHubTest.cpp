/*
 * Runs MidiController against a fake driver, put in place through the controller's replaceable
 * device functions. The controller opens a device, which registers its callback in the driver's
 * map; a send round then calls the registered callbacks, and the controller passes each message on
 * with a device name and port. One mutex guards the map and is held for the whole round, which is
 * what makes stopping a device wait for running sends. The tests use this to reopen inputs under
 * traffic from a second thread, to move an open input to another port and to check which name a
 * device ends up with.
 */
#include "shell/MidiController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// Stands in for the system's MIDI driver: open devices register their
// callbacks, a driver thread sends to every started one, and stop() returns
// only once no send to that device is running, as the real devices promise.
struct FakeMidiDriver
{
    std::mutex lock;
    std::map<juce::String, juce::MidiInputCallback*> started; // identifier -> callback

    struct Device final : MidiController::InputDevice
    {
        Device (FakeMidiDriver& d, juce::String i, juce::MidiInputCallback& c) : driver (d), id (std::move (i)), cb (c) {}
        ~Device() override { stop(); }
        void start() override
        {
            const std::lock_guard<std::mutex> sl (driver.lock);
            driver.started[id] = &cb;
        }
        void stop() override
        {
            const std::lock_guard<std::mutex> sl (driver.lock);
            // Only the device's own registration is removed. If another device with the same id
            // has started meanwhile, its callback has replaced this one in the map and must stay.
            // A second stop, such as the destructor's, finds nothing to erase.
            if (auto it = driver.started.find (id); it != driver.started.end() && it->second == &cb)
                driver.started.erase (it);
        }
        FakeMidiDriver& driver;
        juce::String id;
        juce::MidiInputCallback& cb;
    };

    // One note per started device; the note number names the device.
    int sendRound()
    {
        // Held while the callbacks run, so a callback must not start or stop a device on this
        // driver: the mutex is not recursive.
        const std::lock_guard<std::mutex> sl (lock);
        for (auto& [id, cb] : started)
            cb->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, id.getTrailingIntValue(), 0.5f));
        return (int)started.size();
    }
};

// The number at the end of the id and of the name is the same, so a message from "dev2" has note
// number 2 and must arrive with the name "Keys 2".
juce::Array<juce::MidiDeviceInfo> offeredDevices()
{
    juce::Array<juce::MidiDeviceInfo> list;
    for (int i = 1; i <= 3; ++i)
        list.add ({"Keys " + juce::String (i), "dev" + juce::String (i)});
    return list;
}

// A controller whose inputs open on the fake driver.
struct MidiInputHub : ::testing::Test
{
    // Declared before the controller and so destroyed after it: devices the controller still owns
    // lock this driver's mutex when they stop in their destructors.
    FakeMidiDriver driver;
    MidiController controller;
    MidiInputHub()
    {
        controller.availableInputs = offeredDevices;
        controller.openDevice = [this] (const juce::String& id, juce::MidiInputCallback& cb)
        { return std::make_unique<FakeMidiDriver::Device> (driver, id, cb); };
    }
};

TEST_F (MidiInputHub, EveryMessageCarriesItsDeviceNameWhileInputsReopen)
{

    // Atomic because the callback counts on the MIDI thread while the loop below reads delivered
    // on the test's thread.
    std::atomic<int> delivered{0}, wrong{0};
    controller.onMessageFromDevice = [&] (const juce::MidiMessage& m, const juce::String& name, int port)
    {
        ++delivered;
        if (name != "Keys " + juce::String (m.getNoteNumber()) || port < 1)
            ++wrong;
    };

    std::atomic<bool> running{true};
    std::thread midiThread ([&]
                            {
                                while (running.load())
                                    driver.sendRound();
                            });
    // Ports change every round, so each reconcile reopens some inputs.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // Runs at least 200 rounds, then continues until 5000 messages have arrived or the five
    // seconds are over.
    for (int round = 0; round < 200 || (delivered.load() < 5000 && juce::Time::getMillisecondCounter() < deadline);
         ++round)
    {
        // The device for which round + i divides by 3 is left out. Round 0 asks for dev1 and dev2,
        // both on port 1; round 1 for dev1 on port 2 and dev3 on port 4.
        std::vector<Virodad::ConfiguredMidiPort> configured;
        for (int i = 1; i <= 3; ++i)
            if ((round + i) % 3 != 0)
                configured.push_back ({"dev" + juce::String (i), {}, true, 1 + (round % 2) * i, {}});
        controller.openMidiInputs (configured);
    }
    // Inputs close while the other thread is still sending, so closing is tested under traffic
    // too. The join must come before the counters and the flag go out of scope.
    controller.closeAllInputs();
    running = false;
    midiThread.join();

    EXPECT_GT (delivered.load(), 0);
    EXPECT_EQ (wrong.load(), 0) << "a message went out without its device's name";
    // Round 0 opens two devices and each later round brings back the one left out before, so 200
    // rounds give at least 201 opens.
    EXPECT_GT (controller.getOpenCount(), 200);
    const std::lock_guard<std::mutex> sl (driver.lock);
    EXPECT_TRUE (driver.started.empty());
}

TEST_F (MidiInputHub, AKeptInputIsNotReopenedAndANewPortIsTakenOverByTheOpenInput)
{
    // A plain vector is enough here, as sendRound delivers on the calling thread and has finished
    // when it returns.
    std::vector<std::pair<juce::String, int>> got;
    controller.onMessageFromDevice = [&] (const juce::MidiMessage&, const juce::String& name, int port)
    { got.emplace_back (name, port); };

    controller.openMidiInputs ({{"dev2", "ignored", true, 1, {}}});
    controller.openMidiInputs ({{"dev2", "ignored", true, 1, {}}});
    EXPECT_EQ (controller.getOpenCount(), 1);
    // Only the port differs, so the open count stays at 1 while later messages must carry port 4.
    controller.openMidiInputs ({{"dev2", "ignored", true, 4, {}}});
    EXPECT_EQ (controller.getOpenCount(), 1);
    driver.sendRound();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].first, "Keys 2");
    EXPECT_EQ (got[0].second, 4);
    ASSERT_EQ (controller.snapshotMidiInputEntries().size(), 1u);
    EXPECT_EQ (controller.snapshotMidiInputEntries()[0].port, 4);
}

// A device the system offers without a name still opens; it then carries the
// configured name, inputs and outputs alike.
TEST_F (MidiInputHub, AnOfferedDeviceWithoutANameOpensUnderItsConfiguredName)
{
    struct IdleOutput final : MidiController::OutputDevice
    {
        void sendNow (const juce::MidiMessage&) override {}
    };
    const juce::Array<juce::MidiDeviceInfo> offered{juce::MidiDeviceInfo ("", "dev7"), juce::MidiDeviceInfo ("Pads", "dev8")};
    controller.availableInputs = [offered] { return offered; };
    controller.availableOutputs = [offered] { return offered; };
    controller.openOutputDevice = [] (const juce::String&) -> std::unique_ptr<MidiController::OutputDevice>
    { return std::make_unique<IdleOutput>(); };
    juce::StringArray failures;
    controller.onOpenFailed = [&] (const juce::String& text) { failures.add (text); };

    const std::vector<Virodad::ConfiguredMidiPort> configured{{"dev7", "Studio Keys", true, 1, {}},
                                                              {"dev8", "Old Pads", true, 1, {}}};
    controller.openMidiInputs (configured);
    controller.openMidiOutputs (configured);

    for (const auto& opened : {controller.snapshotMidiInputEntries(), controller.snapshotMidiOutputEntries()})
    {
        ASSERT_EQ (opened.size(), 2u);
        EXPECT_EQ (opened[0].id, "dev7");
        // The configured name fills in only where the offered one is empty: dev8 is offered as
        // "Pads", which wins over the configured "Old Pads".
        EXPECT_EQ (opened[0].name, "Studio Keys");
        EXPECT_EQ (opened[1].name, "Pads");
    }
    EXPECT_TRUE (failures.isEmpty());
    controller.closeAllInputs();
    controller.clearOutputs();
}
} // namespace
