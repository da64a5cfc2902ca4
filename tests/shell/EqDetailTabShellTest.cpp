#include "ShellFakes.h"
#include "shell/ShellTabStrip.h"
#include "ShellMaker.h"
#include "shell/PluginEditorGuards.h"

#include "engine/support/EngineBuilder.h"

#include "effecteditors/EQCurveInternalEffect.h"
#include "widgets/InstrumentEQPopup.h"
#include "support/GoldenImages.h"
#include "support/MessagePump.h"
#include "support/MouseEvents.h"
#include "theme/ThemePalette.h"
#include "widgets/EffectDetailView.h"
#include "rack/RackTabComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

// The running window with the demo project, a curve EQ on track 2 and the
// "EQ" tab shown.
class EqDetailTabFixture : public VirodadTest::DemoShellWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (openDemoWindow());
        ASSERT_GE (store().getState().tracks.size(), 3u);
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

// The band row of a stored curve EQ in the "EQ" tab writes its values in the
// compact form: values from 100 on with their six significant digits.
TEST_F (EqDetailTabFixture, TheBandRowShowsAStoredBandsValuesInTheirCompactForm)
{
    store().dispatch (AddInternalEffectAction{
        1, "eqcurve", -1,
        juce::JSON::parse (R"({"numBands": 2, "bands": [{"type": "Peak", "freq": 123.456, "gain": -2.5, "q": 0.707},
                                                        {"type": "Peak", "freq": 2500.0, "gain": 12.25, "q": 4.0}]})"),
        makeActionUndoInfo ("Add effect", true, false)});
    select (1);
    showEqTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    auto* eq = dynamic_cast<EQCurveInternalEffect*> (view()->getEditor());
    ASSERT_NE (eq, nullptr);
    auto& row = eq->getBandRow();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return row.freqLabel.getText() == "123.456"; }))
        << row.freqLabel.getText();
    EXPECT_EQ (row.freqUnit.getText(), "Hz");
    EXPECT_EQ (row.gainLabel.getText(), "-2.5");
    EXPECT_EQ (row.qLabel.getText(), "0.71");
}

// Turning a dynamic band's threshold knob in the band row shows its name and
// value in the window's status line, as every knob's read-out does.
TEST_F (EqDetailTabFixture, TheDynamicsKnobsOfTheBandRowReadOutInTheStatusLine)
{
    store().dispatch (AddInternalEffectAction{
        1, "eqcurve", -1,
        juce::JSON::parse (R"({"numBands": 1, "bands": [{"type": "Peak", "freq": 800.0, "gain": 3.0, "q": 1.0,
                                                        "dynOn": true, "dynThreshold": -30.0}]})"),
        makeActionUndoInfo ("Add effect", true, false)});
    select (1);
    showEqTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    auto* eq = dynamic_cast<EQCurveInternalEffect*> (view()->getEditor());
    ASSERT_NE (eq, nullptr);
    auto& knob = eq->getBandRow().threshold;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return knob.isShowing() && knob.isEnabled(); }));
    VirodadTest::pumpMessages (5);
    auto& status = shell->getStatusLabel();
    ASSERT_FALSE (status.getText().startsWith ("Threshold"));
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.25f;
    knob.mouseWheelMove (VirodadTest::mouseEventOn (knob, knob.getLocalBounds().getCentre().toFloat()), wheel);
    VirodadTest::pumpMessages (5);
    EXPECT_NE (knob.getValue(), -30.0);
    EXPECT_TRUE (status.getText().startsWith ("Threshold: ")) << status.getText();
    EXPECT_TRUE (status.getText().endsWith ("dB")) << status.getText();
}

