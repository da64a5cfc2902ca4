// A change of the audio device reaches the engine through the shell's one
// handler: the input table of the new device, the listen mask cut to its
// inputs, the trims stored for it, and the end of audio safe mode.

#include "app/audio/StartupMarkers.h"
#include "app/audio/TestAudioDevice.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
namespace TH = Virodad::TestHostIo;

class AudioDeviceChange : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;
    std::shared_ptr<TH::AudioBus> bus = std::make_shared<TH::AudioBus>();

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        bus->configure (48000.0, 128, 2, 2);
        devices.addAudioDeviceType (std::make_unique<TH::AudioIODeviceType> (bus));
        shell = VirodadTest::makeShell (engine, devices, true);
    }
    void TearDown() override
    {
        shell.reset();
        devices.closeAudioDevice();
        Virodad::audioSafeModeActive = false;
        ShellHomeFixture::TearDown();
    }
    void open (int firstInput, int inputCount)
    {
        devices.setCurrentAudioDeviceType (TH::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = TH::testDeviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 128;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (firstInput, inputCount, true);
        setup.outputChannels.setRange (0, 2, true);
        ASSERT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
        VirodadTest::pumpMessages (30);
    }
};
} // namespace

TEST_F (AudioDeviceChange, TheNewDevicesInputsReachTheEngine)
{
    shell->settingsValues().inputChannels.push_back ({TH::testDeviceName, "In 2", "", 3.0, 0});
    engine.publishInputListenMask (0xfu); // inputs the new device does not have are listened to

    open (0, 2);
    EXPECT_EQ (engine.inputChannelTable.names, juce::StringArray ({"In 1", "In 2"}));
    EXPECT_EQ (engine.inputChannelTable.channels, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ (engine.inputListenMask.load(), 0x3u);
    EXPECT_FLOAT_EQ (engine.inputTrimDb[1].load(), 3.0f);

    // Only the second input active: it is the first the render sees.
    engine.publishInputTrimDb (0, 0.0f);
    open (1, 1);
    EXPECT_EQ (engine.inputChannelTable.names, juce::StringArray ({"In 2"}));
    EXPECT_EQ (engine.inputChannelTable.channels, (std::vector<int32_t>{0}));
    EXPECT_EQ (engine.inputListenMask.load(), 0x1u);
    EXPECT_FLOAT_EQ (engine.inputTrimDb[0].load(), 3.0f);

    devices.closeAudioDevice();
    shell->handleAudioDeviceChanged();
    EXPECT_TRUE (engine.inputChannelTable.names.isEmpty());
    EXPECT_EQ (engine.inputListenMask.load(), 0u);
}

TEST_F (AudioDeviceChange, AnOpenedDeviceEndsAudioSafeMode)
{
    const auto marker = Virodad::audioSafeModeMarkerFile();
    marker.getParentDirectory().createDirectory();
    ASSERT_TRUE (marker.replaceWithText ("open"));
    Virodad::audioSafeModeActive = true;
    shell->handleAudioDeviceChanged(); // no device yet
    devices.sendSynchronousChangeMessage();
    EXPECT_TRUE (Virodad::audioSafeModeActive.load());
    EXPECT_TRUE (marker.existsAsFile());

    open (0, 2);
    EXPECT_FALSE (Virodad::audioSafeModeActive.load());
    EXPECT_FALSE (marker.existsAsFile());
}

// The open device's latencies are stored in the engine at each change (the
// test device reports its buffer size for both), and 0 once it is closed.
TEST_F (AudioDeviceChange, TheDevicesLatenciesAreStoredInTheEngine)
{
    open (0, 2);
    EXPECT_EQ (engine.deviceInputLatencySamples.load(), 128);
    EXPECT_EQ (engine.deviceOutputLatencySamples.load(), 128);

    devices.closeAudioDevice();
    shell->handleAudioDeviceChanged();
    EXPECT_EQ (engine.deviceInputLatencySamples.load(), 0);
    EXPECT_EQ (engine.deviceOutputLatencySamples.load(), 0);
}
