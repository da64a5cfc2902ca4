/*
 * Drives the modulator strips of rack slots and checks that the strip on show, the store and the
 * engine agree. A test puts a track in the rack, then changes modulators through a store action,
 * the strip itself or a control command. It pumps messages until the store or the strip shows the
 * change, and reads the engine's modulator configs. The last test goes the other way, from a
 * connection stored in a project to the knob it drives. A slot's host exists only once the rack
 * has built it, so the track must be shown before its host is waited for.
 */
#include "ShellMaker.h"
#include "shell/ShellTabStrip.h"
#include "shell/ProjectWindowFixture.h"

#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "rack/RackTabComponent.h"
#include "instrumentpanels/sub/SubPanel.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

// The modulator strips of the running window: opened from the store, bound
// to the engine's own modulators, their edits reaching the engine through
// the store.
namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

class RackModulatorStripShell : public VirodadTest::DemoShellWindowFixture
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the shell without
    // checking it.
    void SetUp() override { ASSERT_TRUE (openDemoWindow()); }

    StateStore& store() { return shell->getStore(); }

    // Looks the host up afresh in each round until it exists and passes the caller's test. When
    // the wait runs out it returns the last host found, ready or not, or null if there was none.
    Virodad::Rack::RackSlotHost* waitForHost (Virodad::Rack::RackSlotKind kind, int index,
                                              std::function<bool (Virodad::Rack::RackSlotHost&)> ready)
    {
        Virodad::Rack::RackSlotHost* found = nullptr;
        pumpMessagesUntil ([&] {
            found = shell->getRackTab().getChain().findSlotHost (kind, index);
            return found != nullptr && ready (*found);
        });
        return found;
    }

    void showRackOf (int track)
    {
        store().dispatch (SelectTracksAction{track, {track}, makeActionUndoInfo ("Select track", false, false)});
        // The tab is found by its name, so the order of the tabs may change.
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    }
};

// Opening an effect's modulators shows its strip, bound to the slot's own
// modulator engine; a kind chosen in the strip reaches the store and the
// engine.
TEST_F (RackModulatorStripShell, AnEffectsStripOpensAndDrivesTheSlotsEngine)
{
    // Puts the filter at effect index 0 of track 1, the position that the actions, the host lookup
    // and the engine slot below all refer to.
    store().dispatch (AddInternalEffectAction{1, "filter", 0, {}, makeActionUndoInfo ("Add effect", true, false)});
    showRackOf (1);
    store().dispatch (SetEffectModulatorsOpenAction{1, 0, true, makeActionUndoInfo ("Toggle", false, false)});
    using Virodad::Rack::RackSlotKind;
    // The open flag travels from the store to the rack through messages, so the wait asks for an
    // expanded strip and not merely for a host.
    auto* host = waitForHost (RackSlotKind::AudioEffect, 0, [] (Virodad::Rack::RackSlotHost& h) {
        return h.getModulatorStrip() != nullptr && h.getModulatorStrip()->isExpanded() && h.isShowing();
    });
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    auto* slot = engine.getTrack (1)->effectSlots[0];
    ASSERT_NE (slot, nullptr);
    // Compares addresses: the strip must work on the very modulators the engine slot holds, not on
    // a copy.
    EXPECT_EQ (strip->getEngine(), &slot->modulators);
    ASSERT_NE (host->getPanel(), nullptr);
    EXPECT_EQ (host->getPanel()->getX(), 40);

    // Slot 1 is given kind 1, an oscillator. Once the store has the change, the engine is read
    // without another wait, so it must be up to date by then.
    strip->applyKindChoice (1, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto& fx = store().getState().tracks[1].effects;
        return !fx.empty() && fx[0].modulatorSlots.isArray() && fx[0].modulatorSlots.size() > 0;
    }));
    EXPECT_EQ (slot->modulators.configs[1].type, (int) ModulatorConfig::oscillatorType);

    // Closing from the store collapses the strip again.
    store().dispatch (SetEffectModulatorsOpenAction{1, 0, false, makeActionUndoInfo ("Toggle", false, false)});
    EXPECT_TRUE (pumpMessagesUntil ([&] { return !strip->isExpanded(); }));
}

