/*
 * Turns a track's incoming MIDI into notes and automation points in the recording clips of its
 * lanes. A note-on waits in heldNotes until its note-off, or flushHeldNotes, passes it to
 * commitNote; other messages go to recordControllerPoint. Positions arrive as timeline beats and
 * are stored relative to each lane's start. Held notes can also be listed, and
 * buildLiveRecordingSequence draws them as unfinished notes.
 */
#include "shell/MidiRecordingController.h"

#include "Common/TargetKeys.h"
#include "rack/ControllerTarget.h"

#include <cmath>

namespace Virodad
{
// Track index 2, channel 3 and note 60 give (3 << 16) | (3 << 8) | 60 = 197436. Readers undo this
// with shifts and masks and subtract 1 from the track, so a negative index comes back as -1.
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

    // A note-on with velocity 0 is not accepted here; the test below takes it as a note-off, as
    // running MIDI streams commonly use it.
    if (message.isNoteOn (false))
    {
        heldNotes[makeHeldNoteKey (trackIndex, channel, message.getNoteNumber())].push_back (
            {beat, juce::jlimit (1, 127, (int)message.getVelocity())});
        return;
    }
    if (message.isNoteOff (true))
    {
        const auto it = heldNotes.find (makeHeldNoteKey (trackIndex, channel, message.getNoteNumber()));
        // A note-off with no held note-on, such as for a key pressed before recording began, is
        // ignored.
        if (it == heldNotes.end() || it->second.empty())
            return;
        const auto held = it->second.back();
        it->second.pop_back();
        // Empty stacks must go, because hasHeldNotes only checks whether the map is empty.
        if (it->second.empty())
            heldNotes.erase (it);
        commitNote (message.getNoteNumber(), held.velocity, held.startBeat, beat, channel, trackIndex);
        if (onNoteCommitted)
            juce::MessageManager::callAsync (onNoteCommitted);
        return;
    }
    recordControllerPoint (trackIndex, message, beat);
}

namespace
{
bool isPerNoteExpression (const juce::MidiMessage& m)
{
    return m.isPitchWheel() || m.isChannelPressure() || (m.isController() && m.getControllerNumber() == 74);
}

// Names the lanes for the same three kinds of message as isPerNoteExpression. The two must stay in
// step, or lanes would be removed while their messages are still recorded.
bool isExpressionLane (const juce::String& id)
{
    return id == "instrument:midi:pitch" || id == "instrument:midi:aftertouch" || id == "instrument:midi:cc:74";
}

// Closer than this to the last point only moves it; smaller changes within
// the second span are dropped, which bounds the density of a take's lanes.
constexpr double mergeBeats = 1.0 / 960.0;
constexpr double dropBeats = 1.0 / 240.0;
constexpr float dropValue = 0.001f;
} // namespace

