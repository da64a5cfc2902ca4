/*
 * Checks the view model that the presenter builds from the store's state and the engine's clips,
 * together with the helpers behind it: signatures, note miniatures, held notes, bus activity and
 * automatic crossfades. Clips are put straight into the engine's tracks, while names, solo and
 * routing are changed in a copy of the state that then replaces the store's. Several tests build
 * the model, change one thing and build again with the same presenter, because it remembers the
 * previous automation and its cached miniatures between builds. The crossfade test needs no
 * harness and passes plain clip values to computeAutoCrossfades.
 */
#include "arrangement/presenter/ArrangementClipVM.h"
#include "arrangement/presenter/ArrangementSignatures.h"
#include "arrangement/presenter/AutoCrossfades.h"
#include "arrangement/presenter/PresenterHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Virodad::Arrangement;
using ArrangementTest::Harness;

namespace
{
// Adds a clip directly to an engine track, without an intent or an action. The track's contents
// hold the clip from then on; the returned pointer is for later edits and must not be used once
// the clip has been removed.
TrackContent* addEngineClip (Harness& h, int track, int kind, double start, double length)
{
    auto* t = h.engine.getTrack (track);
    auto* clip = new TrackContent();
    clip->type = kind;
    clip->startBeat = start;
    clip->lengthBeats = length;
    // Lives until the function returns, so the add takes place within its scope. The tests that
    // remove a clip open the same guard.
    const Track::ContentsLockedModifier modifier (t);
    t->contents.add (clip);
    return clip;
}

TEST (ArrangementViewModel, RowsComeFromTheStateAndSlotsBeyondItFromTheEngine)
{
    Harness h (3);
    // One slot more than the state has tracks, so the last row has to be filled from the engine.
    h.panel.slots = 4;
    h.engine.getTrack (3)->name = "(empty)"; // an engine track the state does not list
    auto s = h.state();
    s.tracks[1].name = {};
    // One soloed track dims every row that is not soloed, which is what the dimmed checks below
    // look for.
    s.tracks[1].solo = true;
    h.store.replaceState (s, false);

    h.presenter->refresh (h.panel);
    const auto& rows = h.panel.model.tracks;
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].name, "Track 1");
    EXPECT_TRUE (rows[0].dimmed);
    EXPECT_EQ (rows[1].name, "Track 2"); // empty state name, engine name "(empty)"
    EXPECT_FALSE (rows[1].dimmed);
    EXPECT_TRUE (rows[2].dimmed);
    EXPECT_EQ (rows[0].colour, juce::Colour (0xff000000));
    if (h.engine.getTrack (3) != nullptr)
    {
        EXPECT_TRUE (rows[3].valid);
        // The state does not list this track, so the row has id 0 and no state. The engine's
        // "(empty)" does not count as a name, and the row is named after its position.
        EXPECT_EQ (rows[3].trackId, 0);
        EXPECT_FALSE (rows[3].hasState);
        EXPECT_EQ (rows[3].name, "Track 4");
    }
}

