/*
 * Each test opens the demo window, loads an instrument into track 1 through the store and waits
 * until its panel shows in the Rack tab. It then acts on that panel by control command, scripted
 * gesture or direct mouse event, and compares the panel with the engine, the stored track state
 * and the undo count. Store, rack and panels catch up with one another while messages are pumped,
 * so most results are polled for. Tests that look at the water's surface must also render audio
 * blocks, since the engine takes up drops, walls and resets there.
 */
#include "ShellMaker.h"
#include "shell/ShellTabStrip.h"

#include "instrumentpanels/ambient/AmbientInstrumentPanel.h"
#include "instrumentpanels/durediv/DuRedivRackPanel.h"
#include "instrumentpanels/sampler/SamplerPanel.h"
#include "instrumentpanels/terrain/TerrainInstrumentPanel.h"
#include "instrumentpanels/water/WaterInstrumentComponent.h"
#include "rack/ModulatorDrag.h"
#include "engine/support/EngineBuilder.h"
#include "support/MouseEvents.h"
#include "effecteditors/MidiRouterMidiEffect.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "shell/ShellMixer.h"
#include "widgets/tutorial/TutorialOverlay.h"
#include "shell/ShellControlHost.h"
#include "shell/ShellControlServer.h"
#include "rack/RackTabComponent.h"
#include "shell/MidiController.h"
#include "arrangement/view/TracksArrangementPanel.h"

#include <gtest/gtest.h>

#include <algorithm>

// The water and ambient panels as scripts and the modulator overlay reach
// them in the running window: control names, the view square, the theme
// selector, and which sliders a modulator may be connected to.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class RackPanelTargets : public VirodadTest::DemoShellWindowFixture
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can use shell without
    // checking it.
    void SetUp() override { ASSERT_TRUE (openDemoWindow()); }

    StateStore& store() { return shell->getStore(); }

    // Loads the instrument named by id into track 1, selects that track and opens the Rack tab,
    // then waits for a showing panel of type Panel. Returns null if no panel of that type turned
    // up. Loading goes through the store as an undoable action, so tests that count undo steps
    // take their starting count after this call.
    template <typename Panel>
    Panel* show (const char* id)
    {
        store().dispatch (LoadInternalInstrumentAction{1, id, {}, makeActionUndoInfo ("Load instrument", true, false)});
        store().dispatch (SelectTracksAction{1, {1}, makeActionUndoInfo ("Select track", false, false)});
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
        Panel* found = nullptr;
        pumpMessagesUntil ([&] {
            auto& chain = shell->getRackTab().getChain();
            // The cast picks the panel out by type: hosts without an instrument panel, or with
            // another instrument's, give null and are passed over. With Panel as plain
            // juce::Component, any instrument panel matches.
            for (int i = 0; i < chain.getHostCount(); ++i)
                if (auto* p = dynamic_cast<Panel*> (chain.getHost (i)->getInstrumentPanel()))
                    found = p;
            return found != nullptr && found->isShowing();
        });
        return found;
    }

    // Gives the component's bounds in the shell's coordinates, the space in which resolveUiTarget
    // reports its areas.
    juce::Rectangle<float> areaOf (juce::Component& c) { return shell->getLocalArea (&c, c.getLocalBounds()).toFloat(); }

    // Runs a control command directly, without a connection, and returns its reply: "ok" on
    // success, "error" with a code and message on refusal. The params are JSON text, so they need
    // their own quotes and braces.
    juce::var run (const juce::String& method, const juce::String& params)
    {
        return shell->executeControlCommand (method, juce::JSON::parse (params));
    }
};

// Each command opens its menu on the panel the rack shows, and refuses while
// the rack shows another instrument.
TEST_F (RackPanelTargets, ThePanelMenuCommandsOpenTheShownPanelsMenu)
{
    ASSERT_NE (show<WaterInstrumentComponent> ("water"), nullptr);
    // With the water showing, both commands must refuse, each with its own code: one reports a
    // missing plugin, the other a failed command.
    const struct
    {
        const char* method;
        const char* code;
        const char* message;
    } cases[] = {{"internal.instrument.ambient.themeMenu", "NO_PLUGIN", "Ambient instrument panel is not open"},
                 {"automation.openSliderMenu", "COMMAND_FAILED", "Terrain panel is not showing in the Rack"}};
    for (const auto& c : cases)
    {
        const auto refused = run (c.method, "{}");
        EXPECT_EQ (refused["error"]["code"].toString(), c.code) << c.method;
        EXPECT_EQ (refused["error"]["message"].toString(), c.message) << c.method;
        pumpMessages (50);
        // dismissAllActiveMenus returns whether a menu was open, so false shows that the refused
        // command opened none. The messages pumped before it give a late menu time to appear.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << c.method;
    }

    auto* ambient = show<AmbientInstrumentPanel> ("ambient");
    ASSERT_NE (ambient, nullptr);
    EXPECT_TRUE (static_cast<bool> (run (cases[0].method, "{}")["ok"]));
    EXPECT_TRUE (ambient->theme.isPopupActive());
    pumpMessages (50);
    // The same call serves as check and cleanup here: true shows that the menu was open, and
    // closing it keeps it from being counted for the terrain command below.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (50);

    ASSERT_NE (show<TerrainInstrumentPanel> ("terrain"), nullptr);
    EXPECT_TRUE (static_cast<bool> (run (cases[1].method, "{}")["ok"]));
    pumpMessages (50);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the morph knob's menu is open";
    pumpMessages (50);
}