// A built-in instrument's cell hosts a strip too, bound to the track's
// modulators; its edits land in the track's instrument modulator state.
TEST_F (RackModulatorStripShell, AnInstrumentsStripIsBoundToTheTracksModulators)
{
    store().dispatch (LoadInternalInstrumentAction{1, "water", {}, makeActionUndoInfo ("Load instrument", true, false)});
    showRackOf (1);
    store().dispatch (SetInstrumentModulatorsOpenAction{1, true, makeActionUndoInfo ("Toggle", false, false)});
    using Virodad::Rack::RackSlotKind;
    // The instrument's panel is a further condition here, because its position is compared with
    // the strip's below.
    auto* host = waitForHost (RackSlotKind::Instrument, 0, [] (Virodad::Rack::RackSlotHost& h) {
        return h.getModulatorStrip() != nullptr && h.getModulatorStrip()->isExpanded()
               && h.getInstrumentPanel() != nullptr && h.isShowing();
    });
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    EXPECT_EQ (strip->getEngine(), &engine.getTrack (1)->modulators);
    EXPECT_EQ (strip->instrumentProcessor.get(), engine.getTrack (1)->builtInInstrument);
    // The panel moves right of the strip.
    const int stripRight = strip->slotButtonBounds (0).getRight();
    // The panel's origin is converted to the host's coordinates first, since the panel's own x
    // would be relative to its direct parent.
    EXPECT_GE (host->getLocalPoint (host->getInstrumentPanel(), juce::Point<int>()).x, stripRight);

    // Slot 0 is given kind 2, an envelope. For an instrument the result is stored on the track
    // itself and not on an entry of its effect list.
    strip->applyKindChoice (0, 2);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto& slots = store().getState().tracks[1].instrumentModulatorSlots;
        return slots.isArray() && slots.size() > 0;
    }));
    EXPECT_EQ (engine.getTrack (1)->modulators.configs[0].type, (int) ModulatorConfig::envelopeType);

    // The picture is written only when the environment variable names a folder; otherwise the test
    // ends here.
    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        pumpMessages (20);
        auto image = shell->getRackTab().createComponentSnapshot (shell->getRackTab().getLocalBounds());
        juce::FileOutputStream out (juce::File (dir).getChildFile ("rack_instrument_strip.png"));
        // A FileOutputStream opens an existing file at its end. Without the rewind and the
        // truncation a second run would append its picture to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
// The control commands drive the shown instrument's strip: the slots and
// an open column, the kind menu of a slot, the lines to its targets.
TEST_F (RackModulatorStripShell, ControlCommandsOpenTheInstrumentsStripAndItsKindMenu)
{
    store().dispatch (LoadInternalInstrumentAction{1, "water", {}, makeActionUndoInfo ("Load instrument", true, false)});
    showRackOf (1);
    using Virodad::Rack::RackSlotKind;
    // Does not ask for an expanded strip, because the test needs it closed before the first
    // command.
    auto* host = waitForHost (RackSlotKind::Instrument, 0, [] (Virodad::Rack::RackSlotHost& h) {
        return h.getModulatorStrip() != nullptr && h.getInstrumentPanel() != nullptr && h.isShowing();
    });
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    EXPECT_FALSE (strip->isExpanded());

    // One command has four effects, checked below: slot 1 becomes type 2 in the strip and an
    // envelope in the engine, column 1 opens, and the store marks the panel as open.
    const auto reply = shell->executeControlCommand (
        "internal.instrument.setModulators",
        juce::JSON::parse (R"({"trackIndex": 1, "modulators": [{"slot": 1, "type": 2}], "expandSlot": 1})"));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip->isExpanded() && strip->getSlots()[1].type == 2; }));
    EXPECT_EQ (strip->getOpenSlot(), 1);
    EXPECT_TRUE (store().getState().tracks[1].instrumentModulatorsPanelOpen);
    EXPECT_EQ (engine.getTrack (1)->modulators.configs[1].type, (int) ModulatorConfig::envelopeType);

    // "open": false leaves the open strip as it is; the given slots reach the shown strip at once.
    const auto closed = shell->executeControlCommand (
        "internal.instrument.setModulators",
        juce::JSON::parse (R"({"trackIndex": 1, "modulators": [{"slot": 1, "type": 1}], "open": false})"));
    ASSERT_TRUE (static_cast<bool> (closed["ok"])) << juce::JSON::toString (closed);
    // Read before any messages run, which shows that the strip takes the new type during the
    // command itself.
    EXPECT_EQ (strip->getSlots()[1].type, 1);
    // Gives a late collapse the time to arrive, so that the two checks below do not pass merely by
    // looking too early.
    pumpMessages (20);
    EXPECT_TRUE (strip->isExpanded());
    EXPECT_TRUE (store().getState().tracks[1].instrumentModulatorsPanelOpen);

    // Slot 4 was given no modulator by either command, so the ticked item must be the one for
    // none.
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
        "internal.instrument.modulatorTypeMenu", juce::JSON::parse (R"({"trackIndex": 1, "slot": 4})"))["ok"]));
    EXPECT_EQ (strip->getLastMenuTickedId(), RackModulatorPanelController::kindMenuNone) << "the empty slot's menu";
    // Closes the menu so that it does not stay open beyond the test.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (10);
}

