/*
 * Follows notes from clips, where they are placed in beats, to the payload the audio thread reads,
 * where they are in seconds. Clips and notes are set up first, then a rebuild or a changed offset
 * collects them, applies clip limits, loops, offset and tempo map, and publishes the result.
 * Changes to a clip stay unheard until such a call. The tests read the payload through the same
 * readForAudio call as the render and also check when a publish is skipped, what the version
 * counter does, and which steps belong to the message thread.
 */
#include "engine/Track.h"
#include "support/realtime/RealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;

int64_t toSample (double seconds)
{
    // Rounding to the nearest sample absorbs the tiny error of the beat conversion; truncating
    // could land one sample early.
    return (int64_t)std::llround (seconds * sampleRate);
}

class PlaybackNotes : public ::testing::Test
{
protected:
    Track track;
    Virodad::TempoMap tempo{120.0}; // 0.5 s per beat

    // The track's content list takes the new clip; the returned pointer is there for the test to
    // adjust it before the rebuild.
    TrackContent* addNoteClip (double start, double length)
    {
        auto* clip = track.contents.add (new TrackContent());
        clip->type = TrackContent::notesKind;
        clip->startBeat = start;
        clip->lengthBeats = length;
        return clip;
    }

    // Time stamps are beats counted from the start of the clip's content, not seconds and not song
    // positions.
    static void addNote (juce::MidiMessageSequence& seq, int note, double onBeat, double lengthBeats)
    {
        seq.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100).withTimeStamp (onBeat));
        seq.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (onBeat + lengthBeats));
        // Links each note-on to its note-off, so it has to come after both are added.
        seq.updateMatchedPairs();
    }

    // Call this again after each rebuild: a rebuild can publish a new payload, and a reference
    // taken earlier would still show the old one.
    const Track::PlaybackNotesPayload& payload() const
    {
        const auto* p = track.playbackNotes.readForAudio();
        EXPECT_NE (p, nullptr);
        return *p;
    }

    // Note-on times of the published notes, in seconds.
    static std::vector<double> noteOnTimes (const juce::MidiMessageSequence& seq)
    {
        std::vector<double> times;
        for (const auto* e : seq)
            if (e->message.isNoteOn())
                times.push_back (e->message.getTimeStamp());
        return times;
    }

    // Note-off time linked to the note-on at `index` of the sequence's note-ons.
    static double linkedOffTime (const juce::MidiMessageSequence& seq, int noteOnNumber)
    {
        int n = 0;
        // The counter moves on note-ons alone, because the right side of the && is not evaluated
        // for other events. If there are too few note-ons, the result is -1.
        for (int i = 0; i < seq.getNumEvents(); ++i)
            if (seq.getEventPointer (i)->message.isNoteOn() && n++ == noteOnNumber)
                return seq.getTimeOfMatchingKeyUp (i);
        return -1.0;
    }
};

TEST_F (PlaybackNotes, BeatsBecomeSecondsUnderTheTempoMapToTheSample)
{
    // The first 8 beats last 0.5 s each, 4 s in all, and later beats last 1 s. The first note runs
    // from beat 7 to 9 across the change, so its end is 4 + 1 = 5 s; using the tempo at its start
    // for the whole length would give 4.5 s.
    tempo.setPoints ({{0.0, 120.0}, {8.0, 60.0}});
    auto* clip = addNoteClip (6.0, 8.0);
    addNote (clip->notes, 60, 1.0, 2.0);  // beats 7..9 of the song
    addNote (clip->notes, 64, 3.25, 0.5); // beats 9.25..9.75

    track.rebuildNotesFromContent (tempo);
    const auto& p = payload();

    ASSERT_EQ (p.events.size(), 4u);
    EXPECT_EQ (toSample (p.events[0].timeSeconds), 168000); // 3.5 s
    EXPECT_EQ (toSample (p.events[1].timeSeconds), 240000); // 4 s + 1 s at 60 BPM
    EXPECT_EQ (toSample (p.events[2].timeSeconds), 252000); // 5.25 s
    EXPECT_EQ (toSample (p.events[3].timeSeconds), 276000);
    EXPECT_NEAR (p.events[1].timeSeconds, 5.0, 1e-12);
    EXPECT_TRUE (p.events[0].message.isNoteOn());
    EXPECT_EQ (p.eventsEndSeconds, p.events[3].timeSeconds);
    EXPECT_NEAR (linkedOffTime (p.notes, 0), 5.0, 1e-12) << "note pairs are linked";
    // -1 marks a payload without a looped copy.
    EXPECT_EQ (p.loopEndSeconds, -1.0);
    EXPECT_TRUE (p.loopNotes.getNumEvents() == 0 && p.loopEvents.empty());

    // The track keeps a second copy of the events behind this lock, and it must agree with the
    // published payload.
    const juce::SpinLock::ScopedLockType sl (track.notesLock);
    EXPECT_EQ (track.notesEvents.size(), 4u);
    EXPECT_EQ (track.notesEndSeconds, p.eventsEndSeconds);
}

