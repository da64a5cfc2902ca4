// A knob driven by a modulator in the running window's rack loses its
// modulated mark (dot, depth edit, ring) as soon as the modulator or the
// connection goes: the column's "Remove", "None" from the kind menu, or an
// Undo of the connection, while the knobs still connected keep theirs.

#include "shell/ProjectWindowFixture.h"

#include "instrumentpanels/sub/SubPanel.h"
#include "rack/RackChainComponent.h"
#include "rack/RackModulatorPanelController.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A sub on the second track; its slot 5 oscillator drives the filter cutoff.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Unhook", "global": {"bpm": 111.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 52, "nextTrackId": 230,
  "tracks": [{"trackId": 228, "index": 0, "type": 1, "name": "Room", "contentIds": []},
             {"trackId": 17, "index": 1, "type": 0, "name": "Low", "internalInstrumentId": "sub",
              "instrumentModulatorsPanelOpen": true,
              "instrumentModulatorSlots": [{"slot": 5, "type": 1, "rateHz": 3,
                                            "connections": [{"paramId": "filterCutoff", "depth": 0.6}]}],
              "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// This is the number in the entry's "slot" property and the one the strip is asked for. The
// project stores a single entry, so the same modulator is stored()[0].
constexpr int slot = 5;

// Each test calls openRack first, which fills the pointers below, and then takes the modulator or
// its connection away by a different route.
class ModulatorRemoval : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}

    // These three point into the open window and own nothing. They stay null until openRack has
    // found its targets.
    Virodad::Rack::RackSlotHost* host = nullptr;
    RackModulatorPanelController* strip = nullptr;
    MappedKnob* cutoff = nullptr;

    // Fetches the slot list from the store at each call, so the waits below follow edits and undo.
    juce::var stored() { return shell->getStore().getState().tracks[1].instrumentModulatorSlots; }

    // Appends each visible knob with a parameter id, parents before children. The vector is not
    // cleared first, so callers pass an empty one.
    static void findKnobs (juce::Component& c, std::vector<MappedKnob*>& out)
    {
        if (auto* knob = dynamic_cast<MappedKnob*> (&c);
            knob != nullptr && knob->isShowing() && !knob->notModulatable && knob->getModulationParameterId().isNotEmpty())
            out.push_back (knob);
        for (auto* child : c.getChildren())
            findKnobs (*child, out);
    }

    // A failing ASSERT leaves only this function, not the test that called it. Callers therefore
    // check HasFatalFailure() before they use host, strip or cutoff.
    void openRack()
    {
        ASSERT_TRUE (openWindow (project));
        shell->selectTrack (1);
        ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
        using Virodad::Rack::RackSlotKind;
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            host = shell->getRackTab().getChain().findSlotHost (RackSlotKind::Instrument, 0);
            // The cast doubles as a null check: the wait goes on until the host holds a SubPanel.
            return host != nullptr && host->isShowing() && dynamic_cast<SubPanel*> (host->getInstrumentPanel()) != nullptr
                   && host->getModulatorStrip() != nullptr && host->getModulatorStrip()->isExpanded();
        }, 5000));
        strip = host->getModulatorStrip();
        std::vector<MappedKnob*> knobs;
        findKnobs (*host->getInstrumentPanel(), knobs);
        for (auto* k : knobs)
            if (k->getModulationParameterId() == "filterCutoff")
                cutoff = k;
        ASSERT_NE (cutoff, nullptr);
        // The mark must be seen on first. Otherwise the later check that it is gone could pass on
        // a knob that never had it.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return cutoff->hasOwnedModulator; }, 3000)) << "the stored connection";
    }

    // Leaves an open column alone and clicks the slot button only when the "remove" control is
    // hidden. The ASSERTs again leave just this function.
    void openColumn()
    {
        auto* remove = strip->findSlotControl (slot, "remove");
        ASSERT_NE (remove, nullptr);
        if (!remove->isShowing())
            clickAt (*host, strip->slotButtonBounds (slot).getCentre().toFloat());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return remove->isShowing(); }, 3000)) << "the slot's column did not open";
    }

    // The dot and the Ctrl/Alt-drag depth edit follow the first, the ring the second.
    static bool shownAsModulated (const MappedKnob& k) { return k.hasOwnedModulator || k.isOwnedModulationActive(); }

    // Checks the store first, then the knob, then the strip. The slot list must become empty, so a
    // slot that stays behind with no connections would fail here.
    void expectCutoffLetGo()
    {
        ASSERT_TRUE (pumpMessagesUntil ([&] { return stored().isArray() && stored().size() == 0; }, 3000))
            << juce::JSON::toString (stored());
        pumpMessages (20); // the rack's rebinding and a few strip refreshes
        EXPECT_FALSE (shownAsModulated (*cutoff)) << "the knob still shows a modulator that is gone";
        // The strip must have dropped its link to the knob too, not only the knob its mark.
        EXPECT_EQ (strip->getConnectionTarget (slot, 0), nullptr);
    }
};