// A signature stands for what is shown of one track's clips. It must be the same when nothing
// changed and differ only on the track that was edited.
TEST (ArrangementViewModel, TrackSignaturesMoveOnlyForTheTrackWhoseClipChanged)
{
    Harness h (3);
    addEngineClip (h, 0, 0, 0.0, 4.0);
    auto* edited = addEngineClip (h, 1, 1, 0.0, 8.0);
    const auto first = h.presenter->buildViewModel (h.state(), 3);
    const auto same = h.presenter->buildViewModel (h.state(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (first.trackClips[(size_t) i].signature, same.trackClips[(size_t) i].signature);

    // Written to the engine's clip behind the presenter's back, so only the signature can reveal
    // the change at the next build.
    edited->fadeInBeats = 0.5;
    const auto after = h.presenter->buildViewModel (h.state(), 3);
    EXPECT_EQ (after.trackClips[0].signature, first.trackClips[0].signature);
    EXPECT_NE (after.trackClips[1].signature, first.trackClips[1].signature);
    EXPECT_EQ (after.trackClips[2].signature, first.trackClips[2].signature);
    EXPECT_FALSE (after.automationChanged); // the lanes did not move
    // The first build has no earlier one to compare with, so it reports the automation as changed.
    EXPECT_TRUE (first.automationChanged);
}

// Each edit changes a single field, and the signature has to notice it. A field shown on a clip
// needs a row here, since a signature that left it out would report no change.
TEST (ArrangementViewModel, EveryShownClipFieldMovesItsTracksSignature)
{
    const std::vector<std::pair<const char*, std::function<void (TrackContent&)>>> edits{
        {"start", [] (TrackContent& c) { c.startBeat += 0.25; }},
        {"length", [] (TrackContent& c) { c.lengthBeats = 3.0; }},
        {"offset", [] (TrackContent& c) { c.contentStartOffset = 1.0; }},
        {"loop length", [] (TrackContent& c) { c.loopLengthBeats = 2.0; }},
        {"loop off", [] (TrackContent& c) { c.loopDisabled = ! c.loopDisabled; }},
        {"name", [] (TrackContent& c) { c.name = "Take 2"; }},
        {"selected", [] (TrackContent& c) { c.selected = ! c.selected; }},
        {"manual length", [] (TrackContent& c) { c.lengthIsManual = ! c.lengthIsManual; }},
        {"gain", [] (TrackContent& c) { c.sampleGain = 0.5f; }},
        {"fade in", [] (TrackContent& c) { c.fadeInBeats = 0.5; }},
        {"fade in curve", [] (TrackContent& c) { c.fadeInCurveY = 0.2f; }},
        {"fade out curve", [] (TrackContent& c) { c.fadeOutCurveY = 0.8f; }},
        {"normalize", [] (TrackContent& c) { c.sampleNormalize = ! c.sampleNormalize; }},
    };
    for (const auto& [what, edit] : edits)
    {
        // A fresh harness and clip for each edit, so that no edit builds on the one before.
        Harness h (2);
        auto* clip = addEngineClip (h, 1, 1, 4.0, 8.0);
        clip->name = "Take 1";
        const auto before = h.presenter->buildViewModel (h.state(), 2);
        edit (*clip);
        const auto after = h.presenter->buildViewModel (h.state(), 2);
        EXPECT_NE (after.trackClips[1].signature, before.trackClips[1].signature) << what;
        EXPECT_EQ (after.trackClips[0].signature, before.trackClips[0].signature) << what;
    }
}

TEST (ArrangementViewModel, NoteSignaturesFollowTheNotesAndAgreeWithTheMiniatureBuild)
{
    // Events are kept in time order, not in the order they were added: index 0 is the note at 0.5,
    // index 1 the note-on at 1.0 and index 2 the note-off at 2.0. The edits below rely on these
    // positions.
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 1.0);
    notes.addEvent (juce::MidiMessage::noteOff (1, 64), 2.0);
    notes.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 0.5);
    notes.updateMatchedPairs();
    uint64_t fromBuild = 0;
    const auto mini = buildMiniNotes (notes, &fromBuild);
    // The signature from the miniature build and the one computed by itself must agree, or a
    // miniature stored under one would not be found by the other.
    EXPECT_EQ (fromBuild, notesSignature (notes));
    EXPECT_EQ (mini.lowestPitch, 40);
    EXPECT_EQ (mini.highestPitch, 64);

    auto louder = notes;
    louder.getEventPointer (1)->message.setVelocity (0.2f);
    EXPECT_NE (notesSignature (louder), notesSignature (notes)) << "velocity";
    auto later = notes;
    // Moving the note-off from 2.0 to 2.5 changes only the note's length, and it stays the last
    // event.
    later.getEventPointer (2)->message.setTimeStamp (2.5);
    later.updateMatchedPairs();
    EXPECT_NE (notesSignature (later), notesSignature (notes)) << "note-off time";
}

