// The piano roll following a take's recording clip (AppShell).

#include "shell/RecordingPianoRoll.h"

#include "shell/AppShell.h"
#include "engine/HostAudioProcessor.h"
#include "shell/state/MidiState.h"
#include "editors/PianoRollContainer.h"

namespace
{
// Lanes are matched by the clip's id, not its address, so the roll may show another object for the
// same clip. The result points into the recorder's lanes and holds only while that list is
// unchanged; null means no lane belongs to the shown clip.
const Virodad::MidiRecordingController::RecordingLane* shownLane (const Virodad::MidiRecordingController& recorder,
                                                                  const TrackContent* shown)
{
    if (shown == nullptr)
        return nullptr;
    for (const auto& lane : recorder.lanes)
        if (lane.content != nullptr && lane.content->uniqueId == shown->uniqueId)
            return &lane;
    return nullptr;
}

void showLane (Virodad::PianoRollContainer& pianoRoll, const Virodad::LiveMidiRecording& live,
               const Virodad::MidiRecordingController::RecordingLane& lane)
{
    const auto& clip = *lane.content;
    double end = clip.contentStartOffset + clip.lengthBeats;
    // A clip longer than its loop shows one pass only: from offset 0, length 8 with loop 4 ends at
    // 4, while length 3 with loop 4 ends at 3. A loop under a sixteenth of a beat counts as none,
    // and the 1e-9 absorbs rounding when both lengths are equal.
    if (clip.loopLengthBeats >= 1.0 / 16.0 && clip.lengthBeats > clip.loopLengthBeats + 1e-9)
        end = clip.contentStartOffset + clip.loopLengthBeats;
    pianoRoll.getRoll().setLoopRange (clip.contentStartOffset, end);
    const auto& recorder = live.getRecorder();
    pianoRoll.replaceNotes (Virodad::buildLiveRecordingSequence (clip.notes, recorder.getHeldNotesForTrack (lane.trackIndex),
                                                                 lane.startBeat, live.getTransportBeat()),
                            false);
}
} // namespace

void Virodad::showRecordingTake (PianoRollContainer& pianoRoll, const LiveMidiRecording& live)
{
    if (const auto* lane = shownLane (live.getRecorder(), pianoRoll.resolveShownContent()))
        showLane (pianoRoll, live, *lane);
}

// While a take records, the piano roll showing one of its clips follows
// it: the clip's range looped, the held notes growing with the playhead.
void AppShell::refreshRecordingPianoRoll()
{
    refreshArrangementAndMixerViews();
    Virodad::showRecordingTake (pianoRoll, midiState->liveMidiRecording);
}

void AppShell::refreshHeldNotesInPianoRoll()
{
    auto& recorder = midiState->liveMidiRecording.getRecorder();
    // Without a held note nothing in the roll grows, so the notes are not rebuilt.
    if (!recorder.active || !recorder.hasHeldNotes())
        return;
    if (const auto* lane = shownLane (recorder, pianoRoll.resolveShownContent()))
        if (!recorder.getHeldNotesForTrack (lane->trackIndex).empty())
            showLane (pianoRoll, midiState->liveMidiRecording, *lane);
}
