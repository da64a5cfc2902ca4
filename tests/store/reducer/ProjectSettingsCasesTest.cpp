/*
 * Sends project-wide settings through the store's reduce function and checks what is stored:
 * scalars, tempo and meter maps, markers, song bounds and the loop range. The later tests add four
 * clips to the state and check which of them are regenerated when scale, meter or harmony change.
 * Their expected clips come from calling regenerateGeneratedContent directly with the changed
 * project, so they test the choice of clips and settings and not the notes themselves. The scalar,
 * map and range setters mark the project dirty even without a change, while the two harmony
 * setters compare first.
 */
#include "store/Reducer.h"
#include "store/StoreTestActions.h"
#include "store/reducer/GeneratedClips.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;

// The caller names Kind, and Fill is deduced. The action is default-constructed, so fields that
// fill doesn't touch keep their defaults. fill runs before make returns, which is why callers may
// pass lambdas that capture locals by reference.
template <typename Kind, typename Fill> Action make (Fill fill)
{
    Kind a;
    fill (a);
    return withHead (a);
}

AppState cleanProject()
{
    return makeDefaultAppState (2);
}

struct ScalarCase
{
    const char* what;
    Action action;
    std::function<double (const ProjectState&)> field;
    double expected;
};

// Values out of range are stored at the nearest limit and not refused: 5000 bpm becomes 999, and a
// scale root of 14 becomes 11 without wrapping to 2. The layout behaves differently, as both 5 and
// -1 fall back to 0.
TEST (ProjectSettingsCases, ScalarsAreClamped)
{
    auto bpmOf = [] (const ProjectState& p) { return p.bpm; };
    auto volumeOf = [] (const ProjectState& p) { return (double)p.masterVolume; };
    auto layoutOf = [] (const ProjectState& p) { return (double)p.masterLayout; };
    auto tuningOf = [] (const ProjectState& p) { return p.tuningFrequency; };
    auto rootOf = [] (const ProjectState& p) { return (double)p.scaleRoot; };
    auto scaleOf = [] (const ProjectState& p) { return (double)p.scaleType; };
    auto clickOf = [] (const ProjectState& p) { return (double)p.metronomeVolume; };
    auto modeOf = [] (const ProjectState& p) { return (double)p.automationMode; };

    auto layout = [] (int v) { return make<SetMasterLayoutAction> ([v] (auto& a) { a.layout = v; }); };
    auto tuning = [] (double v) { return make<SetTuningFrequencyAction> ([v] (auto& a) { a.frequency = v; }); };
    auto root = [] (int v) { return make<SetProjectScaleRootAction> ([v] (auto& a) { a.scaleRoot = v; }); };
    auto scale = [] (int v) { return make<SetProjectScaleTypeAction> ([v] (auto& a) { a.scaleType = v; }); };
    auto click = [] (float v)
    {
        return make<SetMetronomeAction> (
            [v] (auto& a)
            {
                a.enabled = true;
                a.volume = v;
            });
    };
    auto mode = [] (int v) { return make<SetAutomationModeAction> ([v] (auto& a) { a.mode = v; }); };
    auto record = [] (bool v) { return make<SetRecordAutomationAction> ([v] (auto& a) { a.enabled = v; }); };
    auto volume = [] (float v) { return make<SetMasterVolumeAction> ([v] (auto& a) { a.volume = v; }); };

    const ScalarCase cases[] = {
        {"bpm 0", bpm (0.0), bpmOf, 1.0},
        {"bpm 90", bpm (90.0), bpmOf, 90.0},
        {"bpm 5000", bpm (5000.0), bpmOf, 999.0},
        {"volume -1", volume (-1.0f), volumeOf, 0.0},
        {"volume 2", volume (2.0f), volumeOf, 1.5},
        {"layout 4", layout (4), layoutOf, 4.0},
        {"layout 5", layout (5), layoutOf, 0.0},
        {"layout -1", layout (-1), layoutOf, 0.0},
        {"tuning 0", tuning (0.0), tuningOf, 400.0},
        {"tuning 432", tuning (432.0), tuningOf, 432.0},
        {"tuning 1000", tuning (1000.0), tuningOf, 480.0},
        {"root -3", root (-3), rootOf, 0.0},
        {"root 7", root (7), rootOf, 7.0},
        {"root 14", root (14), rootOf, 11.0},
        {"scale -1", scale (-1), scaleOf, 0.0},
        {"scale 12", scale (12), scaleOf, 12.0},
        {"scale 13", scale (13), scaleOf, 12.0},
        {"click -0.5", click (-0.5f), clickOf, 0.0},
        {"click 0.25", click (0.25f), clickOf, 0.25},
        {"click 3", click (3.0f), clickOf, 1.0},
        {"mode -1", mode (-1), modeOf, 0.0},
        {"mode 1", mode (1), modeOf, 1.0},
        {"mode 7", mode (7), modeOf, 3.0},
        {"record on", record (true), modeOf, 2.0},
        {"record off", record (false), modeOf, 0.0},
    };

    auto start = cleanProject();
    // The record switch writes the same automationMode field, with on giving 2 and off giving 0.
    // Starting from 3 makes both visible; from 0 the off case would pass even if the reducer did
    // nothing.
    start.project.automationMode = 3;
    for (const auto& c : cases)
    {
        const auto next = reduce (start, c.action);
        EXPECT_DOUBLE_EQ (c.field (next.project), c.expected) << c.what;
        EXPECT_TRUE (next.isDirty) << c.what;
    }
}

