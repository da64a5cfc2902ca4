/*
 * Applies drum-step and drum-engine actions to a three-track project and checks the clips, project
 * settings or engine state that come back. Step and pattern edits are sent to clip 30 and must
 * reach its alias 31 too, because the two share content. The patterns are kept as text, which
 * rowsOf splits into lanes and valuesOf into steps. Engine tests work on the JSON-like state of
 * the drum track at index 2 and also check that the input state is left as it was.
 */
#include "ClipTestState.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;
using namespace VirodadStoreTest;
using Type = ContentState::Type;

// Drum-step clip 30 on the drum track (16 steps) with its alias 31.
AppState beatsClips()
{
    auto state = threeTrackProject();
    addClip (state, 30, 2, 0, 4, Type::Beats).beatsNumSteps = 16;
    addClip (state, 31, 2, 8, 4, Type::Beats, 30).beatsNumSteps = 16;
    return state;
}

// Compares the dirty flag with the one before the action rather than with false, so the starting
// state does not have to be clean.
void expectUnchanged (const AppState& before, const AppState& after)
{
    EXPECT_TRUE (after == before);
    EXPECT_EQ (after.isDirty, before.isDirty);
}

// The last argument turns quoting off, so each bar splits the text.
juce::StringArray rowsOf (const juce::String& text)
{
    return juce::StringArray::fromTokens (text, "|", "");
}

juce::StringArray valuesOf (const juce::String& row)
{
    return juce::StringArray::fromTokens (row, ",", "");
}

// Aims at clip 30 with the step switched on; tests that need another clip or a step switched off
// change the returned action.
SetBeatsStepAction step (int lane, int index, float velocity, float pan)
{
    SetBeatsStepAction a;
    a.contentId = 30;
    a.drumTrack = lane;
    a.step = index;
    a.active = true;
    a.velocity = velocity;
    a.pan = pan;
    return a;
}

// ------------------------------------------------------------------ steps

TEST (BeatsStep, FillsAnEmptyGridAndSetsOneStepOnEveryAlias)
{
    const auto state = beatsClips();
    const auto next = apply (state, step (2, 5, 0.8f, 2.0f));

    for (const auto id : {30, 31})
    {
        SCOPED_TRACE (id);
        const auto& clip = *next.findContent (id);
        const auto grid = rowsOf (clip.beatsGridData);
        const auto velocities = rowsOf (clip.beatsVelocityData);
        const auto pans = rowsOf (clip.beatsPanData);
        // The texts start out empty, and one edit fills them to 24 lanes before the step is set.
        ASSERT_EQ (grid.size(), 24);
        ASSERT_EQ (velocities.size(), 24);
        ASSERT_EQ (pans.size(), 24);

        EXPECT_EQ (grid[2], "0000010000000000");
        EXPECT_EQ (grid[3], "0000000000000000");
        EXPECT_EQ (valuesOf (velocities[2])[5], "0.800");
        // The filled-in default is written with two decimals and an edited step with three, so
        // these checks compare text, not numbers.
        EXPECT_EQ (valuesOf (velocities[2])[4], "1.00");
        EXPECT_EQ (valuesOf (velocities[2]).size(), 16);
        EXPECT_EQ (velocities[0], velocities[23]);
        // The pan of 2.0 is limited to 1.0.
        EXPECT_EQ (valuesOf (pans[2])[5], "1.000");
        EXPECT_EQ (valuesOf (pans[2])[0], "0.000");
    }

    EXPECT_TRUE (next.isDirty);
}

TEST (BeatsStep, KeepsTheOtherStepsOfTheRowAndCutsItToThePatternLength)
{
    auto state = beatsClips();
    // The row has 21 characters for a pattern of 16 steps, so the last five ones are cut off. The
    // "x" is not a one and reads as off, and step 0 is switched off by the action, which leaves
    // only step 2 set.
    state.contents[30].beatsGridData = "1x1000000000000011111";
    // One value for 16 steps: the missing ones are padded with full velocity. Step 0 then takes
    // the new 0.3 in place of the 0.5.
    state.contents[30].beatsVelocityData = "0.5";

    auto off = step (0, 0, 0.3f, 0.0f);
    off.active = false;
    const auto next = apply (state, off);
    const auto& clip = *next.findContent (30);
    EXPECT_EQ (rowsOf (clip.beatsGridData)[0], "0010000000000000");
    // Velocity and pan are written even for a step switched off.
    EXPECT_EQ (valuesOf (rowsOf (clip.beatsVelocityData)[0]).joinIntoString (","),
               "0.300,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000,1.000");
}

