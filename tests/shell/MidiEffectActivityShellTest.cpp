// A MIDI effect's activity read-out in the running window, over a project
// written here: bypassing the effect from its rack slot clears what it showed
// as held at once, not when the next block happens to render.

#include "effecteditors/PitchMidiEffect.h"
#include "effecteditors/VelocityCurveMidiEffect.h"
#include "widgets/MidiMonitorMidiEffect.h"
#include "engine/MidiEffectSlot.h"
#include "rack/RackChainComponent.h"
#include "rack/RackSlotHost.h"
#include "rack/RackTabComponent.h"
#include "shell/ProjectWindowFixture.h"
#include "shell/MainToolbar.h"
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
// The rack's keyboard preview of a Pitch effect stored in scale degrees shows
// the shift the effect plays, below the root as above it.
TEST_F (MidiEffectActivity, ThePitchPreviewShowsTheShiftTheEffectPlaysForDegreesBelowTheRoot)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Down", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 80, "nextTrackId": 50,
  "tracks": [
    {"trackId": 46, "trackUid": "u-bass", "index": 0, "type": 0, "name": "Bass", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "pitch-9", "internalPluginId": "midi_pitch", "name": "Pitch",
                      "state": {"mode": 1, "semitones": 3, "scaleDegrees": -9}}],
     "contentIds": []}],
  "contents": []
})"));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    PitchMidiEffect* pitch = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (pitch = find<PitchMidiEffect>()) != nullptr; }, 5000))
        << "no Pitch panel in the rack";
    // Nine degrees down: an octave and a major third, as the effect plays it.
    EXPECT_EQ (pitch->getPreview().getShift(), -16);
}
// The Pitch preview's keyboards keep still while notes come and go: when one
// of two notes ends, the range it widened them to stays for a while, then
// settles. When the last note ends, C, E and G lie off the keys shown, so the
// keyboards move to them at once.
TEST_F (MidiEffectActivity, ThePitchPreviewsKeyboardsSettleAfterANoteEnds)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Still", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 95, "nextTrackId": 60,
  "tracks": [
    {"trackId": 58, "trackUid": "u-low", "index": 0, "type": 0, "name": "Low", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "pitch-31", "internalPluginId": "midi_pitch", "name": "Pitch",
                      "state": {"mode": 0, "semitones": 0, "scaleDegrees": 0}}],
     "contentIds": [91]}],
  "contents": [{"id": 91, "trackIndex": 0, "type": 0, "name": "Short", "startBeat": 0.0, "lengthBeats": 8.0,
                "lengthIsManual": true, "notesData": [{"note": 40, "start": 0.0, "duration": 2.0, "velocity": 100},
                                                      {"note": 62, "start": 0.0, "duration": 1.0, "velocity": 100}]}]
})"));
    engine.prepareToPlay (48000.0, 480);
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    PitchMidiEffect* pitch = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (pitch = find<PitchMidiEffect>()) != nullptr && pitch->isShowing(); }, 5000))
        << "no Pitch panel in the rack";
    auto& preview = pitch->getPreview();
    const auto lowestShown = [&] { return preview.getDrawnRanges().empty() ? -1 : preview.getDrawnRanges().front().low; };
    const auto highestShown = [&] { return preview.getDrawnRanges().empty() ? -1 : preview.getDrawnRanges().back().high; };
    ASSERT_GE (lowestShown(), 55) << "the idle keyboard starts near the demonstration notes";
    const auto sounding = [&] (int note) {
        for (const auto& n : preview.getNotes())
            if (n.level > 0.0f && n.playedNote == note)
                return true;
        return false;
    };

    click (shell->getToolbar().playPauseButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.playing.load(); }, 3000));
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    const auto render = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
        }
    };
    render (10);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return sounding (40) && sounding (62); }, 3000))
        << "the preview never showed the playing notes";
    // A held note outside the keyboards widens them at once.
    EXPECT_LE (lowestShown(), 40);
    EXPECT_GE (highestShown(), 62);

    // One beat at 120 bpm is 50 blocks of 480 samples: the high note has ended, the low one holds.
    render (60);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return sounding (40) && !sounding (62); }, 3000))
        << "the preview kept the high note after it ended";
    EXPECT_GE (highestShown(), 62) << "the keyboards shrank as soon as one note ended";
    screenshotOf (*pitch, "pitch-preview-after-a-high-note");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return highestShown() < 60; }, 8000))
        << "the keyboards never settled to the low note";

    // The low note ends at beat 2: nothing sounds, and the demonstration notes are shown at once.
    render (50);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return !sounding (40); }, 3000)) << "the preview kept the low note after it ended";
    EXPECT_GE (lowestShown(), 55) << "the demonstration notes waited for the keyboards to settle";
}
// The velocity panel's Reset straightens the curve as the "Init" preset, with
// its hint beside it; the monitor's keyboard channels read "Ch 1".."Ch 16".
TEST_F (MidiEffectActivity, TheVelocityResetIsTheInitCurveAndTheMonitorNamesItsChannels)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Dynamics", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 25,
  "tracks": [
    {"trackId": 21, "trackUid": "u-keys", "index": 0, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "vel-3", "internalPluginId": "midi_velocity_curve", "name": "Velocity",
                      "state": {"nodeX": [0.0, 0.2, 0.7, 1.0], "nodeY": [0.0, 0.6, 0.9, 1.0], "presetName": "Soft"}},
                     {"uid": "mon-8", "internalPluginId": "midi_monitor", "name": "MIDI Monitor"}],
     "contentIds": []}],
  "contents": []
})"));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    VelocityCurveMidiEffect* velocity = nullptr;
    MidiMonitorMidiEffect* monitor = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        velocity = find<VelocityCurveMidiEffect>();
        monitor = find<MidiMonitorMidiEffect>();
        return velocity != nullptr && monitor != nullptr && velocity->resetButton.isShowing();
    }, 5000)) << "the rack lacks a panel";

    juce::StringArray channels;
    for (int i = 0; i < monitor->channelBox.getNumItems(); ++i)
        channels.add (monitor->channelBox.getItemText (i));
    EXPECT_EQ (channels.joinIntoString (","), "Ch 1,Ch 2,Ch 3,Ch 4,Ch 5,Ch 6,Ch 7,Ch 8,Ch 9,Ch 10,Ch 11,Ch 12,Ch 13,Ch 14,Ch 15,Ch 16");

    EXPECT_EQ (velocity->resetButton.getWidth(), 84);
    auto* hint = find<juce::Label> ([velocity] (juce::Label& l)
                                    { return velocity->isParentOf (&l) && l.getText() == "Drag the dots to shape velocity"; });
    ASSERT_NE (hint, nullptr) << "no hint beside Reset";
    EXPECT_EQ (hint->getRight(), velocity->resetButton.getX() - 6);

    click (velocity->resetButton);
    const auto stored = [this] { return shell->getStore().getState().tracks[0].midiEffects[0].state; };
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (double) stored()["nodeY"][1] < 0.5; }, 3000)) << juce::JSON::toString (stored());
    EXPECT_EQ (stored()["presetName"].toString(), "Init");
    EXPECT_NEAR ((double) stored()["nodeX"][2], 2.0 / 3.0, 1.0e-6);
}
// A note held from a keyboard shows on the monitor while it is held, with
// its channel, with no block rendered: the rack reads the held notes itself.
TEST_F (MidiEffectActivity, ANoteHeldFromAKeyboardShowsOnTheMonitorUntilItIsReleased)
{
    ASSERT_TRUE (openWindow (R"({
  "version": 1, "projectTitle": "Held", "global": {"bpm": 120.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 25,
  "tracks": [
    {"trackId": 23, "trackUid": "u-pad", "index": 0, "type": 0, "name": "Pad", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "mon-9", "internalPluginId": "midi_monitor", "name": "MIDI Monitor"}],
     "contentIds": []}],
  "contents": []
})"));
    shell->selectTrack (0);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    MidiMonitorMidiEffect* monitor = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (monitor = find<MidiMonitorMidiEffect>()) != nullptr && monitor->isShowing(); }, 5000));
    engine.sendTrackNote (0, 0, juce::MidiMessage::noteOn (3, 64, 0.5f));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return monitor->noteLevels[64] > 0.4f; }, 3000)) << "the held note is not shown";
    EXPECT_NEAR (monitor->noteLevels[64], 0.5f, 0.01f);
    EXPECT_EQ (monitor->noteChannels[64], 3);
    EXPECT_LE (monitor->noteLevels[65], 0.001f);
    engine.sendTrackNote (0, 0, juce::MidiMessage::noteOff (3, 64));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return monitor->noteLevels[64] <= 0.001f; }, 3000)) << "the released note stays lit";
}
} // namespace
