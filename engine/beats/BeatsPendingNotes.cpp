// The note-offs a drum engine owes, sent where each note went: audio thread
// (or the render worker in its place), no allocation, no lock.

#include "engine/BeatsEngine.h"

#include <algorithm>

void BeatsEngine::sendPendingNoteOff (const PendingDrumNoteOff& entry, int offset, DeviceMidiOut& out) noexcept
{
    if (!entry.active || !entry.hasTarget || entry.targetDevice[0] == 0 || (unsigned)entry.note >= 128u)
        return;
    const auto off = juce::MidiMessage::noteOff (juce::jlimit (1, 16, entry.channel), entry.note);
    if (entry.targetKind == midiTargetTrack)
        out.sendToTrack (entry.targetDevice.data(), off, std::max (offset, 0));
    else if (entry.targetKind == midiTargetDevice)
        out.send (entry.targetDevice.data(), off, std::max (offset, 0));
}

void BeatsEngine::releasePendingNotes (int offset, DeviceMidiOut& out) noexcept
{
    if (pendingCount == 0)
        return;
    for (auto& entry : pendingNotes)
    {
        if (!entry.active)
            continue;
        sendPendingNoteOff (entry, offset, out);
        entry = PendingDrumNoteOff{};
        pendingCount = std::max (pendingCount - 1, 0);
    }
}