// The count is the source plus its aliases across all tracks, here 1 + 2 = 3, and the source and
// each alias show the same number. A clip without aliases, or one whose source no longer exists,
// counts 1.
TEST (ArrangementViewModel, AliasCountsCoverTheSourceAndEveryAliasOnAnyTrack)
{
    Harness h (3);
    auto* source = addEngineClip (h, 0, 0, 0.0, 4.0);
    auto* alone = addEngineClip (h, 0, 0, 8.0, 4.0);
    auto* aliasA = addEngineClip (h, 1, 0, 0.0, 4.0);
    auto* aliasB = addEngineClip (h, 2, 0, 4.0, 4.0);
    aliasA->sourceContentId = source->uniqueId;
    aliasB->sourceContentId = source->uniqueId;
    auto* orphan = addEngineClip (h, 2, 0, 12.0, 4.0);
    orphan->sourceContentId = 987654; // its source is gone

    const auto model = h.presenter->buildViewModel (h.state(), 3);
    EXPECT_EQ (model.trackClips[0].clips[0].aliasCount, 3);
    EXPECT_EQ (model.trackClips[0].clips[1].aliasCount, 1);
    EXPECT_EQ (model.trackClips[1].clips[0].aliasCount, 3);
    EXPECT_EQ (model.trackClips[2].clips[0].aliasCount, 3);
    EXPECT_EQ (model.trackClips[2].clips[1].aliasCount, 1);
    EXPECT_EQ (model.trackClips[1].clips[0].sourceContentId, source->uniqueId);
    juce::ignoreUnused (alone);

    {
        // The block releases the guard before the model is built again.
        auto* t = h.engine.getTrack (2);
        const Track::ContentsLockedModifier modifier (t);
        t->contents.removeObject (aliasB);
    }
    const auto after = h.presenter->buildViewModel (h.state(), 3);
    EXPECT_EQ (after.trackClips[0].clips[0].aliasCount, 2);
    // The clip was removed from track 2, but the source on track 0 now shows 2 instead of 3, so
    // the signature there has to move too.
    EXPECT_NE (after.trackClips[0].signature, model.trackClips[0].signature) << "the count is shown";
}

TEST (ArrangementViewModel, MiniNotesShowTheRangeAndOpenNotesAndTheCacheFollowsTheClips)
{
    Harness h (2);
    auto* empty = addEngineClip (h, 0, 0, 0.0, 4.0);
    auto* notes = addEngineClip (h, 1, 0, 0.0, 4.0);
    notes->notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 1.0);
    notes->notes.addEvent (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100), 2.0);
    // The pairs are not matched up here, so the miniature build has to find this note-off itself:
    // 3.5 - 2.0 gives the length of 1.5.
    notes->notes.addEvent (juce::MidiMessage::noteOff (1, 50), 3.5);

    auto model = h.presenter->buildViewModel (h.state(), 2);
    const auto& a = *model.trackClips[0].clips[0].miniNotes;
    // A clip without notes still needs a pitch range to draw, and gets 60 to 72.
    EXPECT_EQ (a.lowestPitch, 60);
    EXPECT_EQ (a.highestPitch, 72);
    const auto& b = *model.trackClips[1].clips[0].miniNotes;
    ASSERT_EQ (b.notes.size(), 2u);
    EXPECT_EQ (b.lowestPitch, 50);
    EXPECT_EQ (b.highestPitch, 64);
    EXPECT_FLOAT_EQ (b.notes[0].length, 0.25f); // no note-off yet
    EXPECT_FLOAT_EQ (b.notes[1].length, 1.5f);  // matched by the later note-off
    EXPECT_EQ (h.presenter->getMiniNotesCacheSize(), 2u);

    // The same notes share the cached miniature.
    const auto again = h.presenter->buildViewModel (h.state(), 2);
    // Compares the pointers, not the notes: both models must share the same miniature.
    EXPECT_EQ (again.trackClips[1].clips[0].miniNotes, model.trackClips[1].clips[0].miniNotes);

    {
        auto* t = h.engine.getTrack (0);
        const Track::ContentsLockedModifier modifier (t);
        t->contents.removeObject (empty);
    }
    // Built only for its effect on the cache, which drops the miniature that no clip uses any
    // more.
    h.presenter->buildViewModel (h.state(), 2);
    EXPECT_EQ (h.presenter->getMiniNotesCacheSize(), 1u);
}

