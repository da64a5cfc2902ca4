/*
 * Checks that what is heard or reported of a clip outside normal playback keeps up with the clip's
 * data. Plain tests cover the two building blocks: turning edited notes into a MIDI sequence timed
 * in seconds, and reducing a singer clip's inputs to a short signature. The shell tests then
 * create a clip, act on it through the piano roll, the tempo or the store, and read the outcome
 * from the engine's tracks, its loop state or the roll's callback. Tempo and note changes may
 * reach a running preview later, so those tests pump messages until the expected time appears.
 */
#include "shell/ops/ContentPreviewNotes.h"
#include "shell/ops/OpsShellFixture.h"
#include "editors/PianoRollContainer.h"
#include "editors/PianoRollNotes.h"
#include "shell/ops/SingerRenderSignature.h"
#include "store/actions/ClipDataActions.h"

#include <gtest/gtest.h>

namespace
{
// Sets only what the preview reads in these tests; the other fields keep their defaults.
Virodad::PianoRollNote note (int pitch, double start, double end, bool muted = false)
{
    Virodad::PianoRollNote n;
    n.pitch = pitch;
    n.start = start;
    n.end = end;
    n.muted = muted;
    return n;
}

TEST (ContentPreviewNotes, WorkingNotesBecomeLinkedChannelOnePairsWithoutTheMutedOnes)
{
    // Of three notes the muted one is dropped, leaving two pairs, so four events. It starts
    // earliest, at beat 0, so finding pitch 60 first also shows that it is gone. At 0.5 s per
    // beat, beats 1 to 2 become 0.5 s to 1.0 s.
    const auto sequence = Virodad::previewSequenceFromNotes ({note (60, 1.0, 2.0), note (62, 0.0, 1.0, true),
                                                              note (64, 2.0, 2.0)}, 0.5);
    ASSERT_EQ (sequence.getNumEvents(), 4);
    const auto& on = sequence.getEventPointer (0)->message;
    EXPECT_TRUE (on.isNoteOn());
    EXPECT_EQ (on.getChannel(), 1);
    EXPECT_EQ (on.getNoteNumber(), 60);
    EXPECT_DOUBLE_EQ (on.getTimeStamp(), 0.5);
    ASSERT_NE (sequence.getEventPointer (0)->noteOffObject, nullptr);
    EXPECT_DOUBLE_EQ (sequence.getEventPointer (0)->noteOffObject->message.getTimeStamp(), 1.0);
    EXPECT_EQ (sequence.getIndexOf (sequence.getEventPointer (0)->noteOffObject), 1);
    // A note without length still sounds and ends at once.
    EXPECT_EQ (sequence.getEventPointer (2)->message.getNoteNumber(), 64);
    EXPECT_NE (sequence.getEventPointer (2)->noteOffObject, nullptr);

    // Seconds per beat are 60 divided by the tempo. A tempo of 0 cannot be divided by and gives
    // the value for 120 BPM instead.
    EXPECT_DOUBLE_EQ (Virodad::previewSecondsPerBeatAt (120.0), 0.5);
    EXPECT_DOUBLE_EQ (Virodad::previewSecondsPerBeatAt (0.0), 0.5);
    EXPECT_DOUBLE_EQ (Virodad::previewSecondsPerBeatAt (60.0), 1.0);
}

TEST (SingerRenderSignature, EqualClipDataGivesTheSameTextAndEveryInputChangesIt)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 60), 1.0);
    // Links the note-on to its note-off; adding the events does not do this by itself.
    notes.updateMatchedPairs();
    std::vector<VirodadStore::SingerLyricGroup> groups{{0, 1, "la"}};
    AutomationLane lane;
    lane.parameterId = "singer:breath";
    lane.points.push_back ({0.5, 0.25f, 0.0f, AutomationPoint::holdShape});
    const std::vector<AutomationLane> lanes{lane};
    const Virodad::TempoMap tempo (120.0);
    // Holds the groups and the remaining texts constant, so that only the five arguments can make
    // two signatures differ.
    const auto sign = [&] (const juce::String& lyrics, const juce::MidiMessageSequence& n,
                           const std::vector<AutomationLane>& l, const Virodad::TempoMap& t, double start)
    { return Virodad::makeSingerRenderSignature (n, lyrics, groups, "", "tiger_fresh", l, t, start, ""); };

    const auto base = sign ("la la", notes, lanes, tempo, 0.0);
    EXPECT_EQ (base, sign ("la la", notes, lanes, tempo, 0.0));
    // Lower-case hex of 1 to 16 digits. The length is not fixed, so nothing should count on 16.
    EXPECT_TRUE (base.containsOnly ("0123456789abcdef"));
    EXPECT_GE (base.length(), 1);
    EXPECT_LE (base.length(), 16);

    // A copy with only the velocity changed; the original must stay as it is, because later calls
    // sign it again.
    juce::MidiMessageSequence louder (notes);
    louder.getEventPointer (0)->message.setVelocity (0.5f);
    auto moved = lanes;
    moved[0].points[0].value = 0.75f;
    // Each entry differs from the base in one input: lyrics, note velocity, an automation value,
    // no automation at all, tempo.
    const std::vector<juce::String> changed{sign ("la lo", notes, lanes, tempo, 0.0),
                                            sign ("la la", louder, lanes, tempo, 0.0),
                                            sign ("la la", notes, moved, tempo, 0.0),
                                            sign ("la la", notes, {}, tempo, 0.0),
                                            sign ("la la", notes, lanes, Virodad::TempoMap (90.0), 0.0)};
    for (const auto& s : changed)
        EXPECT_NE (s, base);
    // The clip's place only counts through the tempo: at a steady tempo it is the same.
    EXPECT_EQ (sign ("la la", notes, lanes, tempo, 8.0), base);

    // 0 means there is no rendered file, 1 that its stored signature equals the current one, 2
    // that it does not. Two empty signatures are equal as text but still give 2.
    EXPECT_EQ (Virodad::singerRenderStateFor ({}, base, base), 0);
    EXPECT_EQ (Virodad::singerRenderStateFor ("/a.wav", base, base), 1);
    EXPECT_EQ (Virodad::singerRenderStateFor ("/a.wav", base, "ff"), 2);
    EXPECT_EQ (Virodad::singerRenderStateFor ("/a.wav", {}, {}), 2) << "no signature is never up to date";
}

