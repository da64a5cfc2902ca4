/*
 * Builds the note lists a track plays from its clips. rebuildNotesFromContent gathers clip notes
 * under contentsLock, converts beats to seconds, applies the playback offset and passes the result
 * to replacePlaybackNotes, which prepares an immutable-style payload, swaps the track's own copies
 * under notesLock and publishes the payload. Loop and offset changes go through the same rebuild;
 * preview notes are only stored and take effect at the next one. Allocation and freeing are kept
 * outside the spin locks where possible, and notesVersion tells observers that the notes changed.
 */
#include "engine/Track.h"

#include "Common/MatchedNotePairs.h"
#include "Common/MidiSequenceBuilder.h"
#include "Common/RenderPathGuard.h"
#include "engine/ClipLoop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

namespace
{
constexpr uint64_t hashPrime = 0x100000001B3ull;
constexpr uint64_t hashSeed = 0x14650FB0739D0383ull;
constexpr uint64_t loopHashSalt = 0x9E3779B97F4A7C15ull;

using EventHolder = juce::MidiMessageSequence::MidiEventHolder;

juce::MidiMessage at (const juce::MidiMessage& message, double seconds)
{
    juce::MidiMessage copy (message);
    copy.setTimeStamp (seconds);
    return copy;
}

// x mod length, made non-negative.
double wrapInto (double x, double length) noexcept
{
    // fmod keeps the sign of x: for x -0.25 and length 2 it gives -0.25, which becomes 1.75.
    // length must be above 0, which holds because the loop copy is built only when start is below
    // end.
    const double r = std::fmod (x, length);
    return r < 0.0 ? r + length : r;
}

std::vector<Track::TimedMidiEvent> flatten (const juce::MidiMessageSequence& sequence)
{
    std::vector<Track::TimedMidiEvent> events;
    events.reserve ((size_t)sequence.getNumEvents());
    for (const auto* holder : sequence)
        events.push_back ({holder->message.getTimeStamp(), holder->message});

    // Stable, so events with equal times keep the order of the sequence; swapping a note-off with
    // a note-on of the same pitch and time would cut the new note.
    std::stable_sort (events.begin(), events.end(),
                      [] (const auto& a, const auto& b) { return a.timeSeconds < b.timeSeconds; });
    return events;
}

// The notes of one clip, loops unrolled, added to `all` in seconds.
void addClipNotes (const TrackContent& clip, const juce::MidiMessageSequence& source, const Virodad::TempoMap& tempoMap,
                   Virodad::MidiSequenceBuilder& all)
{
    const auto loop = clipLoopSegments (clip.lengthBeats, clip.loopLengthBeats);

    for (int i = 0; i < loop.repeats; ++i)
    {
        // The last repeat may be shorter. A clip of 10 beats with segments of 4 gets room 4, 4 and
        // 2; a further repeat would have -2 and ends the loop.
        const double room = std::min (clip.lengthBeats - i * loop.segmentBeats, loop.segmentBeats);
        if (room <= 0.0)
            break;

        for (const auto* holder : source)
        {
            const auto& message = holder->message;
            // Position relative to the visible start of the clip. A note-on before that start is
            // dropped, so a note already under way there is not started.
            double t = message.getTimeStamp() - clip.contentStartOffset;
            if (t < 0.0)
                continue;
            // With room 4, a note from 3 to 5 ends at 4, while a note-on or controller at 5 is
            // left out. isNoteOff (true) also accepts a note-on with velocity 0.
            if (t >= room)
            {
                // Notes still sounding at the segment end stop there.
                if (!message.isNoteOff (true))
                    continue;
                t = room;
            }
            // The sum is formed in beats and converted last, so each repeat follows the tempo at
            // its own place. Segment 4, second repeat, startBeat 8 and t 1 give beat 13.
            all.add (message, tempoMap.beatToSeconds (i * loop.segmentBeats + clip.startBeat + t));
        }
    }
}

// The notes re-timed into the loop range as an offset track hears them
// there: each note moved by the offset and wrapped into the loop, split in
// two where it crosses the loop end.
juce::MidiMessageSequence buildLoopNotes (const juce::MidiMessageSequence& all, double offsetSeconds, double start,
                                          double end)
{
    juce::MidiMessageSequence loop;
    const double length = end - start;

    for (const auto* e : all)
    {
        const auto& message = e->message;
        const double time = message.getTimeStamp();

        // Relies on the note-on to note-off links, so updateMatchedNotePairs must have run on the
        // sequence. Note-offs are skipped as events of their own because each is written together
        // with its note-on.
        if (message.isNoteOn() && e->noteOffObject != nullptr)
        {
            const auto& offMessage = e->noteOffObject->message;
            const double off = offMessage.getTimeStamp();
            // Skips notes that do not overlap the loop range; one that merely touches either edge
            // counts as outside.
            if (end <= time || start >= off)
                continue;

            const double on = std::max (time, start);
            // Loop 2 to 6, offset 0.5, note 5 to 6: pos is 2 + 3.5 = 5.5 and duration 1. The first
            // part runs 5.5 to 6, and the remaining 0.5 is played from 2 to 2.5.
            const double pos = start + wrapInto (offsetSeconds + on - start, length);
            const double duration = std::min (end, off) - on;
            loop.addEvent (at (message, pos));
            loop.addEvent (at (offMessage, std::min (end, pos + duration)));
            if (pos + duration > end)
            {
                loop.addEvent (at (message, start));
                loop.addEvent (at (offMessage, start + (pos + duration - end)));
            }
        }
        else if (!message.isNoteOff (true) && time >= start && time < end)
        {
            // Controllers and the like, and also note-ons without a matching note-off, are moved
            // as single points.
            loop.addEvent (at (message, start + wrapInto (offsetSeconds + time - start, length)));
        }
    }

    return loop;
}

// Every event moved by the offset and held at 0 or later; a note pulled
// below 0 keeps its length, so its note-off moves with it.
juce::MidiMessageSequence shiftByOffset (const juce::MidiMessageSequence& all, double offsetSeconds)
{
    // Keyed by the note-off's holder, because the second pass meets note-offs as separate events.
    // Offset -0.5 and a note from 0.2 to 1.0: the start is held at 0 and the end goes to 0.8,
    // where a plain shift would give 0.5 and a shorter note.
    std::unordered_map<const EventHolder*, double> keptLengths;
    for (const auto* e : all)
    {
        const auto& message = e->message;
        if (message.isNoteOn() && e->noteOffObject != nullptr && message.getTimeStamp() + offsetSeconds < 0.0)
            keptLengths[e->noteOffObject] = e->noteOffObject->message.getTimeStamp() - message.getTimeStamp();
    }

    // New holders carry no note links; replacePlaybackNotes matches the pairs again.
    juce::MidiMessageSequence shifted;
    for (const auto* e : all)
    {
        double time = e->message.getTimeStamp() + offsetSeconds;
        if (const auto kept = keptLengths.find (e); kept != keptLengths.end())
            time = kept->second;
        shifted.addEvent (at (e->message, std::max (time, 0.0)));
    }
    return shifted;
}
} // namespace

