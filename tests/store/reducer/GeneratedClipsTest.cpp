/*
 * Tests how generated clips get their notes: buildDrummerContext turns the notes of other clips
 * into 16 slots over one bar, and regenerateGeneratedContent rewrites a clip's notesData and
 * generatorState. The fixture's state has a drummer clip on track 0 covering beats 8 to 16; tests
 * add clips around it and build the context from the state as it then stands. Regeneration takes a
 * state and a project, and some tests give these different values to show which one an input comes
 * from. Expected notes come from calling the generators directly.
 */
#include "store/reducer/GeneratedClips.h"

#include "Common/PatternGenerators.h"

#include <gtest/gtest.h>

namespace
{
using namespace VirodadStore;

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // juce::var counts references to the object, so wrapping the raw pointer below hands over its
    // lifetime.
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

// The start is relative to the clip. A void velocity leaves the property out, which differs from
// passing 0: a missing velocity counts as 96, 0 as 1.
juce::var note (double start, juce::var velocity = {})
{
    auto n = object ({{"note", 60}, {"start", start}, {"duration", 0.25}});
    if (!velocity.isVoid())
        n.getDynamicObject()->setProperty ("velocity", velocity);
    return n;
}

juce::var notes (std::initializer_list<juce::var> items)
{
    return juce::Array<juce::var> (items);
}

class GeneratedClips : public ::testing::Test
{
protected:
    static constexpr juce::int64 drummerId = 10;

    void SetUp() override
    {
        state = makeDefaultAppState (2);
        ContentState drums;
        drums.id = drummerId;
        drums.trackIndex = 0;
        drums.startBeat = 8.0;
        drums.lengthBeats = 8.0;
        drums.generatorType = 1;
        state.contents[drummerId] = drums;
    }

    ContentState& addClip (juce::int64 id, int trackIndex, double startBeat, double lengthBeats, juce::var notesData)
    {
        ContentState clip;
        clip.id = id;
        clip.trackIndex = trackIndex;
        clip.startBeat = startBeat;
        clip.lengthBeats = lengthBeats;
        clip.notesData = std::move (notesData);
        // Writes straight to the map, so an id used again replaces the earlier clip. The returned
        // reference is to the stored clip, and editing it changes the state.
        return state.contents[id] = clip;
    }

    const ContentState& drummer() const { return state.contents.at (drummerId); }

    juce::var context (juce::var settings = object ({})) const
    {
        return buildDrummerContext (state, drummerId, drummer(), settings);
    }

    // A void context gives an empty vector, so the tests check for 16 entries before indexing.
    static std::vector<float> slotsOf (const juce::var& ctx)
    {
        std::vector<float> result;
        if (const auto* slots = ctx["slots"].getArray())
            for (const auto& s : *slots)
                result.push_back ((float)(double)s);
        return result;
    }

