// The audio input menu of a track in the running window, on the test sound
// card: an input that carries sound is marked "(Has signal)", and the pair of
// an active channel names its inactive half as the user named it.

#include "app/audio/AudioDeviceStartup.h"
#include "app/audio/TestAudioDevice.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// The track listens in mono to channel index 1, the second input, which is the one the first test
// leaves switched on.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Inputs", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 20, "nextTrackId": 19,
  "tracks": [{"trackId": 17, "index": 0, "type": 1, "name": "Voice", "audioInputChannelIndex": 1,
              "audioInputStereo": false, "contentIds": []}],
  "contents": []
})";

// Runs the window on the test sound card. The audio result owns the device manager, the player
// feeds the engine from it, and the base fixture works with a plain pointer to the same manager.
class AudioInputMenuSignal : public VirodadTest::ProjectWindowFixture
{
protected:
    juce::AudioProcessorPlayer player;
    Virodad::AudioDeviceStartupResult audio;
    bool fakeAudioBefore = false;

    void SetUp() override
    {
        // The earlier setting is kept and put back in TearDown, so tests that run afterwards find
        // the switch as it was.
        fakeAudioBefore = Virodad::TestHostIo::isFakeAudioEnabled();
        Virodad::TestHostIo::setFakeAudioEnabled (true);
        audio = Virodad::startAudioDevice (true, player);
        ASSERT_NE (audio.deviceManager, nullptr);
        player.setProcessor (&engine);
        // This pointer has to be set before openWindow, so that the window is built on the started
        // device and not on a manager without one.
        deviceManager = audio.deviceManager.get();
        ASSERT_TRUE (openWindow (project));
        ASSERT_TRUE (ok (run ("test.audio.reset")));
    }
    void TearDown() override
    {
        // The window closes while the device manager still exists. After that the callback is
        // removed and the device closed before the player drops the engine, so no audio block can
        // reach a processor that is going away.
        ProjectWindowFixture::TearDown();
        audio.deviceManager->removeAudioCallback (&player);
        audio.deviceManager->closeAudioDevice();
        player.setProcessor (nullptr);
        Virodad::TestHostIo::setFakeAudioEnabled (fakeAudioBefore);
    }
    juce::var run (const juce::String& method, const juce::String& params = "{}")
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
    static bool ok (const juce::var& reply) { return static_cast<bool> (reply["ok"]); }
    // Reads the peak of the first open input. The reader returns how many inputs it filled in, and
    // none at all counts as silence, 0.0.
    float inputLevel()
    {
        std::array<float, 32> levels{}, held{};
        std::array<uint8_t, 32> clipped{};
        return engine.meterBank.readInputMeters (levels.data(), held.data(), clipped.data(), 32) > 0 ? levels[0] : 0.0f;
    }
    // Opens the menu, copies its texts, takes a picture and closes it again. The wait for "Auto"
    // is not asserted: if the menu does not come, the returned texts lack the expected entries and
    // the caller's checks report it.
    juce::StringArray menuFor (int track, const juce::String& shot)
    {
        shell->showAudioInputMenu (track, shell->getScreenBounds().withSizeKeepingCentre (20, 20));
        pumpMessagesUntil ([] { return openMenuItem ("Auto") != nullptr; }, 3000);
        auto texts = openMenuTexts();
        if (auto* menu = openMenuWindow ("Auto"))
            screenshotOf (*menu, shot);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);
        return texts;
    }
};

TEST_F (AudioInputMenuSignal, AnInputWithSoundIsMarkedAndAnInactiveHalfKeepsItsName)
{
    ASSERT_GE (deviceManager->getCurrentAudioDevice()->getInputChannelNames().size(), 2);
    // Only the second input is switched on; the first is the user's "Kick mic".
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    deviceManager->getAudioDeviceSetup (setup);
    // With default channels on, JUCE picks the inputs itself and the bits set below would have no
    // effect.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setBit (1);
    // JUCE returns an error text here, and an empty string means the setup was accepted.
    ASSERT_EQ (deviceManager->setAudioDeviceSetup (setup, true), juce::String());
    shell->setAudioInputChannelLabel ("In 1", "Kick mic");
    pumpMessages (20);

    struct Case
    {
        const char* how;
        bool sound;
        const char* pair;
        const char* mono;
    };
    // The order matters: the third case repeats the first after the sine, which shows that the
    // mark goes away again and does not stick to the input.
    const Case cases[] = {
        {"quiet", false, "Kick mic + In 2", "In 2"},
        {"a sine on the second input", true, "Kick mic + In 2  (Has signal)", "In 2  (Has signal)"},
        {"quiet again", false, "Kick mic + In 2", "In 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        // The sine is 20 seconds long and would still be sounding in the next case if it were not
        // cleared here.
        ASSERT_TRUE (ok (run ("test.audio.clearInput")));
        if (c.sound)
        {
            // The card numbers its open inputs: its first is the second channel.
            ASSERT_TRUE (ok (run ("test.audio.pushInputSine", R"({"frequencyHz": 440, "durationSeconds": 20, "gain": 0.5, "channel": 0})")));
            // The menu is opened after the meter has risen, because pushing the sine does not move
            // the reading at once.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return inputLevel() > 0.1f; }, 5000)) << inputLevel();
        }
        else
        {
            // The reading needs time to fall after the sine is cleared; opening the menu earlier
            // could still find the mark.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return inputLevel() <= 0.004f; }, 10000)) << inputLevel();
        }
        const auto texts = menuFor (0, c.sound ? "audio_input_menu_signal" : "audio_input_menu_quiet");
        EXPECT_TRUE (texts.contains (c.pair)) << texts.joinIntoString ("|");
        EXPECT_TRUE (texts.contains (c.mono)) << texts.joinIntoString ("|");
        // contains compares whole entries, so the pair "Kick mic + In 2" does not count as a
        // match.
        EXPECT_FALSE (texts.contains ("Kick mic")) << "the inactive input is no mono choice";
    }
}

TEST_F (AudioInputMenuSignal, WithDefaultChannelsOnlyTheOpenedInputsAreOffered)
{
    ASSERT_GE (deviceManager->getCurrentAudioDevice()->getInputChannelNames().size(), 2);
    // One input asked for, then the default channels: the card opens its first input only.
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    deviceManager->getAudioDeviceSetup (setup);
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setBit (0);
    ASSERT_EQ (deviceManager->setAudioDeviceSetup (setup, true), juce::String());
    setup.useDefaultInputChannels = true;
    ASSERT_EQ (deviceManager->setAudioDeviceSetup (setup, true), juce::String());
    // The call above does not write into this struct, so the setup is read back to see which
    // inputs the manager really opened.
    deviceManager->getAudioDeviceSetup (setup);
    ASSERT_TRUE (setup.useDefaultInputChannels);
    ASSERT_TRUE (setup.inputChannels[0]);
    ASSERT_FALSE (setup.inputChannels[1]);
    pumpMessages (20);

    const auto texts = menuFor (0, "audio_input_menu_default_channels");
    EXPECT_TRUE (texts.contains ("In 1 + In 2")) << texts.joinIntoString ("|");
    EXPECT_TRUE (texts.contains ("In 1")) << texts.joinIntoString ("|");
    // "In 2" may appear as half of the pair, as checked above, but not as an entry of its own.
    EXPECT_FALSE (texts.contains ("In 2")) << "an input the card did not open is no mono choice: " << texts.joinIntoString ("|");
}
} // namespace