// A lesson's control bar makes way for a menu a command opens on the shown
// panel, and an instrument command afterwards brings it back over the shield.
TEST_F (RackPanelTargets, ALessonsControlBarMakesWayForAPanelMenuAndComesBack)
{
    // Plain components stand in for the lesson's bar and shield. They live on this test's stack
    // while the shell belongs to the fixture, so the shell has to let go of both before the test
    // ends.
    juce::Component bar, shield;
    shell->addAndMakeVisible (shield);
    shell->addAndMakeVisible (bar);
    shell->setTutorialPlayerComponents (&bar, &shield);
    const struct
    {
        const char* instrument;
        const char* menu;
    } cases[] = {{"ambient", "internal.instrument.ambient.themeMenu"},
                 {"water", "internal.instrument.modulatorTypeMenu"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.menu);
        // The panel type is a template argument and cannot come from the table, hence the branch
        // on the instrument's name.
        if (juce::String (c.instrument) == "ambient")
            ASSERT_NE (show<AmbientInstrumentPanel> (c.instrument), nullptr);
        else
            ASSERT_NE (show<WaterInstrumentComponent> (c.instrument), nullptr);
        // The panel can show before its slot has a modulator strip, so the strip is waited for
        // before a command asks for the modulator type menu.
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            auto* host = shell->getRackTab().getChain().findSlotHost (Virodad::Rack::RackSlotKind::Instrument, 0);
            return host != nullptr && host->getModulatorStrip() != nullptr;
        }));
        // Puts the shield over the bar without taking the keyboard focus. The order check at the
        // end of the pass can then succeed only if the shell itself raises the bar again.
        shield.toFront (false);
        EXPECT_TRUE (static_cast<bool> (run (c.menu, R"({"trackIndex": 1, "slot": 0})")["ok"]));
        // Checked before any message is pumped: the bar has to be hidden by the time the command
        // returns.
        EXPECT_FALSE (bar.isVisible()) << "the bar stays out of the menu's way";
        pumpMessages (20);
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (20);

        // The empty state names no setting to change; the command is sent for its effect on the
        // bar.
        EXPECT_TRUE (static_cast<bool> (run ("internal.instrument.setState", R"({"trackIndex": 1, "state": {}})")["ok"]));
        EXPECT_TRUE (bar.isVisible());
        // Later children are drawn over earlier ones, so the higher index is the one on top.
        EXPECT_GT (shell->getIndexOfChildComponent (&bar), shell->getIndexOfChildComponent (&shield))
            << "the bar is over the lesson's shield again";
    }
    // The shell's pointers are cleared first and the children removed after, so it holds neither
    // component when both are destroyed at the end of the scope.
    shell->setTutorialPlayerComponents (nullptr, nullptr);
    shell->removeChildComponent (&bar);
    shell->removeChildComponent (&shield);
}

