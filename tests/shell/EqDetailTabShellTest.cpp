#include "ShellFakes.h"
#include "ShellMaker.h"

#include "engine/support/EngineBuilder.h"

#include "effecteditors/EQCurveInternalEffect.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "theme/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

// The running window with the demo project, a curve EQ on track 2 and the
// "EQ" tab shown.
class EqDetailTabFixture : public VirodadTest::ShellHomeFixture
{
protected:
    HostAudioProcessor engine;
    juce::AudioDeviceManager devices;
    juce::DocumentWindow window{"Virodad", juce::Colours::black, 0, true};
    AppShell* shell = nullptr;

    void SetUp() override
    {
        VirodadTest::ShellHomeFixture::SetUp();
        ThemePalette::resetToDefaultsForTesting();
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        shell = VirodadTest::makeShell (engine, devices, true, Virodad::GpuStartupOverride::none, {},
                                        VIRODAD_DEMO_PROJECT)
                    .release();
        window.setContentOwned (shell, false);
        window.setBounds (0, 0, 1600, 1000);
        window.setVisible (true);
        ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getState().filePath.isNotEmpty(); }));
        ASSERT_GE (store().getState().tracks.size(), 3u);
    }

    void TearDown() override
    {
        window.clearContentComponent();
        VirodadTest::ShellHomeFixture::TearDown();
    }

    StateStore& store() { return shell->getStore(); }

    void addEq (int track)
    {
        store().dispatch (AddInternalEffectAction{track, "eqcurve", -1, {}, makeActionUndoInfo ("Add effect", true, false)});
    }

    void select (int track)
    {
        store().dispatch (SelectTracksAction{track, {track}, makeActionUndoInfo ("Select track", false, false)});
    }

    void showEqTab()
    {
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("EQ"));
    }

    Virodad::EffectDetailView* view() { return shell->getBottomEqView(); }

    bool showsBoundEq()
    {
        auto* v = view();
        return v != nullptr && !v->isPlaceholderShown() && v->getEditor()->getLiveProcessor() != nullptr;
    }

    int storedBands (int track, int slot)
    {
        const auto& effects = store().getState().tracks[(size_t) track].effects;
        return slot < (int) effects.size() ? EQCurveState::fromVar (effects[(size_t) slot].internalState).numBands : -1;
    }

    juce::Image tabImage()
    {
        auto& tabs = shell->getBottomTabs();
        juce::Image image (juce::Image::ARGB, tabs.getWidth(), tabs.getHeight(), true);
        juce::Graphics g (image);
        tabs.paintEntireComponent (g, false);
        return image;
    }

    // Blocks rendered as the device would, until the engine frees the retired processor.
    bool renderUntilFreed (const std::shared_ptr<std::atomic<bool>>& alive)
    {
        if (engine.getSampleRate() <= 0.0)
            engine.prepareToPlay (44100.0, 128);
        return VirodadTest::pumpMessagesUntil ([&] {
            VirodadTest::renderBlocks (engine, 2);
            return !alive->load();
        }, 3000);
    }

    static juce::File golden (const char* name)
    {
        return juce::File (VIRODAD_SOURCE_DIR).getChildFile ("tests/shell/golden").getChildFile (name);
    }
};

