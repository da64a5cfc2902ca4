// Devices that leave the system while listed are marked missing when the
// device list changes, inputs and outputs alike; marks are never cleared.

#include "shell/MidiController.h"
#include "shell/MidiDeviceListWatcher.h"
#include "support/MessagePump.h"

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
    int inputReadings = 0;
    juce::Array<juce::MidiDeviceInfo> ins{juce::MidiDeviceInfo ("Keys", "keys-id"), juce::MidiDeviceInfo ("Pads", "pads-id")};
    juce::Array<juce::MidiDeviceInfo> outs{juce::MidiDeviceInfo ("Synth", "synth-id"),
                                           juce::MidiDeviceInfo ("Drums", "drums-id")};
    MidiController midi;

    System()
    {
        midi.availableInputs = [this]
        {
            ++inputReadings;
            return ins;
        };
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
        midi.clearOutputs();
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
// The framework sends no notice of a changed device list: the watcher reads
// the lists on its timer while something can still go missing.
TEST (MidiDeviceListWatcher, ReadsOnlyWhileSomethingCanGoMissingAndRefreshesOnlyOnAChange)
{
    System s;
    MidiDeviceListWatcher watcher (s.midi);
    watcher.listsChanged();
    ASSERT_TRUE (watcher.isWatching());

    watcher.poll();
    EXPECT_EQ (watcher.getRefreshCount(), 1) << "the first reading after a reopen counts as a change";
    watcher.poll();
    watcher.poll();
    EXPECT_EQ (watcher.getRefreshCount(), 1) << "an unchanged list refreshes nothing";

    // A device that is not listed comes and goes: a change, but nothing to mark.
    s.ins.add (juce::MidiDeviceInfo ("Other", "other-id"));
    watcher.poll();
    EXPECT_EQ (watcher.getRefreshCount(), 2);
    EXPECT_EQ (s.marks(), (Marks{false, false, false, false}));

    s.ins.remove (0);
    watcher.poll();
    EXPECT_EQ (s.marks(), (Marks{true, false, false, false}));
    EXPECT_TRUE (watcher.isWatching());

    // Everything gone: all marked, and the timer stops, since marks never clear.
    s.ins.clear();
    s.outs.clear();
    watcher.poll();
    EXPECT_EQ (s.marks(), (Marks{true, true, true, true}));
    EXPECT_FALSE (watcher.isWatching());
    const int readings = s.inputReadings;
    watcher.poll();
    EXPECT_EQ (s.inputReadings, readings) << "nothing is read once everything is marked";

    // A reopened device is a new, unmarked entry: watching again.
    s.ins.add (juce::MidiDeviceInfo ("Keys", "keys-id"));
    s.midi.closeAllInputs();
    s.midi.openMidiInputs ({{"keys-id", "Keys", true, 1, {}}});
    watcher.listsChanged();
    EXPECT_TRUE (watcher.isWatching());
    EXPECT_FALSE (s.midi.isInputMissing ("keys-id"));

    // No devices listed at all: the timer stays off.
    s.midi.closeAllInputs();
    s.midi.clearOutputs();
    watcher.listsChanged();
    EXPECT_FALSE (watcher.isWatching());
}

TEST (MidiDeviceListWatcher, ItsTimerMarksAnUnpluggedDevice)
{
    System s;
    MidiDeviceListWatcher watcher (s.midi, 10);
    watcher.listsChanged();
    s.outs.remove (1);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return s.midi.isOutputMissing ("drums-id"); }));
    EXPECT_EQ (s.marks(), (Marks{false, false, false, true}));
}
} // namespace