// A name must lead to the exact component and to its area in the window, and only while that
// component shows. The view square is the exception: it is no component of its own, so its name
// gives the whole panel together with a smaller area.
TEST_F (RackPanelTargets, WaterControlsAndTheViewSquareAreReachedByName)
{
    auto* water = show<WaterInstrumentComponent> ("water");
    ASSERT_NE (water, nullptr);
    pumpMessages (50);
    struct Case
    {
        const char* target;
        juce::Component* expected;
    };
    const Case cases[] = {{"instrument/water/mode", &water->dropMode},     {"instrument/water/color", &water->colourScheme},
                          {"instrument/water/rate", &water->rate},         {"instrument/water/hq", &water->hq},
                          {"instrument/water/cutoff", &water->cutoff},     {"instrument/water/amp-attack", &water->ampEnv[0]},
                          {"instrument/water/volume", &water->volume},     {"instrument/water/clear", &water->clear}};
    for (const auto& c : cases)
    {
        juce::Rectangle<float> area;
        juce::Component* found = nullptr;
        // A hidden control must not be resolved, or a script would aim at a spot where nothing can
        // be seen.
        if (! c.expected->isShowing())
        {
            // The rate slider shows only in the drop modes that use it.
            EXPECT_FALSE (shell->resolveUiTarget (c.target, area, &found)) << c.target;
            continue;
        }
        ASSERT_TRUE (shell->resolveUiTarget (c.target, area, &found)) << c.target;
        EXPECT_EQ (found, c.expected) << c.target;
        EXPECT_EQ (area, areaOf (*c.expected)) << c.target;
    }

    // Both spellings are accepted. The component found is the water panel, but the area is limited
    // to the view square, so a gesture at this name does not land on the knobs.
    for (const auto* name : {"instrument/water/visualiser", "instrument/water/visualizer"})
    {
        juce::Rectangle<float> area;
        juce::Component* found = nullptr;
        ASSERT_TRUE (shell->resolveUiTarget (name, area, &found)) << name;
        EXPECT_EQ (found, water) << name;
        EXPECT_EQ (area, shell->getLocalArea (water, water->getViewSquare()).toFloat()) << name;
    }

    // Names that must fail: one in the wrong case, one that is only the beginning of "cutoff", one
    // of an instrument that is not showing, and one with an unknown prefix.
    juce::Rectangle<float> none;
    for (const auto* name : {"instrument/water/Volume", "instrument/water/cut", "instrument/ambient/theme", "knob/cutoff"})
        EXPECT_FALSE (shell->resolveUiTarget (name, none)) << name;
}

// A state set by command shows on the rack's panel when the command returns, not a clock tick later.
TEST_F (RackPanelTargets, AStateSetByCommandShowsOnThePanelAtOnce)
{
    auto* water = show<WaterInstrumentComponent> ("water");
    ASSERT_NE (water, nullptr);
    pumpMessages (50);
    const auto before = water->resonance.getValue();
    // Picks a value well away from the current one: from 0.5 it goes to 0.875, from 0.8 to 0.125.
    // The distance is at least 0.375, so a command that did nothing cannot pass.
    const auto wanted = before > 0.5 ? 0.125 : 0.875;
    const auto reply = run ("internal.instrument.setState", "{\"trackIndex\": 1, \"state\": {\"filterResonance\": "
                                                              + juce::String (wanted) + "}}");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    EXPECT_NEAR (water->resonance.getValue(), wanted, 1e-6) << "before any message is pumped";
    // The command that reads the state has to agree with the knob, so the value is shown to have
    // gone further than the panel.
    EXPECT_NEAR ((double) run ("internal.instrument.getState", R"({"trackIndex": 1})")["data"]["state"]["filterResonance"], wanted, 1e-6);
}

// A scripted drag on a named knob goes through the window's mouse handling:
// the engine follows and the drag is one undo step.
TEST_F (RackPanelTargets, AGestureOnANamedWaterKnobEditsTheEngineAsOneStep)
{
    auto* water = show<WaterInstrumentComponent> ("water");
    ASSERT_NE (water, nullptr);
    pumpMessages (50);
    const auto before = water->resonance.getValue();
    // The drag goes upwards, so the knob needs room above its present value. At the maximum the
    // test could not see it move.
    ASSERT_LT (before, water->resonance.getMaximum());
    const auto undoBefore = store().getUndoCount();
    const auto reply = run ("ui.gesture", R"({"from": "instrument/water/resonance", "kind": "drag", "dy": -60, "instant": true})");
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    // Waits for exactly one new step. The pause and second count below catch another step that
    // arrives late, as would happen if the drag were recorded in pieces.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    EXPECT_GT (water->resonance.getValue(), before);
    pumpMessages (100);
    EXPECT_EQ (store().getUndoCount(), undoBefore + 1);
    const auto stored = store().getState().tracks[1].internalInstrumentState;
    EXPECT_NE (juce::JSON::toString (stored), juce::String()) << "the track holds the water's state";

    // A press in the view square drops water: the hint goes.
    ASSERT_TRUE (water->isHintVisible());
    ASSERT_TRUE (static_cast<bool> (run ("ui.gesture", R"({"from": "instrument/water/visualiser", "instant": true})")["ok"]));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! water->isHintVisible(); }));
}