//==============================================================================
size_t Track::PlaybackNotesPayload::firstEventAtOrAfter (const std::vector<TimedMidiEvent>& list,
                                                         double seconds) noexcept
{
    // The list must be sorted by time, as flatten leaves it. For times 0, 1, 1, 2 a search for 1
    // gives index 1, the first of the equals; a search for 3 gives 4, the list size.
    const auto it = std::lower_bound (list.begin(), list.end(), seconds,
                                      [] (const TimedMidiEvent& e, double t) { return e.timeSeconds < t; });
    return (size_t)(it - list.begin());
}

// Covers the event count, each exact time and the leading bytes of each message, and depends on
// their order. It serves to detect change, not to identify content.
uint64_t Track::notesHash (const juce::MidiMessageSequence& sequence) noexcept
{
    uint64_t h = ((uint64_t)sequence.getNumEvents() ^ hashSeed) * hashPrime;
    for (const auto* holder : sequence)
    {
        const auto& message = holder->message;
        const uint64_t a = std::bit_cast<uint64_t> (message.getTimeStamp());

        // Packs the bytes into one number: 0x90 0x3C 0x64 becomes 0x903C64. Of longer messages
        // only the first 8 bytes count.
        uint64_t b = 0;
        const auto* data = message.getRawData();
        const int size = std::min (message.getRawDataSize(), 8);
        for (int i = 0; i < size; ++i)
            b = (b << 8) | data[i];

        h = (((h ^ a) * hashPrime) ^ b) * hashPrime;
    }
    return h;
}

