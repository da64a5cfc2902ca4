#include "arrangement/view/MidiDropLength.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace Virodad::Arrangement
{
namespace
{
constexpr double fallbackBeats = 4.0;
// A dropped file is read whole; a larger one is no clip anybody drags.
constexpr juce::int64 maxMidiFileBytes = 64 * 1024 * 1024;
} // namespace

double readMidiDropLengthBeats (juce::InputStream& stream)
{
    const auto total = stream.getTotalLength();
    if (total > maxMidiFileBytes)
        return fallbackBeats;
    juce::MidiFile midi;
    if (! midi.readFrom (stream, true))
        return fallbackBeats;
    const short format = midi.getTimeFormat();
    if (format <= 0)
        midi.convertTimestampTicksToSeconds();
    double last = 0.0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* e : *track)
                if (e->message.isNoteOnOrOff())
                {
                    const double at = e->message.getTimeStamp();
                    const double beats = format > 0 ? at / (double) format : at * 2.0;
                    if (std::isfinite (beats))
                        last = std::max (last, beats);
                }
    // Whole 4-beat bars; a runaway timestamp stays finite.
    const double bars = std::ceil (std::min (last, 1.0e9) / 4.0);
    return std::max (fallbackBeats, bars * 4.0);
}

double readMidiDropLengthBeats (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return fallbackBeats;
    return readMidiDropLengthBeats (in);
}
} // namespace Virodad::Arrangement
