// The toggles in a device panel's own sidebar show the slot as the project
// stores it, and a click on them always changes the slot: in the running
// window over a project whose slots open soloed with their modulators shown.

#include "rack/RackChainComponent.h"
#include "rack/RackModulatorPanelController.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "resources/BinaryData.h"
#include "shell/ProjectWindowFixture.h"
#include "theme/ThemePalette.h"
#include "widgets/ModulatableSlotComponent.h"
#include "widgets/RackSidebarComponent.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;
using Virodad::Rack::RackSlotKind;

// Both slots under test belong to the second track, whose index 1 differs from its trackId 57, so
// the two cannot be swapped without notice. Each slot is stored soloed and with its modulators
// open, so a first click has to switch something off. Only the audio effect has an entry in
// "modulatorSlots"; the test of the lit sidebar relies on that difference.
constexpr const char* project = R"({
  "version": 1, "projectTitle": "Solos", "global": {"bpm": 97.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 12, "nextTrackId": 60,
  "tracks": [
    {"trackId": 3, "index": 0, "type": 1, "name": "Quiet", "contentIds": []},
    {"trackId": 57, "index": 1, "type": 0, "name": "Lead", "internalInstrumentId": "sub", "contentIds": [],
     "midiEffects": [{"uid": "m7m7m7m7m7m7m7m7m7m7m7m7m7m7m7m7", "internalPluginId": "midi_velocity_curve",
                      "name": "Soft", "solo": true, "modulatorsPanelOpen": true}],
     "effects": [{"uid": "f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4f4", "name": "Echo", "isInternal": true,
                  "internalPluginId": "delay", "mixLevel": 0.7, "solo": true, "modulatorsPanelOpen": true,
                  "modulatorSlots": [{"slot": 2, "type": 1}]}]}],
  "contents": []
})";

// Every test opens the project itself and then works on slot 0 of one kind on track 1. The helpers
// split the two sides being compared: showSlot and sidebarOf reach the widgets, storedSolo and
// storedOpen read the project.
class RackPanelSidebarToggles : public VirodadTest::ProjectWindowFixture
{
protected:
    // Brings the slot's host on screen and returns it, or null when the Rack tab cannot be
    // selected or the last poll finds no such host. Call it again after switching to another kind,
    // as each kind has a host of its own.
    Virodad::Rack::RackSlotHost* showSlot (RackSlotKind kind)
    {
        shell->selectTrack (1);
        if (!shell->selectBottomTabByName ("Rack"))
            return nullptr;
        Virodad::Rack::RackSlotHost* host = nullptr;
        // The rack builds its hosts while messages run, so the lookup is repeated. The owner index
        // is checked as well, because a host that still belongs to another track would otherwise
        // pass for the one wanted.
        pumpMessagesUntil ([&] {
            host = shell->getRackTab().getChain().findSlotHost (kind, 0);
            return host != nullptr && host->isShowing() && host->getPanel() != nullptr
                   && host->getModulatorStrip() != nullptr && host->getSlotRef().owner.trackIndex == 1;
        }, 5000);
        return host;
    }

    // Needs a host that already has a panel, which showSlot waits for. Gives null when the panel
    // has no child with this ID or when that child is of another type.
    static RackSidebarComponent* sidebarOf (Virodad::Rack::RackSlotHost& host)
    {
        return dynamic_cast<RackSidebarComponent*> (host.getPanel()->findChildWithID ("slotSidebar"));
    }

    // Reads the store anew at each call, so it can be polled while a click is on its way to the
    // project.
    bool storedSolo (RackSlotKind kind)
    {
        const auto& t = shell->getStore().getState().tracks[1];
        return kind == RackSlotKind::MidiEffect ? t.midiEffects[0].solo : t.effects[0].solo;
    }
    bool storedOpen (RackSlotKind kind)
    {
        const auto& t = shell->getStore().getState().tracks[1];
        return kind == RackSlotKind::MidiEffect ? t.midiEffects[0].modulatorsPanelOpen : t.effects[0].modulatorsPanelOpen;
    }
};

TEST_F (RackPanelSidebarToggles, ALoadedSlotsSoloAndModulatorsShowAndTheFirstClickChangesThem)
{
    ASSERT_TRUE (openWindow (project));
    // The window stays open for both kinds. Each slot has its own stored flags, so switching the
    // MIDI effect's off leaves the audio effect's loaded ones for the second pass.
    for (const auto kind : {RackSlotKind::MidiEffect, RackSlotKind::AudioEffect})
    {
        SCOPED_TRACE (kind == RackSlotKind::MidiEffect ? "MIDI effect" : "audio effect");
        auto* host = showSlot (kind);
        ASSERT_NE (host, nullptr);
        auto* sidebar = sidebarOf (*host);
        ASSERT_NE (sidebar, nullptr) << "the panel has no sidebar of its own";
        ASSERT_TRUE (sidebar->isShowing());
        ASSERT_TRUE (host->getModulatorStrip()->isExpanded());
        EXPECT_TRUE (sidebar->modulatorButton.toggledOn) << "the open strip shows as closed";
        EXPECT_TRUE (sidebar->soloButton.toggledOn) << "the soloed slot shows as not soloed";

        click (sidebar->modulatorButton);
        // Both ends have to follow: the stored flag and the strip on screen. Checking just one
        // would miss a click that stops halfway.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !storedOpen (kind) && !host->getModulatorStrip()->isExpanded(); }, 2000))
            << "the first click on the modulators button left the strip open";
        EXPECT_FALSE (sidebar->modulatorButton.toggledOn);

        click (sidebar->soloButton);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return !storedSolo (kind); }, 2000))
            << "the first click on the solo button left the slot soloed";
        EXPECT_FALSE (sidebar->soloButton.toggledOn);
    }
    screenshot ("rack-panel-sidebar-toggles");
}

