// What only the engine and the shell's windows know, as the running window's
// rack shows it: plug-ins that did not load, a built-in instrument's own name,
// an open editor window, and a muted compressor's readouts.

#include "shell/ProjectWindowFixture.h"
#include "shell/PluginEditorGuards.h"

#include "effects/framework/InternalEffectProcessor.h"
#include "rack/RackChainComponent.h"
#include "rack/RackIntent.h"
#include "rack/RackInstrumentPanel.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Virodad::Rack;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class RackRuntimeShell : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
    void TearDown() override
    {
        if (shell != nullptr)
            shell->closeAllEditorWindows();
        ProjectWindowFixture::TearDown();
    }

    // Two tracks: "Gone" names plug-ins that are not on this machine (and has a
    // built-in equaliser and compressor), "Lead" plays a built-in instrument.
    bool openProject()
    {
        const auto gone = [this] (const char* name) { return home.getChildFile (name).getFullPathName(); };
        const juce::String project = R"({
          "version": 1, "projectTitle": "Missing", "global": {"bpm": 120.0},
          "nextContentId": 40, "nextTrackId": 900,
          "tracks": [
            {"trackId": 812, "index": 0, "type": 0, "name": "Gone", "instrumentPluginPath": "SYNTH",
             "effects": [{"uid": "ab000000000000000000000000000e01", "name": "Verb", "pluginPath": "VERB"},
                         {"uid": "ab000000000000000000000000000e02", "name": "Tone", "isInternal": true,
                          "internalPluginId": "eqcurve"},
                         {"uid": "ab000000000000000000000000000e03", "name": "Squash", "isInternal": true,
                          "internalPluginId": "compressor"}],
             "contentIds": []},
            {"trackId": 77, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub", "contentIds": []}]
        })";
        return openWindow (project.replace ("SYNTH", gone ("Gone Synth.vst3")).replace ("VERB", gone ("Gone Verb.vst3")));
    }

    RackTabComponent& showRackOf (int track)
    {
        shell->selectTrack (track);
        EXPECT_TRUE (shell->selectBottomTabByName ("Rack"));
        auto& rack = shell->getRackTab();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().owner.trackIndex == track
                                                     && rack.getViewModel().instrument.has_value(); }, 5000));
        pumpMessages (10);
        return rack;
    }
};

// A plug-in the project names but the machine lacks shows as missing, with the
// loader's error, and offers no editor; a built-in slot never does.
TEST_F (RackRuntimeShell, PluginsThatDidNotLoadShowAsMissing)
{
    ASSERT_TRUE (openProject());
    auto& rack = showRackOf (0);
    const auto& vm = rack.getViewModel();
    ASSERT_TRUE (vm.instrument.has_value());
    EXPECT_TRUE (vm.instrument->loadFailed) << "the missing instrument";
    EXPECT_TRUE (vm.instrument->loadError.isNotEmpty());
    ASSERT_EQ (vm.audioSlots.size(), 3u);
    EXPECT_TRUE (vm.audioSlots[0].loadFailed) << "the missing effect";
    EXPECT_TRUE (vm.audioSlots[0].loadError.isNotEmpty());
    EXPECT_FALSE (vm.audioSlots[1].loadFailed) << "a built-in effect";

    auto* missing = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, 0);
    auto* builtIn = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (missing, nullptr);
    ASSERT_NE (builtIn, nullptr);
    EXPECT_FALSE (missing->openPluginButton.isVisible()) << "a missing plug-in has no editor to open";
    EXPECT_FALSE (missing->openPluginButton.isEnabled());
    EXPECT_TRUE (builtIn->openPluginButton.isEnabled());
    screenshotOf (rack, "rack-missing-plugins");
}

// A built-in instrument is titled by its own name, not by its id.
TEST_F (RackRuntimeShell, ABuiltInInstrumentIsNamedByItself)
{
    ASSERT_TRUE (openProject());
    auto& rack = showRackOf (1);
    const auto ownName = engine.getTrack (1) != nullptr && engine.getTrack (1)->builtInInstrument != nullptr
                             ? engine.getTrack (1)->builtInInstrument->getName()
                             : juce::String();
    ASSERT_TRUE (ownName.isNotEmpty());
    ASSERT_NE (ownName, "sub");
    ASSERT_TRUE (rack.getViewModel().instrument.has_value());
    EXPECT_EQ (rack.getViewModel().instrument->name, ownName);
    EXPECT_FALSE (rack.getViewModel().instrument->loadFailed);
}

// The slot's button says "Hide plugin" while the slot's window is open, also
// after the rack has been redrawn, and "Open plugin" once the window is gone.
TEST_F (RackRuntimeShell, AnOpenEditorWindowMarksItsSlot)
{
    ASSERT_TRUE (openProject());
    auto& rack = showRackOf (0);
    auto* host = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (host, nullptr);
    // The equaliser shows its panel in the slot; its button is then reached through its handler.
    if (host->openPluginButton.isShowing())
        clickAt (host->openPluginButton, host->openPluginButton.getLocalBounds().getCentre().toFloat());
    else
        host->openPluginButton.onClick();
    const auto& windows = shell->getEditorWindows().effectWindows;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return windows.size() == 1; }, 3000)) << "no window opened";
    shell->refreshRackView();
    pumpMessages (5);
    host = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (host, nullptr);
    EXPECT_TRUE (rack.getViewModel().audioSlots[1].runtimeFlag);
    EXPECT_TRUE (host->isEditorOpen());
    EXPECT_EQ (host->openPluginButton.getButtonText(), "Hide plugin");
    EXPECT_FALSE (rack.getViewModel().audioSlots[0].runtimeFlag);

    shell->closeAllEditorWindows();
    shell->refreshRackView();
    pumpMessages (5);
    host = rack.getChain().findSlotHost (RackSlotKind::AudioEffect, 1);
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->openPluginButton.getButtonText(), "Open plugin");
}

// A muted compressor shows no gain reduction: its meter holds what it heard
// before the mute, and the rack must not show that as live.
TEST_F (RackRuntimeShell, AMutedCompressorShowsNoReadouts)
{
    ASSERT_TRUE (openProject());
    auto& rack = showRackOf (0);
    auto* processor = rack.getViewModel().audioSlots[2].processor;
    ASSERT_NE (processor, nullptr);
    // A loud block through the compressor, as the audio thread would run it.
    processor->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> loud (2, 512);
    for (int i = 0; i < loud.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            loud.setSample (ch, i, 0.9f * std::sin (0.05f * (float) i));
    for (int block = 0; block < 20; ++block)
    {
        auto copy = loud;
        processor->processBlock (copy);
    }
    ASSERT_TRUE (processor->getDynamicsMeter().valid);
    shell->refreshRackView();
    pumpMessages (5);
    EXPECT_GT (rack.getViewModel().audioSlots[2].dynamicsInputDb, -60.0f) << "the live compressor shows its input";

    // The intent the slot's mute button sends.
    SetSlotMuteIntent mute;
    static_cast<RackSlotRef&> (mute) = RackSlotRef{rack.getViewModel().owner, RackSlotKind::AudioEffect, {}, 2};
    mute.muted = true;
    shell->handleRackIntent (mute);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[0].effects[2].mute; }, 3000));
    shell->refreshRackView();
    pumpMessages (5);
    const auto& muted = rack.getViewModel().audioSlots[2];
    EXPECT_FALSE (muted.dynamicsExtra.flag);
    EXPECT_EQ (muted.dynamicsInputDb, -60.0f);
    EXPECT_EQ (muted.dynamicsOutputDb, -60.0f);
}
} // namespace