//==============================================================================
void Track::rebuildNotesFromContent (const Virodad::TempoMap& tempoMap)
{
    Virodad::warnIfOnRenderPath ("Track::rebuildNotesFromContent");

    juce::MidiMessageSequence all;
    Virodad::MidiSequenceBuilder clipNotes;
    int offsetMs = 0;
    double loopStart = 0.0, loopEnd = -1.0;
    {
        // Offset, loop range and clips are read under one lock, so they belong to the same state.
        // The matching and shifting below work on local copies without it.
        const juce::SpinLock::ScopedLockType sl (contentsLock);
        offsetMs = midiPlaybackOffsetMs;
        loopStart = notesLoopStartSeconds;
        loopEnd = notesLoopEndSeconds;

        for (const auto* clip : contents)
        {
            // Clips with sung audio add no notes here.
            if (clip == nullptr || clip->type != TrackContent::notesKind || clip->sungAudio != nullptr)
                continue;

            // Id 0 stands for no override. Otherwise the preview replaces the notes of this one
            // clip but keeps its position, offset and looping.
            const bool previewed = previewNotesContentId != 0 && previewNotesContentId == (uint64_t)clip->uniqueId;
            addClipNotes (*clip, previewed ? previewNotes : clip->notes, tempoMap, clipNotes);
        }
    }
    clipNotes.appendTo (all);

    const double offsetSeconds = offsetMs * 0.001;
    juce::MidiMessageSequence loop;

    if (offsetMs != 0)
    {
        // Both helpers below follow the note links. The loop copy is built first because it needs
        // the unshifted times that the next assignment replaces.
        Virodad::updateMatchedNotePairs (all);
        if (loopStart < loopEnd)
            loop = buildLoopNotes (all, offsetSeconds, loopStart, loopEnd);
        all = shiftByOffset (all, offsetSeconds);
    }
    else
    {
        // Without an offset the loop needs no copy of its own; an end of -1 marks the range as
        // absent.
        loopEnd = -1.0;
    }

    replacePlaybackNotes (std::move (all), offsetSeconds, std::move (loop), loopStart, loopEnd);
}

void Track::replacePlaybackNotes (juce::MidiMessageSequence notes, double offsetSeconds,
                                  juce::MidiMessageSequence loopNotes, double loopStartSeconds, double loopEndSeconds)
{
    Virodad::warnIfOnRenderPath ("Track::replacePlaybackNotes");

    Virodad::updateMatchedNotePairs (notes);

    // Filled completely before publication, so readers get a finished object.
    auto payload = std::make_shared<PlaybackNotesPayload>();
    payload->offsetSeconds = offsetSeconds;
    payload->loopStartSeconds = loopStartSeconds;
    payload->loopEndSeconds = loopEndSeconds;
    if (loopNotes.getNumEvents() > 0)
        Virodad::updateMatchedNotePairs (loopNotes);
    payload->loopNotes.swapWith (loopNotes);

    payload->loopEvents = flatten (payload->loopNotes);
    payload->loopEventsEndSeconds = payload->loopNotes.getEndTime();
    payload->events = flatten (notes);
    payload->eventsEndSeconds = notes.getEndTime();
    payload->notes = Virodad::copyWithNoteLinks (notes);

    // The loop copy counts only if its range is not empty, and the salt keeps an equal main and
    // loop hash from cancelling out in the xor.
    uint64_t hash = notesHash (notes);
    if (loopEndSeconds > loopStartSeconds)
        hash ^= notesHash (payload->loopNotes) + loopHashSalt;
    const uint64_t previousHash = lastNotesHash;
    lastNotesHash = hash;

    // The previous copies are freed after the lock.
    std::vector<TimedMidiEvent> eventsCopy (payload->events);
    {
        // Only swaps and plain assignments happen here, which keeps the spin lock short; notes and
        // eventsCopy leave with the old contents.
        const juce::SpinLock::ScopedLockType sl (notesLock);
        notesCopy.swapWith (notes);
        notesEvents.swap (eventsCopy);
        notesEventsEndSeconds = payload->eventsEndSeconds;
        notesEndSeconds = notesEvents.empty() ? notesCopy.getEndTime() : notesEventsEndSeconds;
    }

    // Published even when the hash is unchanged, since the offset or loop range may differ;
    // notesVersion moves only when the hash does.
    republishPlaybackNotes (std::move (payload));

    if (hash != previousHash)
        notesVersion.fetch_add (1);
}

