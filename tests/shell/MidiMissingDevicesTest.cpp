// Devices that leave the system while listed are marked missing when the
// device list changes, inputs and outputs alike; marks are never cleared.

#include "shell/MidiController.h"

#include <gtest/gtest.h>

namespace
{
struct IdleInput : MidiController::InputDevice
{
    void start() override {}
    void stop() override {}
};

struct IdleOutput : MidiController::OutputDevice
{
    void sendNow (const juce::MidiMessage&) override {}
};

struct System
{
    juce::Array<juce::MidiDeviceInfo> ins{juce::MidiDeviceInfo ("Keys", "keys-id"), juce::MidiDeviceInfo ("Pads", "pads-id")};
    juce::Array<juce::MidiDeviceInfo> outs{juce::MidiDeviceInfo ("Synth", "synth-id"),
                                           juce::MidiDeviceInfo ("Drums", "drums-id")};
    MidiController midi;

    System()
    {
        midi.availableInputs = [this] { return ins; };
        midi.availableOutputs = [this] { return outs; };
        midi.openDevice = [] (const juce::String&, juce::MidiInputCallback&) -> std::unique_ptr<MidiController::InputDevice>
        { return std::make_unique<IdleInput>(); };
        midi.openOutputDevice = [] (const juce::String&) -> std::unique_ptr<MidiController::OutputDevice>
        { return std::make_unique<IdleOutput>(); };
        midi.openMidiInputs ({{"keys-id", "Keys", true, 1, {}}, {"pads-id", "Pads", true, 1, {}}});
        midi.openMidiOutputs ({{"synth-id", "Synth", true, 1, {}}, {"drums-id", "Drums", true, 1, {}}});
    }
    ~System()
    {
        midi.closeAllInputs();
        midi.closeAllOutputs();
    }

    // (keys, pads, synth, drums) missing flags.
    std::array<bool, 4> marks() const
    {
        return {midi.isInputMissing ("keys-id"), midi.isInputMissing ("pads-id"), midi.isOutputMissing ("synth-id"),
                midi.isOutputMissing ("drums-id")};
    }
};

using Marks = std::array<bool, 4>;

TEST (MidiMissingDevices, OnlyDevicesTheSystemNoLongerOffersAreMarked)
{
    System s;
    s.midi.refreshMissingDevices();
    EXPECT_EQ (s.marks(), (Marks{false, false, false, false})) << "everything still offered";

    // The pads and the synth are unplugged.
    s.ins.remove (1);
    s.outs.remove (0);
    s.midi.refreshMissingDevices();
    EXPECT_EQ (s.marks(), (Marks{false, true, true, false}));
    EXPECT_EQ (s.midi.snapshotMidiInputEntries().size(), 2u) << "a mark removes nothing from the lists";
    EXPECT_EQ (s.midi.snapshotMidiOutputEntries().size(), 2u);

    // Plugged back in: the marks stay until the entries are reopened.
    s.ins.add (juce::MidiDeviceInfo ("Pads", "pads-id"));
    s.outs.add (juce::MidiDeviceInfo ("Synth", "synth-id"));
    s.midi.refreshMissingDevices();
    EXPECT_EQ (s.marks(), (Marks{false, true, true, false}));

    // Outputs are checked against the system's outputs only; unknown names read unmarked.
    s.outs.clear();
    s.midi.refreshMissingDevices();
    EXPECT_EQ (s.marks(), (Marks{false, true, true, true}));
    EXPECT_FALSE (s.midi.isInputMissing ("unknown-id"));
    EXPECT_FALSE (s.midi.isOutputMissing ("unknown-id"));
}

TEST (MidiMissingDevices, AnEmptySystemListMarksEverything)
{
    System s;
    s.ins.clear();
    s.outs.clear();
    s.midi.refreshMissingDevices();
    EXPECT_EQ (s.marks(), (Marks{true, true, true, true}));
}
} // namespace
