#include "ShellMaker.h"
#include "browser/TrackPresetManager.h"
#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/TrackPresetSavePopup.h"
#include "shell/AppShell.h"
#include "support/DesktopWindows.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// A track preset keeps the sound of the hosted plug-ins: knobs turned on a
// track's instrument and effect come back when the preset is loaded on
// another track, whether it was saved from the mixer or by a control client.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

constexpr float turnedInstrument = 0.15f;
constexpr float turnedEffect = 0.85f;

MixerPanel* findMixer (juce::Component& root)
{
    if (auto* m = dynamic_cast<MixerPanel*> (&root))
        return m;
    for (auto* child : root.getChildren())
        if (auto* m = findMixer (*child))
            return m;
    return nullptr;
}

TrackPresetSavePopup* findTrackPresetForm()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
            for (auto* child : box->getChildren())
                if (auto* form = dynamic_cast<TrackPresetSavePopup*> (child))
                    return form;
    return nullptr;
}

class HostedTrackPresetShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        Virodad::TrackPresetManager::clearEntryCache();
        engine.prepareToPlay (48000.0, 256);
        const auto path = [] (const char* file) { return juce::File (file).getFullPathName().replace ("\\", "\\\\"); };
        // Written by hand: ids and uids unlike the program's own; the second track starts empty.
        const auto project = home.getChildFile ("hosted-presets.kelv");
        ASSERT_TRUE (project.replaceWithText (
            R"({"version": 1, "global": {"bpm": 120}, "nextTrackId": 610, "nextContentId": 12,
                "tracks": [{"trackId": 507, "type": 0, "name": "Lead", "trackUid": "11223344556677889900aabbccddeeff",
                            "instrumentPluginPath": ")"
            + path (VIRODAD_TEST_VST3_SYNTH) + R"(",
                            "effects": [{"uid": "ee000000000000000000000000000c0d", "name": "Gain",
                                         "pluginPath": ")"
            + path (VIRODAD_TEST_VST3_GAIN) + R"("}]},
                           {"trackId": 93, "type": 0, "name": "Empty", "trackUid": "ffeeddccbbaa00998877665544332211"}],
                "contents": [], "controllerMappings": []})"));
        shell = VirodadTest::makeShell (engine, devices, false, Virodad::GpuStartupOverride::none, {},
                                        project.getFullPathName());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 20000));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return instrumentOf (0) != nullptr && effectOf (0) != nullptr; }, 20000));
        pumpMessages (50);
    }

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        Virodad::TrackPresetManager::clearEntryCache();
        ShellHomeFixture::TearDown();
    }

    juce::AudioPluginInstance* instrumentOf (int index)
    {
        auto* t = engine.getTrack (index);
        return t != nullptr ? t->hostedInstrument : nullptr;
    }

    juce::AudioPluginInstance* effectOf (int index)
    {
        auto* t = engine.getTrack (index);
        return t != nullptr && !t->effectSlots.isEmpty() && t->effectSlots[0] != nullptr ? t->effectSlots[0]->hostedPlugin
                                                                                          : nullptr;
    }

    static void turn (juce::AudioPluginInstance& plugin, float value)
    {
        auto* knob = plugin.getParameters()[0];
        knob->beginChangeGesture();
        knob->setValueNotifyingHost (value);
        knob->endChangeGesture();
    }

    void turnTheFirstTracksKnobs()
    {
        turn (*instrumentOf (0), turnedInstrument);
        turn (*effectOf (0), turnedEffect);
        pumpMessages (20);
    }

    void expectLoadsWithItsSoundOntoTheSecondTrack (const juce::File& preset)
    {
        ASSERT_TRUE (preset.existsAsFile()) << preset.getFullPathName();
        juce::var params (new juce::DynamicObject());
        params.getDynamicObject()->setProperty ("trackId", 93);
        params.getDynamicObject()->setProperty ("path", preset.getFullPathName());
        const auto loaded = shell->executeControlCommand ("track.preset.load", params);
        ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return instrumentOf (1) != nullptr && effectOf (1) != nullptr; }, 20000));
        pumpMessages (50);
        EXPECT_NEAR (instrumentOf (1)->getParameters()[0]->getValue(), turnedInstrument, 1.0e-4);
        EXPECT_NEAR (effectOf (1)->getParameters()[0]->getValue(), turnedEffect, 1.0e-4);
        // The source track keeps its own sound.
        EXPECT_NEAR (effectOf (0)->getParameters()[0]->getValue(), turnedEffect, 1.0e-4);
    }
};

TEST_F (HostedTrackPresetShell, APresetSavedFromTheMixerBringsBackTheHostedPluginsSettings)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    turnTheFirstTracksKnobs();
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    auto* mixer = findMixer (*shell);
    ASSERT_NE (mixer, nullptr);

    mixer->applyChannelChoice (0, 507, 20, {200, 200, 1, 1});
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() != nullptr; }));
    auto* form = findTrackPresetForm();
    form->nameEditor.setText ("Turned Lead");
    form->submit();
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() == nullptr; }));

    expectLoadsWithItsSoundOntoTheSecondTrack (
        Virodad::TrackPresetManager::userPresetFile ("Turned Lead", {}, mixer->trackPresetsFolder));
}

TEST_F (HostedTrackPresetShell, APresetSavedByAControlClientBringsBackTheHostedPluginsSettings)
{
    turnTheFirstTracksKnobs();
    const auto saved =
        shell->executeControlCommand ("track.preset.save", juce::JSON::parse (R"({"trackId": 507, "name": "Remote Lead"})"));
    ASSERT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
    expectLoadsWithItsSoundOntoTheSecondTrack (juce::File (saved["data"]["path"].toString()));
}
} // namespace
