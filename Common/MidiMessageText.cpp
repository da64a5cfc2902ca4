/*
 * Tests a message against one kind after another and formats the first match as a line of text.
 * What matches no kind is shown by its status byte in hexadecimal.
 */
#include "Common/MidiMessageText.h"

namespace Virodad
{
juce::String describeMidiMessage (const juce::MidiMessage& m)
{
    const auto ch = juce::String (m.getChannel());

    // The first form that matches: a controller is named as one even when it
    // is a channel-mode message, so CC 123 reads "CC ... cc=123".
    if (m.isNoteOn (true) && m.getVelocity() > 0)
        return "NoteOn ch=" + ch + " note=" + juce::String (m.getNoteNumber()) + " vel=" + juce::String (m.getVelocity());
    // Passing true counts a note-on with velocity 0 as a note-off. The velocity test above lets
    // such a message through to here, so the bytes 90 3C 00 read "NoteOff ch=1 note=60".
    if (m.isNoteOff (true))
        return "NoteOff ch=" + ch + " note=" + juce::String (m.getNoteNumber());
    if (m.isPitchWheel())
        return "PitchWheel ch=" + ch + " value=" + juce::String (m.getPitchWheelValue());
    if (m.isController())
        return "CC ch=" + ch + " cc=" + juce::String (m.getControllerNumber())
               + " value=" + juce::String (m.getControllerValue());
    if (m.isAftertouch())
        return "Aftertouch ch=" + ch + " note=" + juce::String (m.getNoteNumber())
               + " value=" + juce::String (m.getAfterTouchValue());
    if (m.isChannelPressure())
        return "ChannelPressure ch=" + ch + " value=" + juce::String (m.getChannelPressureValue());
    if (m.isAllNotesOff())
        return "AllNotesOff ch=" + ch;
    if (m.isAllSoundOff())
        return "AllSoundOff ch=" + ch;

    // An empty message has no first byte to read and shows status 0. A program change on channel 1
    // reads "Other status=0xc0".
    const int status = m.getRawDataSize() > 0 ? m.getRawData()[0] : 0;
    return "Other status=0x" + juce::String::toHexString (status);
}
} // namespace Virodad
