/*
 * Runs a whole shell on a hand-written project of two tracks, the first with a VST3 synth and a
 * VST3 effect, the second empty. The set-up opens the project and waits until both plug-ins exist.
 * The tests then save the first track as a preset, or write a preset file by hand, and load it
 * onto the second track by control command. Results are read from the engine's tracks and from the
 * store's state. Plug-ins appear while messages are pumped, so a load is followed by a wait before
 * the plug-ins are read.
 */
#include "ShellMaker.h"
#include "browser/TrackPresetManager.h"
#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "mixer/panel/MixerPanel.h"
#include "mixer/panel/TrackPresetSavePopup.h"
#include "shell/AppShell.h"
#include "shell/ShellTabStrip.h"
#include "app/StartupOptions.h"
#include "store/StateStore.h"
#include "engine/HostAudioProcessor.h"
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

// The two values differ, so a preset that gave the effect's state to the instrument would fail.
// They prove something only while neither is the value a freshly loaded plug-in starts with.
constexpr float turnedInstrument = 0.15f;
constexpr float turnedEffect = 0.85f;

// Searches depth first, the root itself included, and returns the first match, or null when the
// tree holds none.
MixerPanel* findMixer (juce::Component& root)
{
    if (auto* m = dynamic_cast<MixerPanel*> (&root))
        return m;
    for (auto* child : root.getChildren())
        if (auto* m = findMixer (*child))
            return m;
    return nullptr;
}

// The save form sits in a call-out box on the desktop, so the search goes through the desktop's
// windows instead of the shell's children. The tests use a null result as the sign that the form
// has closed.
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
    // The shell is built on the engine and the device manager, so both are declared before it and
    // outlive it.
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void SetUp() override
    {
        ShellHomeFixture::SetUp();
        // The cache is cleared through a static call and does not belong to this fixture's
        // objects. Clearing it here and in the tear-down keeps one test's entries from reaching
        // the next.
        Virodad::TrackPresetManager::clearEntryCache();
        engine.prepareToPlay (48000.0, 256);
        // The path goes into a JSON string, where a backslash must be doubled: C:\a is written as
        // C:\\a and parses back to C:\a.
        const auto path = [] (const char* file) { return juce::File (file).getFullPathName().replace ("\\", "\\\\"); };
        // Written by hand: ids and uids unlike the program's own; the second track starts empty.
        const auto project = home.getChildFile ("hosted-presets.kelv");
        // The track ids do not follow the order of the tracks: 507 is at index 0 and 93 at index
        // 1. A mix-up of id and index therefore shows.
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
        // A file path in the store does not yet mean that the plug-ins exist, so they get a wait
        // of their own. The tests dereference both without a check.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return instrumentOf (0) != nullptr && effectOf (0) != nullptr; }, 20000));
        pumpMessages (50);
    }

    void TearDown() override
    {
        // The shell goes first, and the pump lets messages still queued run while the engine and
        // the device manager are alive.
        shell.reset();
        pumpMessages (20);
        Virodad::TrackPresetManager::clearEntryCache();
        ShellHomeFixture::TearDown();
    }

    // Null stands both for a missing track and for an instrument not hosted yet, so the waits can
    // poll this at any time.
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

    // Moves the first parameter as a user's drag would, within a begin and end gesture that must
    // stay paired. The value is on the normalised scale from 0 to 1.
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
        // Lets messages caused by the turned knobs run before a test saves the preset.
        pumpMessages (20);
    }

    void expectLoadsWithItsSoundOntoTheSecondTrack (const juce::File& preset)
    {
        ASSERT_TRUE (preset.existsAsFile()) << preset.getFullPathName();
        juce::var params (new juce::DynamicObject());
        // The command addresses the track by its id, 93; the checks below reach the same track by
        // its index, 1.
        params.getDynamicObject()->setProperty ("trackId", 93);
        params.getDynamicObject()->setProperty ("path", preset.getFullPathName());
        const auto loaded = shell->executeControlCommand ("track.preset.load", params);
        ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
        // An "ok" reply is not taken as the end of the load: the plug-ins are polled until both
        // exist.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return instrumentOf (1) != nullptr && effectOf (1) != nullptr; }, 20000));
        pumpMessages (50);
        // The value has passed through the plug-in's saved state, so a small rounding error is
        // allowed: 0.1499 to 0.1501 passes for 0.15.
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
    // The tab is found by its name, so its position in the strip may change.
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    auto* mixer = findMixer (*shell);
    ASSERT_NE (mixer, nullptr);

    // Applies the choice directly, without opening a menu. 0 and 507 are the first track's index
    // and id; the form appearing shows that the choice took effect.
    mixer->applyChannelChoice (0, 507, 20, {200, 200, 1, 1});
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() != nullptr; }));
    auto* form = findTrackPresetForm();
    form->nameEditor.setText ("Turned Lead");
    form->submit();
    // The form is gone after this wait, so its pointer must not be used again. The preset file is
    // looked up after the form has closed.
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() == nullptr; }));

    expectLoadsWithItsSoundOntoTheSecondTrack (
        Virodad::TrackPresetManager::userPresetFile ("Turned Lead", {}, mixer->trackPresetsFolder));
}