// Sending a setting its present value still marks the project dirty. Empty tempo and meter maps
// reset to 120 bpm and 4/4, and record off sets mode 0, so the test relies on the default project
// having exactly these values.
TEST (ProjectSettingsCases, EveryCaseMarksDirtyEvenWithoutChange)
{
    const auto state = cleanProject();
    const auto& p = state.project;
    const Action unchanged[] = {
        bpm (p.bpm),
        make<SetMasterVolumeAction> ([&] (auto& a) { a.volume = p.masterVolume; }),
        make<SetMasterPanAction> ([&] (auto& a) { a.pan = p.masterPan; }),
        make<SetMasterLayoutAction> ([&] (auto& a) { a.layout = p.masterLayout; }),
        make<SetTuningFrequencyAction> ([&] (auto& a) { a.frequency = p.tuningFrequency; }),
        make<SetTimeSignatureAction> (
            [&] (auto& a)
            {
                a.beatsPerBar = p.beatsPerBar;
                a.beatUnit = p.beatUnit;
            }),
        make<SetTempoMapAction> ([] (auto&) {}),
        make<SetMeterMapAction> ([] (auto&) {}),
        make<SetMarkersAction> ([] (auto&) {}),
        make<SetSongBoundsAction> (
            [&] (auto& a)
            {
                a.startBeat = p.songStartBeat;
                a.endBeat = p.songEndBeat;
            }),
        make<SetProjectScaleRootAction> ([&] (auto& a) { a.scaleRoot = p.scaleRoot; }),
        make<SetProjectScaleTypeAction> ([&] (auto& a) { a.scaleType = p.scaleType; }),
        make<SetLoopEnabledAction> ([&] (auto& a) { a.enabled = p.isLoopingEnabled; }),
        make<SetLoopRangeAction> (
            [&] (auto& a)
            {
                a.startBeat = p.loopStartBeat;
                a.endBeat = p.loopEndBeat;
            }),
        make<SetMetronomeAction> (
            [&] (auto& a)
            {
                a.enabled = p.metronomeEnabled;
                a.volume = p.metronomeVolume;
            }),
        make<SetMetronomeAccentAction> ([&] (auto& a) { a.enabled = p.metronomeAccentEnabled; }),
        make<SetRecordAutomationAction> ([] (auto& a) { a.enabled = false; }),
        make<SetAutomationModeAction> ([&] (auto& a) { a.mode = p.automationMode; }),
    };

    for (const auto& action : unchanged)
    {
        SCOPED_TRACE (getActionTypeName (action));
        const auto next = reduce (state, action);
        EXPECT_TRUE (next.project == state.project);
        EXPECT_TRUE (next.isDirty);
    }
}

