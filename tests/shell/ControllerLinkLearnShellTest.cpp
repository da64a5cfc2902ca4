// The "Controller Mapping" window of a rack knob in the running window, over a
// project written here: with Learn on, the next controller a MIDI input sends
// is captured with its device and channel, later ones move the preview, a
// sidechain link offers the project's tracks, and a shortcut link takes the
// key combination pressed in the window.

#include "shell/MidiController.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/ControllerLinkDialog.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using MappedControlHelpers::ControllerLinkDialogMockup;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Links", "global": {"bpm": 110.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 90, "nextTrackId": 80,
  "tracks": [
    {"trackId": 77, "trackUid": "u-lead", "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub"},
    {"trackId": 41, "trackUid": "u-two", "index": 1, "type": 1, "name": ""}],
  "contents": []
})";

class ControllerLinkLearn : public VirodadTest::ProjectWindowFixture
{
protected:
    void TearDown() override
    {
        // The dialog's window owns itself: it goes with its Close button.
        if (auto* dialog = ControllerLinkDialogMockup::instance())
            click (dialog->closeButton);
        pumpMessages (10);
        ProjectWindowFixture::TearDown();
    }

    // As a MIDI input delivers: on its own thread, with its name and port.
    void sendFromDevice (const juce::MidiMessage& message, const juce::String& device, int port)
    {
        auto* controller = shell->getMidiController();
        ASSERT_NE (controller, nullptr);
        std::thread input ([&] { controller->onMessageFromDevice (message, device, port); });
        input.join();
    }

    ControllerLinkDialogMockup* openDialogOfInstrumentKnob()
    {
        shell->selectTrack (0);
        if (!shell->selectBottomTabByName ("Rack"))
            return nullptr;
        MappedKnob* knob = nullptr;
        if (!pumpMessagesUntil ([&] {
                knob = find<MappedKnob> ([] (MappedKnob& k) { return k.getControllerTargetId().startsWith ("instrument"); });
                return knob != nullptr;
            }, 5000))
            return nullptr;
        clickAt (*knob, knob->getLocalBounds().getCentre().toFloat(), {}, juce::ModifierKeys::rightButtonModifier);
        if (!pumpMessagesUntil ([] { return openMenuItem ("Link to controller...") != nullptr; }, 3000)
            || !chooseOpenMenuItem ("Link to controller..."))
            return nullptr;
        pumpMessagesUntil ([] {
            auto* d = ControllerLinkDialogMockup::instance();
            return d != nullptr && d->isShowing();
        }, 3000);
        return ControllerLinkDialogMockup::instance();
    }
};

TEST_F (ControllerLinkLearn, LearnCapturesTheNextControllerOfAnInputAndTheTracksAreSources)
{
    ASSERT_TRUE (openWindow (project));
    auto* dialog = openDialogOfInstrumentKnob();
    ASSERT_NE (dialog, nullptr) << "the dialog did not open";
    MappedKnob* knob = find<MappedKnob> ([] (MappedKnob& k) { return k.getControllerTargetId().startsWith ("instrument"); });
    ASSERT_NE (knob, nullptr);

    click (dialog->learnButton);
    ASSERT_TRUE (dialog->isLearning());
    sendFromDevice (juce::MidiMessage::controllerEvent (3, 74, 20), "Keys", 2);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !dialog->isLearning(); }, 3000)) << dialog->statusLabel.getText();
    EXPECT_EQ (dialog->statusLabel.getText(), "Captured CC74 on channel 3");
    EXPECT_EQ (dialog->inputBox.getText(), "Keys [P2]");
    EXPECT_EQ (dialog->channelBox.getSelectedId(), 4);
    EXPECT_EQ (dialog->ccEditor.getEditor().getText(), "74");
    // The control took the learned link at once.
    ASSERT_EQ (knob->getLinks().size(), 1u);
    EXPECT_EQ (knob->getLinks()[0].ccNumber, "74");
    EXPECT_EQ (knob->getLinks()[0].midiChannel, 4);

    // Later moves of that controller, on any channel, drive the preview and the row's lamp.
    // The lamp shows a CC of the last 200 ms: sent again until a clock tick sees one (a loaded machine ticks late).
    bool lit = false;
    for (int i = 0; i < 20 && !lit; ++i)
    {
        sendFromDevice (juce::MidiMessage::controllerEvent (9, 74, 127), "Keys", 2);
        lit = pumpMessagesUntil ([&] { return dialog->preview.hasInput && dialog->isActivityLampLit (0); }, 150);
    }
    ASSERT_TRUE (lit) << "the row's lamp never lit";
    EXPECT_NEAR (dialog->preview.inputValue, 1.0f, 1.0e-6f);
    EXPECT_EQ (dialog->ccEditor.getEditor().getText(), "74") << "learning had stopped";
    screenshotOf (*dialog->getTopLevelComponent(), "controller_link_learned");

    // A sidechain link lists the project's tracks, an unnamed one by number.
    dialog->typeBox.setSelectedId (3, juce::sendNotificationSync);
    ASSERT_TRUE (dialog->trackBox.isVisible());
    juce::StringArray sources;
    for (int i = 0; i < dialog->trackBox.getNumItems(); ++i)
        sources.add (dialog->trackBox.getItemText (i) + "=" + juce::String (dialog->trackBox.getItemId (i)));
    EXPECT_EQ (sources.joinIntoString (","), "(None)=1,Lead=2,Track 2=3");
}

TEST_F (ControllerLinkLearn, LearnTakesAKeyCombinationPressedInTheWindow)
{
    ASSERT_TRUE (openWindow (project));
    auto* dialog = openDialogOfInstrumentKnob();
    ASSERT_NE (dialog, nullptr) << "the dialog did not open";
    dialog->typeBox.setSelectedId (2, juce::sendNotificationSync); // Keyboard Shortcut
    click (dialog->learnButton);
    ASSERT_TRUE (dialog->isLearning());
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    const juce::KeyPress combination ('L', mods, 0);
    juce::ModifierKeys::currentModifiers = mods;
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (combination);
    juce::ModifierKeys::currentModifiers = {};
    pumpMessages (5);
    EXPECT_EQ (dialog->statusLabel.getText(), "Captured shortcut: " + combination.getTextDescription());
    EXPECT_EQ (dialog->shortcutEditor.getText(), combination.getTextDescription());
    EXPECT_FALSE (dialog->isLearning());
}
} // namespace
