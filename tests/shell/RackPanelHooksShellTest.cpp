#include "ShellMaker.h"
#include "shell/ShellTabStrip.h"

#include "rack/RackInstrumentPanelController.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "support/MessagePump.h"
#include "widgets/MappedKnobIndex.h"

#include <gtest/gtest.h>

// The rack's instrument panel in the running window: the rack refreshes many
// times a second, and its panel's hooks are put in again only when what they
// capture changed, so a knob's automation request still reaches the track
// the panel shows after that track moved.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class RackPanelHooks : public VirodadTest::DemoShellWindowFixture
{
protected:
    StateStore& store() { return shell->getStore(); }

    Virodad::Rack::RackSlotHost* instrumentHost()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* host = chain.getHost (i); host != nullptr && host->getInstrumentPanel() != nullptr
                                                && host->getInstrumentPanel()->isShowing())
                return host;
        return nullptr;
    }

    void showTrackInRack (int index)
    {
        store().dispatch (SelectTracksAction{index, {index}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    }

    // The panel's first knob that has a parameter and takes automation requests.
    MappedKnob* automatableKnob (int skip = 0)
    {
        auto* host = instrumentHost();
        if (host == nullptr)
            return nullptr;
        MappedKnobIndex index;
        index.setRoot (host->getInstrumentPanel());
        for (auto* k : index.knobs())
            if (k->parameterId.isNotEmpty() && k->onAddTrackAutomation && skip-- == 0)
                return k;
        return nullptr;
    }

    bool hasLane (int track, const juce::String& id)
    {
        const auto& lanes = store().getState().tracks[(size_t) track].automationLanes;
        return std::any_of (lanes.begin(), lanes.end(), [&] (const auto& l) { return l.parameterId == id; });
    }
};

TEST_F (RackPanelHooks, AreKeptWhileNothingChangesAndFollowAMovedTrack)
{
    ASSERT_TRUE (openDemoWindow());
    constexpr int lead = 2;
    const auto leadId = store().getState().tracks[lead].trackId;
    showTrackInRack (lead);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return automatableKnob() != nullptr; }));
    auto* host = instrumentHost();
    auto& controller = host->getInstrumentPanelController();

    // Many refreshes of the shown rack, nothing changed: the hooks stay as they are.
    pumpMessages (300);
    const int installs = controller.getHookInstallCount();
    for (int i = 0; i < 20; ++i)
        shell->refreshRackView();
    pumpMessages (300);
    EXPECT_EQ (controller.getHookInstallCount(), installs);

    auto* knob = automatableKnob();
    ASSERT_NE (knob, nullptr);
    const auto firstId = knob->parameterId;
    knob->onAddTrackAutomation (firstId);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hasLane (lead, "instrument:" + firstId); }));

    // The track moves to the top: the panel's hooks name the track's new place.
    store().dispatch (MoveTrackAction{lead, 0, leadId, makeActionUndoInfo ("Move track", true, false)});
    ASSERT_EQ (store().getState().tracks[0].trackId, leadId);
    showTrackInRack (0);
    pumpMessages (300);
    ASSERT_NE (instrumentHost(), nullptr);
    knob = automatableKnob (1);
    ASSERT_NE (knob, nullptr);
    const auto secondId = knob->parameterId;
    ASSERT_NE (secondId, firstId);
    knob->onAddTrackAutomation (secondId);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hasLane (0, "instrument:" + secondId); }));
    EXPECT_FALSE (hasLane (lead, "instrument:" + secondId)) << "the track that now sits where the lead was";
    EXPECT_EQ (store().getState().tracks[0].trackId, leadId);
}
} // namespace
