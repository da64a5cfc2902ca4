#include "ShellMaker.h"
#include "app/StartupOptions.h"
#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "store/actions/InstrumentAndEffectSlotActions.h"

#include <gtest/gtest.h>

// A hosted effect whose plug-in is missing when its project opens is muted by
// the shell; once the user gives the slot a plug-in that loads, the shell's
// own mute is taken back.
namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class FailedEffectRecoveryShell : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    std::unique_ptr<AppShell> shell;

    void TearDown() override
    {
        shell.reset();
        pumpMessages (20);
        ShellHomeFixture::TearDown();
    }

    const VirodadStore::EffectSlotState& storedSlot() const { return shell->getStore().getState().tracks[1].effects[1]; }
};

TEST_F (FailedEffectRecoveryShell, AHostedEffectMutedForItsMissingPluginIsUnmutedWhenAPluginLoadsInItsSlot)
{
    engine.prepareToPlay (48000.0, 256);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto missing = home.getChildFile ("Gone.vst3").getFullPathName();
    const auto project = home.getChildFile ("recovery.kelv");
    // Written by hand: ids and uids unlike the program's own; the failing slot is the
    // second of the second track, after a built-in one.
    ASSERT_TRUE (project.replaceWithText (
        R"({"version": 1, "global": {"bpm": 96}, "nextTrackId": 4100, "nextContentId": 12,
            "tracks": [{"trackId": 4077, "type": 1, "name": "Room", "trackUid": "1234567890abcdef1234567890abcdef"},
                       {"trackId": 319, "type": 1, "name": "Keys", "trackUid": "fedcba0987654321fedcba0987654321",
                        "effects": [{"uid": "c0ffee00000000000000000000000001", "name": "Tone", "isInternal": true,
                                     "internalPluginId": "eqcurve"},
                                    {"uid": "c0ffee0000000000000000000000dead", "name": "Effect 2",
                                     "pluginPath": ")"
        + missing + R"("}]}],
            "contents": [], "controllerMappings": []})"));
    shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                    project.getFullPathName());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().filePath.isNotEmpty(); }, 20000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return storedSlot().mute; }, 5000)) << "the failed plug-in is muted";
    EXPECT_FALSE (shell->getStore().getState().tracks[1].effects[0].mute);

    // The user picks a plug-in for the slot, as the rack's plug-in choice does.
    const auto gain = juce::File (VIRODAD_TEST_VST3_GAIN).getFullPathName();
    shell->getStore().dispatch (VirodadStore::LoadEffectAction{
        1, 1, gain, 0, VirodadStore::makeActionUndoInfo ("Load effect", true, false)});
    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            auto* t = engine.getTrack (1);
            return t != nullptr && t->effectSlots.size() == 2 && t->effectSlots[1]->hostedPlugin != nullptr;
        },
        20000))
        << "the new plug-in loads";
    EXPECT_EQ (engine.getTrack (1)->effectSlots[1]->uid, "c0ffee0000000000000000000000dead");

    EXPECT_TRUE (pumpMessagesUntil ([&] { return !storedSlot().mute; }, 3000))
        << "the shell's mute of the failed plug-in is taken back";
    EXPECT_EQ (storedSlot().pluginPath, gain);
    EXPECT_EQ (shell->getStore().getUndoLabels().strings.getLast(), "Toggle effect mute");
}
} // namespace
