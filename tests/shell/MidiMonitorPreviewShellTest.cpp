// A MIDI monitor in the rack of the running window, over a project written
// here: its on-screen keys play the track's instrument while held, and its
// bend and modulation strips send the wheels' messages to it.

#include "shell/ProjectWindowFixture.h"
#include "widgets/MidiMonitorMidiEffect.h"

#include <gtest/gtest.h>

namespace
{
using VirodadTest::pumpMessagesUntil;

constexpr const char* project = R"({
  "version": 1, "projectTitle": "Monitor", "global": {"bpm": 96.0, "beatsPerBar": 4, "beatUnit": 4},
  "nextContentId": 30, "nextTrackId": 60,
  "tracks": [
    {"trackId": 12, "trackUid": "u-drone", "index": 0, "type": 1, "name": "Drone"},
    {"trackId": 57, "trackUid": "u-keys", "index": 1, "type": 0, "name": "Keys", "internalInstrumentId": "sub",
     "midiEffects": [{"uid": "mon-9", "internalPluginId": "midi_monitor", "name": "MIDI Monitor"}]}],
  "contents": []
})";

class MidiMonitorPreview : public VirodadTest::ProjectWindowFixture
{
protected:
    // What waits for the audio thread: the track's live messages, in order.
    juce::StringArray queuedFor (int track)
    {
        const juce::ScopedLock sl (engine.trackNoteQueue.lock);
        juce::StringArray out;
        for (const auto& e : engine.trackNoteQueue.pendingLocked())
            if (e.trackIndex == track)
                out.add (e.message.getDescription());
        return out;
    }
    float heldVelocity (int track, int note)
    {
        std::array<float, 128> loudest{}, all{};
        std::array<int32_t, 128> channels{};
        engine.getHeldNotes (track, 1 << 20, loudest.data(), channels.data(), all.data());
        return all[(size_t) note];
    }
};

TEST_F (MidiMonitorPreview, TheKeysAndWheelStripsPlayTheTracksInstrument)
{
    ASSERT_TRUE (openWindow (project));
    shell->selectTrack (1);
    ASSERT_TRUE (shell->selectBottomTabByName ("Rack"));
    MidiMonitorMidiEffect* monitor = nullptr;
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        monitor = find<MidiMonitorMidiEffect>();
        return monitor != nullptr && monitor->getKeyboardBounds().getHeight() > 20;
    }, 5000)) << "no MIDI monitor in the rack";

    // A key held on the monitor's keyboard sounds on the track at velocity 100.
    const auto keys = monitor->getKeyboardBounds();
    const juce::Point<int> onKey (keys.getX() + 10, keys.getCentreY());
    const int note = monitor->noteAtY (onKey);
    ASSERT_GE (note, 0);
    press (*monitor, onKey.toFloat());
    const auto noteOn = juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).getDescription();
    EXPECT_EQ (queuedFor (1).joinIntoString ("|"), noteOn);
    EXPECT_EQ (engine.auditionTrack.load(), 1);
    EXPECT_NEAR (heldVelocity (1, note), 100.0f / 127.0f, 1.0e-3f);
    release (*monitor, onKey.toFloat());
    EXPECT_EQ (heldVelocity (1, note), 0.0f) << "the released key still sounds";
    EXPECT_TRUE (queuedFor (1).isEmpty()) << "a note-off that met its note-on in the queue takes both out";

    // The bend strip: top is full bend up, bottom full down, and it springs back.
    const auto strips = monitor->getWheelStripBounds();
    const auto bend = strips.pitchBend;
    press (*monitor, juce::Point<int> (bend.getCentreX(), bend.getY()).toFloat());
    dragTo (*monitor, juce::Point<int> (bend.getCentreX(), bend.getBottom()).toFloat());
    release (*monitor, juce::Point<int> (bend.getCentreX(), bend.getBottom()).toFloat());
    const auto wheel = [] (int position) { return juce::MidiMessage::pitchWheel (1, position).getDescription(); };
    EXPECT_EQ (queuedFor (1).joinIntoString ("|"), wheel (16383) + "|" + wheel (0) + "|" + wheel (8192));

    // The modulation strip halfway up sends controller 1 at about 64.
    const auto mod = strips.modulation;
    clickAt (*monitor, juce::Point<int> (mod.getCentreX(), mod.getY() + mod.getHeight() / 2).toFloat());
    const auto queued = queuedFor (1);
    ASSERT_EQ (queued.size(), 4);
    const auto expected = juce::roundToInt ((1.0f - (float) (mod.getHeight() / 2) / (float) mod.getHeight()) * 127.0f);
    EXPECT_EQ (queued[3], juce::MidiMessage::controllerEvent (1, 1, expected).getDescription());
    EXPECT_TRUE (queuedFor (0).isEmpty()) << "another track heard the monitor";
}
} // namespace