// Adds helpers for making a clip and for reading the running preview back from the engine.
class ContentPreviewShell : public VirodadTest::OpsShellFixture
{
protected:
    // Makes a four-beat clip at beat 0, which also becomes the shown one, and returns the largest
    // id in the state as that of the newest clip.
    juce::int64 makeNotesClip (int track, const char* notesJson)
    {
        shell->createAiClipAtBeat (track, 0.0, "Preview", juce::JSON::parse (notesJson), 4.0);
        const auto& contents = shell->getStore().getState().contents;
        juce::int64 newest = 0;
        for (const auto& [id, clip] : contents)
            newest = std::max (newest, id);
        return newest;
    }
    // The first note-on of the running MIDI preview, in seconds; -1 without one.
    double firstPreviewNoteSeconds() const
    {
        // The payload is null when no MIDI preview has been set up, which gives -1, a time no note
        // can have.
        const auto payload = engine.loopState.midiPayload.readForMessageThread();
        if (payload == nullptr)
            return -1.0;
        for (const auto& e : payload->events)
            if (e.message.isNoteOn())
                return e.timeSeconds;
        return -1.0;
    }
};
} // namespace

TEST_F (ContentPreviewShell, TheArpeggiatorsNotesPlayOnTheClipsTrackUntilItCloses)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    const int other = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto id = makeNotesClip (keys, R"([{"note": 60, "start": 0, "duration": 2}, {"note": 64, "start": 0, "duration": 2}])");
    auto& roll = shell->getPianoRoll();
    ASSERT_EQ (roll.getContent(), id);
    // Plants an override on the other track under a made-up clip id, so the test can see that
    // opening the arpeggiator clears it.
    engine.getTrack (other)->setPreviewNotesOverride (12345, {}); // left from an earlier preview

    roll.getRoll().setSelection ({0, 1});
    roll.openArp();
    ASSERT_TRUE (roll.isArpOpen());
    auto* track = engine.getTrack (keys);
    EXPECT_EQ (track->previewNotesContentId, (uint64_t) id);
    EXPECT_EQ (engine.getTrack (other)->previewNotesContentId, 0u) << "one track previews at a time";
    int ons = 0;
    // Muted notes are in the edited list but not in the preview, so only the others count, each as
    // a note-on and a note-off.
    for (const auto& n : roll.getEditedNotes())
        ons += n.muted ? 0 : 1;
    EXPECT_EQ (track->previewNotes.getNumEvents(), 2 * ons);
    EXPECT_EQ (shell->getStore().getState().findContent (id)->notesData.size(), 2) << "nothing is committed";

    roll.closeArp();
    EXPECT_EQ (track->previewNotesContentId, 0u);
    EXPECT_EQ (roll.getEditedNotes().size(), 2u);

    // Applied, the arpeggio becomes the clip's notes and leaves no override behind.
    roll.getRoll().setSelection ({0, 1});
    roll.openArp();
    ASSERT_EQ (track->previewNotesContentId, (uint64_t) id);
    // Counted before the commit, while the roll still holds the generated notes, to compare with
    // what the store receives.
    const auto generated = roll.getEditedNotes().size();
    roll.commitArp();
    EXPECT_EQ (track->previewNotesContentId, 0u);
    EXPECT_EQ (shell->getStore().getState().findContent (id)->notesData.size(), (int) generated);
}