// Selecting a track with a curve EQ shows it in the "EQ" tab; an edit there
// is one undo step in the store; removing the slot brings the placeholder and
// the view lets go of the processor, which the engine retires.
TEST_F (EqDetailTabFixture, TheEqTabFollowsTheSelectedTracksCurveEq)
{
    addEq (1);
    select (1);
    showEqTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    EXPECT_EQ (view()->trackIndex, 1);
    auto* slot = engine.getTrack (1)->effectSlots[0];
    EXPECT_EQ (view()->slotName, slot->uid);
    EXPECT_EQ (view()->getEditor()->getLiveProcessor(), slot->builtInProcessor.get());
    VirodadTest::pumpMessages (100);
    EXPECT_TRUE (VirodadTest::matchesGolden (tabImage(), golden ("eq_tab_bound.png")));

    // An edit in the tab: one "Update internal effect" step, undone as one.
    auto* eq = dynamic_cast<EQCurveInternalEffect*> (view()->getEditor());
    ASSERT_NE (eq, nullptr);
    const int bandsBefore = storedBands (1, 0);
    const auto undoBefore = store().getUndoCount();
    eq->getAddButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return storedBands (1, 0) == bandsBefore + 1; }));
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal effect");
    // Re-binding after the store's change leaves the edit in the panel.
    EXPECT_EQ (eq->getCurveState().numBands, bandsBefore + 1);
    ASSERT_TRUE (shell->performUndo());
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return eq->getCurveState().numBands == bandsBefore; }));
    EXPECT_EQ (storedBands (1, 0), bandsBefore);

    // A track without an EQ shows the placeholder; selecting back binds again.
    select (0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return view()->isPlaceholderShown(); }));
    EXPECT_EQ (view()->getEditor()->isVisible(), false);
    select (1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));

    // Removing the slot: the placeholder, and the retired processor is never read.
    const auto alive = slot->builtInProcessor->aliveToken;
    store().dispatch (RemoveEffectAction{1, 0, makeActionUndoInfo ("Remove effect", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return view()->isPlaceholderShown(); }));
    ASSERT_TRUE (renderUntilFreed (alive));
    EXPECT_EQ (view()->getEditor()->getLiveProcessor(), nullptr);
    EXPECT_TRUE (view()->slotName.isEmpty());
    VirodadTest::pumpMessages (150); // the view's clock keeps ticking over nothing
    EXPECT_TRUE (VirodadTest::matchesGolden (tabImage(), golden ("eq_tab_placeholder.png")));
}

// A whole track going away while its EQ shows, the master's own message, and
// a pinned view that stays with its EQ while the selection moves.
TEST_F (EqDetailTabFixture, TrackRemovalMasterAndPin)
{
    addEq (2);
    addEq (1);
    select (2);
    showEqTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq() && view()->trackIndex == 2; }));
    auto* removed = engine.getTrack (2)->effectSlots[0]->builtInProcessor.get(); // compared, never read
    const auto alive = engine.getTrack (2)->effectSlots[0]->builtInProcessor->aliveToken;
    store().dispatch (RemoveTrackAction{2, 0, makeActionUndoInfo ("Remove track", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return store().getState().tracks.size() == 2u; }));
    ASSERT_TRUE (renderUntilFreed (alive));
    VirodadTest::pumpMessages (150);
    // The selection fell on another row: whatever the tab shows, never the removed processor.
    EXPECT_NE (view()->getEditor()->getLiveProcessor(), removed);

    select (1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq() && view()->trackIndex == 1; }));
    view()->setPinned (true);
    select (0);
    VirodadTest::pumpMessages (100);
    EXPECT_TRUE (showsBoundEq());
    EXPECT_EQ (view()->trackIndex, 1);
    view()->setPinned (false);
    shell->refreshEqDetailView (view());
    EXPECT_TRUE (view()->isPlaceholderShown());

    shell->handleRackIntent (Virodad::Rack::NavigateToRoutingTargetIntent{{}, 0});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return view()->isPlaceholderShown(); }));
    auto* label = dynamic_cast<juce::Label*> (view()->getChildComponent (view()->getNumChildComponents() - 1));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "No EQ on the master bus");
}

// The rack's "open in the EQ tab" request shows the chosen one of two EQs, and
// the slot selector's choice is remembered for the track.
TEST_F (EqDetailTabFixture, TheRackOpensTheChosenEqAndTheChoiceIsRemembered)
{
    addEq (1);
    addEq (1);
    select (1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 2; }));
    const auto second = engine.getTrack (1)->effectSlots[1]->uid;
    Virodad::Rack::OpenEffectDetailTabIntent open;
    open.owner = Virodad::Rack::RackOwner::track (store().getState().tracks[1].trackId, 1);
    open.slotIndex = 1;
    shell->handleRackIntent (open);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), "EQ");
    EXPECT_EQ (view()->slotName, second);

    select (0);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return view()->isPlaceholderShown(); }));
    select (1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    EXPECT_EQ (view()->slotName, second);

    shell->closeEqDetailTab();
    EXPECT_EQ (shell->getBottomEqView(), nullptr);
    EXPECT_LT (shell->getBottomTabs().indexOfTab ("EQ"), 0);
    EXPECT_EQ (shell->getBottomTabs().getCurrentTabName(), "Rack");
}
} // namespace
