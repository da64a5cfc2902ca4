/*
 * Reads notes and lyrics out of a MIDI file. The note conversions end in one helper and differ in
 * the track list and filter they pass to it; an empty track list there means the whole file.
 * Lyrics take a separate path: text events are gathered track by track, merged into time order,
 * cleaned one by one and joined into a single string. The two paths share no state and meet where
 * a clip is wanted together with its words.
 */
#include "interchange/midi/MidiNoteClip.h"
#include "interchange/midi/MidiMetaText.h"

#include "Common/MidiFileNotes.h"

#include <algorithm>
#include <vector>

namespace Virodad
{
namespace
{
// Only the listed tracks are walked (all when the list is empty), so a
// selection of one track costs that track, not the file.
MidiNoteClip convert (const juce::MidiFile& file, double beatsPerSecond, const std::vector<int>& tracks,
                      const MidiNoteFilter& take)
{
    MidiNoteClip clip;
    clip.sequence = readMidiFileNotes (file, beatsPerSecond, tracks, take);
    clip.lengthBeats = midiNotesLengthBeats (clip.sequence);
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
    // Type 5 is the lyric event and type 1 plain text. A single non-empty lyric event is enough to
    // leave the plain texts out, so the two kinds are not mixed.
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
    // Several selected channels can name the same track: channels 1 and 2 of track 0 give {0, 0},
    // reduced to {0} so that the track is listed once. Indices outside the file are dropped.
    std::vector<int> tracks;
    for (const auto& s : selection)
        if (s.trackIndex >= 0 && s.trackIndex < file.getNumTracks())
            tracks.push_back (s.trackIndex);
    std::sort (tracks.begin(), tracks.end());
    tracks.erase (std::unique (tracks.begin(), tracks.end()), tracks.end());
    // An empty list would mean every track to the helper, so a selection with no usable track
    // passes a filter that refuses every message.
    if (tracks.empty())
        return convert (file, beatsPerSecond, {}, [] (int, const juce::MidiMessage&) { return false; });
    return convert (file, beatsPerSecond, tracks,
                    [&selection] (int track, const juce::MidiMessage& m)
                    {
                        // Channel 0 in a selection entry accepts the track's messages on whatever
                        // channel they have.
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
    // Tick first, then track, then position in the track, so that syllables sharing a tick keep a
    // fixed order.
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
    // Only the start is trimmed here, because a trailing blank is the sign that a word ends: "lo "
    // gives "lo" and true, "hel-" gives "hel" and false. An event of blanks alone becomes empty
    // and reports no word end.
    auto text = raw.replaceCharacters ("\r\n\t", "   ").trimStart();
    if (text.startsWithChar ('@'))
        return { {}, false };
    // A lone slash carries no syllable but still closes the word before it.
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
            // One event may hold several words, so it is cut at blanks. The terminating zero is
            // handled inside the loop, which lets the last piece be added before leaving.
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
        // The bar marks a word end. It is not added at the very start or after another bar:
        // "Hel-", "lo " and "world" become "Hel lo | world".
        if (endsWord && ! tokens.isEmpty() && tokens[tokens.size() - 1] != "|")
            tokens.add ("|");
    }
    // A word end after the last syllable separates nothing, so closing bars are removed.
    while (! tokens.isEmpty() && tokens[tokens.size() - 1] == "|")
        tokens.remove (tokens.size() - 1);
    return tokens.joinIntoString (" ");
}
} // namespace Virodad