TEST (ArrangementViewModel, HeldNotesDrawUpToTheRecordPosition)
{
    ClipVM clip;
    clip.kind = 0;
    clip.lengthBeats = 2.0;
    // With the record position at 3.0 the clip grows from 2 to 3 beats. The note from 1.0 is 2
    // long, the one from 2.99 is raised from 0.01 to the shortest length of 0.05, and the last has
    // its start brought up to 0 and its pitch down to 127.
    clip.appendHeldNotes (3.0, {{1.0, 60}, {2.99, 67}, {3.5, 70}, {-1.0, 200}});
    EXPECT_EQ (clip.lengthBeats, 3.0);
    ASSERT_NE (clip.miniNotes, nullptr);
    const auto& notes = clip.miniNotes->notes;
    ASSERT_EQ (notes.size(), 3u); // the note after the record position is left out
    EXPECT_FLOAT_EQ (notes[0].length, 2.0f);
    EXPECT_NEAR (notes[1].length, 0.05f, 1e-6f);
    EXPECT_EQ (notes[2].pitch, 127);
    EXPECT_FLOAT_EQ (notes[2].start, 0.0f);
    EXPECT_EQ (clip.miniNotes->lowestPitch, 60);
    EXPECT_EQ (clip.miniNotes->highestPitch, 127);
}

TEST (ArrangementViewModel, BusActivityMergesFeederRangesAndSurvivesACycle)
{
    Harness h (4);
    auto s = h.state();
    s.tracks[2].type = VirodadStore::TrackState::Type::Bus;
    s.tracks[3].type = VirodadStore::TrackState::Type::Bus;
    // Routing names its targets by track id, not by index.
    s.tracks[0].effectOutputBusTargets = {s.tracks[2].trackId};
    s.tracks[1].effectOutputBusTargets = {s.tracks[2].trackId};
    s.tracks[2].effectOutputBusTargets = {s.tracks[3].trackId};
    s.tracks[3].effectOutputBusTargets = {s.tracks[2].trackId}; // a cycle
    h.store.replaceState (s, false);
    addEngineClip (h, 0, 0, 0.0, 4.0);
    addEngineClip (h, 1, 0, 4.0, 4.0);
    addEngineClip (h, 1, 0, 9.0, 1.0);

    // The two buses feed each other, so following the feeders has to stop at a bus already visited
    // or this build would not end.
    const auto model = h.presenter->buildViewModel (h.state(), 4);
    const auto& bus = model.tracks[2];
    EXPECT_EQ (bus.busFeeders, (std::vector<juce::String>{"Track 1", "Track 2", "Track 4"}));
    // The feeders play 0 to 4, 4 to 8 and 9 to 10. Ranges that touch are joined into 0 to 8, and
    // the gap before 9 keeps the last one separate.
    const std::vector<std::pair<double, double>> expected{{0.0, 8.0}, {9.0, 10.0}};
    EXPECT_EQ (bus.busActivity, expected);
    EXPECT_EQ (model.tracks[3].busActivity, expected); // reached through bus 3
}