// Beats per bar are held between 1 and 32, so 40/8 becomes 32/8 and 0/16 becomes 1/16. A beat unit
// of 3 is replaced by 4, while 8, 16 and 32 pass.
TEST (ProjectSettingsCases, TimeSignatureIsSanitisedAndFollowsIntoTheFirstMeterPoint)
{
    auto timeSignature = [] (int n, int d)
    {
        return make<SetTimeSignatureAction> (
            [=] (auto& a)
            {
                a.beatsPerBar = n;
                a.beatUnit = d;
            });
    };

    struct Case
    {
        int n, d, expectedN, expectedD;
    };
    for (const auto& c : {Case{7, 3, 7, 4}, Case{40, 8, 32, 8}, Case{0, 16, 1, 16}, Case{5, 32, 5, 32}})
    {
        const auto next = reduce (cleanProject(), timeSignature (c.n, c.d));
        EXPECT_EQ (next.project.beatsPerBar, c.expectedN) << c.n << "/" << c.d;
        EXPECT_EQ (next.project.beatUnit, c.expectedD) << c.n << "/" << c.d;
        // A project without a meter map must not gain one from a plain time signature change.
        EXPECT_TRUE (next.project.meterPoints.empty());
    }

    auto state = cleanProject();
    // With a map present, its first point has to follow the new signature, or the two would
    // disagree at the start of the song. The point keeps its last value, 7, and the second point
    // stays as it was.
    state.project.meterPoints = {{0, 4, 4, 7}, {8, 3, 4, 0}};
    const auto next = reduce (state, timeSignature (6, 8));
    ASSERT_EQ (next.project.meterPoints.size(), 2u);
    EXPECT_EQ (next.project.meterPoints[0], (Virodad::MeterPoint{0, 6, 8, 7}));
    EXPECT_EQ (next.project.meterPoints[1], (Virodad::MeterPoint{8, 3, 4, 0}));
}

// bpm mirrors the first tempo point. A map with one point at beat 0 is therefore stored as plain
// bpm with an empty list, and an empty map sets bpm to 120 and doesn't keep the earlier 140.
TEST (ProjectSettingsCases, TempoMap)
{
    auto tempoMap = [] (std::vector<Virodad::TempoPoint> points)
    { return make<SetTempoMapAction> ([&] (auto& a) { a.points = points; }); };

    auto state = cleanProject();
    state.project.bpm = 140.0;
    state.project.tempoPoints = {{0.0, 140.0}, {16.0, 100.0}};

    const auto cleared = reduce (state, tempoMap ({}));
    EXPECT_TRUE (cleared.project.tempoPoints.empty());
    EXPECT_DOUBLE_EQ (cleared.project.bpm, 120.0);

    // One point later than beat 0 gets a copy at beat 0.
    const auto completed = reduce (state, tempoMap ({{8.0, 90.0}}));
    ASSERT_EQ (completed.project.tempoPoints.size(), 2u);
    EXPECT_DOUBLE_EQ (completed.project.tempoPoints[0].beat, 0.0);
    EXPECT_DOUBLE_EQ (completed.project.tempoPoints[0].bpm, 90.0);
    EXPECT_DOUBLE_EQ (completed.project.tempoPoints[1].beat, 8.0);
    EXPECT_DOUBLE_EQ (completed.project.bpm, 90.0);

    const auto single = reduce (state, tempoMap ({{0.0, 75.0}}));
    EXPECT_TRUE (single.project.tempoPoints.empty());
    EXPECT_DOUBLE_EQ (single.project.bpm, 75.0);

    // The points arrive unordered. After sorting, beat 4 is at index 1, with its 2000 brought down
    // to 999. bpm comes from the point at beat 0, which is 130, and not from the first one passed
    // in, which is 60.
    const auto sorted = reduce (state, tempoMap ({{16.0, 60.0}, {0.0, 130.0}, {4.0, 2000.0}}));
    ASSERT_EQ (sorted.project.tempoPoints.size(), 3u);
    EXPECT_DOUBLE_EQ (sorted.project.tempoPoints[1].beat, 4.0);
    EXPECT_DOUBLE_EQ (sorted.project.tempoPoints[1].bpm, 999.0);
    EXPECT_DOUBLE_EQ (sorted.project.bpm, 130.0);
}