// The velocity is stored as given (the sync reads step velocities as 0..1); the pan is limited.
TEST (BeatsStep, VelocityIsStoredAsGiven)
{
    // The pan of -0.5 is within its limits and comes back unchanged next to each velocity.
    struct Case
    {
        float velocity;
        const char* stored;
    };
    const Case cases[] = {{5.0f, "5.000"}, {-1.0f, "-1.000"}, {0.25f, "0.250"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.velocity);
        const auto next = apply (beatsClips(), step (1, 3, c.velocity, -0.5f));
        const auto& clip = *next.findContent (30);
        EXPECT_EQ (valuesOf (rowsOf (clip.beatsVelocityData)[1])[3], c.stored);
        EXPECT_EQ (valuesOf (rowsOf (clip.beatsPanData)[1])[3], "-0.500");
    }
}

TEST (BeatsStep, OutOfRangeStepsStillCompleteTheTexts)
{
    const auto state = beatsClips();

    // Each pair breaks one bound: lanes run from 0 to 23 and steps from 0 to 15. The edit itself
    // is dropped, but the texts are still filled to 24 lanes and the project becomes dirty, so
    // this case is not a no-op.
    for (const auto& [lane, index] : {std::pair (24, 0), std::pair (-1, 0), std::pair (0, 16), std::pair (0, -1)})
    {
        SCOPED_TRACE (juce::String (lane) + "/" + juce::String (index));
        const auto next = apply (state, step (lane, index, 0.5f, 0.0f));
        const auto& clip = *next.findContent (30);
        EXPECT_EQ (rowsOf (clip.beatsGridData).size(), 24);
        EXPECT_FALSE (clip.beatsGridData.containsChar ('1'));
        EXPECT_FALSE (clip.beatsVelocityData.contains ("0.5"));
        EXPECT_TRUE (next.isDirty);
    }
}

TEST (BeatsStep, ADamagedStepCountCannotBlowTheTextsUp)
{
    auto state = beatsClips();
    // Rows are built to the step count, so without the limit of 64 each of the 24 rows would grow
    // to two billion characters. Step 63 is the last one that still fits.
    state.contents[30].beatsNumSteps = 2000000000;

    const auto next = apply (state, step (0, 63, 0.5f, 0.0f));
    const auto& clip = *next.findContent (30);
    EXPECT_EQ (rowsOf (clip.beatsGridData)[0].length(), 64);
    EXPECT_EQ (rowsOf (clip.beatsGridData)[0].getLastCharacter(), '1');
}

TEST (BeatsStep, OnlyDrumStepClipsHaveSteps)
{
    auto state = beatsClips();
    addClip (state, 40, 0, 0, 4);

    // Clip 40 exists but is not a drum-step clip, and clip 99 does not exist; both leave the state
    // alone.
    auto a = step (0, 0, 1.0f, 0.0f);
    a.contentId = 40;
    expectUnchanged (state, apply (state, a));
    a.contentId = 99;
    expectUnchanged (state, apply (state, a));
}

// ------------------------------------------------------------------ patterns and lengths

TEST (BeatsPattern, StoresTheTextsAndALimitedStepCount)
{
    auto state = beatsClips();
    // A manual length is only ever raised by a new pattern. The alias is at 20 beats and the
    // pattern needs 16, so it keeps 20.
    state.contents[31].lengthIsManual = true;
    state.contents[31].lengthBeats = 20.0;

    SetBeatsPatternAction a;
    a.contentId = 30;
    a.gridData = "1010|0101";
    a.velocityData = "1.0,0.5";
    // An empty value is stored as empty text, not as a default row.
    a.panData = juce::var();
    // Limited to 64 steps. Four steps make one beat, so the clip becomes 16 beats long.
    a.numSteps = 100;

    const auto next = apply (state, a);
    const auto& clip = *next.findContent (30);
    EXPECT_EQ (clip.beatsGridData, "1010|0101");
    EXPECT_EQ (clip.beatsVelocityData, "1.0,0.5");
    EXPECT_TRUE (clip.beatsPanData.isEmpty());
    EXPECT_EQ (clip.beatsNumSteps, 64);
    EXPECT_DOUBLE_EQ (clip.lengthBeats, 16.0);
    const auto& alias = *next.findContent (31);
    EXPECT_EQ (alias.beatsGridData, "1010|0101");
    EXPECT_DOUBLE_EQ (alias.lengthBeats, 20.0); // manual and already longer
    EXPECT_EQ (alias.sourceContentId, 30);
    EXPECT_EQ (clip.sourceContentId, 0); // not filled in here
    EXPECT_TRUE (next.isDirty);

    // Below the minimum: 3 is raised to 4 steps, which makes one beat. The alias still keeps its
    // manual 20.
    a.numSteps = 3;
    const auto shortPattern = apply (state, a);
    EXPECT_EQ (shortPattern.findContent (30)->beatsNumSteps, 4);
    EXPECT_DOUBLE_EQ (shortPattern.findContent (30)->lengthBeats, 1.0);
    EXPECT_DOUBLE_EQ (shortPattern.findContent (31)->lengthBeats, 20.0);
}

