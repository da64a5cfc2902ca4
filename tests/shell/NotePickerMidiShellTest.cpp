// A note picker open over the running window hears a key played on a MIDI
// keyboard that the window's MIDI inputs opened, as its text asks the user
// ("Click a key or play a MIDI note").

#include "shell/MidiController.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/NoteSelector.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

// The one MIDI input the window opens: its callback is kept to play into.
struct KeyboardInput final : MidiController::InputDevice
{
    void start() override {}
    void stop() override {}
};

class NotePickerMidi : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

TEST_F (NotePickerMidi, AKeyPlayedOnAnOpenedMidiInputPicksTheNote)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Pick", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 9,
  "tracks": [{"trackId": 8, "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub", "contentIds": []}],
  "contents": []
})"));
    auto* controller = shell->getMidiController();
    ASSERT_NE (controller, nullptr);
    juce::MidiInputCallback* keys = nullptr;
    controller->availableInputs = []
    {
        juce::Array<juce::MidiDeviceInfo> list;
        list.add ({"Stage Keys", "stage-keys"});
        return list;
    };
    controller->openDevice = [&keys] (const juce::String&, juce::MidiInputCallback& callback)
    {
        keys = &callback;
        return std::make_unique<KeyboardInput>();
    };
    controller->openMidiInputs ({{"stage-keys", "Stage Keys", true, 1, {}}});
    ASSERT_NE (keys, nullptr);

    int picked = -1;
    NoteSelector::Options options;
    options.scheduleAfterDelay = [] (int, std::function<void()> task) { task(); };
    auto picker = std::make_unique<NoteSelector> (36, [&picked] (int note) { picked = note; }, std::move (options));
    picker->setBounds (100, 100, 420, 160);
    picker->addToDesktop (0);
    picker->setVisible (true);

    keys->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (3, 67, 0.8f));
    keys->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOff (3, 67));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return picked == 67; }, 3000)) << "picked " << picked;
    controller->closeAllInputs();
}
} // namespace