TEST (ProjectSettingsCases, MeterMap)
{
    auto meterMap = [] (std::vector<Virodad::MeterPoint> points)
    { return make<SetMeterMapAction> ([&] (auto& a) { a.points = points; }); };

    auto state = cleanProject();
    state.project.meterPoints = {{0, 3, 4, 0}, {4, 5, 8, 0}};

    // A single point at 0 is folded into beatsPerBar and beatUnit, and the list is left empty.
    const auto plain = reduce (state, meterMap ({{0, 7, 8, 0}}));
    EXPECT_TRUE (plain.project.meterPoints.empty());
    EXPECT_EQ (plain.project.beatsPerBar, 7);
    EXPECT_EQ (plain.project.beatUnit, 8);

    // The last value, 3, has no place in beatsPerBar and beatUnit, so folding this point away
    // would lose it. It stays in the list.
    const auto coloured = reduce (state, meterMap ({{0, 7, 8, 3}}));
    ASSERT_EQ (coloured.project.meterPoints.size(), 1u);
    EXPECT_EQ (coloured.project.meterPoints[0], (Virodad::MeterPoint{0, 7, 8, 3}));

    // A first point at 4 leaves the start uncovered, so a copy of it is placed at 0 and the
    // project takes 6/8 from there.
    const auto later = reduce (state, meterMap ({{4, 6, 8, 0}}));
    ASSERT_EQ (later.project.meterPoints.size(), 2u);
    EXPECT_EQ (later.project.meterPoints[0], (Virodad::MeterPoint{0, 6, 8, 0}));
    EXPECT_EQ (later.project.meterPoints[1], (Virodad::MeterPoint{4, 6, 8, 0}));
    EXPECT_EQ (later.project.beatsPerBar, 6);
    EXPECT_EQ (later.project.beatUnit, 8);

    const auto cleared = reduce (state, meterMap ({}));
    EXPECT_TRUE (cleared.project.meterPoints.empty());
    EXPECT_EQ (cleared.project.beatsPerBar, 4);
    EXPECT_EQ (cleared.project.beatUnit, 4);

    // Map points obey the same limits as the time signature: 50 beats become 32, and the unit 5
    // becomes 4.
    const auto sanitised = reduce (state, meterMap ({{0, 50, 5, 0}}));
    EXPECT_EQ (sanitised.project.beatsPerBar, 32);
    EXPECT_EQ (sanitised.project.beatUnit, 4);
}

// Blank names, including spaces and tabs, are filled in after sorting, with the number taken from
// the place in the list. "Verse" is third and uses up 3, so the marker after it is "Marker 4". The
// beat -1 is raised to 0, and the two markers at beat 2 keep the order in which they were passed.
TEST (ProjectSettingsCases, MarkersAreSortedPlacedAndNamed)
{
    auto marker = [] (double beat, const char* name, const char* comment = "", int color = 0) {
        return MarkerState{beat, name, comment, color};
    };

    const auto next =
        reduce (cleanProject(), make<SetMarkersAction> (
                                    [&] (auto& a)
                                    {
                                        a.markers = {marker (8, ""), marker (2, "  ", "note", 5), marker (-1, ""),
                                                     marker (2, "Verse"), marker (4, "\t")};
                                    }));

    const std::vector<MarkerState> expected = {
        marker (0, "Marker 1"), marker (2, "Marker 2", "note", 5), marker (2, "Verse"), marker (4, "Marker 4"),
        marker (8, "Marker 5"),
    };
    EXPECT_EQ (next.project.markers, expected);
    EXPECT_TRUE (next.isDirty);
}

