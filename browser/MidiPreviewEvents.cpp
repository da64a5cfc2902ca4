#include "browser/MidiPreviewEvents.h"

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

std::vector<MidiPreviewNote> readMidiPreviewEvents (juce::InputStream& in, double bpm)
{
    std::vector<MidiPreviewNote> events;
    juce::MidiFile midi;
    if (!midi.readFrom (in, true))
        return events;
    const int tpq = midi.getTimeFormat();
    if (tpq < 1)
        midi.convertTimestampTicksToSeconds();
    const double secondsPerBeat = bpm > 1.0e-6 ? 60.0 / bpm : 0.5;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* holder : *track)
            {
                const auto& m = holder->message;
                if (!m.isNoteOnOrOff())
                    continue;
                const double beat = tpq >= 1 ? m.getTimeStamp() / tpq : m.getTimeStamp() / secondsPerBeat;
                events.push_back ({std::isfinite (beat) ? std::max (beat, 0.0) : 0.0, m});
            }
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    if (!events.empty())
    {
        const double first = events.front().beat;
        for (auto& e : events)
            e.beat = std::max (e.beat - first, 0.0);
    }
    return events;
}

std::vector<MidiPreviewNote> readMidiPreviewEvents (const juce::File& file, double bpm)
{
    if (!isRegularFile (file) || file.getSize() > maxMidiFileBytes)
        return {};
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};
    return readMidiPreviewEvents (in, bpm);
}
} // namespace Virodad
