// Anchor paths into the rack's instrument panels on the real window: an
// area that stands for a whole panel names that panel.

#include "ShellMaker.h"
#include "dialogs/AddTrackDialog.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "rack/RackTabComponent.h"
#include "shell/AppShell.h"
#include "store/StateStore.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
class ShellUiAnchorsPanels : public VirodadTest::ShellWindowFixture
{
protected:
    void SetUp() override { openShellWindow (1600, 1000); }

    // Gives the first instrument panel in chain order that is on screen, or null. isShowing also
    // needs every parent to be visible, so a panel behind another bottom tab does not count and
    // the Rack tab has to be selected first.
    juce::Component* shownInstrumentPanel()
    {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* p = chain.getHost (i)->getInstrumentPanel(); p != nullptr && p->isShowing())
                return p;
        return nullptr;
    }
};
} // namespace

TEST_F (ShellUiAnchorsPanels, TheTerrainViewportNamesItsPanel)
{
    AddTrackDialog::TrackConfig config;
    config.trackType = (int) VirodadStore::TrackState::Type::Instrument;
    config.name = "Terrain";
    config.nameEdited = true;
    config.instrumentKind = 1;
    config.internalInstrumentId = "terrain";
    // Taken before the track is added: the old count is the index the appended track will have.
    const int track = (int) shell->getStore().getState().tracks.size();
    shell->addTrackFromDialog (config);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    TerrainInstrumentPanel* terrain = nullptr;
    // Panel, layout and engine track may each arrive on a later message. The pointer is looked up
    // again on every poll, and an empty view area means the panel has not been laid out yet.
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil (
        [&]
        {
            terrain = dynamic_cast<TerrainInstrumentPanel*> (shownInstrumentPanel());
            return terrain != nullptr && ! terrain->viewArea.isEmpty() && engine.getTrack (track) != nullptr;
        },
        5000))
        << "the rack shows the terrain panel";

    juce::Rectangle<float> area;
    juce::Component* component = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("instrument/terrain/viewport", area, &component));
    // The view area is in the panel's own coordinates, so it is moved into the shell's before
    // comparing.
    EXPECT_EQ (area, shell->getLocalArea (terrain, terrain->viewArea).toFloat());
    EXPECT_EQ (component, terrain);
}