    AppState state;
};

TEST_F (GeneratedClips, DrummerAloneHasNoContext)
{
    EXPECT_TRUE (context().isVoid());

    auto content = drummer();
    regenerateGeneratedContent (content, drummerId, state, state.project);
    const auto expected = Virodad::Generators::generateDrummerNotes (8.0, 4, 4, Virodad::Generators::normaliseDrummerState ({}), {});
    EXPECT_TRUE (varDeepEquals (content.notesData, expected));
    EXPECT_TRUE (varDeepEquals (content.generatorState, Virodad::Generators::normaliseDrummerState ({})));
}

TEST_F (GeneratedClips, ContextSourceChoosesTheTracks)
{
    addClip (20, 1, 8.0, 4.0, notes ({note (0.0, 127)})); // another track

    EXPECT_TRUE (context (object ({{"contextSource", 0}})).isVoid());

    // The added clip is on track 1 and the drummer on track 0: contextSource 0 leaves it out, 1
    // takes it in.
    const auto slots = slotsOf (context (object ({{"contextSource", 1}})));
    ASSERT_EQ (slots.size(), 16u);
    EXPECT_FLOAT_EQ (slots[0], 1.0f);
    for (std::size_t i = 1; i < 16; ++i)
        EXPECT_FLOAT_EQ (slots[i], 0.0f);
}

TEST_F (GeneratedClips, StepsFollowTheBarOfThePreviousState)
{
    struct StepCase
    {
        int beatsPerBar, beatUnit;
        double noteBeat; // from the clip's start at beat 8
        // The bar is cut into 16 equal steps whatever its length. In 6/8 a bar is 6 * 4 / 8 = 3
        // beats, so 1.5 beats into it is step 1.5 / 3 * 16 = 8.
        std::size_t step;
    };
    // The drummer's window starts at beat 8.
    const StepCase cases[] = {
        {4, 4, 1.0, 4},   // beat 9: one beat into a bar of four
        {6, 8, 2.5, 8},   // beat 10.5: 1.5 into a bar of three
        {4, 4, 3.75, 15}, // the last sixteenth
        {1, 16, 0.5, 8},  // a bar shorter than a beat counts as one beat
        {1, 0, 1.0, 4},   // a unit below 2 counts as whole notes: a bar of four beats
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.beatsPerBar) + "/" + juce::String (c.beatUnit));
        state.project.beatsPerBar = c.beatsPerBar;
        state.project.beatUnit = c.beatUnit;
        // Id 30 is reused, so the note of the previous pass is gone.
        addClip (30, 0, 8.0, 8.0, notes ({note (c.noteBeat, 127)}));
        const auto slots = slotsOf (context());
        ASSERT_EQ (slots.size(), 16u);
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ (slots[i], i == c.step ? 1.0f : 0.0f) << i;
    }
}

TEST_F (GeneratedClips, VelocitiesAreLimitedAndWeighted)
{
    // Velocity 0 counts as 1, 200 as 127, a missing one as 96.
    addClip (20, 0, 8.0, 8.0, notes ({note (0.0, 200), note (1.0, 0), note (2.0)}));
    const auto slots = slotsOf (context());
    ASSERT_EQ (slots.size(), 16u);
    EXPECT_FLOAT_EQ (slots[0], 1.0f);
    EXPECT_FLOAT_EQ (slots[4], (float)(1.0 / 127.0));
    EXPECT_FLOAT_EQ (slots[8], (float)(96.0 / 127.0));
}

TEST_F (GeneratedClips, OnlyNotesOfOverlappingNoteClipsInsideTheWindowCount)
{
    // Clip start plus note start gives the beat to compare with the window of 8 to 16: 4 + 2 = 6
    // for clip 23 and 12 + 5 = 17 for clip 24, both outside.
    addClip (21, 0, 0.0, 8.0, notes ({note (4.0)}));    // ends where the window starts
    addClip (22, 0, 16.0, 4.0, notes ({note (0.0)}));   // starts where it ends
    addClip (23, 0, 4.0, 8.0, notes ({note (2.0)}));    // overlaps, but the note lies before the window
    addClip (24, 0, 12.0, 8.0, notes ({note (5.0)}));   // overlaps, note after the window
    addClip (25, 0, 8.0, 4.0, juce::var ("not notes")); // no array
    addClip (26, 0, 8.0, 4.0, notes ({juce::var (3), juce::var ("x")}));
    auto& sample = addClip (27, 0, 8.0, 4.0, notes ({note (0.0)}));
    sample.type = ContentState::Type::Sample;
    state.contents.at (drummerId).notesData = notes ({note (0.0)}); // the clip itself never counts
    EXPECT_TRUE (context().isVoid());

    addClip (28, 0, 4.0, 8.0, notes ({note (6.5)})); // beat 10.5 of the window
    const auto slots = slotsOf (context());
    ASSERT_EQ (slots.size(), 16u);
    // The note lies 2.5 beats into its bar, and 2.5 / 4 * 16 = 10. It has no velocity and counts
    // as 96, yet the slot is 1: slots are scaled to the loudest one, not to 127.
    EXPECT_FLOAT_EQ (slots[10], 1.0f);
}

TEST_F (GeneratedClips, ContextCanBeTurnedOff)
{
    addClip (20, 0, 8.0, 4.0, notes ({note (0.0)}));
    // Shows that there is a context to lose, so the void results below come from the setting and
    // from the empty window.
    EXPECT_FALSE (context().isVoid());
    EXPECT_TRUE (context (object ({{"contextEnabled", false}})).isVoid());

    state.contents.at (drummerId).lengthBeats = 0.0;
    EXPECT_TRUE (context().isVoid());
}

