// Devices dragged from the browser onto a rack in the running window: a
// track's rack takes them as the browser's own drops do (their labels,
// default states and the instrument swap), the master rack as its own slots.

#include "shell/ProjectWindowFixture.h"

#include "browser/DeviceTreeItems.h"
#include "plugins/clap/ClapEntryLibrary.h"
#include "rack/RackChainComponent.h"
#include "rack/RackTabComponent.h"
#include "shell/FreshEffectState.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// Every test here loads this project. The rack under test on a track is index 1, which starts with
// an instrument and one effect, so a dropped effect has to come second. The track ids (5211, 48)
// differ from the indices (0, 1), so mixing up the two would not go unnoticed. No master effects
// are listed, so the master tests count their slots from zero.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Drops", "global": {"bpm": 100.0},
  "nextContentId": 20, "nextTrackId": 5300,
  "tracks": [
    {"trackId": 5211, "index": 0, "type": 1, "name": "Vox", "contentIds": []},
    {"trackId": 48, "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "effects": [{"uid": "fe000000000000000000000000000b01", "name": "Tone", "isInternal": true,
                  "internalPluginId": "eqcurve"}],
     "contentIds": []}]
})";

class RackDrops : public VirodadTest::ProjectWindowFixture
{
protected:
    // Left empty on purpose: openWindow runs ShellHomeFixture::SetUp itself, and inheriting it
    // here as well would run it twice. Each test therefore has to call openWindow before it
    // touches shell, which is null until then.
    void SetUp() override {}

    // Returns the chain owned by the running shell, so the reference must not outlive closeShell.
    // The checks inside are EXPECTs because ASSERT macros need a function that returns void.
    Virodad::Rack::RackChainComponent& showRackOf (int track)
    {
        shell->selectTrack (track);
        EXPECT_TRUE (shell->selectBottomTabByName ("Rack"));
        auto& rack = shell->getRackTab();
        // Showing is not enough: the tab may still present another owner, so the wait also needs
        // the view model to name the requested track.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().owner.trackIndex == track; },
                                        5000));
        pumpMessages (10);
        return rack.getChain();
    }

    // The payload of the browser's device row, dropped on the chain's right end.
    // At `x` across the chain, or at its right end.
    void drop (Virodad::Rack::RackChainComponent& chain, const Virodad::Browser::DeviceKind& kind, const char* name,
               const juce::String& id, int uid = 0, int x = -1)
    {
        const auto payload = Virodad::Browser::deviceDragPayload (kind, name, id, uid, nullptr);
        // A negative x means the right end, so 0 stays usable as a real position. With a chain 800
        // wide, the default lands at x = 796, and x = 300 is passed on as it is.
        const juce::DragAndDropTarget::SourceDetails details (payload, nullptr,
                                                              {x >= 0 ? x : chain.getWidth() - 4, chain.getHeight() / 2});
        // A failed ASSERT leaves only this helper, not the calling test, so callers check the
        // resulting slots themselves.
        ASSERT_TRUE (chain.isInterestedInDragSource (details));
        // The move and the drop get the same details, so the position hovered is also the position
        // dropped on.
        chain.itemDragMove (details);
        chain.itemDropped (details);
        pumpMessages (10);
    }
    // A view into the store's current state. The tests fetch it again after each drop or undo
    // instead of keeping a reference across one.
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
};

TEST_F (RackDrops, ATracksRackTakesDevicesAsTheBrowserDropsThem)
{
    ASSERT_TRUE (openWindow (project));
    auto& chain = showRackOf (1);

    // A built-in effect: one "Drop effect" step, the slot starting from its type's defaults.
    drop (chain, Virodad::Browser::effectDevices, "Compressor", "internal-effect:compressor");
    const auto& effects = state().tracks[1].effects;
    // The project's own effect is still at index 0, so the dropped one is at index 1.
    ASSERT_EQ (effects.size(), 2u);
    EXPECT_EQ (effects[1].internalPluginId, "compressor");
    // The states are compared as JSON text because juce::var compares objects by identity, and two
    // separately built states would never be equal.
    EXPECT_EQ (juce::JSON::toString (effects[1].internalState, true),
               juce::JSON::toString (::freshEffectState ("compressor"), true));
    // Index 0 of the undo labels is the latest step.
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Drop effect");

    // A built-in instrument over the track's own: "Drop instrument", and the track is armed to play it.
    ASSERT_FALSE (state().tracks[1].armed);
    drop (chain, Virodad::Browser::instrumentDevices, "Synth", "internal-instrument:synth");
    EXPECT_EQ (state().tracks[1].internalInstrumentId, "synth");
    EXPECT_TRUE (state().tracks[1].armed);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Drop instrument");
    screenshotOf (shell->getRackTab(), "rack-after-drops");
}

TEST_F (RackDrops, TheMasterRackStartsABuiltInEffectFromItsDefaults)
{
    ASSERT_TRUE (openWindow (project));
    shell->showMasterRack();
    auto& rack = shell->getRackTab();
    // The rack tab is shared by tracks and master, so wait until its view model says master before
    // dropping anything.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().isMaster; }, 5000));
    pumpMessages (10);
    drop (rack.getChain(), Virodad::Browser::effectDevices, "Compressor", "internal-effect:compressor");
    const auto& master = state().project.masterEffects;
    ASSERT_EQ (master.size(), 1u);
    EXPECT_EQ (master[0].internalPluginId, "compressor");
    EXPECT_EQ (juce::JSON::toString (master[0].internalState, true),
               juce::JSON::toString (::freshEffectState ("compressor"), true));
}