TEST_F (ModulatorRemoval, TheColumnsRemoveClearsTheKnobsModulatedMark)
{
    openRack();
    if (HasFatalFailure())
        return;
    openColumn();
    if (HasFatalFailure())
        return;
    click (*strip->findSlotControl (slot, "remove"));
    expectCutoffLetGo();
}

TEST_F (ModulatorRemoval, NoneInTheKindMenuClearsTheKnobsModulatedMark)
{
    openRack();
    if (HasFatalFailure())
        return;
    // The kind menu is opened by a control command that names track index 1 and slot 5, so this
    // test needs no open column. The reply's "ok" has to be true before the menu is waited for.
    ASSERT_TRUE (static_cast<bool> (shell->executeControlCommand (
        "internal.instrument.modulatorTypeMenu", juce::JSON::parse (R"({"trackIndex": 1, "slot": 5})"))["ok"]));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("None") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("None"));
    expectCutoffLetGo();
}

TEST_F (ModulatorRemoval, UndoOfAConnectionClearsOnlyThatKnob)
{
    openRack();
    if (HasFatalFailure())
        return;
    openColumn();
    if (HasFatalFailure())
        return;
    std::vector<MappedKnob*> knobs;
    findKnobs (*host->getInstrumentPanel(), knobs);
    MappedKnob* other = nullptr;
    // Any unmodulated knob but the cutoff will do; the loop keeps the last one it meets.
    for (auto* k : knobs)
        if (k != cutoff && !k->hasOwnedModulator)
            other = k;
    ASSERT_NE (other, nullptr);

    click (*strip->findSlotControl (slot, "target"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip->getConnectionModeSlot() == slot; }, 3000)) << "no connection mode";
    click (*other);
    // Two entries are the cutoff connection from the project plus the one just made.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto list = stored()[0].getProperty ("connections", {});
        return list.isArray() && list.size() == 2;
    }, 3000)) << juce::JSON::toString (stored());
    // Seeing the new mark come on gives the check after the undo something to lose.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return other->hasOwnedModulator; }, 3000));

    // The key goes straight to the shell, so the test does not depend on keyboard focus. The
    // command modifier is Ctrl on Windows and Linux and Cmd on macOS.
    EXPECT_TRUE (shell->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    // Going from 2 back to 1 shows that the undo took the new connection alone; the slot and its
    // first connection stay.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        const auto list = stored()[0].getProperty ("connections", {});
        return list.isArray() && list.size() == 1;
    }, 3000)) << juce::JSON::toString (stored());
    pumpMessages (20);
    EXPECT_FALSE (shownAsModulated (*other)) << "the undone connection's knob still shows it";
    EXPECT_TRUE (cutoff->hasOwnedModulator) << "the connection kept keeps its mark";
}
} // namespace
