/*
 * Checks the functions that turn clip and track state into what is shown: descriptions of beats
 * and notes clips, the send targets a beats editor may offer, the list of MIDI outputs after one
 * is chosen, and the step lit during playback. They are given plain values and their results are
 * compared directly, so no shell or engine is built here.
 */
#include "shell/ops/BeatsClipDescription.h"
#include "shell/ops/BeatsEditorChoices.h"
#include "shell/ops/BeatsPlayingStep.h"
#include "shell/ops/NotesClipDescription.h"

#include <gtest/gtest.h>

namespace
{
using VirodadStore::ContentState;
using VirodadStore::TrackState;

// In the grid a bar separates rows and each character is one step; velocities and pans use the
// same bars with a comma between steps. The id of 42 and the length of 8 beats are what the first
// description below expects back.
ContentState beatsClip (const juce::String& grid, int steps, const juce::String& velocities = {},
                        const juce::String& pans = {})
{
    ContentState c;
    c.id = 42;
    c.type = ContentState::Type::Beats;
    c.lengthBeats = 8.0;
    c.beatsNumSteps = steps;
    c.beatsGridData = grid;
    c.beatsVelocityData = velocities;
    c.beatsPanData = pans;
    return c;
}

TEST (BeatsClipDescription, AnUnnamedClipWithoutAKitAndItsRowsHits)
{
    // The rows hold 4 characters but the clip has 8 steps, so the missing ones read as 0. Velocity
    // and pan are looked up by step and not by hit: the hit on step 2 takes the third value, 0.7,
    // not the 0.6 that belongs to the silent step 1. Hits add up to 2 + 1 = 3.
    const auto a = Virodad::describeBeatsClip (beatsClip ("1010|0001", 8, "0.5,0.6,0.7|1,1,1,0.25", "-0.5,0,0.5"), TrackState{});
    EXPECT_EQ (a.kind, 1);
    EXPECT_EQ (a.label, "Beats clip");
    EXPECT_EQ (a.detail, "8.0 beats, 8 steps, 3 hits, kit: Unknown kit");
    EXPECT_EQ (a.contentId, 42);
    EXPECT_DOUBLE_EQ (a.clipLengthBeats, 8.0);
    EXPECT_EQ (a.beatsNumSteps, 8);
    ASSERT_EQ (a.beatsRows.size(), 2);
    const auto first = a.beatsRows[0];
    EXPECT_EQ (juce::JSON::toString (first, true),
               R"({"name": "Row 1", "midiNote": -1, "steps": "10100000", "hitCount": 2, "hits": [{"step": 0, "velocity": 0.5, "pan": -0.5}, {"step": 2, "velocity": 0.7, "pan": 0.5}]})");
    const auto second = a.beatsRows[1];
    EXPECT_EQ (second["steps"].toString(), "00010000");
    EXPECT_EQ ((double) second["hits"][0]["velocity"], 0.25);
    EXPECT_EQ ((double) second["hits"][0]["pan"], 0.0) << "a missing pan is centre";
}

TEST (BeatsClipDescription, StepCountsAreHeldAndTheKitNamesTheRows)
{
    // Zero or less means the default of 32; other counts are held between 4 and 64, so 3 becomes 4
    // and 100 becomes 64.
    const std::vector<std::pair<int, int>> cases{{0, 32}, {-3, 32}, {1, 4}, {3, 4}, {16, 16}, {64, 64}, {100, 64}};
    for (const auto& [given, described] : cases)
        EXPECT_EQ (Virodad::describeBeatsClip (beatsClip ("1", given), TrackState{}).beatsNumSteps, described) << given;

    TrackState drums;
    drums.beatsEngineState = juce::JSON::parse (R"({"kitName": "Engine Kit", "drumTracks": [{"name": "Kick", "midiNote": 36}, {"name": "Snare", "midiNote": 38}, {"name": "Hat", "midiNote": 42}]})");
    auto clip = beatsClip ("1111", 4);
    clip.name = "Groove";
    auto a = Virodad::describeBeatsClip (clip, drums);
    EXPECT_EQ (a.label, "Groove");
    EXPECT_EQ (a.beatsKitName, "Engine Kit") << "the engine's kit name when the track has none";
    ASSERT_EQ (a.beatsRows.size(), 3) << "as many rows as the kit has";
    EXPECT_EQ (a.beatsRows[1]["name"].toString(), "Snare");
    EXPECT_EQ ((int) a.beatsRows[1]["midiNote"], 38);
    // The grid has one row for a kit of three, so the snare's row is filled with silent steps.
    EXPECT_EQ (a.beatsRows[1]["steps"].toString(), "0000");
    drums.beatsKitName = "Track Kit";
    a = Virodad::describeBeatsClip (clip, drums);
    EXPECT_TRUE (a.detail.endsWith ("4 hits, kit: Track Kit")) << a.detail;

    // Without a kit the grid decides the number of rows, up to 24; six of these 30 are left out.
    juce::StringArray many;
    for (int i = 0; i < 30; ++i)
        many.add ("1");
    EXPECT_EQ (Virodad::describeBeatsClip (beatsClip (many.joinIntoString ("|"), 4), TrackState{}).beatsRows.size(), 24);
}

TEST (BeatsEditorChoices, SendTargetsAreTheOtherNoteTracksByUidThenTheDevices)
{
    VirodadStore::AppState state;
    const auto add = [&] (TrackState::Type type, const juce::String& name, const juce::String& uid)
    {
        TrackState t;
        t.type = type;
        t.name = name;
        t.trackUid = uid;
        state.tracks.push_back (t);
    };
    // Track 0 is the kit whose editor is shown. The nameless track is offered by position, as
    // Track 2; Vox is an audio track and is left out; a track without a uid could not be
    // addressed; Twin shares the kit's own uid, so a send to it could not be told from one to the
    // kit itself.
    add (TrackState::Type::Drums, "Kit", "own");
    add (TrackState::Type::Instrument, "", "keys");
    add (TrackState::Type::Drums, "Other kit", "kit2");
    add (TrackState::Type::Audio, "Vox", "vox");
    add (TrackState::Type::Instrument, "No uid", "");
    add (TrackState::Type::Instrument, "Twin", "own");
    juce::Array<juce::MidiDeviceInfo> devices{juce::MidiDeviceInfo ("", "dev-a"), juce::MidiDeviceInfo ("Named", "dev-b"),
                                              juce::MidiDeviceInfo ("No id", "")};
    // Only dev-b is configured and enabled, so it alone of the devices is flagged true. A device
    // without a name is shown by its id, one without an id is dropped.
    const std::vector<Virodad::ConfiguredMidiPort> configured{{"dev-b", "Named", true, 1, {}}};

    const auto choices = Virodad::makeBeatsEditorChoices (state, 0, {}, devices, configured);
    const std::vector<BeatsMidiOutDestination> expected{
        {2, "keys", "Track 2", true}, {2, "kit2", "Other kit", true}, {1, "dev-a", "dev-a", false}, {1, "dev-b", "Named", true}};
    EXPECT_EQ (choices.midiDestinations, expected);
    EXPECT_EQ (Virodad::makeBeatsEditorChoices (state, -1, {}, devices, configured), Virodad::BeatsEditorChoices{})
        << "no beats clip shown: nothing to offer";
}

// A track whose notes already reach the kit is not offered: the pattern would
// echo back. The kit's current target stays, even inside a loop read from a file.
TEST (BeatsEditorChoices, TracksThatAlreadyPlayIntoTheKitAreNotOffered)
{
    VirodadStore::AppState state;
    const auto add = [&] (juce::int64 id, TrackState::Type type, const juce::String& name)
    {
        TrackState t;
        t.trackId = id;
        t.index = (int)state.tracks.size();
        t.type = type;
        t.name = name;
        t.trackUid = name.toLowerCase();
        state.tracks.push_back (t);
    };
    // Puts a MIDI router with one output to the given uid into a track's effects. The objects made
    // with new are owned by the juce::var that wraps them, which counts references, so nothing is
    // deleted by hand.
    const auto routeTo = [] (TrackState& from, const juce::String& uid)
    {
        VirodadStore::MidiEffectSlotState router;
        router.internalPluginId = "midi_router";
        auto* output = new juce::DynamicObject();
        output->setProperty ("type", 0);
        output->setProperty ("targetId", uid);
        auto* routerState = new juce::DynamicObject();
        routerState->setProperty ("outputs", juce::Array<juce::var> (juce::var (output)));
        router.state = juce::var (routerState);
        from.midiEffects.push_back (router);
    };
    add (71, TrackState::Type::Drums, "Kit");
    add (45, TrackState::Type::Instrument, "Keys");
    add (93, TrackState::Type::Instrument, "Lead");
    add (12, TrackState::Type::Drums, "Pads");
    routeTo (state.tracks[1], "kit");  // Keys plays the kit
    routeTo (state.tracks[3], "keys"); // Pads reach the kit through Keys
    // Built from the state anew at each call, so the second call sees the kit's changed engine
    // state.
    const auto offered = [&state]
    {
        juce::StringArray uids;
        for (const auto& d : Virodad::makeBeatsEditorChoices (state, 0, {}, {}, {}).midiDestinations)
            uids.add (d.id);
        return uids.joinIntoString (",");
    };
    EXPECT_EQ (offered(), "lead");

    auto played = juce::var (new juce::DynamicObject());
    // Kind 2 is a track, as in the destinations expected further up. Only the current target is
    // exempt: Keys, which also plays into the kit, stays out.
    played.getDynamicObject()->setProperty ("midiOutTargetKind", 2);
    played.getDynamicObject()->setProperty ("midiOutTargetId", "pads");
    state.tracks[0].beatsEngineState = played;
    EXPECT_EQ (offered(), "lead,pads");
}

TEST (BeatsEditorChoices, ADeviceChosenForASendIsEnabledOnceKeepingItsEntry)
{
    using Entry = Virodad::ConfiguredMidiPort;
    const std::vector<Entry> list{{"Synth", "Old name", false, 3, "alsa"}, {"Other", "Other", true, 1, {}}};
    EXPECT_FALSE (Virodad::withMidiOutputEnabled (list, "Other", "Other").has_value()) << "enabled already";
    EXPECT_FALSE (Virodad::withMidiOutputEnabled (list, "", "x").has_value());

    // An empty name leaves the stored one alone; a given name replaces it, as a later call shows.
    // The port and driver are kept.
    auto enabled = Virodad::withMidiOutputEnabled (list, "Synth", "");
    ASSERT_TRUE (enabled.has_value());
    ASSERT_EQ (enabled->size(), 2u);
    EXPECT_TRUE ((*enabled)[0].enabled);
    EXPECT_EQ ((*enabled)[0].name, "Old name");
    EXPECT_EQ ((*enabled)[0].port, 3);
    EXPECT_EQ ((*enabled)[0].driver, "alsa");
    EXPECT_EQ (Virodad::withMidiOutputEnabled (list, "Synth", "New name")->front().name, "New name");

    // Lower case synth matches no entry, so one is appended: named after its id since no name was
    // given, on port 1 and without a driver.
    auto appended = Virodad::withMidiOutputEnabled (list, "synth", "");
    ASSERT_TRUE (appended.has_value());
    ASSERT_EQ (appended->size(), 3u) << "identifiers are matched in their exact case";
    EXPECT_EQ (appended->back().id, "synth");
    EXPECT_EQ (appended->back().name, "synth");
    EXPECT_EQ (appended->back().port, 1);
    EXPECT_TRUE (appended->back().enabled);
    EXPECT_TRUE (appended->back().driver.isEmpty());
}
} // namespace