TEST_F (PlaybackNotes, NotesStopAtTheClipEndAndLaterNotesAreDropped)
{
    auto* clip = addNoteClip (0.0, 2.0);
    // Content beat 1 plays at the clip's start, so a note's place in the clip is its own beat
    // minus 1.
    clip->contentStartOffset = 1.0;
    addNote (clip->notes, 50, 0.5, 0.25); // before the content start
    addNote (clip->notes, 60, 2.5, 2.0);  // runs past the clip end (beat 2 of the clip)
    addNote (clip->notes, 62, 3.0, 0.5);  // starts at the clip end

    track.rebuildNotesFromContent (tempo);
    const auto& p = payload();
    // The middle note begins at 2.5 - 1 = beat 1.5, or 0.75 s. The last begins at 3 - 1 = beat 2,
    // exactly the clip's end, and is dropped because the end is exclusive.
    EXPECT_EQ (noteOnTimes (p.notes), std::vector<double>{0.75});
    EXPECT_NEAR (linkedOffTime (p.notes, 0), 1.0, 1e-12) << "held to the clip end";
    for (const auto& e : p.events)
        EXPECT_NE (e.message.getNoteNumber(), 50);
}

TEST_F (PlaybackNotes, LoopsRepeatTheirSegment)
{
    auto* looped = addNoteClip (0.0, 8.0);
    // 2 beats are 1 s, so the 8-beat clip holds four repeats, and the note at beat 0.5 sounds 0.25
    // s into each.
    looped->loopLengthBeats = 2.0;
    addNote (looped->notes, 60, 0.5, 2.0); // longer than the segment: cut at each repeat's end
    auto* tooShortLoop = addNoteClip (16.0, 4.0);
    // A loop this short is not repeated: the clip plays once, and its note at beat 16 + 1 = 17
    // gives the single 8.5 s below.
    tooShortLoop->loopLengthBeats = 0.05;
    addNote (tooShortLoop->notes, 70, 1.0, 1.0);

    track.rebuildNotesFromContent (tempo);
    const auto& p = payload();
    EXPECT_EQ (noteOnTimes (p.notes), (std::vector<double>{0.25, 1.25, 2.25, 3.25, 8.5}));
    EXPECT_NEAR (linkedOffTime (p.notes, 0), 1.0, 1e-12);
    EXPECT_NEAR (linkedOffTime (p.notes, 3), 4.0, 1e-12);
}

TEST_F (PlaybackNotes, RepeatsStopAtFourThousandNinetySix)
{
    // The clip has room for a 4097th repeat, whose note would start at beat 4096.25. Getting 4096
    // notes therefore shows the limit at work and not the clip's end.
    auto* clip = addNoteClip (0.0, 4096.5);
    clip->loopLengthBeats = 1.0;
    addNote (clip->notes, 60, 0.25, 0.25);

    track.rebuildNotesFromContent (tempo);
    EXPECT_EQ (noteOnTimes (payload().notes).size(), 4096u);
}

