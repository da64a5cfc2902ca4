/*
 * Registers handlers that turn remote calls into live MIDI, sent either to one track or to the
 * live input queue. Note and controller numbers outside MIDI's range are refused with
 * INVALID_PARAM, while velocity and bend are clamped. A note-on for a track with drum rows goes to
 * the drum engine and returns early; otherwise the piano roll key is marked as held and a MIDI
 * message is sent. The handlers keep a reference to the host, so it must outlive them.
 */
#include "remote/commands/LiveMidiCommands.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"

namespace Virodad
{
namespace
{
// A valid track index, or -1 for the live input queue (no fallback to the selection).
int routeOf (ControlCommandHost& host, const juce::var& params)
{
    // With 4 tracks, 3 stays 3, while 4 or a missing value gives -1.
    const auto index = readLooseInt (params, "trackIndex", -1);
    return index >= 0 && index < static_cast<int> (host.getControlStore().getState().tracks.size()) ? index : -1;
}

// A drum engine without rows has nothing to play: its notes go out as MIDI.
bool playsDrumRows (ControlCommandHost& host, int track)
{
    if (track < 0 || ! host.hasDrumEngine (track))
        return false;
    const auto rows = host.describeDrumRows (track);
    return rows.has_value() && ! rows->rows.empty();
}
} // namespace

void addLiveMidiCommands (ControlCommandExecutor& executor)
{
    auto& host = executor.getHost();

    executor.add ("midi.noteOn", [&host] (const ControlCall& call)
    {
        const auto note = readLooseInt (call.params, "note", -1);
        if (note < 0 || note > 127)
            return makeControlError ("INVALID_PARAM", "note must be 0-127");
        // The lower limit is 1 because a MIDI note-on with velocity 0 counts as a note-off; 200
        // becomes 127.
        const auto velocity = juce::jlimit (1, 127, readLooseInt (call.params, "velocity", 100));
        const auto track = routeOf (host, call.params);
        if (playsDrumRows (host, track))
        {
            host.playDrumNote (track, note, velocity);
            return makeControlResult();
        }
        host.setPianoRollKeyActive (note, true);
        host.sendLiveMidi (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)), track);
        return makeControlResult();
    });

    executor.add ("midi.noteOff", [&host] (const ControlCall& call)
    {
        const auto note = readLooseInt (call.params, "note", -1);
        if (note < 0 || note > 127)
            return makeControlError ("INVALID_PARAM", "note must be 0-127");
        host.setPianoRollKeyActive (note, false);
        const auto track = routeOf (host, call.params);
        if (track < 0)
            host.releaseTypingNote (note);
        else if (! host.hasDrumEngine (track)) // a beats track takes no note-off
            host.sendLiveMidi (juce::MidiMessage::noteOff (1, note), track);
        return makeControlResult();
    });

    executor.add ("midi.cc", [&host] (const ControlCall& call)
    {
        const auto controller = readLooseInt (call.params, "controller", -1);
        if (controller < 0 || controller > 127)
            return makeControlError ("INVALID_PARAM", "controller must be 0-127");
        const auto value = readLooseInt (call.params, "value", -1);
        if (value < 0 || value > 127)
            return makeControlError ("INVALID_PARAM", "value must be 0-127");
        // In MIDI these are All Sound Off and All Notes Off, so the keys marked as held are
        // released along with the sound.
        if (controller == 120 || controller == 123)
            host.releasePianoRollKeys();
        host.sendLiveMidi (juce::MidiMessage::controllerEvent (1, controller, value), routeOf (host, call.params));
        return makeControlResult();
    });

    executor.add ("midi.pitchBend", [&host] (const ControlCall& call)
    {
        // 8192 is the centre of the 14-bit wheel range, so a call without a value means no bend;
        // 20000 becomes 16383.
        const auto value = juce::jlimit (0, 16383, readLooseInt (call.params, "value", 8192));
        host.sendLiveMidi (juce::MidiMessage::pitchWheel (1, value), routeOf (host, call.params));
        return makeControlResult();
    });
}
} // namespace Virodad