void MidiRecordingController::recordControllerPoint (int trackIndex, const juce::MidiMessage& message, double beat)
{
    juce::String targetId;
    float value = 0.0f;
    if (!controllerTargetFromMidi (message, targetId, value))
        return;
    const bool expression = isPerNoteExpression (message);
    // Runs before the lanes are walked, so the message that reveals a second channel is already
    // left out of the lane.
    if (expression)
        notePerNoteExpression (trackIndex, juce::jlimit (1, 16, message.getChannel()));
    const bool hold = isMidiControllerAutomationTarget (targetId);
    const float v = juce::jlimit (0.0f, 1.0f, value);

    for (auto& lane : lanes)
    {
        if (lane.trackIndex != trackIndex || lane.content == nullptr || (expression && lane.perNoteExpression))
            continue;
        double r = beat - lane.startBeat;
        // With a lane starting at beat 8, a message at 7.8 lies at -0.2 and is moved to 0, while
        // one at 7.7 lies at -0.3 and is skipped.
        if (r < -0.25)
            continue;
        r = std::max (r, 0.0);

        const Track::ContentsModifyGuard guard (lane.track);
        auto* automation = lane.content->getOrCreateClipAutomationLane (targetId);
        automation->enabled = true;
        if (!automation->points.empty())
        {
            auto& last = automation->points.back();
            // The last point keeps its beat and takes the new value: after a point at 1.0, a
            // message at 1.0005 only replaces its value.
            if (std::abs (last.beatPosition - r) < mergeBeats)
            {
                last.value = v;
                last.shape = hold ? AutomationPoint::holdShape : AutomationPoint::curveShape;
                continue;
            }
            // Both limits must hold. After a point at 1.0, a change of 0.0005 is dropped at 1.003
            // but recorded at 1.005, so a slow drift is not lost.
            if (std::abs (last.value - v) < dropValue && r - last.beatPosition < dropBeats)
                continue;
        }
        automation->setPointAtBeat (r, v, hold);
        // The small addition keeps a point on a whole beat inside the clip: a point at 4.0 needs a
        // length of 5, not 4.
        lane.content->lengthBeats = std::max (lane.content->lengthBeats, std::ceil (r + 0.001));
    }
}

void MidiRecordingController::notePerNoteExpression (int trackIndex, int channel)
{
    const int ch = juce::jlimit (1, 16, channel);
    for (auto& lane : lanes)
    {
        if (lane.trackIndex != trackIndex || lane.content == nullptr || lane.perNoteExpression)
            continue;
        // Channels 2 and 5 set bits 1 and 4, giving 0x12 with two bits set. Repeats on one channel
        // leave a single bit and change nothing.
        lane.channelsSeen = (uint16_t) (lane.channelsSeen | (1u << (ch - 1)));
        if (juce::countNumberOfBits ((uint32_t) lane.channelsSeen) < 2)
            continue;
        lane.perNoteExpression = true;
        const Track::ContentsModifyGuard guard (lane.track);
        auto& list = lane.content->clipAutomationLanes;
        // Expression recorded while only one channel had been seen is removed too, since it
        // belonged to single notes and not to the whole clip.
        list.erase (std::remove_if (list.begin(), list.end(),
                                    [] (const AutomationLane& a) { return isExpressionLane (a.parameterId); }),
                    list.end());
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
        // A note from 7.9 to 8.5 in a lane starting at 8 is stored from 0 to 0.5.
        s = std::max (s, 0.0);
        // Gives a note whose on and off fall on the same beat a visible length of 1/32 beat.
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

// commitNote does not touch heldNotes, so the map can be walked while its notes are committed; it
// is cleared afterwards, and later note-offs for these keys find nothing.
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
// Clamps early starts and short lengths as commitNote does, so a note keeps its place when it
// changes from held to recorded. The recorded sequence itself is not changed.
juce::MidiMessageSequence buildLiveRecordingSequence (const juce::MidiMessageSequence& recorded,
                                                      const std::vector<MidiRecordingController::HeldNoteInfo>& held,
                                                      double laneStartBeat, double transportBeat)
{
    juce::MidiMessageSequence out (recorded);
    for (const auto& h : held)
    {
        const double s = h.startBeat - laneStartBeat;
        if (s < -0.25)
            continue;
        const double start = std::max (s, 0.0);
        // With the lane at 8, a note held since 9 and the playhead at 10.5, the note runs from 1.0
        // to 2.5.
        const double end = std::max (transportBeat - laneStartBeat, start + 1.0 / 32.0);
        const int ch = juce::jlimit (1, 16, h.channel);
        const int n = juce::jlimit (0, 127, h.note);
        auto* on = out.addEvent (juce::MidiMessage::noteOn (ch, n, (juce::uint8) juce::jlimit (1, 127, h.velocity)), start);
        on->noteOffObject = out.addEvent (juce::MidiMessage::noteOff (ch, n, (juce::uint8) 0), end);
    }
    return out;
}
} // namespace Virodad
