/*
 * Reads a dropped MIDI file's notes and turns them into a length in beats, falling back to 4 when
 * the file can't be opened, is too large or doesn't parse.
 */
#include "arrangement/view/MidiDropLength.h"

#include "Common/MidiFileNotes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Virodad::Arrangement
{
namespace
{
constexpr double fallbackBeats = 4.0;
// A note ending at 3 seconds counts as beat 6.
constexpr double smpteBeatsPerSecond = 2.0;
// A dropped file is read whole; a larger one is no clip anybody drags.
constexpr juce::int64 maxMidiFileBytes = 64 * 1024 * 1024;
} // namespace

double readMidiDropLengthBeats (juce::InputStream& stream)
{
    // Checked before parsing, so an oversized file isn't loaded; exactly 64 MiB still passes.
    const auto total = stream.getTotalLength();
    if (total > maxMidiFileBytes)
        return fallbackBeats;
    juce::MidiFile midi;
    if (! midi.readFrom (stream, false))
        return fallbackBeats;
    return midiNotesLengthBeats (readMidiFileNotes (midi, smpteBeatsPerSecond));
}

double readMidiDropLengthBeats (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return fallbackBeats;
    return readMidiDropLengthBeats (in);
}
} // namespace Virodad::Arrangement