TEST_F (PlaybackNotes, SungClipsAndOtherKindsContributeNoNotes)
{
    auto* sung = addNoteClip (0.0, 4.0);
    addNote (sung->notes, 60, 0.0, 1.0);
    // Attached sung audio is enough to silence a clip's notes, although its kind is still notes.
    sung->sungAudio = std::make_shared<const juce::AudioBuffer<float>> (1, 16);
    auto* sample = addNoteClip (0.0, 4.0);
    sample->type = TrackContent::sampleKind;
    addNote (sample->notes, 61, 0.0, 1.0);
    // An empty entry in the list must be skipped without being dereferenced.
    track.contents.add (nullptr);

    track.rebuildNotesFromContent (tempo);
    EXPECT_TRUE (payload().events.empty());
}

TEST_F (PlaybackNotes, NegativeOffsetHoldsEarlyNotesAtZeroWithTheirLength)
{
    auto* clip = addNoteClip (0.0, 8.0);
    addNote (clip->notes, 60, 0.02, 0.5); // 0.01 s .. 0.26 s
    addNote (clip->notes, 62, 2.0, 1.0);  // 1 s .. 1.5 s

    // No rebuild call is needed: a changed offset rebuilds by itself.
    track.setMidiPlaybackOffsetAndLoop (-20, tempo, 0.0, -1.0);
    const auto& p = payload();
    EXPECT_DOUBLE_EQ (p.offsetSeconds, -0.02);
    const auto ons = noteOnTimes (p.notes);
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0], 0.0);
    // The shift would put the note at -0.01 s. It is held at 0 and its end moves with it, to 0.25
    // s; shifting the end alone would leave 0.24 s.
    EXPECT_NEAR (linkedOffTime (p.notes, 0), 0.25, 1e-12) << "keeps its full length";
    EXPECT_NEAR (ons[1], 0.98, 1e-12);
    EXPECT_NEAR (linkedOffTime (p.notes, 1), 1.48, 1e-12);
}

TEST_F (PlaybackNotes, WithoutOffsetThereIsNoLoopedCopy)
{
    auto* clip = addNoteClip (0.0, 8.0);
    addNote (clip->notes, 60, 1.0, 1.0);
    track.setMidiPlaybackOffsetAndLoop (0, tempo, 0.0, 2.0);
    EXPECT_EQ (track.notesLoopEndSeconds, 2.0) << "stored without a rebuild";
    // The offset was 0 before and after, so nothing has been published yet and the reader still
    // gets null.
    EXPECT_EQ (track.playbackNotes.readForAudio(), nullptr);

    track.rebuildNotesFromContent (tempo);
    // Even a full rebuild with a stored loop makes no looped copy while the offset is 0.
    EXPECT_EQ (payload().loopEndSeconds, -1.0);
    EXPECT_EQ (payload().loopNotes.getNumEvents(), 0);
}

TEST_F (PlaybackNotes, LoopedNoteCrossingTheLoopEndIsSplit)
{
    auto* clip = addNoteClip (0.0, 8.0);
    addNote (clip->notes, 60, 1.6, 0.3); // 0.8 s .. 0.95 s
    addNote (clip->notes, 64, 3.0, 1.0); // outside the loop

    // 100 ms moves the first note to 0.9 s .. 1.05 s, past the loop end at 1.0 s. It becomes 0.9
    // .. 1.0 and, wrapped to the loop start, 0.0 .. 0.05. Events are sorted by time, so the
    // wrapped part comes first.
    track.setMidiPlaybackOffsetAndLoop (100, tempo, 0.0, 1.0);
    const auto& p = payload();
    EXPECT_EQ (p.loopStartSeconds, 0.0);
    EXPECT_EQ (p.loopEndSeconds, 1.0);

    ASSERT_EQ (p.loopEvents.size(), 4u);
    EXPECT_NEAR (p.loopEvents[0].timeSeconds, 0.0, 1e-12); // the part past the loop end starts over
    EXPECT_TRUE (p.loopEvents[0].message.isNoteOn());
    EXPECT_NEAR (p.loopEvents[1].timeSeconds, 0.05, 1e-12);
    EXPECT_NEAR (p.loopEvents[2].timeSeconds, 0.9, 1e-12);
    EXPECT_TRUE (p.loopEvents[2].message.isNoteOn());
    EXPECT_NEAR (p.loopEvents[3].timeSeconds, 1.0, 1e-12);
    EXPECT_NEAR (p.loopEventsEndSeconds, 1.0, 1e-12);

    EXPECT_NEAR (noteOnTimes (p.notes)[0], 0.9, 1e-12) << "the plain notes carry the offset too";
}