TEST_F (GeneratedClips, DrummerNotesUseTheContextAndTheNewMeter)
{
    addClip (20, 0, 8.0, 4.0, notes ({note (0.0)}));
    auto content = drummer();
    content.contentStartOffset = -3.0; // a negative offset adds nothing to the span

    // Only the passed project changes to 3/4; the state stays at 4/4. The context is therefore
    // still folded into bars of four, while the notes are generated for bars of three.
    auto project = state.project;
    project.beatsPerBar = 3;
    regenerateGeneratedContent (content, drummerId, state, project);

    const auto settings = Virodad::Generators::normaliseDrummerState ({});
    EXPECT_TRUE (
        varDeepEquals (content.notesData, Virodad::Generators::generateDrummerNotes (8.0, 3, 4, settings, context (settings))));
}

TEST_F (GeneratedClips, BassistUsesTheNewProjectsHarmonyAndScale)
{
    ContentState bass;
    bass.id = 40;
    bass.startBeat = 4.0;
    bass.lengthBeats = 8.0;
    // A positive offset lengthens the generated span: 8 + 2 = 10, the first argument of the
    // expected call.
    bass.contentStartOffset = 2.0;
    bass.generatorType = 2;
    bass.generatorState = object ({{"register", 7.0}, {"style", 3}});
    state.contents[40] = bass;
    // This chord covers the whole clip but belongs to the old state, so it must not reach the bass
    // line.
    state.project.harmonyChordEvents = {{1, 0.0, 64.0, 9, "min", -1, 0}};

    auto project = state.project;
    project.scaleRoot = 5;
    // Root 7 with a major chord gives 7, 7 + 4 = 11 and (7 + 7) mod 12 = 2, the tones in the
    // expected call.
    project.harmonyChordEvents = {{1, 6.0, 2.0, 7, "maj", -1, 0}};
    project.harmonyScaleEvents = {{0.0, 3, "minor"}};

    auto content = state.contents.at (40);
    regenerateGeneratedContent (content, 40, state, project);

    // Regeneration has written normalised settings back: register 7.0 is limited to 1.0 and style
    // 3 is kept. The expected notes are generated from these, not from the settings put in.
    const auto settings = content.generatorState;
    EXPECT_DOUBLE_EQ ((double)settings["register"], 1.0);
    EXPECT_EQ ((int)settings["style"], 3);
    // G major (7, 11, 2) from beat 6 over C minor from beat 0: the chord's tones as the tables give them.
    const auto expected = Virodad::Generators::generateBassistNotes (10.0, 4, 4, 5, 0, settings,
                                                                    {{6.0, 2.0, 7, {7, 11, 2}}},
                                                                    {{0.0, 3, {0, 2, 3, 5, 7, 8, 10}}}, 4.0, 2.0);
    EXPECT_EQ (content.notesData.size(), expected.size());
    EXPECT_TRUE (varDeepEquals (content.notesData, expected));

    // Placement and generator fields are kept.
    auto withoutRegeneratedFields = content;
    // With the two regenerated fields put back, whole-clip equality shows that the other compared
    // fields did not change.
    withoutRegeneratedFields.notesData = bass.notesData;
    withoutRegeneratedFields.generatorState = bass.generatorState;
    EXPECT_TRUE (withoutRegeneratedFields == bass);
}

TEST_F (GeneratedClips, ClipsWithoutAGeneratorAreLeftAlone)
{
    // Type 1 is the drummer and 2 the bassist; these values lie around them and select no
    // generator.
    for (const int type : {0, 3, -1})
    {
        auto content = addClip (50, 0, 0.0, 4.0, notes ({note (0.0)}));
        content.generatorType = type;
        content.generatorState = object ({{"complexity", 5.0}});
        const auto before = content;
        regenerateGeneratedContent (content, 50, state, state.project);
        EXPECT_TRUE (content == before) << type;
    }
}
} // namespace