// The water view in the real rack: a left press drops water that the engine's
// surface carries (no note needed), a right-button drag draws walls that
// enable "Clear", and "Clear" removes them from the grid and disables itself.
TEST_F (RackPanelTargets, TheWaterViewDropsWaterDrawsWallsAndClearsThem)
{
    // The engine must be prepared before blocks are rendered. The block size of 512 matches the
    // one passed to renderBlocks.
    engine.prepareToPlay (48000.0, 512);
    auto* water = show<WaterInstrumentComponent> ("water");
    ASSERT_NE (water, nullptr);
    auto* waterEngine = water->liveEngine();
    ASSERT_NE (waterEngine, nullptr);
    const auto& surface = waterEngine->getSurface();
    const auto view = water->getViewSquare().toFloat();
    ASSERT_GT (view.getWidth(), 64.0f);
    // Turns a point on the panel into a cell of the 128 by 128 water grid. The view's centre is at
    // half its width and height, 0.5 * 128, which gives cell (64, 64). Cells are stored row by
    // row, so the index is y * 128 + x.
    auto cell = [&] (juce::Point<float> p) {
        return juce::Point<int> ((int) ((p.x - view.getX()) / view.getWidth() * 128.0f),
                                 (int) ((p.y - view.getY()) / view.getHeight() * 128.0f));
    };
    auto render = [this] { VirodadTest::renderBlocks (engine, 8, 512); };

    const auto centre = view.getCentre();
    water->mouseDown (VirodadTest::mouseEventOn (*water, centre));
    // The press by itself does not fill the snapshot read below; eight blocks, 4096 samples in
    // all, let the engine take up the drop and move the surface.
    render();
    std::vector<float> heights;
    // The engine publishes its surface through two snapshot slots, and the reader is given both.
    // It returns false when it gets no snapshot, so the heights are used only after this
    // assertion.
    ASSERT_TRUE (readWaterSnapshotFloats (*waterEngine, heights, surface.snapshotSlotA().surface,
                                          surface.snapshotSlotB().surface));
    const auto c = cell (centre);
    float around = 0.0f;
    // Takes the largest height in the 7 by 7 cells around the drop, for the centre (64, 64)
    // columns and rows 61 to 67. The wave spreads while the blocks are rendered, so the centre
    // cell alone may be near zero, and the absolute value counts troughs as well as crests.
    for (int y = c.y - 3; y <= c.y + 3; ++y)
        for (int x = c.x - 3; x <= c.x + 3; ++x)
            around = std::max (around, std::abs (heights[(size_t) (y * 128 + x)]));
    EXPECT_GT (around, 0.1f) << "the drop is on the surface";
    EXPECT_FALSE (water->isHintVisible());

    // A right-button drag across the lower left quarter: a line of walls.
    const auto from = view.getRelativePoint (0.25f, 0.75f), to = view.getRelativePoint (0.45f, 0.75f);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    water->mouseDown (VirodadTest::mouseEventOn (*water, from, right));
    // Eight even steps cover a fifth of the view, 25.6 cells, so the events lie 3.2 cells apart.
    // The fourth falls on the middle of the line, the point checked below.
    for (int i = 1; i <= 8; ++i)
        water->mouseDrag (VirodadTest::dragEventOn (*water, from, from + (to - from) * ((float) i / 8.0f), right));
    water->mouseUp (VirodadTest::mouseEventOn (*water, to, right));
    // Still disabled right after the drag: the button waits for the walls to appear in the engine,
    // which takes a rendered block and pumped messages.
    ASSERT_FALSE (water->clear.isEnabled());
    render();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return water->clear.isEnabled(); })) << "a wall enables Clear";
    std::vector<std::uint8_t> walls;
    ASSERT_TRUE (readWaterSnapshotBytes (*waterEngine, walls, surface.snapshotSlotA().walls,
                                         surface.snapshotSlotB().walls));
    // The middle of the drag, at 0.35 of the width: 0.35 * 128 is 44.8, so column 44.
    const auto w = cell (view.getRelativePoint (0.35f, 0.75f));
    EXPECT_NE (walls[(size_t) (w.y * 128 + w.x)], 0) << "the drag's middle is wall";

    // triggerClick posts the click as a message, so nothing has happened when it returns; the wait
    // below delivers it.
    water->clear.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! water->clear.isEnabled(); })) << "Clear disables itself";
    // The grid belongs to the engine, so another render is needed before the snapshot can show it
    // empty.
    render();
    ASSERT_TRUE (readWaterSnapshotBytes (*waterEngine, walls, surface.snapshotSlotA().walls,
                                         surface.snapshotSlotB().walls));
    EXPECT_TRUE (std::all_of (walls.begin(), walls.end(), [] (auto v) { return v == 0; })) << "Clear empties the grid";
    // Further messages must not switch the button on again, for instance through a late update
    // that still knows the old walls.
    pumpMessages (30);
    EXPECT_FALSE (water->clear.isEnabled());
}