// A MIDI effect's panel holds the slot's solo itself: it shows the stored
// flag, and its own sidebar's solo button reports through the panel to the
// project, both ways.
TEST_F (RackPanelSidebarToggles, AMidiPanelsSoloFollowsTheSlotAndReportsTheClick)
{
    ASSERT_TRUE (openWindow (project));
    auto* host = showSlot (RackSlotKind::MidiEffect);
    ASSERT_NE (host, nullptr);
    auto* panel = dynamic_cast<InternalMidiEffectComponent*> (host->getPanel());
    ASSERT_NE (panel, nullptr);
    auto* sidebar = sidebarOf (*host);
    ASSERT_NE (sidebar, nullptr);
    EXPECT_TRUE (panel->soloed) << "the loaded solo did not reach the panel";
    // The slot loads soloed, so the first click must store false and the second true.
    for (const bool expected : {false, true})
    {
        SCOPED_TRACE (expected ? "solo on" : "solo off");
        click (sidebar->soloButton);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return storedSolo (RackSlotKind::MidiEffect) == expected; }, 2000))
            << "the click did not reach the project";
        EXPECT_EQ (panel->soloed, expected);
        EXPECT_EQ (sidebar->soloButton.toggledOn, expected);
    }
    screenshot ("rack-midi-panel-soloed");
}

// The button and the strip may disagree (the strip closed from elsewhere
// while the button still showed it open): a click still opens the strip.
TEST_F (RackPanelSidebarToggles, TheModulatorsButtonFollowsTheStripNotItsOwnLook)
{
    ASSERT_TRUE (openWindow (project));
    auto* host = showSlot (RackSlotKind::AudioEffect);
    ASSERT_NE (host, nullptr);
    auto* sidebar = sidebarOf (*host);
    ASSERT_NE (sidebar, nullptr);
    // Closes the strip of effect 0 on track 1 through the store, without touching the button.
    shell->getStore().dispatch (VirodadStore::SetEffectModulatorsOpenAction{
        1, 0, false, VirodadStore::makeActionUndoInfo ("Toggle", false, false)});
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !host->getModulatorStrip()->isExpanded(); }, 2000));
    // Now the button claims open while the project holds closed. A click that merely inverted the
    // button's look would ask for closed and change nothing; one that inverts the slot's state
    // opens the strip.
    sidebar->modulatorButton.toggledOn = true; // a stale look
    click (sidebar->modulatorButton);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return storedOpen (RackSlotKind::AudioEffect) && host->getModulatorStrip()->isExpanded(); }, 2000));
}

// The sidebar of a slot whose strip holds a modulator is lit in the accent;
// the other one keeps the plain button colour.
TEST_F (RackPanelSidebarToggles, ASidebarIsLitWhileItsStripHoldsAModulator)
{
    ASSERT_TRUE (openWindow (project));
    const struct
    {
        // The expectation follows the project text: the MIDI effect lists no modulator, the audio
        // effect has one in slot 2. Both strips are open, so being open cannot be what lights the
        // sidebar.
        RackSlotKind kind;
        bool lit;
    } cases[] = {{RackSlotKind::MidiEffect, false}, {RackSlotKind::AudioEffect, true}};
    const auto& palette = ThemePalette::instance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lit ? "with a modulator" : "without");
        auto* host = showSlot (c.kind);
        ASSERT_NE (host, nullptr);
        auto* sidebar = sidebarOf (*host);
        ASSERT_NE (sidebar, nullptr);
        const auto expected = c.lit ? palette.accent.primary : palette.app.trackButtons.muteSoloOff;
        // The colour is polled because it may be set after the host is already showing. On failure
        // the actual colour is printed in hex, alpha included.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return sidebar->modulatorButton.offBackground == expected; }, 2000))
            << sidebar->modulatorButton.offBackground.toDisplayString (true).toStdString();
    }
}

// Both panels' modulator buttons carry the embedded modulator picture, drawn
// in place of their "C".
TEST_F (RackPanelSidebarToggles, TheModulatorsButtonShowsTheModulatorIcon)
{
    ASSERT_TRUE (openWindow (project));
    int size = 0;
    const auto* data = BinaryData::getBinaryResource ("modulator_png", size);
    ASSERT_NE (data, nullptr);
    const auto embedded = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (embedded.isValid());
    for (const auto kind : {RackSlotKind::MidiEffect, RackSlotKind::AudioEffect})
    {
        SCOPED_TRACE (kind == RackSlotKind::MidiEffect ? "MIDI effect" : "audio effect");
        auto* host = showSlot (kind);
        ASSERT_NE (host, nullptr);
        auto* sidebar = sidebarOf (*host);
        ASSERT_NE (sidebar, nullptr);
        const auto& icon = sidebar->modulatorButton.icon;
        ASSERT_TRUE (icon.isValid()) << "the button shows only its letter";
        // This compares the pictures' width and height, not their pixels.
        EXPECT_EQ (icon.getBounds(), embedded.getBounds());
    }
    screenshot ("rack-panel-sidebar-modulator-icon");
}
} // namespace
