#include "engine/midi/LiveMidiDelivery.h"

#include "engine/midi/LiveMidiInput.h"
#include "engine/midi/TrackMidi.h"

namespace Virodad
{
bool acceptsDeviceMidi (const Track& track, bool armed, const DeviceMidiEntry& entry) noexcept
{
    if (!armed || (track.kind != 0 && track.kind != 2))
        return false;
    if (track.midiInputFilters.isEmpty())
        return true;

    const int channel = entry.message.getChannel();
    for (const auto& filter : track.midiInputFilters)
        if (filter.deviceName == entry.deviceName && (filter.channel == 0 || filter.channel == channel))
            return true;
    return false;
}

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

    const bool armed = job.entry->recordArmed;
    for (int i = 0; i < stage.deviceMidiCount; ++i)
    {
        const auto& entry = stage.deviceMidi[i];
        if (acceptsDeviceMidi (track, armed, entry))
        {
            midi.addEvent (entry.message, 0);
            updateHeldNotesFromMessage (entry.message, track.liveHeldNotes);
        }
        else if (entry.message.isNoteOff (true))
        {
            // A note that began while the track took this device still ends.
            updateHeldNotesFromMessage (entry.message, track.liveHeldNotes);
        }
    }
}
} // namespace Virodad