// "Reset to defaults" from the water slot's menu starts the water over at the
// next block - the surface still, no walls, "Clear" off - and leaves its
// settings and the undo history as they were.
TEST_F (RackPanelTargets, ResetToDefaultsStillsTheWaterAndKeepsItsSettings)
{
    engine.prepareToPlay (48000.0, 512);
    auto* water = show<WaterInstrumentComponent> ("water");
    ASSERT_NE (water, nullptr);
    auto* waterEngine = water->liveEngine();
    ASSERT_NE (waterEngine, nullptr);
    const auto& surface = waterEngine->getSurface();
    const auto view = water->getViewSquare().toFloat();
    auto render = [this] { VirodadTest::renderBlocks (engine, 4, 512); };

    // One drop and one line of walls give the reset both things it has to remove. The assertions
    // further down make sure they are really there first.
    water->mouseDown (VirodadTest::mouseEventOn (*water, view.getCentre()));
    const auto from = view.getRelativePoint (0.2f, 0.3f), to = view.getRelativePoint (0.6f, 0.3f);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    water->mouseDown (VirodadTest::mouseEventOn (*water, from, right));
    for (int i = 1; i <= 6; ++i)
        water->mouseDrag (VirodadTest::dragEventOn (*water, from, from + (to - from) * ((float) i / 6.0f), right));
    water->mouseUp (VirodadTest::mouseEventOn (*water, to, right));
    render();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return water->clear.isEnabled(); })) << "a wall enables Clear";
    std::vector<float> heights;
    std::vector<std::uint8_t> walls;
    // Reads a fresh snapshot at each call, so the same check serves before and after the reset. A
    // single cell that is not exactly zero counts as movement.
    const auto moving = [&] {
        return readWaterSnapshotFloats (*waterEngine, heights, surface.snapshotSlotA().surface,
                                          surface.snapshotSlotB().surface) && std::any_of (heights.begin(), heights.end(), [] (float h) { return h != 0.0f; });
    };
    const auto walled = [&] {
        return readWaterSnapshotBytes (*waterEngine, walls, surface.snapshotSlotA().walls,
                                         surface.snapshotSlotB().walls) && std::any_of (walls.begin(), walls.end(), [] (auto v) { return v != 0; });
    };
    ASSERT_TRUE (moving());
    ASSERT_TRUE (walled());

    // A setting turned away from its default, as one undo step.
    const auto undoBefore = store().getUndoCount();
    ASSERT_TRUE (static_cast<bool> (run ("ui.gesture", R"({"from": "instrument/water/resonance", "kind": "drag", "dy": -60, "instant": true})")["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undoBefore + 1; }));
    pumpMessages (20);
    // The reference values are taken after the edit has become its undo step. Default values could
    // not tell a reset that keeps the settings from one that restores them.
    const auto edited = water->resonance.getValue();
    const auto stored = juce::JSON::toString (store().getState().tracks[1].internalInstrumentState);
    const auto undo = store().getUndoCount();

    Virodad::Rack::RackSlotHost* host = nullptr;
    auto& chain = shell->getRackTab().getChain();
    // Finds the slot by the panel it holds, as the menu belongs to the slot's pane and not to the
    // water panel.
    for (int i = 0; i < chain.getHostCount(); ++i)
        if (chain.getHost (i)->getInstrumentPanel() == water)
            host = chain.getHost (i);
    ASSERT_NE (host, nullptr);
    ASSERT_NE (host->getInstrumentPane(), nullptr);
    // Hands the menu's result straight to the pane, so no popup has to be opened and clicked.
    host->getInstrumentPane()->applyContextMenuResult (2, {});
    // The reset takes effect in the engine's next block, so the surface and walls may be checked
    // only after this render.
    render();
    EXPECT_FALSE (moving()) << "the surface is still";
    EXPECT_FALSE (walled()) << "the walls are gone";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! water->clear.isEnabled(); })) << "nothing left to clear";
    pumpMessages (30);
    EXPECT_DOUBLE_EQ (water->resonance.getValue(), edited) << "the settings stay";
    // The stored state is compared as JSON text, which covers every setting in it, not just the
    // resonance.
    EXPECT_EQ (juce::JSON::toString (store().getState().tracks[1].internalInstrumentState), stored);
    EXPECT_EQ (store().getUndoCount(), undo) << "no undo step";
}

