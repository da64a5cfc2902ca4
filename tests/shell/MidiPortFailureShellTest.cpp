// MIDI ports the shell is told to open that the system offers but will not
// open: one themed message per reconcile names them all, one a line.

#include "shell/MidiController.h"
#include "shell/ProjectWindowFixture.h"
#include "interchange/sysex/SysExSendDialog.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;

class MidiPortFailure : public VirodadTest::ProjectWindowFixture
{
};

TEST_F (MidiPortFailure, PortsThatWillNotOpenAreListedInOneMessage)
{
    ASSERT_TRUE (openWindow ({}));
    auto* controller = shell->getMidiController();
    ASSERT_NE (controller, nullptr);
    controller->availableInputs = []
    {
        juce::Array<juce::MidiDeviceInfo> list;
        list.add ({"Keys A", "in-a"});
        list.add ({"Pads", "in-b"});
        return list;
    };
    controller->openDevice = [] (const juce::String&, juce::MidiInputCallback&) { return std::unique_ptr<MidiController::InputDevice>(); };
    controller->availableOutputs = []
    {
        juce::Array<juce::MidiDeviceInfo> list;
        list.add ({"Synth", "out-a"});
        return list;
    };
    controller->openOutputDevice = [] (const juce::String&) { return std::unique_ptr<MidiController::OutputDevice>(); };
    std::vector<std::pair<juce::String, juce::String>> messages;
    shell->shellMessageHook = [&] (const juce::String& title, const juce::String& text) { messages.emplace_back (title, text); };

    // As the MIDI preferences hand their lists over; the disabled and the absent port are not tried.
    shell->applyConfiguredMidiPorts ({{"in-a", "Keys A"}, {"in-b", "Pads"}, {"in-c", "Gone"}, {"in-a", "Keys A again"}},
                                     {{"out-a", "Synth"}, {"out-b", "Off", false}});
    pumpMessages (5);
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].first, "MIDI Input");
    EXPECT_EQ (messages[0].second, "Failed to open MIDI input(s):\nKeys A\nPads");
    EXPECT_EQ (messages[1].first, "MIDI Output");
    EXPECT_EQ (messages[1].second, "Failed to open MIDI output(s):\nSynth");
}
} // namespace
