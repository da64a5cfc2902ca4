/*
 * Adds a block's live MIDI to one track's instrument buffer, first the notes sent to that track
 * and then the messages collectDeviceMidi takes. Offline renders get neither.
 */
#include "engine/midi/LiveMidiDelivery.h"

#include "engine/midi/LiveMidiInput.h"
#include "engine/midi/TrackMidi.h"

namespace Virodad
{
bool collectDeviceAndTrackNotes (const TrackRenderJob& job, const StageRenderContext& stage) noexcept
{
    if (job.transport->offline)
        return false;

    auto& track = *job.track;
    auto& midi = job.scratch->instrumentMidi;
    bool noteOn = false;

    for (int i = 0; i < stage.trackNoteCount; ++i)
    {
        const auto& entry = stage.trackNotes[i];
        if (entry.trackIndex != job.trackIndex)
            continue;
        midi.addEvent (entry.message, 0);
        updateHeldNotesFromMessage (entry.message, track.liveHeldNotes);
        // Remembered instead of returned, since the device messages must still be collected; that
        // call stands first in the final "or" so it is never skipped.
        noteOn = noteOn || entry.message.isNoteOn();
    }

    // Device filters of record-armed tracks (TrackMidi.h).
    return collectDeviceMidi (job, stage.deviceMidi, stage.deviceMidiCount) || noteOn;
}
} // namespace Virodad