// The DU Rediv balance joystick in the real rack: a drag moves the engine's
// balances at every step and is one undo step at its release, which undo
// takes back into the engine and the joystick.
TEST_F (RackPanelTargets, TheBalanceJoystickIsOneUndoStepPerGesture)
{
    auto* rack = show<Virodad::DURediv::RackPanel> ("durediv");
    ASSERT_NE (rack, nullptr);
    auto& joystick = rack->panel.joystick;
    // This local hides the fixture's member of the same name: below, engine is the instrument's
    // own engine, not the one that renders the blocks in the water tests.
    auto* engine = rack->panel.liveEngine();
    ASSERT_NE (engine, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return joystick.isShowing() && joystick.getHeight() > 60; }));
    const auto stored = [this] { return juce::JSON::toString (store().getState().tracks[1].internalInstrumentState); };
    pumpMessages (20);
    // Steps that follow each other within the store's merge window can be joined. Without this
    // wait the drag could be merged into the load, and the count would not rise by one.
    juce::Thread::sleep ((int) store().getMergeWindowMs() + 100); // the load's own step is closed
    pumpMessages (5);
    const auto before = stored();
    const auto undo = store().getUndoCount();
    // Kept as a copy, so it still holds the old balances after the drag has changed the engine.
    const auto balances = engine->getBalances();

    // From the pad's centre straight up, past the rim.
    const auto centre = joystick.getLocalBounds().toFloat().getCentre().translated (0.0f, 10.0f);
    joystick.mouseDown (VirodadTest::mouseEventOn (joystick, centre));
    // Ten moves of 30 pixels each, ending 300 above the start. The balance must stop at 100
    // although the mouse travels on beyond the rim.
    for (int i = 1; i <= 10; ++i)
        joystick.mouseDrag (VirodadTest::dragEventOn (joystick, centre, centre.translated (0.0f, -30.0f * (float) i)));
    EXPECT_EQ (engine->getBalances()[0], 100) << "the engine follows the drag";
    // The engine has already changed here while the history has not: the sound follows each move,
    // but the store is to record only the finished gesture.
    EXPECT_EQ (store().getUndoCount(), undo) << "nothing is recorded before the release";
    joystick.mouseUp (VirodadTest::mouseEventOn (joystick, centre.translated (0.0f, -300.0f)));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored() != before; }));
    EXPECT_EQ (store().getUndoCount(), undo + 1);
    // Index 0 is the tone balance, which the vertical axis moves; index 1 is the partial balance,
    // which must stay as it was.
    EXPECT_EQ (engine->getBalances()[1], balances[1]) << "a vertical drag keeps the partial balance";

    store().dispatch (UndoAction{});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored() == before; }));
    // The store changes first; engine and joystick are then brought in line by messages, so they
    // are polled separately.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine->getBalances() == balances && joystick.getToneBalance() == balances[0]; }))
        << "undo reaches the engine and the joystick";
}

// The DU Rediv summary in the real rack describes the selected patch in its
// eleven lines; switching upper P1 off mutes it in the engine, marks its line
// "(Muted)" and is one undo step.
TEST_F (RackPanelTargets, ADuRedivPartialSwitchMutesItsSummaryLineAsOneStep)
{
    auto* rack = show<Virodad::DURediv::RackPanel> ("durediv");
    ASSERT_NE (rack, nullptr);
    auto& panel = rack->panel;
    auto* engine = panel.liveEngine();
    ASSERT_NE (engine, nullptr);
    // Asserted rather than expected, because fixed positions in the list are read below and a
    // shorter one would be read past its end.
    ASSERT_EQ (panel.summaryLines.size(), 11u);
    EXPECT_TRUE (panel.summaryLines[0].text.startsWith ("Key mode: ")) << panel.summaryLines[0].text;
    EXPECT_TRUE (panel.summaryLines[1].isHeader && panel.summaryLines[1].text.startsWith ("Upper"));
    // The partial has to be on in the engine and on its button at the start, or switching it off
    // would prove nothing.
    ASSERT_TRUE (engine->getPartialsOn()[0]);
    ASSERT_TRUE (panel.partialButtons[0].getToggleState());
    pumpMessages (20);
    // Waits out the merge window as the joystick test does, so that the switch gets a step of its
    // own.
    juce::Thread::sleep ((int) store().getMergeWindowMs() + 100);
    pumpMessages (5);
    const auto undo = store().getUndoCount();

    // Sets the look silently and then calls the handler by hand, so the handler runs once and
    // finds the button in its new state, as after a real click.
    panel.partialButtons[0].setToggleState (false, juce::dontSendNotification);
    panel.partialButtons[0].onClick();
    EXPECT_FALSE (engine->getPartialsOn()[0]);
    // The line is looked up after the click because the handler may fill the list anew, and a
    // reference taken earlier might no longer be valid.
    const auto& p1 = panel.summaryLines[4];
    EXPECT_TRUE (p1.text.startsWith ("P1  ") && p1.text.endsWith (" (Muted)") && p1.isMuted) << p1.text;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return store().getUndoCount() == undo + 1; }));
    store().dispatch (UndoAction{});
    EXPECT_TRUE (pumpMessagesUntil ([&] { return engine->getPartialsOn()[0] && panel.partialButtons[0].getToggleState(); }))
        << "undo switches the partial back on in the engine and the panel";
}

