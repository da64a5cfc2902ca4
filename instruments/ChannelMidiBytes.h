#pragma once

#include <juce_core/juce_core.h>

// Which MIDI events a built-in engine acts on, judged from the bytes in place
// on the audio thread: channel voice messages of one to three bytes. System
// messages (SysEx of any length included) are skipped before anything copies
// them, so no long event ever reaches a juce::MidiMessage or a grown buffer.
inline bool isShortChannelMessage (const juce::uint8* data, int size) noexcept
{
    return data != nullptr && size >= 1 && size <= 3 && data[0] >= 0x80 && data[0] <= 0xEF;
}
