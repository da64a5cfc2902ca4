#include "MixerTestSupport.h"
#include "app/audio/TestAudioDevice.h"
#include "mixer/inputs/InputsPanel.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace TH = Virodad::TestHostIo;
namespace S = VirodadStore;
using MixerTest::Rig;

namespace
{
// The engine playing on the test audio device with its two inputs active.
struct DeviceRig : Rig
{
    DeviceRig() : Rig (3)
    {
        bus->configure (48000.0, 128, 2, 2);
        devices.addAudioDeviceType (std::make_unique<TH::AudioIODeviceType> (bus));
        devices.setCurrentAudioDeviceType (TH::testTypeName, true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = TH::testDeviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 128;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        devices.setAudioDeviceSetup (setup, true);
        player.setProcessor (&engine);
        devices.addAudioCallback (&player);
    }
    ~DeviceRig()
    {
        devices.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        devices.closeAudioDevice();
    }

    std::shared_ptr<TH::AudioBus> bus = std::make_shared<TH::AudioBus>();
    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
};
} // namespace

TEST (InputsPanelTest, WithoutADeviceThereAreNoStrips)
{
    Rig rig;
    juce::AudioDeviceManager devices;
    InputsPanel panel (rig.engine, rig.store, rig.palette, devices);
    EXPECT_EQ (panel.getDeviceLine(), "No audio device   .   0 inputs");
    EXPECT_TRUE (panel.getStripLayouts().empty());
}

TEST (InputsPanelTest, ActiveInputsOfTheTestDeviceWithMetersTrimsMonitoringAndTracks)
{
    DeviceRig rig;
    ASSERT_NE (rig.devices.getCurrentAudioDevice(), nullptr);
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (800, 400);
    const auto& strips = panel.getStripLayouts();
    ASSERT_EQ (strips.size(), 2u);
    EXPECT_EQ (strips[0].input.channel, 0);
    EXPECT_EQ (strips[1].input.name, "In 2");
    EXPECT_EQ (strips[1].input.engineIndex, 1);
    EXPECT_TRUE (panel.getDeviceLine().endsWith ("2 inputs")) << panel.getDeviceLine();
    ASSERT_NE (panel.findTrimControl (1), nullptr);
    EXPECT_EQ (panel.findTrimControl (1)->getControllerTargetId(), "inputs/1/trim");

    // Trims are clamped and reach the engine; a drag reports one final change.
    juce::Array<float> finals;
    panel.onTrimChanged = [&finals] (const juce::String&, float db, bool final) {
        if (final)
            finals.add (db);
    };
    panel.setInputTrim (1, 40.0f, false);
    EXPECT_FLOAT_EQ (rig.engine.inputTrimDb[1].load(), 24.0f);
    auto& canvas = panel.getCanvas();
    const auto trim = strips[0].trimArea;
    const auto start = trim.getCentre().toFloat();
    canvas.mouseDown (VirodadTest::mouseEventOn (canvas, start, juce::ModifierKeys::leftButtonModifier));
    canvas.mouseDrag (VirodadTest::dragEventOn (canvas, start, start.translated (0, -10), juce::ModifierKeys::leftButtonModifier));
    canvas.mouseUp (VirodadTest::mouseEventOn (canvas, start.translated (0, -10)));
    EXPECT_GT (rig.engine.inputTrimDb[0].load(), 0.0f);
    EXPECT_EQ (finals.size(), 1);

    // MON toggles the input's listen bit.
    canvas.mouseUp (VirodadTest::mouseEventOn (canvas, strips[1].monitorButton.getCentre().toFloat()));
    EXPECT_EQ (rig.engine.inputListenMask.load(), 2u);

    // An armed audio track on input 2 shows as a chip there.
    rig.store.dispatch (S::SetTrackAudioInputChannelAction{2, 1, false, S::makeActionUndoInfo ("x", false, false)});
    auto state = rig.state();
    state.tracks[2].type = S::TrackState::Type::Audio;
    state.tracks[2].armed = true;
    rig.store.replaceState (state, false);
    panel.clockTick();
    ASSERT_EQ (panel.getStripLayouts()[1].trackChips.size(), 1u);
    EXPECT_EQ (panel.getStripLayouts()[1].trackChips[0].second, 2);
    int clicked = -1;
    panel.onTrackClicked = [&clicked] (int t) { clicked = t; };
    canvas.mouseUp (VirodadTest::mouseEventOn (canvas, panel.getStripLayouts()[1].trackChips[0].first.getCentre().toFloat()));
    EXPECT_EQ (clicked, 2);

    // The live input's level reaches the meter.
    rig.bus->pushInputSine (440.0, 1.0, 0.5f, 0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        panel.clockTick();
        float levels[32] = {}, held[32] = {};
        uint8_t clip[32] = {};
        const int n = rig.engine.meterBank.readInputMeters (levels, held, clip, 32);
        return n >= 1 && held[0] > 0.1f;
    }, 5000));

    const auto menu = panel.makeCreateTrackMenu (0);
    EXPECT_EQ (menu.getNumItems(), 2);
}

TEST (InputsPanelTest, GoldenOfTwoInputStrips)
{
    DeviceRig rig;
    InputsPanel panel (rig.engine, rig.store, rig.palette, rig.devices);
    panel.setSize (420, 330);
    auto state = rig.state();
    state.tracks[1].type = S::TrackState::Type::Audio;
    state.tracks[1].name = "Guitar";
    state.tracks[1].armed = true;
    state.tracks[1].audioInputChannelIndex = 0;
    state.tracks[1].audioInputStereo = false;
    rig.store.replaceState (state, false);
    panel.setInputTrim (0, 6.0f, true);
    rig.engine.publishInputListenMask (2u);
    panel.clockTick();
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
    EXPECT_TRUE (VirodadTest::matchesGolden (image, juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/mixer/golden/input_strips.png")));
    panel.setInputTrim (0, 0.0f, true);
}