// The sampler's waveform in the real rack: the start marker pulled right past the
// drag threshold moves the sample start in the track's stored state, and undo
// puts it back on the display.
TEST_F (RackPanelTargets, TheSamplerStartMarkerDraggedOnTheWaveformMovesTheSampleStart)
{
    auto* sampler = show<SamplerPanel> ("sampler");
    ASSERT_NE (sampler, nullptr);
    auto& display = sampler->waveform;
    // The sample and the layout both arrive later than the panel. Marker positions are measured in
    // pixels, so the display needs its real width, with room for a drag of 60.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return display.hasWaveform && display.getWidth() > 100; }));
    // A missing "sampleStart" reads as 0.0, because an empty var converts to zero. The first check
    // therefore also holds for a track that has stored no start yet.
    const auto start = [this] { return (double) store().getState().tracks[1].internalInstrumentState["sampleStart"]; };
    ASSERT_EQ (start(), 0.0);

    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // One pixel to the right of where position 0 is drawn, close enough to take hold of the start
    // marker.
    const juce::Point<float> down (display.pixelOf (0.0f) + 1.0f, (float) display.getHeight() * 0.7f);
    display.mouseDown (VirodadTest::mouseEventOn (display, down, left));
    // Twenty moves of 3 pixels each. The start is passed along every time, so each event carries
    // the full distance from the press.
    for (int dx = 3; dx <= 60; dx += 3)
        display.mouseDrag (VirodadTest::dragEventOn (display, down, down.translated ((float) dx, 0.0f), left));
    display.mouseUp (VirodadTest::mouseEventOn (display, down.translated (60.0f, 0.0f)));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return start() > 0.01; })) << "the stored start follows the marker";
    // The display keeps the start as a float while the state is read as a double, hence the small
    // tolerance.
    EXPECT_NEAR (display.sampleStart, (float) start(), 1.0e-4f);

    store().dispatch (UndoAction{});
    EXPECT_TRUE (pumpMessagesUntil ([&] { return start() == 0.0 && display.sampleStart == 0.0f; }))
        << "undo takes the drag back into the state and the display";
}

// Two rules of the ambient panel: its theme selector can be reached by name, and its first slider,
// the object count, is no modulator target while all the others are.
TEST_F (RackPanelTargets, TheAmbientThemeIsNamedAndItsObjectCountTakesNoModulator)
{
    auto* ambient = show<AmbientInstrumentPanel> ("ambient");
    ASSERT_NE (ambient, nullptr);
    pumpMessages (50);
    juce::Rectangle<float> area;
    juce::Component* found = nullptr;
    ASSERT_TRUE (shell->resolveUiTarget ("instrument/ambient/theme", area, &found));
    EXPECT_EQ (found, &ambient->theme);
    EXPECT_EQ (area, areaOf (ambient->theme));
    EXPECT_FALSE (shell->resolveUiTarget ("instrument/water/cutoff", area));

    namespace Drag = ModulatorDrag;
    // Begins the modulator drag by hand with the ambient panel as its only listed component, so
    // the overlay can be questioned without moving a mouse.
    Drag::beginSession (Drag::session(), ambient, 0, 1, {ambient}, {});
    auto& overlay = Drag::overlay();
    overlay.showForSession (*ambient);
    const auto areas = overlay.highlightAreas();
    // A slider counts as offered when a highlighted area contains its centre. The areas are
    // compared in screen coordinates, so the slider's screen bounds are used.
    const auto offered = [&] (juce::Component& c) {
        const auto r = c.getScreenBounds();
        return std::any_of (areas.begin(), areas.end(), [&] (const auto& a) { return a.contains (r.getCentre()); });
    };
    EXPECT_FALSE (offered (ambient->sliders[0])) << "Objects";
    // Starts at 1 to leave out the object count. Checking the rest guards against an overlay that
    // passes the line above by offering nothing.
    for (size_t i = 1; i < ambient->sliders.size(); ++i)
        EXPECT_TRUE (offered (ambient->sliders[i])) << ambient->sliders[i].getName();
    // The lookup used for dropping has to agree with the highlight: a slider that is not lit must
    // not accept a modulator either.
    EXPECT_TRUE (overlay.findTargetsAt (ambient->sliders[0].getScreenBounds().getCentre()).empty());
    // The session and overlay are reached through shared accessors, so the drag is ended here and
    // not left active for whatever runs next.
    overlay.endSession();
}
} // namespace

