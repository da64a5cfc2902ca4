#include "shell/MidiRecordingController.h"

#include <cmath>

namespace Virodad
{
int32_t MidiRecordingController::makeHeldNoteKey (int trackIndex, int channel, int note) noexcept
{
    const int32_t track = trackIndex + 1 < 0 ? 0 : trackIndex + 1;
    return (track << 16) | (juce::jlimit (1, 16, channel) << 8) | juce::jlimit (0, 127, note);
}

void MidiRecordingController::recordTrackInputMessage (int trackIndex, const juce::MidiMessage& message, double beat,
                                                       const std::function<void()>& onNoteCommitted)
{
    if (trackIndex < 0 || !active || lanes.empty())
        return;
    const int channel = juce::jlimit (1, 16, message.getChannel());

    if (message.isNoteOn (false))
    {
        heldNotes[makeHeldNoteKey (trackIndex, channel, message.getNoteNumber())].push_back (
            {beat, juce::jlimit (1, 127, (int)message.getVelocity())});
        return;
    }
    if (message.isNoteOff (true))
    {
        const auto it = heldNotes.find (makeHeldNoteKey (trackIndex, channel, message.getNoteNumber()));
        if (it == heldNotes.end() || it->second.empty())
            return;
        const auto held = it->second.back();
        it->second.pop_back();
        if (it->second.empty())
            heldNotes.erase (it);
        commitNote (message.getNoteNumber(), held.velocity, held.startBeat, beat, channel, trackIndex);
        if (onNoteCommitted)
            juce::MessageManager::callAsync (onNoteCommitted);
    }
}

void MidiRecordingController::commitNote (int note, int velocity, double startBeat, double endBeat, int channel,
                                          int trackIndex)
{
    for (auto& lane : lanes)
    {
        if (lane.trackIndex != trackIndex || lane.content == nullptr)
            continue;
        double e = endBeat - lane.startBeat;
        double s = startBeat - lane.startBeat;
        // Notes that end at the clip start or begin well before it are not the take's.
        if (e <= 0.0 || s < -0.25)
            continue;
        s = std::max (s, 0.0);
        e = std::max (e, s + 1.0 / 32.0);

        const Track::ContentsModifyGuard guard (lane.track);
        auto& notes = lane.content->notes;
        const int ch = juce::jlimit (1, 16, channel);
        const int n = juce::jlimit (0, 127, note);
        // Linked here: a pairing pass over the sequence would cut a note
        // that overlaps another of the same pitch.
        auto* noteOn =
            notes.addEvent (juce::MidiMessage::noteOn (ch, n, (juce::uint8)juce::jlimit (1, 127, velocity)), s);
        noteOn->noteOffObject = notes.addEvent (juce::MidiMessage::noteOff (ch, n, (juce::uint8)0), e);
        lane.content->lengthBeats = std::max (lane.content->lengthBeats, std::ceil (e));
    }
}

void MidiRecordingController::flushHeldNotes (double endBeat)
{
    for (const auto& [key, stack] : heldNotes)
        for (const auto& held : stack)
            commitNote (key & 0xff, held.velocity, held.startBeat, endBeat, (key >> 8) & 0xff, (key >> 16) - 1);
    heldNotes.clear();
}

std::vector<MidiRecordingController::HeldNoteInfo> MidiRecordingController::getHeldNotes() const
{
    std::vector<HeldNoteInfo> list;
    for (const auto& [key, stack] : heldNotes)
        for (const auto& held : stack)
            list.push_back ({key & 0xff, (key >> 8) & 0xff, held.startBeat, held.velocity, (key >> 16) - 1});
    return list;
}

std::vector<MidiRecordingController::HeldNoteInfo> MidiRecordingController::getHeldNotesForTrack (int trackIndex) const
{
    auto list = getHeldNotes();
    list.erase (
        std::remove_if (list.begin(), list.end(), [trackIndex] (const auto& h) { return h.trackIndex != trackIndex; }),
        list.end());
    return list;
}
} // namespace Virodad