// The curve EQ's rows in the "EQ" tab, under the panel's 22 px title row: a
// 4 px gap, the 22 px preset strip, 4 px, the graph, 4 px, the 34 px band row.
TEST_F (EqDetailTabFixture, TheCurveEqsRowsKeepTheirGaps)
{
    addEq (1);
    select (1);
    showEqTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    auto* eq = dynamic_cast<EQCurveInternalEffect*> (view()->getEditor());
    ASSERT_NE (eq, nullptr);
    auto* bar = eq->getPresetBar();
    ASSERT_NE (bar, nullptr);
    const auto& graph = eq->getGraph();
    const auto& row = eq->getBandRow();
    EXPECT_EQ (bar->getY(), 22 + 4);
    EXPECT_EQ (bar->getHeight(), 22);
    EXPECT_EQ (graph.getY(), bar->getBottom() + 4);
    EXPECT_EQ (row.getY(), graph.getBottom() + 4);
    EXPECT_EQ (row.getHeight(), 34);
    EXPECT_EQ (row.getBottom(), eq->getHeight() - 4);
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

namespace
{
juce::TextButton* findShownButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && button->getButtonText() == text && button->isShowing())
            return button;
        if (auto* found = findShownButton (*child, text))
            return found;
    }
    return nullptr;
}

// A group's "EQ" button in the SFZ panel of the Rack tab opens the pop-up at
// the button; a band moved there reaches the group's EQ in the instrument and
// the store, as one mergeable "Update internal instrument" step.
TEST_F (EqDetailTabFixture, TheSfzGroupEqButtonOpensThePopupAndItsEditsReachTheGroup)
{
    store().dispatch (LoadInternalInstrumentAction{1, "drums", {}, makeActionUndoInfo ("Load instrument", true, false)});
    select (1);
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    juce::TextButton* eqButton = nullptr;
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] {
        eqButton = findShownButton (shell->getRackTab(), "EQ");
        return eqButton != nullptr;
    }));
    eqButton->triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getInstrumentEqPopup() != nullptr; }));
    auto* popup = dynamic_cast<InstrumentEQPopup*> (shell->getInstrumentEqPopup());
    ASSERT_NE (popup, nullptr);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return popup->isShowing(); }));
    // The call-out points at the button it came from.
    const auto box = popup->findParentComponentOfClass<juce::CallOutBox>()->getScreenBounds();
    const auto button = eqButton->getScreenBounds();
    EXPECT_TRUE (box.expanded (40).intersects (button)) << box.toString() << " " << button.toString();

    auto* instrument = engine.getTrack (1)->builtInInstrument;
    ASSERT_NE (instrument, nullptr);
    const auto undoBefore = store().getUndoCount();
    const auto graph = popup->getGraphArea();
    for (float y : {graph.getCentreY() - 20.0f, graph.getY() - 30.0f}) // a drag: the second is past +18 dB
        popup->moveBandTo (2, {graph.getCentreX(), y});
    InstrumentEqSettings edited;
    bool groupEdited = false; // the groups start flat
    for (int g = 0; g < 32; ++g)
        groupEdited = groupEdited || (instrument->getGroupEq (g, edited) && edited.bands[2].gain == 18.0f);
    EXPECT_TRUE (groupEdited);
    ASSERT_TRUE (instrument->getMasterEq (edited));
    EXPECT_EQ (edited.bands[2].gain, 0.0f);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal instrument");
    EXPECT_EQ (juce::JSON::toString (store().getState().tracks[1].internalInstrumentState),
               juce::JSON::toString (instrument->getState()));

    // Dismissed, the call-out takes the pop-up with it.
    auto* callOut = popup->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE (callOut, nullptr);
    callOut->dismiss();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getInstrumentEqPopup() == nullptr; }));
}
} // namespace

namespace
{
// The rack's editor request for a built-in effect opens its detail window
// once; an edit there is the store's step; the window goes with its slot.
TEST_F (EqDetailTabFixture, ABuiltInEffectsDetailWindowEditsAndClosesWithItsSlot)
{
    addEq (1);
    select (1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 1; }));
    Virodad::Rack::ToggleEditorIntent open;
    open.owner = Virodad::Rack::RackOwner::track (store().getState().tracks[1].trackId, 1);
    open.slotIndex = 0;
    open.ensureOpen = true;
    shell->handleRackIntent (open);
    shell->handleRackIntent (open);
    auto& windows = shell->getEditorWindows().effectWindows;
    ASSERT_EQ (windows.size(), 1u);
    auto* window = dynamic_cast<juce::DocumentWindow*> (windows.begin()->second.window.get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Track 2 FX 1: EQCURVE");
    auto* view = dynamic_cast<Virodad::EffectDetailView*> (window->getContentComponent());
    ASSERT_NE (view, nullptr);
    EXPECT_NE (view->getEditor()->getLiveProcessor(), nullptr);

    auto* eq = dynamic_cast<EQCurveInternalEffect*> (view->getEditor());
    ASSERT_NE (eq, nullptr);
    const int bands = storedBands (1, 0);
    eq->getAddButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return storedBands (1, 0) == bands + 1; }));
    EXPECT_EQ (store().getUndoLabels()[0], "Update internal effect");

    store().dispatch (RemoveEffectAction{1, 0, makeActionUndoInfo ("Remove effect", true, false)});
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return windows.empty(); }));
}
} // namespace