TEST_F (PlaybackNotes, VersionMovesOnlyWhenTheNotesChange)
{
    EXPECT_EQ (Track::notesHash (juce::MidiMessageSequence()), Track::emptyNotesHash);

    auto* clip = addNoteClip (0.0, 4.0);
    addNote (clip->notes, 60, 1.0, 1.0);
    track.rebuildNotesFromContent (tempo);
    const int version = track.notesVersion.load();
    EXPECT_EQ (version, 1);

    track.rebuildNotesFromContent (tempo);
    EXPECT_EQ (track.notesVersion.load(), version) << "same notes, same hash";

    // Moving the clip changes the notes' times but not the notes in it, and that has to count as a
    // change.
    clip->startBeat = 1.0;
    track.rebuildNotesFromContent (tempo);
    EXPECT_EQ (track.notesVersion.load(), version + 1);

    track.clearPlaybackNotes();
    track.clearPlaybackNotes();
    // One step for the moved clip and one for each of the two clears, although the second clear
    // finds nothing left to remove.
    EXPECT_EQ (track.notesVersion.load(), version + 3) << "clearing always counts";
    EXPECT_TRUE (payload().events.empty());
    EXPECT_EQ (payload().loopEndSeconds, -1.0);
    EXPECT_EQ (track.lastNotesHash, Track::emptyNotesHash);
}

TEST_F (PlaybackNotes, OffsetIsClampedAndUnchangedSettingsDoNothing)
{
    track.setMidiPlaybackOffsetAndLoop (800, tempo, 0.0, -1.0);
    EXPECT_EQ (track.getMidiPlaybackOffsetMs(), 500);
    const int version = track.notesVersion.load();
    const auto* published = track.playbackNotes.readForAudio();

    // 900 is clamped to 500 before the comparison, so it equals the current setting and the
    // payload pointer stays the same.
    track.setMidiPlaybackOffsetAndLoop (900, tempo, 0.0, -1.0);
    EXPECT_EQ (track.playbackNotes.readForAudio(), published) << "nothing changed: no rebuild";
    EXPECT_EQ (track.notesVersion.load(), version);

    track.setMidiPlaybackOffsetAndLoop (-9999, tempo, 0.0, -1.0);
    EXPECT_EQ (track.getMidiPlaybackOffsetMs(), -500);
}

TEST_F (PlaybackNotes, PreviewOverrideReplacesOneClipsNotesUntilCleared)
{
    auto* first = addNoteClip (0.0, 4.0);
    addNote (first->notes, 60, 0.0, 1.0);
    auto* second = addNoteClip (4.0, 4.0);
    addNote (second->notes, 72, 0.0, 1.0);

    juce::MidiMessageSequence preview;
    addNote (preview, 67, 1.0, 0.5);
    addNote (preview, 69, 2.0, 0.5);
    // The override is tied to the clip's id, so the second clip keeps its own notes. It is heard
    // after the next rebuild.
    track.setPreviewNotesOverride ((uint64_t)first->uniqueId, std::move (preview));
    track.rebuildNotesFromContent (tempo);

    auto notesPlayed = [this]
    {
        std::vector<int> numbers;
        for (const auto& e : payload().events)
            if (e.message.isNoteOn())
                numbers.push_back (e.message.getNoteNumber());
        return numbers;
    };
    EXPECT_EQ (notesPlayed(), (std::vector<int>{67, 69, 72}));
    EXPECT_EQ (first->notes.getNumEvents(), 2) << "the clip itself is untouched";

    // The move makes this rebuild produce different notes, so it has to publish again and cannot
    // rest on the earlier result.
    second->startBeat = 8.0;
    track.rebuildNotesFromContent (tempo);
    EXPECT_EQ (notesPlayed(), (std::vector<int>{67, 69, 72})) << "the override survives rebuilds";

    // The result tells whether there was an override to remove, hence true once and then false.
    EXPECT_TRUE (track.clearPreviewNotesOverride());
    EXPECT_FALSE (track.clearPreviewNotesOverride());
    track.rebuildNotesFromContent (tempo);
    EXPECT_EQ (notesPlayed(), (std::vector<int>{60, 72}));
}