TEST (AutoCrossfades, OverlapsGetEqualAutomaticFadesAndHandSetFadesStay)
{
    // Makes a sample clip whose fades keep their default values, so each case states only the
    // fades it is about.
    auto sample = [] (int64_t id, double start, double length)
    {
        ClipFadeInput c;
        c.contentId = id;
        c.startBeat = start;
        c.lengthBeats = length;
        c.isSample = true;
        return c;
    };
    {
        // The clips cover 0 to 4 and 3 to 7, so both sides of the overlap get a fade of 1 beat.
        const auto changes = computeAutoCrossfades ({sample (1, 0, 4), sample (2, 3, 4)});
        ASSERT_EQ (changes.size(), 2u);
        EXPECT_DOUBLE_EQ (changes[0].fadeOutBeats, 1.0);
        EXPECT_TRUE (changes[0].fadeOutIsAuto);
        EXPECT_DOUBLE_EQ (changes[1].fadeInBeats, 1.0);
    }
    {
        // Inside the other clip, or starting together: no crossfade.
        EXPECT_TRUE (computeAutoCrossfades ({sample (1, 0, 4), sample (2, 1, 2)}).empty());
        EXPECT_TRUE (computeAutoCrossfades ({sample (1, 0, 4), sample (2, 0, 6)}).empty());
    }
    {
        auto a = sample (1, 0, 4);
        a.fadeOutBeats = 0.25; // by hand, not automatic: it stays as it is
        const auto changes = computeAutoCrossfades ({a, sample (2, 3, 4)});
        // Only clips whose fades change are returned, so the one with the hand-set fade is not in
        // the list.
        ASSERT_EQ (changes.size(), 1u);
        EXPECT_EQ (changes[0].contentId, 2);
        EXPECT_DOUBLE_EQ (changes[0].fadeInBeats, 1.0);
        EXPECT_TRUE (changes[0].fadeInIsAuto);
    }
    {
        // Fades over the clip's length by less than the 1e-9 tolerance are not fitted.
        const double cStart = 4.0 - 5e-10;
        // The middle clip is 2 beats long and its fades add up to 2 + 5e-10. Fitting them would
        // alter the values slightly, so the comparisons here are exact.
        const auto changes = computeAutoCrossfades ({sample (1, 0, 4), sample (2, 3, 2), sample (3, cStart, 4)});
        ASSERT_EQ (changes.size(), 3u);
        EXPECT_EQ (changes[0].fadeOutBeats, 1.0);
        EXPECT_EQ (changes[1].fadeInBeats, 1.0);
        EXPECT_EQ (changes[1].fadeOutBeats, 5.0 - cStart);
        EXPECT_EQ (changes[2].fadeInBeats, 5.0 - cStart);
    }
    {
        // The middle clip covers 3 to 5 and would fade in over 1 beat and out over 1.5, together
        // 2.5 in a length of 2. Both are scaled by 2 / 2.5, giving 0.8 and 1.2, and the neighbours
        // take the same values so that each pair stays equal.
        const auto changes = computeAutoCrossfades ({sample (1, 0, 4), sample (2, 3, 2), sample (3, 3.5, 4.5)});
        ASSERT_EQ (changes.size(), 3u);
        EXPECT_NEAR (changes[0].fadeOutBeats, 0.8, 1e-9);
        EXPECT_NEAR (changes[1].fadeInBeats, 0.8, 1e-9);
        EXPECT_NEAR (changes[1].fadeOutBeats, 1.2, 1e-9);
        EXPECT_NEAR (changes[2].fadeInBeats, 1.2, 1e-9);
    }
    {
        // A fade that no longer overlaps and was automatic falls back to 0.
        auto a = sample (1, 0, 4);
        a.fadeOutBeats = 1.0;
        a.fadeOutIsAuto = true;
        // The first clip ends exactly where the second starts, which does not count as an overlap.
        const auto changes = computeAutoCrossfades ({a, sample (2, 4, 4)});
        ASSERT_EQ (changes.size(), 1u);
        EXPECT_EQ (changes[0].fadeOutBeats, 0.0);
        EXPECT_FALSE (changes[0].fadeOutIsAuto);
    }
}
} // namespace
