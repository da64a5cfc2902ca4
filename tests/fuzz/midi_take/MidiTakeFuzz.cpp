// The MIDI recorder's take data: the bytes as "takeData" text, as a MIDI
// file read into a take, and as the recorder's slot state. Every note must be
// in range, the text written from a take must read back to the same number of
// notes, and a state the recorder writes must read back to itself.

#include "fuzz/FuzzInput.h"

#include "effects/midirecorder/MidiRecorderMidiProcessor.h"
#include "effects/midirecorder/MidiTakeNotes.h"

#include <cmath>

namespace
{
void checkTake (const Virodad::MidiRecorder::Take& take)
{
    using namespace Virodad::MidiRecorder;
    for (size_t i = 0; i < take.size(); ++i)
    {
        const auto& n = take[i];
        VirodadFuzz::check (n.note >= 0 && n.note <= 127 && n.velocity >= 1 && n.velocity <= 127, "note and velocity");
        VirodadFuzz::check (n.channel >= 1 && n.channel <= 16, "channel");
        VirodadFuzz::check (std::isfinite (n.start) && n.start >= 0.0 && n.length >= shortestNote, "start and length");
        VirodadFuzz::check (i == 0 || take[i - 1].start <= n.start, "sorted by start");
    }
    const auto again = decodeTakeData (encodeTakeData (take));
    VirodadFuzz::check (again.size() == take.size(), "take data keeps every note");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Virodad::MidiRecorder;
    checkTake (decodeTakeData (VirodadFuzz::textFromBytes (data, size)));

    const auto json = VirodadFuzz::jsonFromBytes (data, size);
    MidiRecorderMidiProcessor recorder;
    recorder.setState (json);
    checkTake (*recorder.getTake());
    const auto written = juce::JSON::toString (recorder.getState(), true);
    MidiRecorderMidiProcessor again;
    again.setState (recorder.getState());
    VirodadFuzz::check (juce::JSON::toString (again.getState(), true) == written, "the state reads back to itself");
    VirodadFuzz::check (again.getTake()->size() == recorder.getTake()->size(), "the state keeps the take");

    juce::MemoryInputStream in (data, size, false);
    juce::MidiFile file;
    if (file.readFrom (in, true))
        checkTake (readMidiFileNotes (file, 2.0));
    return 0;
}
