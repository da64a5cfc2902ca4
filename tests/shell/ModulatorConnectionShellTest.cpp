// A modulator connected to a knob of an effect in the running window's rack:
// the strip's slot gets a kind from its menu, its Target button starts the
// connection mode and a click on the effect's knob makes (and a second round
// removes) the connection the project keeps; an instrument's modulator also
// reaches the knobs of the effects after it.

#include "engine/EffectSlot.h"
#include "engine/Track.h"
#include "rack/RackChainComponent.h"
#include "rack/RackModulatorPanelController.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/MappedKnob.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessages;
using VirodadTest::pumpMessagesUntil;

// A filter on the second track with its modulators shown and no slot in use.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Wires", "global": {"bpm": 92.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 40, "nextTrackId": 66,
  "tracks": [
    {"trackId": 65, "index": 0, "type": 1, "name": "Room", "contentIds": []},
    {"trackId": 12, "index": 1, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "effects": [{"uid": "c0ffee00c0ffee00c0ffee00c0ffee00", "name": "Filter", "isInternal": true,
                  "internalPluginId": "filter", "mixLevel": 1.0, "modulatorsPanelOpen": true}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// Both tests share these helpers. They read the store and the component tree anew on each call, so
// a polling lambda that uses them sees edits made since its last round.
class ModulatorConnection : public VirodadTest::ProjectWindowFixture
{
protected:
    // Replaces the base fixture's set-up with nothing, because each test opens its own window with
    // its own project.
    void SetUp() override {}

    // Tied to the first project, where the filter is the first effect of the track at index 1. The
    // second test reads its slots through a lambda of its own.
    const auto& filter() { return shell->getStore().getState().tracks[1].effects[0]; }
    // Takes a position in the stored array, not the "slot" number kept inside an entry. Both a
    // missing entry and a missing property give a void var, which callers count as no connections.
    juce::var storedConnections (int slot)
    {
        const auto slots = filter().modulatorSlots;
        // The array check comes first, so size() and the index below are used only on a real list.
        if (!slots.isArray() || slot >= slots.size())
            return {};
        return slots[slot].getProperty ("connections", {});
    }
    // Depth-first search that tests a component before its children and stops at the first match,
    // so the result follows child order. It gives nullptr when no knob qualifies.
    static MappedKnob* firstTargetKnob (juce::Component& root)
    {
        // Hidden knobs are passed over because the test has to click the result. An empty
        // parameter id is refused because the id is later compared with the stored "paramId".
        if (auto* knob = dynamic_cast<MappedKnob*> (&root);
            knob != nullptr && knob->isShowing() && !knob->notModulatable && knob->getModulationParameterId().isNotEmpty())
            return knob;
        for (auto* child : root.getChildren())
            if (auto* found = firstTargetKnob (*child))
                return found;
        return nullptr;
    }
};

TEST_F (ModulatorConnection, TheTargetButtonAndAClickOnAKnobConnectTheSlotToIt)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (1);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    using Virodad::Rack::RackSlotKind;
    Virodad::Rack::RackSlotHost* host = nullptr;
    // The host is looked up afresh in each round, and its null check stands before the calls made
    // through it. The wait ends only when strip and panel can both be used.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        host = shell->getRackTab().getChain().findSlotHost (RackSlotKind::AudioEffect, 0);
        return host != nullptr && host->isShowing() && host->getModulatorStrip() != nullptr
               && host->getModulatorStrip()->isExpanded() && host->getPanel() != nullptr;
    }, 5000));
    auto* strip = host->getModulatorStrip();

    // The empty slot's button opens the kind menu; "Oscillator" fills it and opens its column.
    clickAt (*host, strip->slotButtonBounds (0).getCentre().toFloat());
    // The menu is waited for, not expected at once; on a timeout the texts that are open go into
    // the failure message.
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Oscillator") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Oscillator"));
    // The slot counts as filled when its stored "type" is 1. The default 0 makes an entry without
    // that property keep waiting.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return filter().modulatorSlots.isArray() && filter().modulatorSlots.size() > 0
                                                 && (int) filter().modulatorSlots[0].getProperty ("type", 0) == 1; }, 3000));
    pumpMessages (20);
    auto* target = strip->findSlotControl (0, "target");
    ASSERT_NE (target, nullptr);
    // The click is made only while the control is hidden, so the test goes on whether or not
    // choosing a kind has already opened the column.
    if (!target->isShowing()) // a configured slot's button opens its column
        clickAt (*host, strip->slotButtonBounds (0).getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return target->isShowing(); }, 3000)) << "the slot's column did not open";

    // The search starts at the effect's panel, not at the host, so a knob belonging to the
    // modulator strip cannot be picked.
    auto* knob = firstTargetKnob (*host->getPanel());
    ASSERT_NE (knob, nullptr) << "the filter shows no knob a modulator can drive";
    const auto id = knob->getModulationParameterId();

    // Both rounds use the same button and the same knob: the first takes the list from 0 entries
    // to 1, the second from 1 back to 0.
    for (const bool connected : {true, false})
    {
        SCOPED_TRACE (connected ? "connect" : "disconnect");
        click (*target);
        // The mode reports the slot being connected, here 0, and a negative number when it is off.
        // The knob is clicked only once the mode is on.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return strip->getConnectionModeSlot() == 0; }, 3000)) << "no connection mode";
        click (*knob);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return strip->getConnectionModeSlot() < 0; }, 3000)) << "the mode stays";
        // A list that is absent counts as 0, so the second round passes whether the connections
        // are emptied or the property is dropped.
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            const auto list = storedConnections (0);
            return (list.isArray() ? list.size() : 0) == (connected ? 1 : 0);
        }, 3000)) << juce::JSON::toString (filter().modulatorSlots);
        if (connected)
        {
            EXPECT_EQ (storedConnections (0)[0].getProperty ("paramId", {}).toString(), id);
            EXPECT_TRUE (knob->hasOwnedModulator) << "the knob shows it is modulated";
        }
        else
            EXPECT_FALSE (knob->hasOwnedModulator);
    }
}

