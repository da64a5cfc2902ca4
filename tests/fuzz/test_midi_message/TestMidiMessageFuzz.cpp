// A "test.midi.inject" message object from a client: either refused with a
// text, or a well-formed channel message on channel 1..16.

#include "fuzz/FuzzInput.h"
#include "remote/TestMidiMessage.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = VirodadFuzz::jsonFromBytes (data, size);
    juce::String error;
    const auto event = Virodad::parseTestMidiMessage (error, document, 100.0);
    if (error.isNotEmpty())
        return 0;
    const auto& message = event.message;
    VirodadFuzz::check (message.getChannel() >= 1 && message.getChannel() <= 16, "a channel message");
    VirodadFuzz::check (message.isNoteOnOrOff() || message.isController() || message.isPitchWheel(), "a known kind");
    if (message.isNoteOn())
        VirodadFuzz::check (message.getVelocity() >= 1, "a note-on sounds");
    VirodadFuzz::check (event.sourcePort >= 1, "a port from 1");
    return 0;
}
