// A port's number or driver changed in the MIDI preferences: the shell's
// reconcile keeps the device open and the record takes the new values, for
// inputs (whose messages then carry the new port) and for outputs alike.

#include "shell/ops/OpsShellFixture.h"

#include "shell/MidiController.h"

#include <gtest/gtest.h>

namespace
{
// Replaces the system's MIDI ports with fake devices, applies a port configuration twice with
// different port numbers and drivers, and checks that neither device is opened a second time. The
// fixture swaps the controller's device lists and open functions once the shell exists, and the
// input fake passes its callback out through inputCallback so that the test can send a message as
// the device would. The controller's message handler is wrapped as well, which records the port a
// message arrives with before the shell sees it.
struct CapturingInput final : MidiController::InputDevice
{
    // slot refers to the fixture's own pointer, so another opening would overwrite inputCallback
    // with the newest callback.
    explicit CapturingInput (juce::MidiInputCallback*& slot, juce::MidiInputCallback& cb) { slot = &cb; }
    void start() override {}
    void stop() override {}
};
struct QuietOutput final : MidiController::OutputDevice
{
    void sendNow (const juce::MidiMessage&) override {}
};

class MidiPortReconcileShell : public VirodadTest::OpsShellFixture
{
protected:
    juce::MidiInputCallback* inputCallback = nullptr;
    std::vector<int> deliveredPorts;
    void SetUp() override
    {
        OpsShellFixture::SetUp();
        auto& midi = *shell->getMidiController();
        midi.availableInputs = [] { return juce::Array<juce::MidiDeviceInfo> (juce::MidiDeviceInfo ("Keys", "keys-1")); };
        midi.availableOutputs = []
        { return juce::Array<juce::MidiDeviceInfo> (juce::MidiDeviceInfo ("Synth Out", "synth-out")); };
        midi.openDevice = [this] (const juce::String&, juce::MidiInputCallback& cb)
        { return std::make_unique<CapturingInput> (inputCallback, cb); };
        midi.openOutputDevice = [] (const juce::String&) { return std::make_unique<QuietOutput>(); };
        // The shell's handler is copied before it is replaced, and the replacement calls it;
        // otherwise messages would stop at the test.
        auto shellHandler = midi.onMessageFromDevice;
        midi.onMessageFromDevice = [this, shellHandler] (const juce::MidiMessage& m, const juce::String& name, int port)
        {
            deliveredPorts.push_back (port);
            if (shellHandler)
                shellHandler (m, name, port);
        };
    }
};

TEST_F (MidiPortReconcileShell, APortOrDriverChangeKeepsTheDeviceOpenAndTheRecordTakesIt)
{
    auto& midi = *shell->getMidiController();
    // The output is configured as "Synth" with port 0 while the system calls it "Synth Out", so
    // the snapshot shows which values the record takes.
    shell->applyConfiguredMidiPorts ({{"keys-1", "Keys", true, 1, "alpha"}}, {{"synth-out", "Synth", true, 0, "beta"}});
    ASSERT_EQ (midi.getOpenCount(), 1);
    ASSERT_EQ (midi.getOutputOpenCount(), 1);
    ASSERT_NE (inputCallback, nullptr);
    auto* const firstCallback = inputCallback;
    {
        const auto outs = midi.snapshotMidiOutputEntries();
        ASSERT_EQ (outs.size(), 1u);
        EXPECT_EQ (outs[0].id, "synth-out");
        EXPECT_EQ (outs[0].name, "Synth Out") << "the system's name";
        EXPECT_EQ (outs[0].port, 1) << "port 0 reads as 1";
        EXPECT_EQ (outs[0].driver, "beta");
        EXPECT_TRUE (outs[0].enabled);
    }

    // Same identifiers, new values: the input goes from port 1 to 3, the output from 0 to 5.
    shell->applyConfiguredMidiPorts ({{"keys-1", "Keys", true, 3, "gamma"}}, {{"synth-out", "Synth", true, 5, "delta"}});
    EXPECT_EQ (midi.getOpenCount(), 1) << "the input was closed and opened again for a new port";
    EXPECT_EQ (midi.getOutputOpenCount(), 1);
    EXPECT_EQ (inputCallback, firstCallback);
    const auto ins = midi.snapshotMidiInputEntries();
    ASSERT_EQ (ins.size(), 1u);
    EXPECT_EQ (ins[0].port, 3);
    EXPECT_EQ (ins[0].driver, "gamma");
    const auto outs = midi.snapshotMidiOutputEntries();
    ASSERT_EQ (outs.size(), 1u);
    EXPECT_EQ (outs[0].port, 5);
    EXPECT_EQ (outs[0].driver, "delta");

    // What the kept device sends now carries the new port.
    inputCallback->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, 0.5f));
    // No messages are pumped first, so delivery has to happen inside handleIncomingMidiMessage.
    ASSERT_EQ (deliveredPorts.size(), 1u);
    EXPECT_EQ (deliveredPorts[0], 3);
}
} // namespace
