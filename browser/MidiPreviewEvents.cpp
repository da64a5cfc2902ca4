#include "browser/MidiPreviewEvents.h"

#include "Common/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <map>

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
    juce::MidiFile midi (file);
    const int tpq = midi.getTimeFormat();
    data.timeInBeats = tpq > 0;
    if (!data.timeInBeats)
        midi.convertTimestampTicksToSeconds();
    const double scale = data.timeInBeats ? 1.0 / tpq : 1.0;

    struct Event
    {
        double time;
        int channel, note, velocity;
        bool on;
    };
    std::vector<Event> events;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            for (const auto* holder : *track)
            {
                const auto& m = holder->message;
                if (!m.isNoteOnOrOff())
                    continue;
                const double time = m.getTimeStamp() * scale;
                // A damaged file can carry data bytes above 127; they are kept in range.
                events.push_back ({std::isfinite (time) ? time : 0.0, m.getChannel(), std::clamp (m.getNoteNumber(), 0, 127),
                                   std::clamp ((int)m.getVelocity(), 1, 127), m.isNoteOn()});
            }
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.time < b.time; });

    // Per channel and note, the note-ons still open, latest last.
    std::map<int, std::vector<size_t>> open;
    const double unclosed = data.timeInBeats ? 0.25 : 0.1;
    for (const auto& e : events)
    {
        auto& stack = open[e.channel * 128 + e.note];
        if (e.on)
        {
            stack.push_back (data.notes.size());
            data.notes.push_back ({e.note, e.time, e.time + unclosed, e.velocity});
        }
        else if (!stack.empty())
        {
            auto& n = data.notes[stack.back()];
            n.end = std::max (e.time, n.start);
            stack.pop_back();
        }
    }
    for (const auto& n : data.notes)
        data.length = std::max (data.length, n.end);
    return data;
}

bool readMidiPreviewFile (const juce::File& file, MidiPreviewData& out)
{
    if (!isRegularFile (file) || file.getSize() > maxMidiFileBytes)
        return false;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (!in.openedOk() || !midi.readFrom (in, true))
        return false;
    out = readMidiPreviewNotes (midi);
    return true;
}
} // namespace Virodad
