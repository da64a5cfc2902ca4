// The audio interface's output choices are read once per device: a change of
// the device setup is seen only when the device manager reports it.

#include "app/audio/TestAudioDevice.h"
#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/ShellMaker.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
namespace TH = Virodad::TestHostIo;

class AudioOutputChoices : public VirodadTest::ShellHomeFixture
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
        ShellHomeFixture::TearDown();
    }
    // The settings a user picks; the manager reports the change by a posted message.
    void pickOutputs (int count)
    {
        devices.setCurrentAudioDeviceType (TH::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = TH::testDeviceName;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.outputChannels.setRange (0, count, true);
        ASSERT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
    }
    std::vector<int> firstChannels()
    {
        std::vector<int> out;
        for (const auto& [channel, label] : shell->getAudioInterfaceOutputChoices())
            out.push_back (channel);
        return out;
    }
};
} // namespace

TEST_F (AudioOutputChoices, AreKeptUntilTheDeviceManagerReportsAChange)
{
    // No device: empty, and still empty once a device opens until its change is told.
    devices.closeAudioDevice();
    VirodadTest::pumpMessages (10);
    EXPECT_TRUE (firstChannels().empty());
    pickOutputs (2);
    EXPECT_TRUE (firstChannels().empty());
    VirodadTest::pumpMessages (30);
    EXPECT_EQ (firstChannels(), std::vector<int> ({0}));
    EXPECT_EQ (shell->getAudioInterfaceOutputChoices().front().second, "Out 1/2 (Out 1 / Out 2)");

    // Four outputs: the old list until the change message arrives.
    pickOutputs (4);
    EXPECT_EQ (firstChannels(), std::vector<int> ({0}));
    VirodadTest::pumpMessages (30);
    EXPECT_EQ (firstChannels(), std::vector<int> ({0, 2}));
}
