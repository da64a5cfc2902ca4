#include "ShellMaker.h"

#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "rack/RackSlotHost.h"
#include "support/MessagePump.h"
#include "rack/RackTabComponent.h"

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
    void SetUp() override { ASSERT_TRUE (openDemoWindow()); }

    StateStore& store() { return shell->getStore(); }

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
        auto& tabs = shell->getBottomTabs();
        tabs.setCurrentTabIndex (tabs.indexOfTab ("Rack"));
    }
};

// Opening an effect's modulators shows its strip, bound to the slot's own
// modulator engine; a kind chosen in the strip reaches the store and the
// engine.
TEST_F (RackModulatorStripShell, AnEffectsStripOpensAndDrivesTheSlotsEngine)
{
    store().dispatch (AddInternalEffectAction{1, "filter", 0, {}, makeActionUndoInfo ("Add effect", true, false)});
    showRackOf (1);
    store().dispatch (SetEffectModulatorsOpenAction{1, 0, true, makeActionUndoInfo ("Toggle", false, false)});
    using Virodad::Rack::RackSlotKind;
    auto* host = waitForHost (RackSlotKind::AudioEffect, 0, [] (Virodad::Rack::RackSlotHost& h) {
        return h.getModulatorStrip() != nullptr && h.getModulatorStrip()->isExpanded() && h.isShowing();
    });
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    auto* slot = engine.getTrack (1)->effectSlots[0];
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (strip->getEngine(), &slot->modulators);
    ASSERT_NE (host->getPanel(), nullptr);
    EXPECT_EQ (host->getPanel()->getX(), 40);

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
    EXPECT_GE (host->getLocalPoint (host->getInstrumentPanel(), juce::Point<int>()).x, stripRight);

    strip->applyKindChoice (0, 2);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto& slots = store().getState().tracks[1].instrumentModulatorSlots;
        return slots.isArray() && slots.size() > 0;
    }));
    EXPECT_EQ (engine.getTrack (1)->modulators.configs[0].type, (int) ModulatorConfig::envelopeType);

    if (auto dir = juce::SystemStats::getEnvironmentVariable ("VIRODAD_SCREENSHOTS", {}); dir.isNotEmpty())
    {
        pumpMessages (20);
        auto image = shell->getRackTab().createComponentSnapshot (shell->getRackTab().getLocalBounds());
        juce::FileOutputStream out (juce::File (dir).getChildFile ("rack_instrument_strip.png"));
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
    auto* host = waitForHost (RackSlotKind::Instrument, 0, [] (Virodad::Rack::RackSlotHost& h) {
        return h.getModulatorStrip() != nullptr && h.getInstrumentPanel() != nullptr && h.isShowing();
    });
    ASSERT_NE (host, nullptr);
    auto* strip = host->getModulatorStrip();
    EXPECT_FALSE (strip->isExpanded());

    const auto reply = shell->executeControlCommand (
        "internal.instrument.setModulators",
        juce::JSON::parse (R"({"trackIndex": 1, "modulators": [{"slot": 1, "type": 2}], "expandSlot": 1})"));
    ASSERT_TRUE (static_cast<bool> (reply["ok"])) << juce::JSON::toString (reply);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip->isExpanded() && strip->getSlots()[1].type == 2; }));
    EXPECT_EQ (strip->getOpenSlot(), 1);
    EXPECT_TRUE (store().getState().tracks[1].instrumentModulatorsPanelOpen);
    EXPECT_EQ (engine.getTrack (1)->modulators.configs[1].type, (int) ModulatorConfig::envelopeType);

    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
        "internal.instrument.modulatorTypeMenu", juce::JSON::parse (R"({"trackIndex": 1, "slot": 4})"))["ok"]));
    EXPECT_EQ (strip->getLastMenuTickedId(), RackModulatorPanelController::kindMenuNone) << "the empty slot's menu";
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (10);
}
} // namespace
