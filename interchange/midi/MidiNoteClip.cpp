#include "interchange/midi/MidiNoteClip.h"
#include "interchange/midi/MidiMetaText.h"

#include "Common/MatchedNotePairs.h"
#include "Common/MidiSequenceBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Virodad
{
namespace
{
// A note whose key or velocity byte has the top bit set comes from a damaged file and is left out.
bool isNoteOnOrOffStatus (const juce::MidiMessage& m)
{
    const auto* data = m.getRawData();
    return m.getRawDataSize() >= 3 && data[0] >= 0x80 && data[0] <= 0x9f && data[1] < 0x80 && data[2] < 0x80;
}

using EventFilter = std::function<bool (int trackIndex, const juce::MidiMessage&)>;

int keyOf (const juce::MidiMessage& m) { return (m.getChannel() - 1) * 128 + m.getNoteNumber(); }

// JUCE's file reader puts every note-off of a tick before that tick's
// note-ons, so a note of no length (its note-off right after its note-on)
// comes out with its off first, and pairing would end it at a later note's
// off. Per channel and key, the note-offs of a tick beyond the notes still
// sounding before it end notes that begin on that tick: they are moved after
// the tick's events, where the pairing gives them to those notes.
void placeOwnTickNoteOffsLast (juce::MidiMessageSequence& sequence)
{
    std::array<int, 16 * 128> sounding{};
    std::array<int, 16 * 128> startsHere{};
    std::vector<juce::MidiMessage> kept, moved;
    const int count = sequence.getNumEvents();
    for (int first = 0, end = 0; first < count; first = end)
    {
        const auto tick = sequence.getEventTime (first);
        for (end = first; end < count && sequence.getEventTime (end) == tick; ++end)
            if (const auto& m = sequence.getEventPointer (end)->message; m.isNoteOn())
                ++startsHere[(size_t) keyOf (m)];

        kept.clear();
        moved.clear();
        for (int i = first; i < end; ++i)
        {
            const auto& m = sequence.getEventPointer (i)->message;
            const auto key = (size_t) keyOf (m);
            if (m.isNoteOff() && sounding[key] > 0)
                --sounding[key];
            else if (m.isNoteOff() && startsHere[key] > 0)
            {
                --startsHere[key];
                moved.push_back (m);
                continue;
            }
            kept.push_back (m);
        }
        for (int i = first; i < end; ++i)
            if (const auto& m = sequence.getEventPointer (i)->message; m.isNoteOn())
            {
                const auto key = (size_t) keyOf (m);
                sounding[key] += startsHere[key];
                startsHere[key] = 0;
            }
        if (moved.empty())
            continue;
        kept.insert (kept.end(), moved.begin(), moved.end());
        for (int i = first; i < end; ++i)
            sequence.getEventPointer (i)->message = kept[(size_t) (i - first)];
    }
}

// Only the listed tracks are walked (all when the list is empty), so a
// selection of one track costs that track, not the file.
MidiNoteClip convert (const juce::MidiFile& file, double beatsPerSecond, const std::vector<int>& tracks,
                      const EventFilter& take)
{
    MidiNoteClip clip;
    const auto format = (int) file.getTimeFormat();
    // SMPTE ticks are frames and subframes of real time, whatever the tempo events say.
    const double ticksPerSecond = format < 0 ? (double) (-(format >> 8) * (format & 0xff)) : 0.0;
    const auto beatsOf = [&] (double ticks)
    {
        if (format > 0)
            return ticks / format;
        return ticksPerSecond > 0.0 ? ticks / ticksPerSecond * beatsPerSecond : 0.0;
    };

    MidiSequenceBuilder events;
    const auto walk = [&] (int t)
    {
        if (const auto* track = file.getTrack (t))
            for (const auto* event : *track)
            {
                const auto& m = event->message;
                if (! isNoteOnOrOffStatus (m) || (take && ! take (t, m)))
                    continue;
                events.add (m, beatsOf (m.getTimeStamp()));
            }
    };
    if (tracks.empty())
        for (int t = 0; t < file.getNumTracks(); ++t)
            walk (t);
    else
        for (const auto t : tracks)
            walk (t);
    events.appendTo (clip.sequence);

    placeOwnTickNoteOffsLast (clip.sequence);
    updateMatchedNotePairs (clip.sequence);
    double last = 0.0;
    for (const auto* e : clip.sequence)
        last = std::max (last, e->message.getTimeStamp());
    clip.lengthBeats = std::max (4.0, std::ceil (last / 4.0) * 4.0);
    return clip;
}

void collectFromTrack (const juce::MidiMessageSequence& track, juce::int32 metaType, int trackIndex,
                       std::vector<MidiTextEvent>& out)
{
    for (int j = 0; j < track.getNumEvents(); ++j)
    {
        const auto& m = track.getEventPointer (j)->message;
        if (! m.isTextMetaEvent() || m.getMetaEventType() != metaType)
            continue;
        auto text = Virodad::midiMetaEventText (m);
        if (text.isNotEmpty())
            out.push_back ({ m.getTimeStamp(), trackIndex, j, std::move (text) });
    }
}

std::vector<MidiTextEvent> lyricEventsOf (const juce::MidiFile& file)
{
    auto events = collectMidiTextEvents (file, 5);
    return events.empty() ? collectMidiTextEvents (file, 1) : events;
}

bool isBlankOrTab (juce::juce_wchar c) { return c == ' ' || c == '\t'; }
} // namespace

MidiNoteClip convertMidiFileToNoteContent (juce::MidiFile file, double beatsPerSecond)
{
    return convert (file, beatsPerSecond, {}, {});
}

MidiNoteClip convertMidiTracksToNoteContent (const juce::MidiFile& file, double beatsPerSecond,
                                             const std::vector<MidiTrackInfo>& selection)
{
    std::vector<int> tracks;
    for (const auto& s : selection)
        if (s.trackIndex >= 0 && s.trackIndex < file.getNumTracks())
            tracks.push_back (s.trackIndex);
    std::sort (tracks.begin(), tracks.end());
    tracks.erase (std::unique (tracks.begin(), tracks.end()), tracks.end());
    if (tracks.empty())
        return convert (file, beatsPerSecond, {}, [] (int, const juce::MidiMessage&) { return false; });
    return convert (file, beatsPerSecond, tracks,
                    [&selection] (int track, const juce::MidiMessage& m)
                    {
                        return std::any_of (selection.begin(), selection.end(), [&] (const MidiTrackInfo& s)
                                            { return s.trackIndex == track && (s.channel == 0 || s.channel == m.getChannel()); });
                    });
}

MidiNoteClip convertMidiFileWithLyrics (const juce::MidiFile& file, double beatsPerSecond)
{
    auto clip = convertMidiFileToNoteContent (file, beatsPerSecond);
    clip.lyrics = extractMidiLyricsText (file);
    return clip;
}

juce::String extractMidiLyricsText (const juce::MidiFile& file)
{
    return buildLyricsText (lyricEventsOf (file));
}

std::vector<MidiTextEvent> collectMidiTextEvents (const juce::MidiFile& file, juce::int32 metaType)
{
    std::vector<MidiTextEvent> out;
    for (int t = 0; t < file.getNumTracks(); ++t)
        collectFromTrack (*file.getTrack (t), metaType, t, out);
    std::stable_sort (out.begin(), out.end(), [] (const MidiTextEvent& a, const MidiTextEvent& b)
                      {
                          if (a.tick != b.tick)
                              return a.tick < b.tick;
                          if (a.trackIndex != b.trackIndex)
                              return a.trackIndex < b.trackIndex;
                          return a.eventIndex < b.eventIndex;
                      });
    return out;
}

std::vector<MidiTextEvent> collectTrackTextEvents (const juce::MidiFile& file, juce::int32 metaType, int trackIndex)
{
    std::vector<MidiTextEvent> out;
    if (const auto* track = file.getTrack (trackIndex))
        collectFromTrack (*track, metaType, trackIndex, out);
    return out;
}

std::pair<juce::String, bool> cleanLyricSyllable (const juce::String& raw)
{
    bool endsWord = false;
    auto text = raw.replaceCharacters ("\r\n\t", "   ").trimStart();
    if (text.startsWithChar ('@'))
        return { {}, false };
    if (text == "/" || text == "\\")
        return { {}, true };

    while (text.isNotEmpty())
    {
        const auto last = text.getLastCharacter();
        if (last != ' ' && last != '\t' && last != '/' && last != '\\')
            break;
        endsWord = true;
        text = text.dropLastCharacters (1);
    }
    text = text.trim();
    if (text.endsWithChar ('-'))
        text = text.dropLastCharacters (1).trimEnd();
    return { text, endsWord };
}

juce::String buildLyricsText (const std::vector<MidiTextEvent>& events)
{
    juce::StringArray tokens;
    for (const auto& e : events)
    {
        const auto [syllable, endsWord] = cleanLyricSyllable (e.text);
        if (syllable.isNotEmpty())
        {
            juce::String piece;
            for (auto p = syllable.getCharPointer(); ; ++p)
            {
                const auto c = *p;
                if (c == 0 || isBlankOrTab (c))
                {
                    if (piece.isNotEmpty())
                        tokens.add (piece);
                    piece.clear();
                    if (c == 0)
                        break;
                }
                else
                    piece += c;
            }
        }
        if (endsWord && ! tokens.isEmpty() && tokens[tokens.size() - 1] != "|")
            tokens.add ("|");
    }
    while (! tokens.isEmpty() && tokens[tokens.size() - 1] == "|")
        tokens.remove (tokens.size() - 1);
    return tokens.joinIntoString (" ");
}
} // namespace Virodad