// What the render does with the published notes each block: find the first
// event of the block's range, on a thread that must not allocate or block.
TEST_F (PlaybackNotes, LookupNeitherAllocatesNorLocks)
{
    auto* clip = addNoteClip (0.0, 64.0);
    // A note every beat for half a beat puts one event every 0.25 s, alternating on and off.
    for (int i = 0; i < 64; ++i)
        addNote (clip->notes, 40 + i, i * 1.0, 0.5);
    track.rebuildNotesFromContent (tempo);
    const auto* p = track.playbackNotes.readForAudio();
    ASSERT_NE (p, nullptr);

    size_t found = 0;
    // Declared outside the armed scope so that the counts outlive the checker; the expectations
    // and their messages may allocate and run after it has ended.
    VirodadTest::RealtimeCounts counts;
    {
        VirodadTest::RealtimeChecker armed;
        for (int block = 0; block < 1000; ++block)
        {
            const double start = block * 256 / sampleRate;
            const auto* notes = track.playbackNotes.readForAudio();
            // One search finds the start of the block's range, and the loop then walks forward to
            // the block's end, which is exclusive so that an event on the border is not counted
            // twice.
            const size_t first = Track::PlaybackNotesPayload::firstEventAtOrAfter (notes->events, start);
            for (size_t i = first; i < notes->events.size() && notes->events[i].timeSeconds < start + 256 / sampleRate;
                 ++i)
                ++found;
        }
        counts = armed.counts();
    }
    EXPECT_TRUE (counts.clean()) << VirodadTest::describe (counts);
    EXPECT_GT (found, 0u);

    EXPECT_EQ (Track::PlaybackNotesPayload::firstEventAtOrAfter (p->events, 0.0), 0u);
    // An event exactly at the asked time is included. Past the last event the result is the size
    // of the list, which ends the caller's loop at once.
    EXPECT_EQ (Track::PlaybackNotesPayload::firstEventAtOrAfter (p->events, 0.25), 1u) << "a note-off at 0.25 s";
    EXPECT_EQ (Track::PlaybackNotesPayload::firstEventAtOrAfter (p->events, 0.26), 2u);
    EXPECT_EQ (Track::PlaybackNotesPayload::firstEventAtOrAfter (p->events, 1000.0), p->events.size());
}

// Every message-thread step of the notes payload reports itself when the
// audio thread reaches it, the unchanged offset-and-loop call included.
TEST_F (PlaybackNotes, MessageThreadStepsReportAnAudioThreadCall)
{
    addNoteClip (0.0, 4.0);
    // The calls are wrapped here, before a checker is armed, so building them adds nothing to the
    // counts. The unchanged call has to come before the one that moves the loop, or it would no
    // longer be unchanged.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"rebuild", [this] { track.rebuildNotesFromContent (tempo); }},
        {"replace", [this] { track.replacePlaybackNotes ({}, 0.0, {}, 0.0, -1.0); }},
        {"clear", [this] { track.clearPlaybackNotes(); }},
        {"offset and loop, unchanged", [this] { track.setMidiPlaybackOffsetAndLoop (0, tempo, 0.0, -1.0); }},
        {"offset and loop, only the loop", [this] { track.setMidiPlaybackOffsetAndLoop (0, tempo, 1.0, 2.0); }},
        {"set preview", [this] { track.setPreviewNotesOverride (1, juce::MidiMessageSequence()); }},
        {"clear preview", [this] { track.clearPreviewNotesOverride(); }},
    };
    for (const auto& [name, call] : cases)
    {
        SCOPED_TRACE (name);
        VirodadTest::RealtimeCounts counts;
        {
            VirodadTest::RealtimeChecker armed;
            call();
            // Read while the checker is still alive, straight after the call.
            counts = armed.counts();
        }
        // At least one report is asked for, not exactly one, since a step may call others that
        // report as well.
        EXPECT_GE (counts.unsafeCalls, 1) << VirodadTest::describe (counts);
    }
}
} // namespace
