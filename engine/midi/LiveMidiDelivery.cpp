#include "engine/midi/LiveMidiDelivery.h"

#include "engine/midi/LiveMidiInput.h"
#include "engine/midi/TrackMidi.h"

namespace Virodad
{
void collectDeviceAndTrackNotes (const TrackRenderJob& job, const StageRenderContext& stage) noexcept
{
    if (job.transport->offline)
        return;

    auto& track = *job.track;
    auto& midi = job.scratch->instrumentMidi;

    for (int i = 0; i < stage.trackNoteCount; ++i)
    {
        const auto& entry = stage.trackNotes[i];
        if (entry.trackIndex != job.trackIndex)
            continue;
        midi.addEvent (entry.message, 0);
        updateHeldNotesFromMessage (entry.message, track.liveHeldNotes);
    }

    // Device filters of record-armed tracks (TrackMidi.h).
    collectDeviceMidi (job, stage.deviceMidi, stage.deviceMidiCount);
}
} // namespace Virodad