TEST (ProjectSettingsCases, SongBoundsAndLoopRange)
{
    auto bounds = [] (double s, double e)
    {
        return make<SetSongBoundsAction> (
            [=] (auto& a)
            {
                a.startBeat = s;
                a.endBeat = e;
            });
    };
    struct BoundsCase
    {
        double start, end, expectedStart, expectedEnd;
    };
    // An end that isn't after the start is pushed to 0.0001 beats behind it, as 8 and 2 give 8 and
    // 8.0001. A negative end is stored as -1 whatever its size, and a negative start becomes 0.
    for (const auto& c : {BoundsCase{4, 4, 4, 4.0001}, BoundsCase{4, -3, 4, -1}, BoundsCase{-2, 10, 0, 10},
                          BoundsCase{8, 2, 8, 8.0001}, BoundsCase{0, 0, 0, 0.0001}})
    {
        const auto next = reduce (cleanProject(), bounds (c.start, c.end));
        EXPECT_DOUBLE_EQ (next.project.songStartBeat, c.expectedStart) << c.start << ", " << c.end;
        EXPECT_DOUBLE_EQ (next.project.songEndBeat, c.expectedEnd) << c.start << ", " << c.end;
    }

    auto loop = [] (double s, double e, juce::int64 owner)
    {
        return make<SetLoopRangeAction> (
            [=] (auto& a)
            {
                a.startBeat = s;
                a.endBeat = e;
                a.ownerContentId = owner;
            });
    };
    struct LoopCase
    {
        double start, end, expectedStart, expectedEnd;
    };
    // Unlike the song bounds, a loop end at or before the start is not pushed behind it but stored
    // as -1: 8 and 4 give 8 and -1.
    for (const auto& c : {LoopCase{8, 8, 8, -1}, LoopCase{8, 16, 8, 16}, LoopCase{-4, 2, 0, 2}, LoopCase{-4, -1, 0, -1},
                          LoopCase{8, 4, 8, -1}})
    {
        const auto next = reduce (cleanProject(), loop (c.start, c.end, 42));
        EXPECT_DOUBLE_EQ (next.project.loopStartBeat, c.expectedStart) << c.start << ", " << c.end;
        EXPECT_DOUBLE_EQ (next.project.loopEndBeat, c.expectedEnd) << c.start << ", " << c.end;
        EXPECT_EQ (next.project.loopOwnerContentId, 42);
    }

    // The owner is overwritten by each range action, so an ownerContentId of 0 clears the stored
    // 42.
    auto looped = cleanProject();
    looped.project.loopOwnerContentId = 42;
    EXPECT_EQ (reduce (looped, loop (0, 4, 0)).project.loopOwnerContentId, 0);

    const auto toggled = reduce (cleanProject(), make<SetLoopEnabledAction> ([] (auto& a) { a.enabled = true; }));
    EXPECT_TRUE (toggled.project.isLoopingEnabled);
    const auto accent = reduce (cleanProject(), make<SetMetronomeAccentAction> ([] (auto& a) { a.enabled = false; }));
    EXPECT_FALSE (accent.project.metronomeAccentEnabled);
}

// ---------------------------------------------------------------------------
// Cases that regenerate generated clips.