// The preset holds what the engine plays, read from the engine's track: the
// track kind by name, the hosted instrument's and effect's descriptions and a
// "plugins" section last; none of the store's own bookkeeping.
TEST_F (HostedTrackPresetShell, APresetSavedFromTheMixerHoldsTheEnginesSnapshotOfTheTrack)
{
    ASSERT_TRUE (VirodadTest::prepareDesktopForWindows());
    turnTheFirstTracksKnobs();
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Mixer"));
    auto* mixer = findMixer (*shell);
    ASSERT_NE (mixer, nullptr);
    mixer->applyChannelChoice (0, 507, 20, {200, 200, 1, 1});
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() != nullptr; }));
    findTrackPresetForm()->nameEditor.setText ("Snapshot Lead");
    findTrackPresetForm()->submit();
    ASSERT_TRUE (pumpMessagesUntil ([] { return findTrackPresetForm() == nullptr; }));

    const auto file = Virodad::TrackPresetManager::userPresetFile ("Snapshot Lead", {}, mixer->trackPresetsFolder);
    ASSERT_TRUE (file.existsAsFile());
    const auto track = juce::JSON::parse (file.loadFileAsString())["track"];
    // The property list is read through the dynamic object below, which is null for anything but
    // an object.
    ASSERT_TRUE (track.isObject());

    // Properties keep the order they have in the file, so the joined string checks the names,
    // their order and that nothing else was written.
    juce::StringArray keys;
    for (const auto& property : track.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    // Taken out before the comparison, so the test passes with or without this key.
    keys.removeString ("instrumentModulatorSlots");
    // The file writer drops trackUid, mute, solo, contents and automationLanes.
    EXPECT_EQ (keys.joinIntoString (","),
               "type,midiFileName,instrumentName,volume,pan,recordArmed,monitorEnabled,effectChainBypassed,"
               "effectChainOutputGainDb,instrumentOutputGainDb,instrumentOutputPan,instrumentModulatorsPanelOpen,"
               "instrumentDesc,instrumentPluginPath,midiEffects,effects,plugins");
    EXPECT_EQ (track["type"].toString(), "instrument");
    // The key list above shows that midiEffects is present, and a JSON null parses to a void
    // value. An empty array would fail here.
    EXPECT_TRUE (track["midiEffects"].isVoid());
    const auto synth = juce::File (VIRODAD_TEST_VST3_SYNTH).getFullPathName();
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName();
    EXPECT_EQ (track["instrumentDesc"]["identifier"].toString(), synth);
    EXPECT_EQ (track["instrumentPluginPath"].toString(), synth);
    ASSERT_EQ (track["effects"].size(), 1);
    const auto effect = track["effects"][0];
    EXPECT_EQ (effect["uid"].toString(), "ee000000000000000000000000000c0d");
    EXPECT_EQ (effect["desc"]["identifier"].toString(), gain);
    EXPECT_EQ (effect["pluginPath"].toString(), gain);
    EXPECT_TRUE (track["plugins"]["instrument"].isObject());
    ASSERT_EQ (track["plugins"]["effects"].size(), 1);
    EXPECT_TRUE (track["plugins"]["effects"][0].isObject());

    // Loaded onto the other track, it brings the sound and the place keeps its name.
    expectLoadsWithItsSoundOntoTheSecondTrack (file);
    // Taken after the load, since a reference into the state from before it might no longer be
    // valid.
    const auto& second = shell->getStore().getState().tracks[1];
    EXPECT_EQ (second.name, "Empty");
    EXPECT_EQ (second.instrumentPluginPath, synth);
    ASSERT_EQ (second.effects.size(), 1u);
    EXPECT_EQ (second.effects[0].pluginPath, gain);
}