TEST (BeatsPattern, StepCountSetsTheLengthOfEveryMember)
{
    auto state = beatsClips();
    // Unlike a new pattern, a new step count sets the length even where it is manual: 8 steps make
    // 2 beats for both clips.
    state.contents[30].lengthIsManual = true;
    state.contents[30].contentStartOffset = 7.0;
    // Both clips start with an offset of 7, which lies beyond the new length. Only the alias is
    // pulled back to 2.0; the clip the action names is not.
    state.contents[31].contentStartOffset = 7.0;
    // The text stays at four characters although the pattern now has eight steps: this action does
    // not rewrite the rows.
    state.contents[30].beatsGridData = "1111";

    SetBeatsNumStepsAction a;
    a.contentId = 30;
    a.numSteps = 8;

    const auto next = apply (state, a);
    EXPECT_EQ (next.findContent (30)->beatsNumSteps, 8);
    EXPECT_DOUBLE_EQ (next.findContent (30)->lengthBeats, 2.0);
    EXPECT_DOUBLE_EQ (next.findContent (30)->contentStartOffset, 7.0); // the clip keeps its offset
    EXPECT_EQ (next.findContent (30)->beatsGridData, "1111");
    EXPECT_EQ (next.findContent (31)->beatsNumSteps, 8);
    EXPECT_DOUBLE_EQ (next.findContent (31)->lengthBeats, 2.0);
    EXPECT_DOUBLE_EQ (next.findContent (31)->contentStartOffset, 2.0);

    a.numSteps = 1000;
    EXPECT_EQ (apply (state, a).findContent (31)->beatsNumSteps, 64);
}

TEST (BeatsEditorSettings, VoicesAreLimitedAndTheProjectMarkedDirty)
{
    struct Case
    {
        int voices, stored;
    };
    // Voices are held to 1..8, so 0 and -3 become 1 and 9 becomes 8.
    const Case cases[] = {{0, 1}, {-3, 1}, {5, 5}, {9, 8}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.voices);
        SetBeatsEditorSettingsAction a;
        a.colorScheme = 3;
        a.cellWidth = 40;
        a.maxVoices = c.voices;
        const auto next = apply (beatsClips(), a);
        EXPECT_EQ (next.project.beatsMaxVoices, c.stored);
        EXPECT_EQ (next.project.beatsColorScheme, 3);
        EXPECT_EQ (next.project.beatsCellWidth, 40);
        EXPECT_TRUE (next.isDirty);
    }
}

// ------------------------------------------------------------------ drum engine

SetBeatsDrumParamAction drumParam (int lane, const char* param, float value)
{
    // The value is a float for every parameter. For the switches "mute" and "solo", 0.5 and above
    // means on, as the checks with 0.4 and 0.5 show.
    SetBeatsDrumParamAction a;
    a.trackIndex = 2;
    a.drumTrack = lane;
    a.param = param;
    a.value = value;
    return a;
}

TEST (DrumEngine, AParameterOfANewLaneCreatesTheLanesBeforeIt)
{
    auto state = beatsClips();
    state.tracks[2].beatsEngineState = json (R"({"kitName": "808 kit"})");
    // A plain copy of a juce::var shares the object behind it, so an edit in place would show in
    // both and the comparison below would still pass. The clone is independent.
    const auto before = state.tracks[2].beatsEngineState.clone();

    const auto next = apply (state, drumParam (3, "mute", 0.4f));
    const auto& engine = next.tracks[2].beatsEngineState;
    // Setting lane 3 creates lanes 0 to 3, since the list cannot have gaps. The lanes before it
    // get defaults.
    EXPECT_EQ ((int)engine["numTracks"], 4);
    ASSERT_EQ (engine["drumTracks"].size(), 4);
    const auto& firstLane = engine["drumTracks"][0];
    // The default is a float widened to double, so the expected value is widened in the same way;
    // a plain 0.8 would not be equal.
    EXPECT_DOUBLE_EQ ((double)firstLane["volume"], (double)0.8f);
    EXPECT_EQ (firstLane["name"].toString(), "Track");
    EXPECT_EQ ((int)firstLane["midiNote"], -1);
    EXPECT_TRUE (engine["drumTracks"][3]["mute"].isBool());
    EXPECT_FALSE ((bool)engine["drumTracks"][3]["mute"]);
    EXPECT_TRUE (next.isDirty);
    // The input's engine state is never changed in place.
    EXPECT_TRUE (varDeepEquals (state.tracks[2].beatsEngineState, before));

    // Lane 1 exists by now, so only its volume changes and the lane count stays at 4.
    const auto louder = apply (next, drumParam (1, "volume", 0.25f));
    EXPECT_DOUBLE_EQ ((double)louder.tracks[2].beatsEngineState["drumTracks"][1]["volume"], 0.25);
    EXPECT_EQ ((int)louder.tracks[2].beatsEngineState["numTracks"], 4);
    EXPECT_TRUE ((bool)apply (next, drumParam (0, "solo", 0.5f)).tracks[2].beatsEngineState["drumTracks"][0]["solo"]);
}

