/*
 * Turns the bytes of a MIDI file into two kinds of list: timed note messages to audition, and
 * notes with start, end and velocity to draw. The readers that take a path turn away irregular and
 * oversized files before opening them, then hand over to the function that holds the timing rules.
 * In both cases readMidiFileNotes supplies the note sequence.
 */
#include "browser/MidiPreviewEvents.h"

#include "Common/MidiFileNotes.h"
#include "Common/RegularFile.h"

#include <algorithm>
#include <cmath>

namespace Virodad
{
namespace
{
// MIDI files are small; a bigger one is not read.
constexpr juce::int64 maxMidiFileBytes = 32 * 1024 * 1024;
} // namespace

std::vector<MidiPreviewEvent> readMidiPreviewEvents (juce::InputStream& in, double bpm)
{
    std::vector<MidiPreviewEvent> events;
    juce::MidiFile midi;
    if (!midi.readFrom (in, false))
        return events;
    // A bpm of 90 gives 1.5 beats a second; zero, negative or NaN falls back to 2.0.
    const double beatsPerSecond = bpm > 1.0e-6 ? bpm / 60.0 : 2.0;
    const auto notes = readMidiFileNotes (midi, beatsPerSecond);
    events.reserve ((size_t)notes.getNumEvents());
    for (const auto* holder : notes)
    {
        const double beat = holder->message.getTimeStamp();
        events.push_back ({std::isfinite (beat) ? std::max (beat, 0.0) : 0.0, holder->message});
    }
    if (!events.empty())
    {
        // Silence before the first event is dropped: beats 4.0 and 5.5 become 0.0 and 1.5. The
        // clamp holds at 0 a beat that lies below the first.
        const double first = events.front().beat;
        for (auto& e : events)
            e.beat = std::max (e.beat - first, 0.0);
    }
    return events;
}

std::vector<MidiPreviewEvent> readMidiPreviewEvents (const juce::File& file, double bpm)
{
    if (!isRegularFile (file) || file.getSize() > maxMidiFileBytes)
        return {};
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    return readMidiPreviewEvents (in, bpm);
}

MidiPreviewData readMidiPreviewNotes (const juce::MidiFile& file)
{
    MidiPreviewData data;
    data.timeInBeats = file.getTimeFormat() > 0;
    // SMPTE files are shown in seconds: one "beat" a second.
    const auto notes = readMidiFileNotes (file, 1.0);
    const double unclosed = data.timeInBeats ? 0.25 : 0.1;
    for (const auto* holder : notes)
    {
        const auto& m = holder->message;
        if (!m.isNoteOn())
            continue;
        const double start = std::isfinite (m.getTimeStamp()) ? m.getTimeStamp() : 0.0;
        double end = start + unclosed;
        // A note-off timed before its note-on gives a note of zero length, so end never falls
        // below start.
        if (holder->noteOffObject != nullptr)
            if (const auto off = holder->noteOffObject->message.getTimeStamp(); std::isfinite (off))
                end = std::max (off, start);
        data.notes.push_back ({m.getNoteNumber(), start, end, std::clamp ((int)m.getVelocity(), 1, 127)});
        data.length = std::max (data.length, end);
    }
    return data;
}

// Writes out only after a successful read, so a failure leaves the caller's data as it was.
bool readMidiPreviewFile (const juce::File& file, MidiPreviewData& out)
{
    if (!isRegularFile (file) || file.getSize() > maxMidiFileBytes)
        return false;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (!in.openedOk() || !midi.readFrom (in, false))
        return false;
    out = readMidiPreviewNotes (midi);
    return true;
}
} // namespace Virodad