class GeneratedClipFollowing : public ::testing::Test
{
protected:
    static constexpr juce::int64 drummer = 101;
    static constexpr juce::int64 bassist = 102;
    static constexpr juce::int64 frozenBassist = 103; // does not follow the project
    static constexpr juce::int64 manual = 104;

    // The generator type and mode decide who follows the project: types 1 and 2 with mode 0 do,
    // mode 1 does not, and a clip of type 0 has no generator to run.
    void SetUp() override
    {
        state = cleanProject();
        add (drummer, 1, 0);
        add (bassist, 2, 0);
        add (frozenBassist, 2, 1);
        add (manual, 0, 0);
        // This chord covers beats 0 to 4, and the clips cover beats 4 to 12. The harmony test
        // later puts chords under the clips, which gives the bassist different input.
        state.project.harmonyChordEvents = {{1, 0.0, 4.0, 9, "min", -1, 0}};
    }

    void add (juce::int64 id, int generatorType, int generatorMode)
    {
        ContentState c;
        c.id = id;
        c.trackIndex = 0;
        c.startBeat = 4.0;
        c.lengthBeats = 8.0;
        c.generatorType = generatorType;
        c.generatorMode = generatorMode;
        // Generated notes are an array, so this string shows whether a clip was regenerated or
        // left alone.
        c.notesData = juce::var ("as before");
        state.contents[id] = c;
    }

    // The clip as the regeneration step makes it for the given project part.
    ContentState regenerated (juce::int64 id, const ProjectState& project) const
    {
        // Works on a copy, so state keeps its clips as they were before the action. Comparing the
        // result with the reducer's clip requires that generating twice from equal input gives
        // equal notes.
        auto content = state.contents.at (id);
        regenerateGeneratedContent (content, id, state, project);
        return content;
    }

    // Compares the whole clip and not just its notes. state must still be the one that was passed
    // to reduce, so the tests keep results in separate variables.
    bool keptNotes (const AppState& next, juce::int64 id) const
    {
        return next.contents.at (id) == state.contents.at (id);
    }

    AppState state;
};

// The root is clamped from 14 to 11 before the generators run, so the expected clips are made from
// next.project and not from the value that was sent.
TEST_F (GeneratedClipFollowing, ScaleRootRegeneratesEveryFollowingGenerator)
{
    const auto before = state;
    const auto next = reduce (state, make<SetProjectScaleRootAction> ([] (auto& a) { a.scaleRoot = 14; }));
    EXPECT_TRUE (state == before); // the input is untouched

    EXPECT_EQ (next.project.scaleRoot, 11);
    EXPECT_TRUE (next.contents.at (drummer) == regenerated (drummer, next.project));
    EXPECT_TRUE (next.contents.at (bassist) == regenerated (bassist, next.project));
    EXPECT_TRUE (next.contents.at (drummer).notesData.isArray());
    EXPECT_TRUE (keptNotes (next, frozenBassist));
    EXPECT_TRUE (keptNotes (next, manual));
}

// A time signature and a one-point meter map both lead to 3/4 and must reach the generators alike.
// The scale type runs through the same checks.
TEST_F (GeneratedClipFollowing, MeterChangesRegenerateWithTheNewMeter)
{
    const Action actions[] = {
        make<SetTimeSignatureAction> (
            [] (auto& a)
            {
                a.beatsPerBar = 3;
                a.beatUnit = 4;
            }),
        make<SetMeterMapAction> (
            [] (auto& a) {
                a.points = {{0, 3, 4, 0}};
            }),
        make<SetProjectScaleTypeAction> ([] (auto& a) { a.scaleType = 1; }),
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (getActionTypeName (action));
        const auto next = reduce (state, action);
        EXPECT_TRUE (next.contents.at (drummer) == regenerated (drummer, next.project));
        EXPECT_TRUE (next.contents.at (bassist) == regenerated (bassist, next.project));
        EXPECT_TRUE (keptNotes (next, frozenBassist));
    }

    // The tempo map does not touch the generators.
    const auto tempo = reduce (state, make<SetTempoMapAction> (
                                          [] (auto& a) {
                                              a.points = {{0.0, 90.0}, {8.0, 100.0}};
                                          }));
    EXPECT_TRUE (keptNotes (tempo, drummer));
    EXPECT_TRUE (keptNotes (tempo, bassist));
}

