/*
 * Checks the parts of the shell that decide what the rack shows: slot names, the master bus
 * colour, the collapsed state of effects and the refresh when the rack tab is chosen. The shell
 * tests change the store or send a rack intent and then read the result from the shell or the
 * rack's view model. That view model changes only on a refresh, so the order of change, refresh
 * and check matters.
 */
#include "OpsShellFixture.h"
#include "shell/ShellTabStrip.h"

#include "shell/ops/EffectDetailSlots.h"
#include "theme/ThemePalette.h"
#include "rack/RackTabComponent.h"

using namespace Virodad::Rack;

// A generic name is a plain effect label, with or without a number, whatever the spaces around it;
// an empty name counts too. Anything else is the user's own: "Master FX 1b" stays because of the
// letter after the number. With no plugin name to show, even "Effect" is kept.
TEST (RackViewUpkeep, SlotDisplayNamesGiveWayToThePluginOnlyWhenGeneric)
{
    struct Case
    {
        const char* slot;
        const char* fallback;
        const char* shown;
    };
    for (const auto& c : {Case{"Master FX 1", "Valhalla", "Valhalla"}, Case{"Master FX", "Valhalla", "Valhalla"},
                          Case{"  Effect 12 ", "Valhalla", "Valhalla"}, Case{"Audio effect", "Valhalla", "Valhalla"},
                          Case{"Master effect 3", "Valhalla", "Valhalla"}, Case{"", "Valhalla", "Valhalla"},
                          Case{"My Reverb", "Valhalla", "My Reverb"}, Case{"Master FX 1b", "Valhalla", "Master FX 1b"},
                          Case{"Effect", "", "Effect"}})
        EXPECT_EQ (Virodad::slotDisplayName (c.slot, c.fallback), c.shown) << c.slot;
    // Track -1 stands for the master, and slot 0 is shown as 1.
    EXPECT_EQ (Virodad::effectDetailTitle ({-1, 0}, Virodad::slotDisplayName ("Master FX 1", "Valhalla")),
               "Master FX 1: Valhalla");
}

class RackViewUpkeepShell : public VirodadTest::OpsShellFixture
{
};

TEST_F (RackViewUpkeepShell, TheMasterBusColourReadsSixOrEightHexDigits)
{
    const auto theme = ThemePalette::instance().masterTrackColor; // the theme's master colour
    struct Case
    {
        const char* text;
        juce::uint32 argb; // 0: the theme's colour
    };
    // Six digits get full opacity, so "ff8000" becomes ffff8000; eight digits bring their own
    // alpha in front. Five or seven digits, or letters that are not hex, fall back to the theme.
    for (const auto& c : {Case{"", 0}, Case{"ff8000", 0xffff8000}, Case{"80112233", 0x80112233}, Case{"12345", 0},
                          Case{"zzzzzz", 0}, Case{"1234567", 0}})
    {
        shell->getStore().dispatch (VirodadStore::SetMasterBusColorAction{
            c.text, VirodadStore::makeActionUndoInfo ("Set master color", false, false)});
        EXPECT_EQ (shell->masterBusColour(), c.argb == 0 ? theme : juce::Colour (c.argb)) << c.text;
    }
}

TEST_F (RackViewUpkeepShell, CollapseAllCoversTheShownRackAndMakesNoUndoEntry)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->setRackShowsMaster (false);
    shell->selectTrack (track);
    shell->refreshRackView();
    // Taken from the refreshed view model, so the intents below go to the rack that is shown.
    const auto owner = shell->getRackTab().getViewModel().owner;
    EXPECT_FALSE (shell->areAllRackEffectsCollapsed()) << "no effects yet";
    // Counts up with each drop, so gain goes to position 0 and delay to position 1.
    int at = 0;
    for (const auto* id : {"internal-effect:gain", "internal-effect:delay"})
        shell->handleRackIntent (DropBrowserPluginIntent{owner, RackSlotKind::AudioEffect, id, "", at++});
    ASSERT_EQ (shell->getStore().getState().tracks[(size_t) track].effects.size(), 2u);
    shell->refreshRackView();
    EXPECT_FALSE (shell->areAllRackEffectsCollapsed());

    // The labels are compared as a whole, so an added entry would be noticed whatever its name.
    const auto undoBefore = shell->getStore().getUndoLabels();
    shell->setAllRackEffectsCollapsed (true);
    EXPECT_TRUE (shell->areAllRackEffectsCollapsed());
    EXPECT_EQ (shell->getStore().getUndoLabels(), undoBefore);
    shell->setAllRackEffectsCollapsed (false);
    EXPECT_FALSE (shell->areAllRackEffectsCollapsed());

    // The master with an empty chain is never "all collapsed".
    shell->showMasterRack();
    EXPECT_TRUE (shell->rackPresenterFlag());
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), "Rack");
    EXPECT_FALSE (shell->areAllRackEffectsCollapsed());
    // Collapsing an empty chain changes nothing: the answer stays false, as it was for the track
    // before it had effects.
    shell->setAllRackEffectsCollapsed (true);
    EXPECT_FALSE (shell->areAllRackEffectsCollapsed());
}

// A rack that changed while another bottom tab was in front is brought up to
// date as soon as its tab is chosen, not at some later refresh.
TEST_F (RackViewUpkeepShell, ChoosingTheRackTabShowsWhatChangedWhileItWasHidden)
{
    const int track = addTrack (VirodadStore::TrackState::Type::Instrument);
    shell->setRackShowsMaster (false);
    shell->selectTrack (track);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    shell->refreshRackView();
    // Fixes the starting point: the view is empty before the tab is hidden, so the slot seen at
    // the end must come from the effect added in between.
    ASSERT_TRUE (shell->getRackTab().getViewModel().audioSlots.empty());
    ASSERT_TRUE (shell->selectBottomTabByName ("Mixer"));

    shell->getStore().dispatch (VirodadStore::AddInternalEffectAction{
        track, "gain", -1, {}, VirodadStore::makeActionUndoInfo ("Add internal effect", true, false)});
    // The store already has the effect, which shows that only the view is behind.
    ASSERT_EQ (shell->getStore().getState().tracks[(size_t) track].effects.size(), 1u);
    EXPECT_TRUE (shell->getRackTab().getViewModel().audioSlots.empty()) << "the hidden rack waits";

    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    // The test does not call refreshRackView() after the change, so choosing the tab must have
    // brought in the new slot.
    EXPECT_EQ (shell->getRackTab().getViewModel().audioSlots.size(), 1u);
}
