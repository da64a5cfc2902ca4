/*
 * Reads the type, channel and values of one message object, builds the matching MIDI message, then
 * adds the source and the time. Values that decide what is played, such as note and controller
 * numbers, are refused when out of range, while channel, velocity, bend and port are clamped. Each
 * refusal writes the error and returns early with a partly filled event, so the caller has to look
 * at the error first.
 */
#include "remote/TestMidiMessage.h"

#include "remote/ControlParams.h"
#include "remote/ControlReplies.h"

namespace Virodad
{
namespace
{
int readInt (const juce::var& message, const char* name, int fallback)
{
    const auto value = readControlParamDouble (message, name, fallback);
    // Limited while still a double, because converting a double outside int's range is undefined.
    // 5e12 becomes 1000000000, which a range check can then refuse; 60.9 is cut to 60.
    return static_cast<int> (juce::jlimit (-1.0e9, 1.0e9, value));
}
} // namespace

TestMidiEvent parseTestMidiMessage (juce::String& error, const juce::var& message, double baseTimeSeconds)
{
    TestMidiEvent event;
    const auto channel = juce::jlimit (1, 16, readInt (message, "channel", 1));
    // Lower-cased, so the names below must be written in lower case; a missing type plays a note.
    const auto type = readControlParam (message, "type", "noteOn").toString().trim().toLowerCase();

    if (type == "noteon" || type == "note_on")
    {
        // The fallback lies outside the range, so a missing note fails the same check as a wrong
        // one.
        const auto note = readInt (message, "note", -1);
        if (note < 0 || note > 127)
        {
            error = "note must be 0-127";
            return event;
        }
        // Starts at 1 because a note-on with velocity 0 means note-off in MIDI.
        const auto velocity = juce::jlimit (1, 127, readInt (message, "velocity", 100));
        event.message = juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity));
    }
    else if (type == "noteoff" || type == "note_off")
    {
        const auto note = readInt (message, "note", -1);
        if (note < 0 || note > 127)
        {
            error = "note must be 0-127";
            return event;
        }
        event.message = juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (0));
    }
    else if (type == "cc" || type == "controller")
    {
        const auto controller = readInt (message, "controller", -1);
        const auto value = readInt (message, "value", -1);
        if (controller < 0 || controller > 127 || value < 0 || value > 127)
        {
            error = "controller and value must be 0-127";
            return event;
        }
        event.message = juce::MidiMessage::controllerEvent (channel, controller, value);
    }
    else if (type == "pitchbend" || type == "pitch_bend")
    {
        // Pitch bend has 14 bits, 0 to 16383; the fallback 8192 is the centre, no bend.
        event.message = juce::MidiMessage::pitchWheel (channel, juce::jlimit (0, 16383, readInt (message, "value", 8192)));
    }
    else
    {
        error = "type must be noteOn, noteOff, cc, or pitchBend";
        return event;
    }
    // Stays 0 unless the message carries an offset.
    event.message.setTimeStamp (0.0);

    event.sourceName = hasControlParam (message, "sourceName") ? readControlParamText (message, "sourceName")
                                                               : juce::String ("Virodad Test MIDI");
    event.sourcePort = std::max (1, readInt (message, "sourcePort", 1));

    const auto offset = readControlParamVar (message, "hostTimeOffsetMs");
    if (! offset.isVoid())
    {
        if (! isNumericValue (offset))
        {
            error = "hostTimeOffsetMs must be numeric";
            return event;
        }
        // Milliseconds to seconds: base 12.5 with offset 250 gives 12.75, and a negative offset
        // gives an earlier time.
        event.message.setTimeStamp (baseTimeSeconds + static_cast<double> (offset) / 1000.0);
    }
    return event;
}
} // namespace Virodad