// Chord and scale events feed the bassist. The drummer, which scale root and meter changes do
// regenerate, has to stay as it was here.
TEST_F (GeneratedClipFollowing, HarmonyChangesRegenerateOnlyBassists)
{
    const auto next = reduce (state, make<SetHarmonyChordEventsAction> (
                                         [] (auto& a) {
                                             a.events = {{0, 8.0, 4.0, 14, "", -1, 0}, {0, 0.0, 16.0, 2, "maj", -1, 0}};
                                         }));

    // Stored normalised: sorted, cut at the next chord, ids given, ranges wrapped.
    const std::vector<Virodad::HarmonyChordEvent> expected = {{1, 0.0, 8.0, 2, "maj", -1, 0},
                                                              {2, 8.0, 4.0, 2, "maj", -1, 0}};
    // The chord at beat 0 comes first and is shortened from 16 to 8 beats, because the next one
    // starts at 8. The later root wraps from 14 to 2, unlike the project's scale root, which is
    // clamped, and its empty quality becomes "maj".
    EXPECT_EQ (next.project.harmonyChordEvents, expected);
    EXPECT_TRUE (next.isDirty);

    EXPECT_TRUE (next.contents.at (bassist) == regenerated (bassist, next.project));
    EXPECT_FALSE (next.contents.at (bassist) == regenerated (bassist, state.project)); // the new harmony counts
    EXPECT_TRUE (keptNotes (next, drummer));
    EXPECT_TRUE (keptNotes (next, frozenBassist));

    const auto scales = reduce (state, make<SetHarmonyScaleEventsAction> (
                                           [] (auto& a) {
                                               a.events = {{-2.0, 3, ""}};
                                           }));
    ASSERT_EQ (scales.project.harmonyScaleEvents.size(), 1u);
    // The start of -2 is raised to 0 and the empty scale name is stored as "major".
    EXPECT_EQ (scales.project.harmonyScaleEvents[0], (Virodad::HarmonyScaleEvent{0.0, 3, "major"}));
    EXPECT_TRUE (scales.contents.at (bassist) == regenerated (bassist, scales.project));
    EXPECT_TRUE (keptNotes (scales, drummer));
}

// The harmony setters compare the normalised list with the stored one and return the state
// unmarked when they match. The bassist clip then keeps its old notes as well.
TEST_F (GeneratedClipFollowing, AnEqualHarmonyListChangesNothing)
{
    // Equal after normalisation: an id of 0 becomes 1 and an empty quality "maj".
    state.project.harmonyChordEvents = {{1, 0.0, 4.0, 9, "maj", -1, 0}};
    state.project.harmonyScaleEvents = {{0.0, 2, "major"}};

    const auto chords = reduce (state, make<SetHarmonyChordEventsAction> (
                                           [] (auto& a) {
                                               // The root 21 wraps to 9, and a length of 4.00001
                                               // counts as equal to the stored 4.0.
                                               a.events = {{0, 0.0, 4.00001, 21, "", -1, 0}};
                                           }));
    EXPECT_TRUE (chords == state);
    EXPECT_FALSE (chords.isDirty);

    const auto scales = reduce (state, make<SetHarmonyScaleEventsAction> (
                                           [] (auto& a) {
                                               // The start of -1 becomes 0, the root 14 wraps to 2
                                               // and the empty name becomes "major", which is the
                                               // stored event.
                                               a.events = {{-1.0, 14, ""}};
                                           }));
    EXPECT_TRUE (scales == state);
    EXPECT_FALSE (scales.isDirty);
}
} // namespace