// A MIDI router on a track offers every other track of the project and the
// system's MIDI outputs as destinations, as the running window lists them.
TEST_F (RackPanelTargets, TheMidiRouterOffersTheOtherTracksAndTheMidiOutputs)
{
    // Replaces the system's device list with one known output, so the result does not depend on
    // the machine running the test. Of the three ports configured below, only "hw:7" is both
    // enabled and in this list.
    shell->midiOutputDevices = [] { return juce::Array<juce::MidiDeviceInfo> ({juce::MidiDeviceInfo ("Desk Synth", "hw:7")}); };
    struct IdleOutput : MidiController::OutputDevice
    {
        void sendNow (const juce::MidiMessage&) override {}
    };
    // Every port opened from here on gets the idle output, so no real device is touched. This must
    // be in place before the configured ports are applied.
    shell->getMidiController()->openOutputDevice = [] (const juce::String&) -> std::unique_ptr<MidiController::OutputDevice>
    { return std::make_unique<IdleOutput>(); };
    // The router sends to the outputs the user enabled that the system offers.
    shell->applyConfiguredMidiPorts ({}, {{"hw:7", "Desk Synth", true, 1, {}},
                                          {"hw:9", "Off Synth", false, 1, {}},
                                          {"hw:5", "Unplugged Synth", true, 1, {}}});
    // The call is wanted for its side effects: it puts an instrument on track 1 and shows that
    // track in the rack. The panel's type does not matter here, so plain Component accepts it.
    show<juce::Component> ("terrain");
    store().dispatch (AddMidiEffectAction{1, "midi_router", -1, {}, makeActionUndoInfo ("Add router", true, false)});
    MidiRouterMidiEffect* router = nullptr;
    // The router's panel appears only after the rack has taken up the new effect, and its menu may
    // fill later still, so both are waited for.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto& chain = shell->getRackTab().getChain();
        for (int i = 0; i < chain.getHostCount(); ++i)
            if (auto* p = dynamic_cast<MidiRouterMidiEffect*> (chain.getHost (i)->getPanel()))
                router = p;
        return router != nullptr && !router->addOutputMenuRows().empty();
    }));
    const auto& tracks = store().getState().tracks;
    juce::StringArray texts;
    // The rows are collected again at each poll, as the output can join the menu after the tracks.
    // The list from the last poll is then used by all the checks below.
    pumpMessagesUntil ([&] {
        texts.clear();
        for (const auto& row : router->addOutputMenuRows())
            texts.add (row.text);
        return texts.contains ("Desk Synth");
    });
    EXPECT_TRUE (texts.contains ("Desk Synth")) << texts.joinIntoString ("|");
    EXPECT_FALSE (texts.contains ("Off Synth")) << "an output the user switched off";
    EXPECT_FALSE (texts.contains ("Unplugged Synth")) << "an enabled port the system no longer offers";
    // Its own track first (already its default output), then the other tracks that play MIDI.
    EXPECT_EQ (texts.indexOf ("This track (already added)"), 1) << texts.joinIntoString ("|");
    using Type = VirodadStore::TrackState::Type;
    int others = 0;
    // Rows are matched by their text, so a track without a name, or with the same name as the
    // router's own track, could not be told apart and is skipped.
    for (size_t t = 0; t < tracks.size(); ++t)
        if (t != 1 && tracks[t].name.isNotEmpty() && tracks[t].name != tracks[1].name)
        {
            const bool playsMidi = tracks[t].type == Type::Instrument || tracks[t].type == Type::Drums;
            others += playsMidi ? 1 : 0;
            // Checks both directions: instrument and drum tracks must be listed, and tracks of the
            // other types must be absent.
            EXPECT_EQ (texts.contains (tracks[t].name), playsMidi) << tracks[t].name;
        }
    // Makes sure the loop met at least one track that plays MIDI; otherwise it could pass without
    // having found a single destination.
    EXPECT_GT (others, 0);
    if (tracks[1].name.isNotEmpty())
    {
        EXPECT_FALSE (texts.contains (tracks[1].name)) << "never to its own track";
    }
}
