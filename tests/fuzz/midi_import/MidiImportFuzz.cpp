// MIDI files: the bytes read as an import reads a ".mid" file, then listed,
// converted to a note clip with lyrics and searched for tempo and meter.
// Every entry must name a track of the file and a channel 0..16, the clip
// must be a whole number of bars, and each note ends after its start on its
// own channel and key.

#include "fuzz/FuzzInput.h"

#include "interchange/midi/MidiNoteClip.h"
#include "interchange/midi/MidiTimeline.h"

#include <cmath>
#include <unordered_map>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    juce::MidiFile file;
    int format = -1;
    if (! file.readFrom (in, true, &format))
        return 0;

    const auto entries = Virodad::listImportableMidiTracks (file, format);
    for (const auto& e : entries)
    {
        VirodadFuzz::check (e.trackIndex >= 0 && e.trackIndex < file.getNumTracks(), "an entry names a track");
        VirodadFuzz::check (e.channel >= 0 && e.channel <= 16, "channel within 0..16");
        Virodad::midiTrackImportName (e, "file", entries.size() == 1);
    }

    const auto clip = Virodad::convertMidiFileWithLyrics (file, 2.0);
    VirodadFuzz::check (! std::isfinite (clip.lengthBeats) || (clip.lengthBeats >= 4.0 && std::fmod (clip.lengthBeats, 4.0) == 0.0),
                        "the clip is whole bars");
    std::unordered_map<const juce::MidiMessageSequence::MidiEventHolder*, int> indexOf;
    for (int i = 0; i < clip.sequence.getNumEvents(); ++i)
        indexOf[clip.sequence.getEventPointer (i)] = i;
    for (int i = 0; i < clip.sequence.getNumEvents(); ++i)
    {
        const auto* on = clip.sequence.getEventPointer (i);
        if (const auto* off = on->noteOffObject)
        {
            VirodadFuzz::check (on->message.isNoteOn() && off->message.isNoteOff(), "a link goes from a note-on to a note-off");
            VirodadFuzz::check (off->message.getChannel() == on->message.getChannel()
                                    && off->message.getNoteNumber() == on->message.getNoteNumber(),
                                "a note ends on its own channel and key");
            VirodadFuzz::check (indexOf[off] > i, "a note ends after it starts in the sequence");
        }
    }
    Virodad::convertMidiTracksToNoteContent (file, 2.0, entries);

    Virodad::extractMidiTempoPoints (file);
    for (const auto& p : Virodad::extractMidiMeterPoints (file))
        VirodadFuzz::check (p.bar >= 0, "meter bars are not negative");
    Virodad::extractMidiKeySignatures (file);
    double previous = -1.0;
    for (const auto& chord : Virodad::extractMidiChordEvents (file))
    {
        VirodadFuzz::check (chord.beat >= previous && chord.length >= 1.0, "chords in beat order, each at least a beat");
        VirodadFuzz::check (chord.root >= 0 && chord.root < 12, "chord roots are pitch classes");
        previous = chord.beat;
    }
    return 0;
}