namespace
{
TEST (NotesClipDescription, TheNameOrMidiClipWithLengthAndNoteCount)
{
    ContentState c;
    c.id = 7;
    c.type = ContentState::Type::Notes;
    c.lengthBeats = 4.5;
    juce::Array<juce::var> notes;
    for (const int n : {60, 64})
    {
        auto* note = new juce::DynamicObject();
        note->setProperty ("note", n);
        notes.add (juce::var (note));
    }
    c.notesData = notes;
    const auto unnamed = Virodad::describeNotesClip (c);
    EXPECT_EQ (unnamed.kind, 0);
    EXPECT_EQ (unnamed.label, "MIDI clip");
    EXPECT_EQ (unnamed.detail, "4.5 beats, 2 notes");
    EXPECT_EQ (unnamed.contentId, 7);
    EXPECT_EQ (unnamed.notesData.size(), 2);

    c.name = "Hook";
    // A void var in place of the list counts as 0 notes.
    c.notesData = juce::var();
    const auto empty = Virodad::describeNotesClip (c);
    EXPECT_EQ (empty.label, "Hook");
    EXPECT_EQ (empty.detail, "4.5 beats, 0 notes");
}

// The song at 1 beat per second, a clip at beat 2 of 4 beats, 16 steps; the
// solo preview at 0.5 s per beat.
TEST (BeatsPlayingStep, TheSongOrTheClipsPreviewLightsOneSixteenth)
{
    struct Case
    {
        const char* what;
        bool playing, transport, preview;
        double seconds, offset;
        int steps, expected;
    };
    // A step is a quarter of a beat. At 3.3 the song is 1.3 beats into the clip, 1.3 x 4 = 5.2, so
    // step 5; an offset of 1 gives 2.3 x 4 = 9.2, step 9; an offset of 4 gives 21, past the 16
    // steps. The clip's end at 2 + 4 = 6 is already outside. The preview counts from its own
    // start: 0.8 / 0.5 = 1.6 beats, step 6.
    const Case cases[] = {
        {"stopped", false, true, false, 3.0, 0.0, 16, -1},
        {"song at the clip's start", true, true, false, 2.0, 0.0, 16, 0},
        {"song a beat and a quarter in", true, true, false, 3.3, 0.0, 16, 5},
        {"song before the clip", true, true, false, 1.9, 0.0, 16, -1},
        {"song at the clip's end", true, true, false, 6.0, 0.0, 16, -1},
        {"the offset moves the step", true, true, false, 3.3, 1.0, 32, 9},
        {"a negative offset counts as none", true, true, false, 3.3, -2.0, 16, 5},
        {"a step past the pattern", true, true, false, 3.3, 4.0, 16, -1},
        {"no steps", true, true, false, 3.3, 0.0, 0, -1},
        {"preview from its own start", true, false, true, 0.8, 0.0, 16, 6},
        {"another clip's preview", true, false, false, 0.8, 0.0, 16, -1},
    };
    for (const auto& c : cases)
    {
        Virodad::BeatsStepClock clock;
        clock.playing = c.playing;
        clock.transport = c.transport;
        clock.previewOfShownClip = c.preview;
        clock.seconds = c.seconds;
        clock.beat = c.seconds;
        clock.previewSecondsPerBeat = 0.5;
        clock.clipStartBeat = 2.0;
        clock.clipOffsetBeats = c.offset;
        clock.clipLengthBeats = 4.0;
        clock.stepCount = c.steps;
        EXPECT_EQ (Virodad::beatsPlayingStep (clock), c.expected) << c.what;
    }
}
} // namespace