// The test file holds three plug-ins: the master takes the one dragged, after
// the slot already there, in one undo step.
TEST_F (RackDrops, APluginDroppedOnTheMasterRackIsTheOneDraggedOutOfItsFile)
{
    ASSERT_TRUE (openWindow (project));
    const auto path = juce::File (VIRODAD_TEST_CLAP).getFullPathName();
    const int echo = Virodad::Clap::clapPluginUid ("org.virodad.test.echo");
    // With equal ids, the later checks could not tell the dragged plug-in from another one in the
    // same file.
    ASSERT_NE (echo, Virodad::Clap::clapPluginUid ("org.virodad.test.gain"));

    shell->showMasterRack();
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().isMaster; }, 5000));
    pumpMessages (10);
    drop (rack.getChain(), Virodad::Browser::effectDevices, "Compressor", "internal-effect:compressor");
    ASSERT_EQ (state().project.masterEffects.size(), 1u);
    // A copy taken between the two drops: the plug-in must add exactly one label to it, and one
    // undo must bring back exactly this list.
    const auto labels = shell->getStore().getUndoLabels();

    // For a plug-in the payload id is the file's path, which several plug-ins share, so the unique
    // id has to say which one is meant.
    drop (rack.getChain(), Virodad::Browser::effectDevices, "Echo", path, echo);
    const auto& master = state().project.masterEffects;
    ASSERT_EQ (master.size(), 2u);
    EXPECT_EQ (master[0].internalPluginId, "compressor") << "the slot already there stays first";
    EXPECT_FALSE (master[1].isInternal);
    EXPECT_EQ (master[1].pluginPath, path);
    EXPECT_EQ (master[1].pluginUniqueId, echo) << "the dragged plug-in, not the file's first";
    ASSERT_EQ (shell->getStore().getUndoLabels().size(), labels.size() + 1)
        << "one undo step: " << shell->getStore().getUndoLabels().joinIntoString (" | ");
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Add master effect");
    EXPECT_TRUE (rack.getViewModel().isMaster);
    juce::AudioPluginInstance* loaded = nullptr;
    // The store lists the slot before the engine necessarily has an instance, so this polls for up
    // to 20 seconds. The size is tested first, which keeps index 1 in range on passes where the
    // engine still has fewer slots.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        loaded = engine.masterEffectSlots.size() == 2 ? engine.masterEffectSlots[1]->hostedPlugin : nullptr;
        return loaded != nullptr;
    }, 20000)) << "the effect did not load";
    // The store's id shows only what was asked for; this checks the plug-in that was really
    // loaded.
    EXPECT_EQ (loaded->getPluginDescription().uniqueId, echo) << loaded->getName();

    // A single undo must remove the plug-in and leave the earlier compressor drop in place.
    ASSERT_TRUE (shell->performUndo());
    pumpMessages (10);
    ASSERT_EQ (state().project.masterEffects.size(), 1u);
    EXPECT_EQ (state().project.masterEffects[0].internalPluginId, "compressor");
    EXPECT_EQ (shell->getStore().getUndoLabels(), labels);
}

// A plug-in dropped between two master effects goes between them, in one
// "Add master effect" step: the effect after the gap keeps its place and its
// settings rather than being replaced by the plug-in.
TEST_F (RackDrops, APluginDroppedBetweenMasterEffectsIsInsertedThere)
{
    ASSERT_TRUE (openWindow (project));
    const auto path = juce::File (VIRODAD_TEST_CLAP).getFullPathName();
    const int echo = Virodad::Clap::clapPluginUid ("org.virodad.test.echo");

    shell->showMasterRack();
    auto& rack = shell->getRackTab();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().isMaster; }, 5000));
    pumpMessages (10);
    drop (rack.getChain(), Virodad::Browser::effectDevices, "Compressor", "internal-effect:compressor");
    drop (rack.getChain(), Virodad::Browser::effectDevices, "Reverb", "internal-effect:reverb");
    ASSERT_EQ (state().project.masterEffects.size(), 2u);
    pumpMessages (10);

    auto& chain = rack.getChain();
    // Walks from the left to the first x whose insertion index is 1. With two slots, 0 is before
    // the compressor, 1 between the two and 2 after the reverb.
    int gap = -1;
    for (int x = 0; x < chain.getWidth() && gap < 0; ++x)
        if (chain.insertionIndexAt (x, Virodad::Rack::RackSlotKind::AudioEffect) == 1)
            gap = x;
    // This has to stop the test: a gap still at -1 would be read by drop as the right end and
    // would append the plug-in instead.
    ASSERT_GE (gap, 0) << "no place between the two slots";
    const auto labels = shell->getStore().getUndoLabels();
    drop (chain, Virodad::Browser::effectDevices, "Echo", path, echo, gap);

    const auto& master = state().project.masterEffects;
    ASSERT_EQ (master.size(), 3u);
    EXPECT_EQ (master[0].internalPluginId, "compressor");
    EXPECT_EQ (master[1].pluginPath, path);
    EXPECT_EQ (master[1].pluginUniqueId, echo);
    // An insertion moves the reverb from index 1 to 2, while a replacement would leave two slots
    // and no reverb.
    EXPECT_EQ (master[2].internalPluginId, "reverb") << "the effect after the gap is kept";
    ASSERT_EQ (shell->getStore().getUndoLabels().size(), labels.size() + 1);
    EXPECT_EQ (shell->getStore().getUndoLabels()[0], "Add master effect");
}
} // namespace