namespace
{
// The "EQ" tab in its own window binds there too; showing it again raises
// that window and adds no second tab.
TEST_F (EqDetailTabFixture, APoppedOutEqTabBindsAndIsRaisedNotAddedAgain)
{
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return shell->getBottomTabs().canPopOut ("EQ"); }, 2000));
    ASSERT_TRUE (shell->getBottomTabs().popOut ("EQ"));
    addEq (1);
    select (1);
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    EXPECT_TRUE (view()->isShowing());
    const int tabs = shell->getBottomTabs().getNumTabs();
    shell->showEffectDetailTab (1, {});
    EXPECT_EQ (shell->getBottomTabs().getNumTabs(), tabs);
    EXPECT_LT (shell->getBottomTabs().indexOfTab ("EQ"), 0);
    EXPECT_TRUE (showsBoundEq());
}
} // namespace

namespace
{
// A device put in front of the EQ moves it to the second slot: the tab finds
// it there by name and its edit lands on the EQ, not on the slot it had.
TEST_F (EqDetailTabFixture, AnEditFindsTheEqAfterItMovedInTheChain)
{
    addEq (1);
    select (1);
    showEqTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    store().dispatch (AddInternalEffectAction{1, "gain", 0, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 2; }));
    VirodadTest::pumpMessages (50);
    const auto gainState = juce::JSON::toString (store().getState().tracks[1].effects[0].internalState);
    const int bands = storedBands (1, 1);
    dynamic_cast<EQCurveInternalEffect*> (view()->getEditor())->getAddButton().triggerClick();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return storedBands (1, 1) == bands + 1; }));
    EXPECT_EQ (juce::JSON::toString (store().getState().tracks[1].effects[0].internalState), gainState);
    EXPECT_EQ (view()->getEditor()->getLiveProcessor(), engine.getTrack (1)->effectSlots[1]->builtInProcessor.get());
}
// A colour the panel chooses reaches its slot where the slot is now, on a
// track and on the master chain, each as one undo step.
TEST_F (EqDetailTabFixture, AColourChosenInTheViewReachesTheSlot)
{
    addEq (1);
    select (1);
    showEqTab();
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq(); }));
    store().dispatch (AddInternalEffectAction{1, "gain", 0, {}, makeActionUndoInfo ("Add effect", true, false)});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return engine.getTrack (1)->effectSlots.size() == 2; }));
    VirodadTest::pumpMessages (50);
    const juce::Colour teal (0xff4aa8c7);
    ASSERT_TRUE (view()->getEditor()->onColourChanged != nullptr);
    view()->getEditor()->onColourChanged (teal);
    EXPECT_EQ (store().getState().tracks[1].effects[1].color, teal);
    EXPECT_NE (store().getState().tracks[1].effects[0].color, teal);
    EXPECT_EQ (store().getUndoLabels()[0], "Set effect color");

    store().dispatch (AddMasterEffectAction{true, "eqcurve", "EQ", juce::Colour (0xff808080), {}, -1, {},
                                            makeActionUndoInfo ("Add master effect", true, false)});
    VirodadTest::pumpMessages (50);
    shell->handleRackIntent (Virodad::Rack::NavigateToRoutingTargetIntent{{}, 0});
    ASSERT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return showsBoundEq() && view()->trackIndex == -1; }));
    const auto mixBefore = store().getState().project.masterEffects[0].mixLevel;
    view()->getEditor()->onColourChanged (teal);
    const auto& master = store().getState().project.masterEffects[0];
    EXPECT_EQ (master.color, teal);
    EXPECT_EQ (master.mixLevel, mixBefore);
    EXPECT_EQ (store().getUndoLabels()[0], "Set master effect properties");
}
} // namespace