// The kind menu of a closed strip opens the strip first, and the store keeps it open.
TEST_F (RackModulatorStripShell, TheKindMenuCommandOpensAClosedStrip)
{
    store().dispatch (LoadInternalInstrumentAction{1, "water", {}, makeActionUndoInfo ("Load instrument", true, false)});
    showRackOf (1);
    using Virodad::Rack::RackSlotKind;
    auto* host = waitForHost (RackSlotKind::Instrument, 0, [] (Virodad::Rack::RackSlotHost& h) {
        return h.getModulatorStrip() != nullptr && h.getInstrumentPanel() != nullptr && h.isShowing();
    });
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    // The starting point must be a closed strip, or the command would have nothing to open.
    ASSERT_FALSE (strip->isExpanded());

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
        "internal.instrument.modulatorTypeMenu", juce::JSON::parse (R"({"trackIndex": 1, "slot": 2})"))["ok"]));
    // Checked twice: here, directly after the command, and again once messages have run. The
    // second check would catch an update from the store that folds the strip back because the open
    // flag had not been recorded.
    EXPECT_TRUE (strip->isExpanded());
    EXPECT_EQ (strip->getLastMenuTickedId(), RackModulatorPanelController::kindMenuNone) << "the menu opened";
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (20);
    EXPECT_TRUE (strip->isExpanded());
    EXPECT_TRUE (store().getState().tracks[1].instrumentModulatorsPanelOpen);
}

// A sub track whose stored modulator drives the filter cutoff knob.
constexpr const char* modulatedSubProject = R"({
  "version": 1, "projectTitle": "Wobble", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 31, "nextTrackId": 95,
  "tracks": [{"trackId": 94, "index": 0, "type": 0, "name": "Low", "internalInstrumentId": "sub",
              "instrumentModulatorsPanelOpen": true,
              "instrumentModulatorSlots": [{"slot": 3, "type": 1, "rateHz": 2,
                                            "connections": [{"paramId": "filterCutoff", "depth": 0.4}]}],
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0]}]
})";

class RackModulatorTargetsShell : public VirodadTest::ProjectWindowFixture
{
};

// The instrument's panel is built after the rack bound its strip: the stored
// connection still finds the panel's knob, which shows it is modulated.
TEST_F (RackModulatorTargetsShell, AStoredConnectionFindsTheKnobOfTheInstrumentsPanel)
{
    ASSERT_TRUE (openWindow (modulatedSubProject));
    auto& store = shell->getStore();
    store.dispatch (SelectTracksAction{0, {0}, makeActionUndoInfo ("Select track", false, false)});
    auto& tabs = shell->getBottomTabs();
    tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));

    using Virodad::Rack::RackSlotKind;
    Virodad::Rack::RackSlotHost* host = nullptr;
    SubPanel* panel = nullptr;
    // Host and panel are fetched anew in each round, and the wait ends only when the panel is on
    // show and the strip exists, since a connection needs both ends.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        host = shell->getRackTab().getChain().findSlotHost (RackSlotKind::Instrument, 0);
        panel = host != nullptr ? dynamic_cast<SubPanel*> (host->getInstrumentPanel()) : nullptr;
        return panel != nullptr && panel->isShowing() && host->getModulatorStrip() != nullptr;
    }));
    MappedKnob* cutoff = nullptr;
    // A std::function, because the lambda calls itself by name. It walks the panel's whole
    // component tree and picks the knob by its parameter id, so the panel's layout does not
    // matter.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
        if (auto* knob = dynamic_cast<MappedKnob*> (&c); knob != nullptr && knob->getModulationParameterId() == "filterCutoff")
            cutoff = knob;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*panel);
    ASSERT_NE (cutoff, nullptr);

    auto* strip = host->getModulatorStrip();
    // Slot 3 and connection 0 are the ones stored in the project text. The target may be resolved
    // after the panel appears, hence the wait, and it must be the same knob object that the search
    // found.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return strip->getConnectionTarget (3, 0) == cutoff; }, 2000))
        << "the connection has no knob";
    EXPECT_TRUE (cutoff->hasOwnedModulator);
}
} // namespace