void Track::clearPlaybackNotes()
{
    Virodad::warnIfOnRenderPath ("Track::clearPlaybackNotes");

    // These start empty, trade places with the current lists under the lock and free them when the
    // method returns.
    juce::MidiMessageSequence oldNotes;
    std::vector<TimedMidiEvent> oldEvents;
    {
        const juce::SpinLock::ScopedLockType sl (notesLock);
        oldNotes.swapWith (notesCopy);
        oldEvents.swap (notesEvents);
        notesEventsEndSeconds = 0.0;
        notesEndSeconds = 0.0;
    }

    republishPlaybackNotes (std::make_shared<PlaybackNotesPayload>());
    lastNotesHash = emptyNotesHash;
    // Raised without comparing hashes, so clearing an already empty track also counts as a change.
    notesVersion.fetch_add (1);
}

void Track::setMidiPlaybackOffsetAndLoop (int offsetMs, const Virodad::TempoMap& tempoMap, double loopStartSeconds,
                                          double loopEndSeconds)
{
    Virodad::warnIfOnRenderPath ("Track::setMidiPlaybackOffsetAndLoop");

    // Clamped before the comparison: asking for -800 twice stores -500 and the second call returns
    // early.
    offsetMs = std::clamp (offsetMs, -500, 500);
    {
        const juce::SpinLock::ScopedLockType sl (contentsLock);
        if (offsetMs == midiPlaybackOffsetMs && loopStartSeconds == notesLoopStartSeconds &&
            loopEndSeconds == notesLoopEndSeconds)
            return;

        // Must be worked out before midiPlaybackOffsetMs is overwritten below.
        const bool onlyLoopChanged = offsetMs == midiPlaybackOffsetMs;
        notesLoopStartSeconds = loopStartSeconds;
        notesLoopEndSeconds = loopEndSeconds;
        midiPlaybackOffsetMs = offsetMs;

        // Without an offset there is no looped copy to rebuild.
        if (onlyLoopChanged && offsetMs == 0)
            return;
    }

    // Called after the lock scope ends, because the rebuild takes contentsLock itself and a
    // juce::SpinLock is not re-entrant; inside the scope it would hang.
    rebuildNotesFromContent (tempoMap);
}

void Track::setPreviewNotesOverride (uint64_t contentId, juce::MidiMessageSequence&& notes)
{
    Virodad::warnIfOnRenderPath ("Track::setPreviewNotesOverride");

    // Receives the old preview, so its memory is freed after the lock. The caller's sequence is
    // left empty. The played notes stay as they are until rebuildNotesFromContent runs.
    juce::MidiMessageSequence previous;
    {
        const juce::SpinLock::ScopedLockType sl (contentsLock);
        previewNotesContentId = contentId;
        previous.swapWith (previewNotes);
        previewNotes.swapWith (notes);
    }
}

// Returns true only if an override was active, which tells the caller whether a rebuild is
// worthwhile.
bool Track::clearPreviewNotesOverride()
{
    Virodad::warnIfOnRenderPath ("Track::clearPreviewNotesOverride");

    juce::MidiMessageSequence previous;
    {
        const juce::SpinLock::ScopedLockType sl (contentsLock);
        if (previewNotesContentId == 0)
            return false;

        previewNotesContentId = 0;
        previous.swapWith (previewNotes);
    }
    return true;
}
