// Monitoring a surround master "Discrete" in the running window: a device
// opened with fewer outputs than the layout has channels is asked for one
// output per channel; the folded and binaural modes leave it as it is.

#include "app/audio/TestAudioDevice.h"
#include "shell/ProjectWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
namespace TH = Virodad::TestHostIo;
using VirodadTest::pumpMessages;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Room", "global": {"bpm": 92.0, "beatsPerBar": 4, "beatUnit": 4, "masterLayout": 2},
  "nextContentId": 31, "nextTrackId": 66,
  "tracks": [{"trackId": 65, "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub",
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

class DiscreteMonitoring : public VirodadTest::ProjectWindowFixture
{
protected:
    std::shared_ptr<TH::AudioBus> bus = std::make_shared<TH::AudioBus>();

    void SetUp() override
    {
        // An eight-output card the user opened for stereo.
        bus->configure (48000.0, 256, 0, 8);
        devices.addAudioDeviceType (std::make_unique<TH::AudioIODeviceType> (bus));
        devices.setCurrentAudioDeviceType (TH::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = TH::testDeviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.outputChannels.setRange (0, 2, true);
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
        ASSERT_TRUE (openWindow (project));
        ASSERT_EQ (shell->getStore().getState().project.masterLayout, 2) << "not a 7.1 project";
    }
    int activeOutputs()
    {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 0;
    }
};

TEST_F (DiscreteMonitoring, ASevenOneMasterAsksAStereoOpenedCardForEightOutputs)
{
    struct Case
    {
        const char* mode;
        int index, outputs;
    };
    const Case cases[] = {{"StereoFold", 2, 2}, {"Binaural", 1, 2}, {"Discrete", 0, 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        shell->setSurroundMonitorMode (c.index, true);
        pumpMessages (5);
        EXPECT_EQ (activeOutputs(), c.outputs);
    }
}
} // namespace