// A preset written before the snapshot (the store's record of the track) still loads.
TEST_F (HostedTrackPresetShell, AnOlderPresetHoldingTheTracksRecordStillLoads)
{
    const auto path = [] (const char* file) { return juce::File (file).getFullPathName().replace ("\\", "\\\\"); };
    const auto preset = home.getChildFile ("older").getChildFile ("Old Pad.json");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory().wasOk());
    // This record has plug-in paths but no "plugins" section, so no saved knob positions come with
    // it and the test checks none.
    ASSERT_TRUE (preset.replaceWithText (
        R"({"format": "virodad-track-preset", "version": 1,
            "meta": {"name": "Old Pad", "category": "", "trackType": "instrument"},
            "track": {"type": 0, "name": "Old Pad", "volume": 0.5, "pan": -0.25, "height": 131,
                      "instrumentPluginPath": ")"
        + path (VIRODAD_TEST_VST3_SYNTH) + R"(",
                      "effects": [{"uid": "0a0b0c0d0e0f00000000000000004242", "name": "Old Gain",
                                   "mixLevel": 0.625, "pluginPath": ")"
        + path (VIRODAD_TEST_VST3_GAIN) + R"("}]}})"));
    juce::var params (new juce::DynamicObject());
    params.getDynamicObject()->setProperty ("trackId", 93);
    params.getDynamicObject()->setProperty ("path", preset.getFullPathName());
    const auto loaded = shell->executeControlCommand ("track.preset.load", params);
    ASSERT_TRUE (static_cast<bool> (loaded["ok"])) << juce::JSON::toString (loaded);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return instrumentOf (1) != nullptr && effectOf (1) != nullptr; }, 20000));

    const auto& second = shell->getStore().getState().tracks[1];
    EXPECT_EQ (second.trackId, 93);
    // This record carries a "name", which the snapshot's key list lacks, so here "Empty" gives way
    // to "Old Pad" while the id stays 93.
    EXPECT_EQ (second.name, "Old Pad");
    EXPECT_FLOAT_EQ (second.volume, 0.5f);
    EXPECT_FLOAT_EQ (second.pan, -0.25f);
    EXPECT_EQ (second.height, 131);
    ASSERT_EQ (second.effects.size(), 1u);
    EXPECT_EQ (second.effects[0].name, "Old Gain");
    EXPECT_FLOAT_EQ (second.effects[0].mixLevel, 0.625f);
    // The level must reach the engine's slot too, not just the store.
    EXPECT_NEAR (engine.getTrack (1)->effectSlots[0]->mix, 0.625f, 1.0e-6);
}

// No form is opened here, so the desktop is not prepared. The reply to the save names the file
// that is then loaded.
TEST_F (HostedTrackPresetShell, APresetSavedByAControlClientBringsBackTheHostedPluginsSettings)
{
    turnTheFirstTracksKnobs();
    const auto saved =
        shell->executeControlCommand ("track.preset.save", juce::JSON::parse (R"({"trackId": 507, "name": "Remote Lead"})"));
    ASSERT_TRUE (static_cast<bool> (saved["ok"])) << juce::JSON::toString (saved);
    expectLoadsWithItsSoundOntoTheSecondTrack (juce::File (saved["data"]["path"].toString()));
}
} // namespace