// A synth whose modulators are shown, with a filter after it.
constexpr const char* synthProject = R"({
  "version": 1, "projectTitle": "Later", "global": {"bpm": 100.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 31,
  "tracks": [
    {"trackId": 30, "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "instrumentModulatorsPanelOpen": true,
     "effects": [{"uid": "0badcafe0badcafe0badcafe0badcafe", "name": "Filter", "isInternal": true,
                  "internalPluginId": "filter", "mixLevel": 1.0}],
     "effectOutputBusTargets": [0], "effectOutputBusSendLevels": [1.0], "contentIds": []}],
  "contents": []
})";

// The modulator sits in the instrument's strip while the knob is in another host's panel, so the
// connection has to name the effect as well as the parameter.
TEST_F (ModulatorConnection, AnInstrumentsModulatorReachesTheKnobOfTheEffectAfterIt)
{
    ASSERT_TRUE (openWindow (synthProject));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    using Virodad::Rack::RackSlotKind;
    Virodad::Rack::RackSlotHost* instrument = nullptr;
    Virodad::Rack::RackSlotHost* effect = nullptr;
    // Both hosts are fetched again in each round. Only the instrument needs an expanded strip; the
    // effect needs just a panel to search for a knob.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto& chain = shell->getRackTab().getChain();
        instrument = chain.findSlotHost (RackSlotKind::Instrument, 0);
        effect = chain.findSlotHost (RackSlotKind::AudioEffect, 0);
        return instrument != nullptr && effect != nullptr && instrument->isShowing() && effect->getPanel() != nullptr
               && instrument->getModulatorStrip() != nullptr && instrument->getModulatorStrip()->isExpanded();
    }, 5000));
    auto* strip = instrument->getModulatorStrip();
    const auto stored = [&] { return shell->getStore().getState().tracks[0].instrumentModulatorSlots; };

    clickAt (*instrument, strip->slotButtonBounds (0).getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenuItem ("Oscillator") != nullptr; }, 3000))
        << openMenuTexts().joinIntoString ("|");
    ASSERT_TRUE (chooseOpenMenuItem ("Oscillator"));
    // Indexing stored()[0] further down relies on this wait having seen at least one entry.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return stored().isArray() && stored().size() > 0; }, 3000));
    pumpMessages (20);
    auto* target = strip->findSlotControl (0, "target");
    ASSERT_NE (target, nullptr);
    if (!target->isShowing())
        clickAt (*instrument, strip->slotButtonBounds (0).getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return target->isShowing(); }, 3000));

    auto* knob = firstTargetKnob (*effect->getPanel());
    ASSERT_NE (knob, nullptr);
    click (*target);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip->getConnectionModeSlot() == 0; }, 3000));
    click (*knob);
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        // The connection is looked for in the instrument's slots on the track, not in the filter's
        // own.
        const auto list = stored()[0].getProperty ("connections", {});
        return list.isArray() && list.size() == 1;
    }, 3000)) << "the filter's knob was not offered: " << juce::JSON::toString (stored());
    const auto connection = stored()[0].getProperty ("connections", {})[0];
    EXPECT_EQ (connection.getProperty ("paramId", {}).toString(), knob->getModulationParameterId());
    // The instrument counts as 0, so the filter right behind it is 1. The default -1 makes a
    // connection without the property fail.
    EXPECT_EQ ((int) connection.getProperty ("scopeRootIndex", -1), 1) << "the first effect after the instrument";
    EXPECT_TRUE (knob->hasOwnedModulator);
}
} // namespace