// juce::var reports an array as an object too: a file holding arrays where
// objects belong must not reach code that expects an object.
TEST (DrumEngine, ArraysWhereTheFileShouldHoldObjectsAreReplaced)
{
    // The first text has an array in place of the whole engine state, the second has arrays in
    // place of the lanes. A non-null getDynamicObject shows that a real object has taken their
    // place.
    for (const char* stored : {"[1, 2]", R"({"numTracks": 2, "drumTracks": [[1], [2]]})"})
    {
        SCOPED_TRACE (stored);
        auto state = beatsClips();
        state.tracks[2].beatsEngineState = json (stored);
        const auto next = apply (state, drumParam (1, "volume", 0.5f));
        const auto& engine = next.tracks[2].beatsEngineState;
        ASSERT_NE (engine.getDynamicObject(), nullptr);
        ASSERT_NE (engine["drumTracks"][1].getDynamicObject(), nullptr);
        EXPECT_DOUBLE_EQ ((double)engine["drumTracks"][1]["volume"], 0.5);
    }
}

TEST (DrumEngine, LanesOutsideTheKitOrTracksOfAnotherKindAreLeftAlone)
{
    const auto state = beatsClips();
    // Lanes below the requested one are created along with it, so a huge index must be refused
    // before the list is filled.
    for (const int lane : {-1, 24, 2000000000})
    {
        SCOPED_TRACE (lane);
        expectUnchanged (state, apply (state, drumParam (lane, "volume", 0.5f)));
    }

    auto onInstrument = drumParam (0, "volume", 0.5f);
    // Track 0 exists but is not a drum track, and track 3 is past the last of the three.
    onInstrument.trackIndex = 0;
    expectUnchanged (state, apply (state, onInstrument));
    onInstrument.trackIndex = 3;
    expectUnchanged (state, apply (state, onInstrument));
}

TEST (DrumEngine, LoadingAnotherKitDropsItsLanesAndSamples)
{
    auto state = beatsClips();
    state.tracks[2].beatsEngineState =
        json (R"({"kitName": "808 kit", "numTracks": 2, "drumTracks": [{}, {}], "drumSamples": [], "master": 1})");

    LoadBeatsKitAction a;
    a.trackIndex = 2;
    // The same kit name as the stored one, so the lanes stay.
    a.kitName = "808 kit";
    auto next = apply (state, a);
    EXPECT_EQ (next.tracks[2].beatsKitName, "808 kit");
    EXPECT_EQ (next.tracks[2].beatsEngineState["drumTracks"].size(), 2);
    EXPECT_TRUE (next.isDirty);

    a.kitName = "909 kit";
    // Starts from the original state again, not from the result of the first load. Lane count,
    // lanes and samples belong to the old kit and go; "master" is unrelated to the kit and stays.
    next = apply (state, a);
    const auto& engine = next.tracks[2].beatsEngineState;
    EXPECT_EQ (engine["kitName"].toString(), "909 kit");
    EXPECT_FALSE (engine.hasProperty ("numTracks"));
    EXPECT_FALSE (engine.hasProperty ("drumTracks"));
    EXPECT_FALSE (engine.hasProperty ("drumSamples"));
    EXPECT_TRUE (engine.hasProperty ("master"));
    EXPECT_TRUE (state.tracks[2].beatsEngineState.hasProperty ("drumTracks"));

    // A stored value that is not an object cannot take a kit name, so it is replaced by a new
    // object holding only that.
    state.tracks[2].beatsEngineState = "not an object";
    EXPECT_TRUE (varDeepEquals (apply (state, a).tracks[2].beatsEngineState, json (R"({"kitName": "909 kit"})")));

    a.trackIndex = 0;
    expectUnchanged (state, apply (state, a));
}

TEST (DrumEngine, EngineStateIsReplacedOnAnyTrack)
{
    const auto state = beatsClips();
    SetBeatsEngineStateAction a;
    // Track 1 is not the drum track. Replacing the whole engine state works there too, unlike
    // loading a kit, and only an index without a track is refused.
    a.trackIndex = 1;
    a.newState = json (R"({"kitName": "x"})");

    const auto next = apply (state, a);
    EXPECT_TRUE (varDeepEquals (next.tracks[1].beatsEngineState, a.newState));
    EXPECT_TRUE (next.isDirty);

    a.trackIndex = -1;
    expectUnchanged (state, apply (state, a));
}
} // namespace
