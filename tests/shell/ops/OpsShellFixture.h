#pragma once

// A shell as the main window makes it in test mode, in a home of its own,
// with a helper that adds a track and waits for the engine to have it.

#include "app/audio/TestAudioDevice.h"
#include "shell/AppShell.h"
#include "shell/ShellFakes.h"
#include "shell/ShellMaker.h"
#include "store/actions/TrackActions.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace VirodadTest
{
class OpsShellFixture : public ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        shell = makeShell (engine, devices, true);
    }
    void TearDown() override
    {
        shell.reset();
        ShellHomeFixture::TearDown();
    }
    // The test sound card opened with two inputs and two outputs, as a user picks it.
    void openTestSoundCard (const std::shared_ptr<Virodad::TestHostIo::AudioBus>& bus)
    {
        bus->configure (48000.0, 128, 2, 2);
        devices.addAudioDeviceType (std::make_unique<Virodad::TestHostIo::AudioIODeviceType> (bus));
        devices.setCurrentAudioDeviceType (Virodad::TestHostIo::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = Virodad::TestHostIo::testDeviceName;
        setup.useDefaultInputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
        pumpMessages (20);
    }
    int addTrack (VirodadStore::TrackState::Type type)
    {
        VirodadStore::AddTrackAction add;
        add.trackType = (int)type;
        add.insertIndex = -1;
        add.undo = VirodadStore::makeActionUndoInfo ("Add track", true, false);
        shell->getStore().dispatch (add);
        const int index = (int)shell->getStore().getState().tracks.size() - 1;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return engine.getTrack (index) != nullptr; }, 2000));
        return index;
    }
};
} // namespace VirodadTest
