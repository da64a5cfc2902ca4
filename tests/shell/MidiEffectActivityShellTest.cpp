// A MIDI effect's activity read-out in the running window, over a project
// written here: bypassing the effect from its rack slot clears what it showed
// as held at once, not when the next block happens to render.

#include "engine/MidiEffectSlot.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "widgets/RackSidebarComponent.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

class MidiEffectActivity : public VirodadTest::ProjectWindowFixture
{
protected:
    void SetUp() override {}
};

TEST_F (MidiEffectActivity, BypassingAnEffectClearsItsHeldNotesBeforeTheNextBlock)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Shown", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 70, "nextTrackId": 40,
  "tracks": [
    {"trackId": 37, "trackUid": "u-lead", "index": 0, "type": 0, "name": "Lead", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "pitch-4", "internalPluginId": "midi_pitch", "name": "Pitch"}],
     "contentIds": [66]}],
  "contents": [{"id": 66, "trackIndex": 0, "type": 0, "name": "Long", "startBeat": 0.0, "lengthBeats": 16.0,
                "lengthIsManual": true, "notesData": [{"note": 52, "start": 0.0, "duration": 12.0, "velocity": 100}]}]
})"));
    engine.prepareToPlay (48000.0, 480);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));

    MidiEffectSlot* slot = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        auto* track = engine.getTrack (0);
        slot = track != nullptr && !track->midiEffectSlots.isEmpty() ? track->midiEffectSlots[0] : nullptr;
        return slot != nullptr && slot->hasProcessor();
    }, 5000)) << "the stored effect never reached the engine";

    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < 20; ++b)
    {
        buffer.clear();
        engine.processBlock (buffer, midi);
    }
    VirodadTest::pumpMessages (2);
    ASSERT_EQ (slot->heldCount[52].load(), 1) << "the effect shows no held note while the clip's note plays";

    RackSidebarComponent* sidebar = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        sidebar = find<RackSidebarComponent> ([] (RackSidebarComponent& s) {
            auto* host = s.findParentComponentOfClass<Virodad::Rack::RackSlotHost>();
            return host != nullptr && host->getSlotRef().slotKind == Virodad::Rack::RackSlotKind::MidiEffect
                   && s.muteButton.isShowing();
        });
        return sidebar != nullptr;
    }, 5000)) << "no MIDI effect slot in the rack";
    click (sidebar->muteButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return shell->getStore().getState().tracks[0].midiEffects[0].bypass; }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return slot->resetRequested.load(); }, 3000)) << "the chain was not rebuilt";

    // No block has rendered since the bypass.
    EXPECT_EQ (slot->heldCount[52].load(), 0) << "the bypassed effect still shows the note as held";
    EXPECT_EQ (slot->noteVelocity[52].load(), 0.0f);
}
} // namespace