TEST_F (ContentPreviewShell, TheSelectedClipsMidiPreviewFollowsItsNotesAndTheTempo)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto id = makeNotesClip (keys, R"([{"note": 60, "start": 1, "duration": 1}])");
    ASSERT_NE (shell->getActiveContent(), nullptr);
    ASSERT_EQ (shell->getActiveContent()->uniqueId, id);

    // The range is in seconds, so the tempo change below must leave it alone although the note
    // moves.
    shell->configureContentPreview (0.25, 3.0);
    EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::midiPreview);
    EXPECT_EQ (engine.loopState.source.load(), id);
    EXPECT_EQ (engine.auditionTrack.load(), keys);
    EXPECT_NEAR (firstPreviewNoteSeconds(), 0.5, 1.0e-3) << "beat 1 at 120 BPM";

    // At 60 BPM a beat lasts 1 s, so the note on beat 1 moves from 0.5 s to 1.0 s.
    shell->commitTempo (60.0);
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return std::abs (firstPreviewNoteSeconds() - 1.0) < 1.0e-3; }, 2000))
        << "a tempo change rebuilds the preview: " << firstPreviewNoteSeconds();
    EXPECT_DOUBLE_EQ (engine.loopState.rangeStart.load(), 0.25) << "the range is kept";
    EXPECT_DOUBLE_EQ (engine.loopState.rangeEnd.load(), 3.0);

    auto& roll = shell->getPianoRoll().getRoll();
    roll.setNotes ({note (60, 2.0, 3.0)});
    // setNotes is followed by a call of the callback by hand, which reports the edit to the shell.
    // At 60 BPM the note on beat 2 then sounds at 2 s.
    roll.onNotesChanged();
    EXPECT_TRUE (VirodadTest::pumpMessagesUntil ([&] { return std::abs (firstPreviewNoteSeconds() - 2.0) < 1.0e-3; }, 2000))
        << "an edit rebuilds the running preview: " << firstPreviewNoteSeconds();

    shell->clearActiveContent();
    shell->configureContentPreview (0.0, 1.0);
    EXPECT_FALSE (engine.loopState.isPreviewMode()) << "no selected clip: no preview";
}

TEST_F (ContentPreviewShell, ABeatsClipPreviewsItsOwnRangeAndAStoppedPreviewIsNotRestarted)
{
    const int drums = addTrack (VirodadStore::TrackState::Type::Drums);
    shell->handleAddBeatsContentAtBeat (drums, 4.0, 0.0);
    auto* clip = shell->getActiveContent();
    ASSERT_NE (clip, nullptr);
    ASSERT_EQ (clip->type, TrackContent::beatsKind);
    // The range passed here is not the one used: a beats clip is previewed over its own start and
    // end, turned into seconds at 0.5 s per beat.
    shell->configureContentPreview (0.0, 1.0);
    EXPECT_EQ (engine.loopState.kind.load(), LoopStateManager::trackPreview);
    EXPECT_DOUBLE_EQ (engine.loopState.rangeStart.load(), clip->startBeat * 0.5);
    EXPECT_DOUBLE_EQ (engine.loopState.rangeEnd.load(), (clip->startBeat + clip->lengthBeats) * 0.5);

    engine.loopState.stopPreview();
    shell->commitTempo (100.0);
    // Time for a late rebuild to arrive; checking at once could miss a preview restarted through
    // the message queue.
    VirodadTest::pumpMessages (100);
    EXPECT_FALSE (engine.loopState.isPreviewMode()) << "only a running MIDI preview follows the tempo";
}

TEST_F (ContentPreviewShell, TheRollLearnsWhetherAClipsRenderedSingingIsCurrent)
{
    const int keys = addTrack (VirodadStore::TrackState::Type::Instrument);
    const auto id = makeNotesClip (keys, R"([{"note": 60, "start": 0, "duration": 1}])");
    auto& roll = shell->getPianoRoll();
    // The roll asks through a callback that has to be set, so this is asserted before it is
    // called.
    ASSERT_TRUE (roll.getSingerRenderState != nullptr);
    EXPECT_EQ (roll.getSingerRenderState (id), 0) << "nothing rendered";
    EXPECT_EQ (roll.getSingerRenderState (id + 1000), 0) << "no such clip";

    auto& store = shell->getStore();
    // Stores a rendered file and its signature without rendering anything; the file's path is only
    // recorded.
    const auto rendered = [&] (const juce::String& signature)
    {
        store.dispatch (VirodadStore::SetContentSingerRenderedAudioAction{
            id, "/renders/sung.wav", signature, VirodadStore::makeActionUndoInfo ("Update singer render", false, false)});
    };
    // Taken while the clip is unchanged, so storing it marks the render as current.
    const auto now = shell->computeSingerRenderSignature (id);
    ASSERT_TRUE (now.isNotEmpty());
    rendered (now);
    EXPECT_EQ (roll.getSingerRenderState (id), 1);

    // The stored path and signature stay as they were. Only the signature computed from the clip
    // changes, and that mismatch alone turns the state from 1 to 2.
    store.dispatch (VirodadStore::SetContentSingerLyricsAction{id, "la", VirodadStore::makeActionUndoInfo ("Edit singer lyrics", true, true)});
    EXPECT_NE (shell->computeSingerRenderSignature (id), now);
    EXPECT_EQ (roll.getSingerRenderState (id), 2) << "new lyrics make the render stale";
    rendered ("");
    EXPECT_EQ (roll.getSingerRenderState (id), 2);
}
