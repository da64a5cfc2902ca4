// Play pressed in the running window when no audio output is open: the
// transport does not pretend to run, a notice says what is missing and leads
// to Audio Settings, which lists the device types this platform has.

#include "app/audio/AudioDeviceStartup.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
#include "remote/tutorial/TutorialPlayer.h"
#include "widgets/DialogTestWindows.h"
#include "widgets/ThemedDialogContents.h"

#include <gtest/gtest.h>

namespace
{
using OkCancel = Virodad::ThemedDialog::detail::OkCancelDialogContent;
using VirodadTest::pumpMessagesUntil;

class PlayWithoutOutput : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::AudioProcessorPlayer player;
    Virodad::AudioDeviceStartupResult audio;

    void SetUp() override
    {
        // The start-up a user gets on a machine where no device opens.
        setenv ("VIRODAD_NO_AUDIO_DEVICE", "1", 1);
        audio = Virodad::startAudioDevice (false, player);
        unsetenv ("VIRODAD_NO_AUDIO_DEVICE");
        ASSERT_NE (audio.deviceManager, nullptr);
        deviceManager = audio.deviceManager.get();
        ASSERT_TRUE (openWindow ({}, false));
        VirodadTest::pumpMessages (30); // the deferred start-up step and its dialogs
        DialogTest::closeAll();
    }
    void TearDown() override
    {
        DialogTest::closeAll();
        ProjectWindowFixture::TearDown();
        audio.deviceManager->removeAudioCallback (&player);
    }
};

TEST_F (PlayWithoutOutput, PlaySaysTheOutputIsMissingAndLeadsToAudioSettingsWithThisPlatformsTypes)
{
    ASSERT_EQ (deviceManager->getCurrentAudioDevice(), nullptr);
    screenshot ("play_without_output_before");
    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([] { return DialogTest::lastOpened<OkCancel>() != nullptr; }, 3000));
    auto* notice = DialogTest::lastOpened<OkCancel>();
    EXPECT_EQ (notice->findParentComponentOfClass<juce::DialogWindow>()->getName(), "No audio output");
    EXPECT_TRUE (notice->message.getText().startsWith ("Playback cannot start: no audio output device is open."))
        << notice->message.getText();
    EXPECT_EQ (notice->okButton.getButtonText(), "Audio Settings");
    EXPECT_EQ (notice->cancelButton.getButtonText(), "Close");
    EXPECT_FALSE (engine.playing.load());
    EXPECT_FALSE (shell->getStore().getState().transport.playing) << "nothing pretends to play";
    screenshot ("play_without_output_after");
    screenshotOf (*notice->findParentComponentOfClass<juce::DialogWindow>(), "play_without_output_notice");

    // Space asks the same way.
    DialogTest::closeAll();
    key (juce::KeyPress::spaceKey);
    ASSERT_TRUE (pumpMessagesUntil ([] { return DialogTest::lastOpened<OkCancel>() != nullptr; }, 3000));
    EXPECT_FALSE (shell->getStore().getState().transport.playing);

    // The notice's button opens Audio Settings, where the types are this platform's own.
    click (DialogTest::lastOpened<OkCancel>()->okButton);
    ASSERT_TRUE (pumpMessagesUntil ([] {
        for (auto* w : DialogTest::openDialogs())
            if (w->getName() == "Audio Settings")
                return true;
        return false;
    }, 3000));
    juce::StringArray types;
    for (auto* w : DialogTest::openDialogs())
        if (w->getName() == "Audio Settings")
        {
            screenshotOf (*w, "audio_settings_types");
            std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
            {
                if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
                    for (int i = 0; i < box->getNumItems(); ++i)
                        types.add (box->getItemText (i));
                for (auto* child : c.getChildren())
                    walk (*child);
            };
            walk (*w);
        }
    EXPECT_TRUE (types.contains ("ALSA")) << types.joinIntoString ("|");
    for (const auto* windowsName : {"Windows Audio", "ASIO", "DirectSound"})
        EXPECT_FALSE (types.contains (windowsName)) << windowsName;
}

// Led there by the notice, Audio Settings shows the device type the program
// opens first, with its output and input rows, before anything is picked.
TEST_F (PlayWithoutOutput, AudioSettingsFromTheNoticeShowsATypeAndItsDeviceRowsAtOnce)
{
    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([] { return DialogTest::lastOpened<OkCancel>() != nullptr; }, 3000));
    click (DialogTest::lastOpened<OkCancel>()->okButton);
    juce::DialogWindow* settings = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        for (auto* w : DialogTest::openDialogs())
            if (w->getName() == "Audio Settings")
                settings = w;
        return settings != nullptr;
    }, 3000));
    VirodadTest::pumpMessages (10);
    screenshotOf (*settings, "audio_settings_without_device");

    juce::ComboBox* typeBox = nullptr;
    juce::StringArray labels;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box->indexOfItemId (1) >= 0
                                                           && box->getItemText (0) == deviceManager->getAvailableDeviceTypes()[0]->getTypeName())
            typeBox = box;
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->isShowing())
            labels.add (label->getText());
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (*settings);
    ASSERT_NE (typeBox, nullptr);
    EXPECT_EQ (typeBox->getText(), deviceManager->getAvailableDeviceTypes()[0]->getTypeName())
        << "the first type, as none has a device here";
    EXPECT_TRUE (labels.contains ("Output:")) << labels.joinIntoString ("|");
    EXPECT_TRUE (labels.contains ("Input:")) << labels.joinIntoString ("|");
}
// A lesson's Play step says the same when no output is open, and the song
// stays stopped rather than pretending to run in silence.
TEST_F (PlayWithoutOutput, ALessonsPlayStepGivesTheSameNotice)
{
    auto& player = shell->getTutorialPlayer();
    player.speed = 20.0;
    shell->startTutorialByName ("Instruments: Terrain");
    ASSERT_TRUE (shell->tutorialRunning.load());
    ASSERT_TRUE (pumpMessagesUntil ([] { return DialogTest::lastOpened<OkCancel>() != nullptr; }, 20000))
        << "no notice from the lesson's Play";
    auto* notice = DialogTest::lastOpened<OkCancel>();
    EXPECT_EQ (notice->findParentComponentOfClass<juce::DialogWindow>()->getName(), "No audio output");
    EXPECT_FALSE (shell->getStore().getState().transport.playing);
    shell->stopTutorial();
    VirodadTest::pumpMessages (20);
}
} // namespace
