// Devices dragged from the browser onto a rack in the running window: a
// track's rack takes them as the browser's own drops do (their labels,
// default states and the instrument swap), the master rack as its own slots.

#include "shell/ProjectWindowFixture.h"

#include "browser/DeviceTreeItems.h"
#include "rack/RackChainComponent.h"
#include "rack/RackTabComponent.h"
#include "shell/FreshEffectState.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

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
    void SetUp() override {}

    Virodad::Rack::RackChainComponent& showRackOf (int track)
    {
        shell->selectTrack (track);
        EXPECT_TRUE (shell->selectBottomTabByName ("Rack"));
        auto& rack = shell->getRackTab();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().owner.trackIndex == track; },
                                        5000));
        pumpMessages (10);
        return rack.getChain();
    }

    // The payload of the browser's device row, dropped on the chain's right end.
    void drop (Virodad::Rack::RackChainComponent& chain, const Virodad::Browser::DeviceKind& kind, const char* name,
               const char* id)
    {
        const auto payload = Virodad::Browser::deviceDragPayload (kind, name, id, 0, nullptr);
        const juce::DragAndDropTarget::SourceDetails details (payload, nullptr,
                                                              {chain.getWidth() - 4, chain.getHeight() / 2});
        ASSERT_TRUE (chain.isInterestedInDragSource (details));
        chain.itemDragMove (details);
        chain.itemDropped (details);
        pumpMessages (10);
    }
    const VirodadStore::AppState& state() const { return shell->getStore().getState(); }
};

TEST_F (RackDrops, ATracksRackTakesDevicesAsTheBrowserDropsThem)
{
    ASSERT_TRUE (openWindow (project));
    auto& chain = showRackOf (1);

    // A built-in effect: one "Drop effect" step, the slot starting from its type's defaults.
    drop (chain, Virodad::Browser::effectDevices, "Compressor", "internal-effect:compressor");
    const auto& effects = state().tracks[1].effects;
    ASSERT_EQ (effects.size(), 2u);
    EXPECT_EQ (effects[1].internalPluginId, "compressor");
    EXPECT_EQ (juce::JSON::toString (effects[1].internalState, true),
               juce::JSON::toString (::freshEffectState ("compressor"), true));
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
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rack.isShowing() && rack.getViewModel().isMaster; }, 5000));
    pumpMessages (10);
    drop (rack.getChain(), Virodad::Browser::effectDevices, "Compressor", "internal-effect:compressor");
    const auto& master = state().project.masterEffects;
    ASSERT_EQ (master.size(), 1u);
    EXPECT_EQ (master[0].internalPluginId, "compressor");
    EXPECT_EQ (juce::JSON::toString (master[0].internalState, true),
               juce::JSON::toString (::freshEffectState ("compressor"), true));
}
} // namespace
