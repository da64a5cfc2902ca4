#pragma once

#include "engine/Track.h"
#include "engine/TrackContent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace Virodad
{
// The live MIDI of a take becoming the notes of each armed track's recording
// clip. Message thread only: the drain hands it the events the audio thread
// put in the tracks' record rings, already placed on the timeline.
class MidiRecordingController
{
public:
    struct RecordingLane
    {
        int32_t trackIndex = -1;
        Track* track = nullptr;          // not owned
        TrackContent* content = nullptr; // the recording clip, not owned; none records nothing
        double startBeat = 0.0;          // recorded positions are relative to it
        uint16_t channelsSeen = 0;       // bit n-1: per-note expression arrived on channel n
        bool perNoteExpression = false;  // on two or more channels: such messages are not recorded
    };

    struct HeldNote
    {
        double startBeat = 0.0;
        int32_t velocity = 1;
    };

    struct HeldNoteInfo
    {
        int32_t note = 0, channel = 1;
        double startBeat = 0.0;
        int32_t velocity = 1;
        int32_t trackIndex = -1;
    };

    bool active = false;
    std::vector<RecordingLane> lanes;

    // Track + 1 (0 when negative), channel 1..16 and note 0..127 in one key,
    // so listings come out by track, channel, note.
    static int32_t makeHeldNoteKey (int trackIndex, int channel, int note) noexcept;

    // One message of a track at a timeline beat: note-ons are held, note-offs
    // end the newest held note-on of their key, controller data becomes points
    // of the clip's automation lane for its controller target. The callback is
    // posted after every committed note.
    void recordTrackInputMessage (int trackIndex, const juce::MidiMessage& message, double beat,
                                  const std::function<void()>& onNoteCommitted);
    // One finished note into every lane of the track.
    void commitNote (int note, int velocity, double startBeat, double endBeat, int channel, int trackIndex);
    // Ends every held note at endBeat, so a take never keeps a hung note.
    void flushHeldNotes (double endBeat);

    // Pitch bend, channel pressure or CC 74 on a channel: once a lane has seen
    // it on two channels (an MPE controller) its expression lanes go and no
    // more such messages are recorded there.
    void notePerNoteExpression (int trackIndex, int channel);

    std::vector<HeldNoteInfo> getHeldNotes() const;
    bool hasHeldNotes() const noexcept { return !heldNotes.empty(); }
    std::vector<HeldNoteInfo> getHeldNotesForTrack (int trackIndex) const;

private:
    void recordControllerPoint (int trackIndex, const juce::MidiMessage& message, double beat);

    std::map<int32_t, std::vector<HeldNote>> heldNotes;
};
// The recorded sequence with the held notes added as notes that end at the
// playhead, so the piano roll shows them growing.
juce::MidiMessageSequence buildLiveRecordingSequence (const juce::MidiMessageSequence& recorded,
                                                      const std::vector<MidiRecordingController::HeldNoteInfo>& held,
                                                      double laneStartBeat, double transportBeat);
} // namespace Virodad
