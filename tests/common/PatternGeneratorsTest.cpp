/*
 * Pins down the notes worked out for drums and bass from a settings object, a meter and optional
 * context, chords or scales. Settings first go through a normalising function, which fills in
 * defaults and limits values; the drummer and bassist helpers wrap that step, so a test names just
 * the settings it cares about. The generators return a juce::var, which notesOf turns into plain
 * structs for comparison. Many expected lists are exact, so a changed threshold, velocity factor
 * or sort order shows up here. The tests share no changing state and do not depend on their order.
 */
#include "Common/PatternGenerators.h"
#include "Common/VarDeepEquals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using namespace Virodad;
using namespace Virodad::Generators;

// The returned var holds a counted reference to the new object and so keeps it alive; nobody has
// to delete it. If a key is given twice, the later value wins.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

// One setting as it is handed in and as it must come out of normalising.
struct SettingCase
{
    const char* key;
    juce::var given;
    juce::var expected;
};

// Each case goes in as an object with a single key, so one setting's limit is tested apart from
// the others. If the expected value is a bool, the result must itself be a bool, so a 0 merely
// passed through would fail. Numbers are compared as doubles, which makes 2 and 2.0 equal here.
void expectSanitized (juce::var (*sanitize) (const juce::var&), const std::vector<SettingCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " given " + c.given.toString());
        const auto result = sanitize (object ({{c.key, c.given}}));
        const auto value = result[c.key];
        if (c.expected.isBool())
        {
            ASSERT_TRUE (value.isBool());
            EXPECT_EQ ((bool)value, (bool)c.expected);
        }
        else
        {
            EXPECT_NEAR ((double)value, (double)c.expected, 1e-12);
        }
    }
}

TEST (PatternGeneratorSettings, DrummerDefaultsForAnythingButAnObject)
{
    const std::vector<SettingCase> defaults = {
        {"complexity", {}, 0.45},     {"intensity", {}, 0.7}, {"fills", {}, 0.2},     {"swing", {}, 0.0},
        {"contextAmount", {}, 0.55},  {"feel", {}, 0.0},      {"kickPattern", {}, 0}, {"hihatPattern", {}, 0},
        {"percussionPattern", {}, 0}, {"style", {}, 0},       {"phraseBars", {}, 4},  {"contextEnabled", {}, true},
        {"contextSource", {}, 0},
    };

    // Void, a number, text and an array: none of them has properties to read, so the full default
    // state must come back.
    for (const auto& notAnObject :
         {juce::var(), juce::var (3), juce::var ("text"), juce::var (juce::Array<juce::var>())})
    {
        const auto settings = normaliseDrummerState (notAnObject);
        ASSERT_TRUE (settings.isObject());
        // The equal count together with the lookup of each key below rules out both a missing and
        // an additional property.
        EXPECT_EQ (settings.getDynamicObject()->getProperties().size(), (int)defaults.size());
        for (const auto& d : defaults)
        {
            SCOPED_TRACE (d.key);
            ASSERT_TRUE (settings.hasProperty (d.key));
            if (d.expected.isBool())
                EXPECT_EQ ((bool)settings[d.key], (bool)d.expected);
            else
                EXPECT_DOUBLE_EQ ((double)settings[d.key], (double)d.expected);
        }
    }
}

TEST (PatternGeneratorSettings, DefaultStatesKeepTheStoredKeyOrder)
{
    // Joins the names in the order the object holds them, which is the order they were first set
    // in. Comparing one string checks names, count and order at once.
    auto keys = [] (const juce::var& state)
    {
        juce::StringArray names;
        for (const auto& p : state.getDynamicObject()->getProperties())
            names.add (p.name.toString());
        return names.joinIntoString (",");
    };
    EXPECT_EQ (keys (defaultDrummerState()), "complexity,intensity,fills,swing,feel,kickPattern,hihatPattern,"
                                             "percussionPattern,style,phraseBars,contextEnabled,contextAmount,contextSource");
    EXPECT_EQ (keys (defaultBassistState()),
               "complexity,intensity,rhythmDensity,noteLength,register,swing,feel,style,pattern,phraseBars,fills");
    // Copies of a var share one object, so a shared default would let an edit to one state change
    // the next. Both temporaries live until the comparison is done, so the second object cannot
    // reuse the first one's address.
    EXPECT_NE (defaultDrummerState().getDynamicObject(), defaultDrummerState().getDynamicObject()) << "a new object each time";
}

TEST (PatternGeneratorSettings, DrummerValuesAreLimited)
{
    // Amounts are held to 0..1, feel to -1..1, phraseBars to 1..16 and contextSource to 0..1.
    // Pattern numbers and style have a lower limit of 0, and a large pattern number such as 12345
    // is kept. Fractions are cut off, not rounded: 2.9 gives 2. Text that holds a number counts as
    // that number, while "soft" and NaN fall back to the setting's default and not to 0. For
    // contextEnabled a 0 means false, but the text "no" is not read as an answer and leaves the
    // default true.
    expectSanitized (normaliseDrummerState, {
                                                  {"complexity", -0.5, 0.0},
                                                  {"complexity", 0.3, 0.3},
                                                  {"complexity", 4.0, 1.0},
                                                  {"intensity", 1.5, 1.0},
                                                  {"fills", -1, 0.0},
                                                  {"swing", 0.25, 0.25},
                                                  {"contextAmount", 2, 1.0},
                                                  {"feel", -3.0, -1.0},
                                                  {"feel", -0.5, -0.5},
                                                  {"feel", 2.0, 1.0},
                                                  {"kickPattern", -4, 0},
                                                  {"kickPattern", 7, 7},
                                                  {"hihatPattern", 2.9, 2},
                                                  {"percussionPattern", 12345, 12345},
                                                  {"style", -1, 0},
                                                  {"phraseBars", 0, 1},
                                                  {"phraseBars", 8, 8},
                                                  {"phraseBars", 40, 16},
                                                  {"contextSource", -2, 0},
                                                  {"contextSource", 1, 1},
                                                  {"contextSource", 5, 1},
                                                  {"contextEnabled", false, false},
                                                  {"contextEnabled", 0, false},
                                                  {"complexity", "0.8", 0.8},
                                                  {"complexity", "soft", 0.45},
                                                  {"intensity", std::nan (""), 0.7},
                                                  {"contextEnabled", "no", true},
                                              });
}

TEST (PatternGeneratorSettings, BassistDefaultsAndLimits)
{
    const auto defaults = normaliseBassistState ({});
    const std::pair<const char*, double> expected[] = {
        {"complexity", 0.45}, {"intensity", 0.7}, {"rhythmDensity", 0.5}, {"register", 0.35},
        {"swing", 0.0},       {"fills", 0.2},     {"noteLength", 0.55},   {"feel", 0.0},
        {"style", 0},         {"pattern", 0},     {"phraseBars", 4},
    };
    EXPECT_EQ (defaults.getDynamicObject()->getProperties().size(), (int)std::size (expected));
    for (const auto& [key, value] : expected)
        EXPECT_DOUBLE_EQ ((double)defaults[key], value) << key;

    // noteLength stops at 0.05 where the other amounts stop at 0, so a normalised state cannot ask
    // for notes of no length.
    expectSanitized (normaliseBassistState, {
                                                  {"rhythmDensity", -1.0, 0.0},
                                                  {"rhythmDensity", 0.9, 0.9},
                                                  {"register", 3.0, 1.0},
                                                  {"noteLength", 0.0, 0.05},
                                                  {"noteLength", 0.5, 0.5},
                                                  {"noteLength", 1.2, 1.0},
                                                  {"feel", -9.0, -1.0},
                                                  {"style", -3, 0},
                                                  {"pattern", 5, 5},
                                                  {"phraseBars", -1, 1},
                                                  {"phraseBars", 17, 16},
                                                  {"fills", 2.0, 1.0},
                                              });
}

TEST (PatternGeneratorSettings, ArgumentUntouchedOtherKeysKeptAndIdempotent)
{
    // Complexity 9.0 is out of range on purpose: normalising has to change it, so work done in
    // place would show up in the argument.
    const auto given = object ({{"complexity", 9.0}, {"kitName", "808 kit"}});
    // A deep copy is needed, because a plain copy of the var would point to the same object and
    // change along with it.
    const auto before = given.clone();

    const auto drummer = normaliseDrummerState (given);
    EXPECT_TRUE (varDeepEquals (given, before));
    EXPECT_NE (drummer.getDynamicObject(), given.getDynamicObject());
    EXPECT_EQ (drummer["kitName"].toString(), "808 kit");
    // A second pass over a normalised state must change nothing, so a state may be normalised
    // again wherever it is used.
    EXPECT_TRUE (varDeepEquals (normaliseDrummerState (drummer), drummer));

    const auto bassist = normaliseBassistState (given);
    EXPECT_TRUE (varDeepEquals (given, before));
    EXPECT_TRUE (varDeepEquals (normaliseBassistState (bassist), bassist));
}

// ---------------------------------------------------------------------------

struct PlainNote
{
    int note;
    double start;
    double duration;
    int velocity;
};

// Anything but an array, such as the void result of a generator, gives an empty list. The order of
// the notes is kept, which the sorting checks rely on.
std::vector<PlainNote> notesOf (const juce::var& notes)
{
    std::vector<PlainNote> result;
    if (const auto* array = notes.getArray())
        for (const auto& n : *array)
            result.push_back ({(int)n["note"], (double)n["start"], (double)n["duration"], (int)n["velocity"]});
    return result;
}

// Keeps the generator's order and does not sort, so comparing the result with a list also checks
// the order in time.
std::vector<double> startsOf (const std::vector<PlainNote>& notes, int pitch)
{
    std::vector<double> starts;
    for (const auto& n : notes)
        if (n.note == pitch)
            starts.push_back (n.start);
    return starts;
}

constexpr int kick = 36;
constexpr int snare = 38;
constexpr int hat = 42;

juce::var drummer (std::initializer_list<std::pair<const char*, juce::var>> settings)
{
    // Normalising here fills in the settings a test leaves out and limits those it gives; an empty
    // list is the default state.
    return normaliseDrummerState (object (settings));
}

TEST (DrummerGenerator, NotesAreWellFormedAndInsideTheSpan)
{
    // Part of a bar, a span ending between two beats, four whole bars, and a length that fits
    // neither bars nor the sixteenth grid's usual phrase ends.
    for (const double span : {1.0, 3.5, 16.0, 37.25})
    {
        SCOPED_TRACE (span);
        const auto notes = notesOf (generateDrummerNotes (span, 4, 4, drummer ({}), {}));
        ASSERT_FALSE (notes.empty());
        double previous = 0.0;
        for (const auto& n : notes)
        {
            EXPECT_GE (n.start, 0.0);
            EXPECT_LT (n.start, span);
            // Equal starts are allowed, since a kick and a hat often fall on the same beat.
            EXPECT_GE (n.start, previous); // sorted
            EXPECT_GT (n.duration, 0.0);
            EXPECT_GE (n.velocity, 1);
            EXPECT_LE (n.velocity, 127);
            previous = n.start;
        }
    }
}

TEST (DrummerGenerator, NoStateObjectOrNoLengthGivesNoNotesAtAll)
{
    // The result has to be void and not just an empty array, so callers can tell "nothing to
    // generate from" apart from a list of notes. HUGE_VAL is infinity, a span whose bars would
    // never end.
    for (const double span : {0.0, -4.0, std::nan (""), HUGE_VAL})
        EXPECT_TRUE (generateDrummerNotes (span, 4, 4, drummer ({}), {}).isVoid()) << span;
    EXPECT_TRUE (generateDrummerNotes (4.0, 4, 4, juce::var (3), {}).isVoid());
}

TEST (DrummerGenerator, SameInputsGiveSameNotesAndAShorterSpanIsAPrefix)
{
    // Higher complexity, swing and fills than the defaults, so more than the plain bar has to come
    // out the same twice.
    const auto settings = drummer ({{"complexity", 0.8}, {"swing", 0.4}, {"fills", 0.5}});
    const auto full = generateDrummerNotes (32.0, 4, 4, settings, {});
    EXPECT_TRUE (varDeepEquals (full, generateDrummerNotes (32.0, 4, 4, settings, {})));

    // Ten beats end in the middle of the third 4/4 bar. A note may depend on its place in the clip
    // but not on the clip's length, otherwise making a clip longer would change the part already
    // there.
    const auto shorter = notesOf (generateDrummerNotes (10.0, 4, 4, settings, {}));
    std::vector<PlainNote> prefix;
    for (const auto& n : notesOf (full))
        if (n.start < 10.0)
            prefix.push_back (n);

    ASSERT_EQ (shorter.size(), prefix.size());
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        EXPECT_EQ (shorter[i].note, prefix[i].note);
        EXPECT_DOUBLE_EQ (shorter[i].start, prefix[i].start);
        EXPECT_EQ (shorter[i].velocity, prefix[i].velocity);
    }
}

TEST (DrummerGenerator, TheDefaultBarIsKickSnareAndEightHatsInStartOrder)
{
    const auto notes = notesOf (generateDrummerNotes (4.0, 4, 4, drummer ({}), {}));
    std::vector<juce::String> got;
    for (const auto& n : notes)
    {
        got.push_back (juce::String (n.note) + "@" + juce::String (n.start) + " v" + juce::String (n.velocity));
        EXPECT_DOUBLE_EQ (n.duration, 0.12);
    }
    // The order of notes with equal starts is fixed too: kick and snare come before the hat. The
    // first velocity is 0.805 x 0.95 x 127 = 97.1, written as 97.
    const std::vector<juce::String> expected{"36@0 v97", "42@0 v59", "42@0.5 v59", "38@1 v92", "42@1 v59",
                                             "42@1.5 v59", "36@2 v90", "42@2 v59", "42@2.5 v59", "38@3 v94",
                                             "42@3 v59", "42@3.5 v59"};
    EXPECT_EQ (got, expected) << "no percussion (threshold 0.62), no fill in a four-bar phrase";
}

TEST (DrummerGenerator, PatternsWrapModuloFourAndOffsetsIgnoreTheMeter)
{
    auto of = [] (std::initializer_list<std::pair<const char*, juce::var>> s, double length, int num, int den)
    { return generateDrummerNotes (length, num, den, drummer (s), {}); };
    // 5 modulo 4 is 1, so both settings choose the same kick pattern.
    EXPECT_TRUE (varDeepEquals (of ({{"kickPattern", 5}, {"complexity", 0.5}}, 8.0, 4, 4),
                                of ({{"kickPattern", 1}, {"complexity", 0.5}}, 8.0, 4, 4)));
    // The helper limits -2 to 0 before the generator sees it; a wrap of the negative number would
    // have chosen pattern 2.
    EXPECT_TRUE (varDeepEquals (of ({{"kickPattern", -2}}, 8.0, 4, 4), of ({{"kickPattern", 0}}, 8.0, 4, 4)));
    const auto pattern1 = notesOf (of ({{"kickPattern", 1}, {"complexity", 0.5}}, 4.0, 4, 4));
    EXPECT_EQ (startsOf (pattern1, kick), (std::vector<double>{0, 1.75}));

    // A 6-beat clip: the second bar keeps only grid positions below 6.
    const auto six = notesOf (of ({{"fills", 0.0}}, 6.0, 4, 4));
    // The kick offsets 0 and 2 give 0, 2, 4 and 6, and 6 is dropped because a start must lie below
    // the span.
    EXPECT_EQ (startsOf (six, kick), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ (startsOf (six, snare), (std::vector<double>{1, 3, 5}));
    EXPECT_EQ (startsOf (six, hat).back(), 5.5);

    // 3/4: bars every 3 beats, the fourth offset lands on the next bar's downbeat.
    const auto waltz = notesOf (of ({{"fills", 0.0}}, 6.0, 3, 4));
    EXPECT_EQ (startsOf (waltz, kick), (std::vector<double>{0, 2, 3, 5}));
    // The snare offsets are 1 and 3 whatever the meter. Bar one gives 1 and 3, and bar two,
    // starting at 3, gives 4 and 6. The 3 is therefore the first bar's hit on the second bar's
    // downbeat, and 6 is beyond the clip.
    EXPECT_EQ (startsOf (waltz, snare), (std::vector<double>{1, 3, 4}));
}

TEST (DrummerGenerator, SwingMovesOffBeatEighthsAndFillsEndEachPhrase)
{
    const auto swung = notesOf (generateDrummerNotes (4.0, 4, 4, drummer ({{"swing", 1.0}}), {}));
    const auto hats = startsOf (swung, hat);
    ASSERT_EQ (hats.size(), 8u);
    EXPECT_DOUBLE_EQ (hats[0], 0.0);
    // Full swing moves an off-beat eighth by 0.12 of a beat, so 0.5 becomes 0.62 and 3.5 becomes
    // 3.62, while hats on the beat stay.
    EXPECT_NEAR (hats[1], 0.62, 1e-9);
    EXPECT_NEAR (hats[7], 3.62, 1e-9);

    // With the default of four bars to a phrase, the bar from 12 to 16 is the one that ends it.
    const auto notes = notesOf (generateDrummerNotes (16.0, 4, 4, drummer ({}), {}));
    std::vector<std::pair<double, int>> fill;
    for (const auto& n : notes)
        if (n.start > 15.0 && n.note != hat)
            fill.push_back ({std::round (n.start * 100.0) / 100.0, n.note});
    EXPECT_EQ (fill, (std::vector<std::pair<double, int>>{{15.4, 47}, {15.65, 50}, {15.9, 43}}))
        << "the fourth fill hit at 16.15 lies beyond the clip";
    const auto noFill = notesOf (generateDrummerNotes (16.0, 4, 4, drummer ({{"fills", 0.05}}), {}));
    // At 0.05 the fill is not written at all, and the rest of the clip keeps its number of notes.
    // The default of 0.2 is enough for one.
    EXPECT_EQ (noFill.size(), notes.size() - 3);
}

TEST (DrummerGenerator, TheContextMovesThresholdsAndVelocitiesOnlyWhenActive)
{
    // Every sixteenth at `weight`, the bar's last one at 1 (so the context stays active).
    auto context = [] (double weight, double last)
    {
        // One slot for each sixteenth of the 4/4 bar, so the position 3.5 reads slot 14. Slot 15
        // stands for 3.75, where none of the notes checked below lies, and can therefore keep the
        // context active without touching them.
        juce::Array<juce::var> slots;
        for (int i = 0; i < 16; ++i)
            slots.add (i == 15 ? last : weight);
        return object ({{"slots", slots}});
    };
    // complexity 0.5 against percussion 3.5 at threshold 0.62: weight 1 lowers it by 0.175 to 0.445.
    const auto settings = drummer ({{"complexity", 0.5}, {"contextAmount", 1.0}, {"fills", 0.0}});
    const auto without = generateDrummerNotes (4.0, 4, 4, settings, {});
    EXPECT_TRUE (varDeepEquals (without, generateDrummerNotes (4.0, 4, 4, settings, context (0.0001, 0.0001))))
        << "all slots at most 0.0001: inactive";
    // Full weights with the context switched off must give the same notes as no context at all.
    EXPECT_TRUE (varDeepEquals (without, generateDrummerNotes (4.0, 4, 4, drummer ({{"complexity", 0.5}, {"contextAmount", 1.0}, {"fills", 0.0}, {"contextEnabled", false}}), context (1.0, 1.0))));

    const auto strong = notesOf (generateDrummerNotes (4.0, 4, 4, settings, context (1.0, 1.0)));
    // Complexity 0.5 is below 0.62 but above the lowered 0.445, so the percussion note appears
    // just because of the context.
    EXPECT_EQ (startsOf (strong, 47), (std::vector<double>{3.5}));
    EXPECT_EQ (strong.front().velocity, 127) << "0.805 x 0.95 x 1.5, limited to 1";
    const auto weak = notesOf (generateDrummerNotes (4.0, 4, 4, settings, context (0.0, 1.0)));
    EXPECT_TRUE (startsOf (weak, 47).empty());
    EXPECT_EQ (startsOf (weak, kick).size(), 2u) << "threshold 0: written whatever the context";
    // The product is 0.497, and times 127 that is 63.1, written as 63. Without a context the same
    // kick has velocity 97.
    EXPECT_EQ (weak.front().velocity, 63) << "0.805 x 0.95 x 0.65";
}

// ---------------------------------------------------------------------------

juce::var bassist (std::initializer_list<std::pair<const char*, juce::var>> settings)
{
    return normaliseBassistState (object (settings));
}

// One text per note makes a failed comparison readable. The duration is left out, so a test that
// cares about it checks it separately.
std::vector<juce::String> describe (const juce::var& notes)
{
    std::vector<juce::String> out;
    for (const auto& n : notesOf (notes))
        out.push_back (juce::String (n.note) + "@" + juce::String (n.start) + " v" + juce::String (n.velocity));
    return out;
}

// The beat is a place on the timeline, not in the clip. Pitch classes count semitones from C, so
// root 9 with 9, 0 and 4 is A, C and E.
GeneratorChord chord (double beat, double length, int root, std::vector<int> pitchClasses)
{
    return {beat, length, root, std::move (pitchClasses)};
}

TEST (BassistGenerator, TheDefaultBarWalksTheKeysScale)
{
    const auto notes = generateBassistNotes (4.0, 4, 4, 0, 0, bassist ({}), {}, {}, 0.0, 0.0);
    // At the default density there is a note each half beat. Beats after the first aim at 36 + 7 =
    // 43, half beats at 36 + 2 = 38, and both are in C major.
    EXPECT_EQ (describe (notes), (std::vector<juce::String>{"36@0 v94", "38@0.5 v67", "43@1 v82", "38@1.5 v67", "43@2 v82",
                                                            "38@2.5 v67", "43@3 v82", "38@3.5 v67"}));
    for (const auto& n : notesOf (notes))
        EXPECT_NEAR (n.duration, 0.3155, 1e-12);
}

TEST (BassistGenerator, PitchesAreTheNearestChordOrScaleToneAtOrBelowTheTarget)
{
    // Complexity and density 0: a note on every beat, the downbeat at degree 0,
    // the others at the pattern's on-beat degree (0: 7, 2: 10, 3: 2).
    struct Case
    {
        const char* what;
        int pattern;
        double reg;
        std::vector<GeneratorChord> chords;
        std::vector<int> pitches;
    };
    // The target is the root plus the degree, moved down to the nearest allowed tone. Degree 10
    // from 36 is 46, which C major lacks, so it becomes 45; from 48 it is 58 and becomes 57. Under
    // A minor the root is 45, and degree 2 gives 47, which drops back to 45 although C at 48 is
    // nearer. A chord covers its start but not its end: with length 2, beat 2 already uses the
    // key's scale, 36 + 7 = 43.
    const Case cases[]{
        {"degree 7 in C major", 0, 0.0, {}, {36, 43, 43, 43}},
        {"degree 10 aims at 46, outside the scale", 2, 0.0, {}, {36, 45, 45, 45}},
        {"register 0.5 starts from 48", 2, 0.5, {}, {48, 57, 57, 57}},
        {"A minor chord: degree 7 is 52", 0, 0.0, {chord (0.0, 4.0, 9, {9, 0, 4})}, {45, 52, 52, 52}},
        {"A minor chord: degree 2 aims at B, a semitone off C", 3, 0.0, {chord (0.0, 4.0, 9, {9, 0, 4})}, {45, 45, 45, 45}},
        {"the chord ends at beat 2", 0, 0.0, {chord (0.0, 2.0, 9, {9, 0, 4})}, {45, 52, 43, 43}},
    };
    for (const auto& c : cases)
    {
        const auto state = bassist ({{"complexity", 0.0}, {"rhythmDensity", 0.0}, {"pattern", c.pattern}, {"register", c.reg}});
        std::vector<int> got;
        for (const auto& n : notesOf (generateBassistNotes (4.0, 4, 4, 0, 0, state, c.chords, {}, 0.0, 0.0)))
            got.push_back (n.note);
        EXPECT_EQ (got, c.pitches) << c.what;
    }
}

TEST (BassistGenerator, SwingChordChangesAndTheTimelinePlace)
{
    // Step 0.25: x.5 moves by the whole swing, x.25 and x.75 by half.
    const auto swung = notesOf (generateBassistNotes (1.0, 4, 4, 0, 0,
                                                      bassist ({{"swing", 1.0}, {"rhythmDensity", 1.0}, {"complexity", 1.0}}),
                                                      {}, {}, 0.0, 0.0));
    // Density 1 sets the step to a quarter beat, so one beat holds four notes. The whole swing is
    // 0.12: 0.5 becomes 0.62, while 0.25 and 0.75 move by 0.06 to 0.31 and 0.81.
    ASSERT_EQ (swung.size(), 4u);
    EXPECT_NEAR (swung[1].start, 0.31, 1e-9);
    EXPECT_NEAR (swung[2].start, 0.62, 1e-9);
    EXPECT_NEAR (swung[3].start, 0.81, 1e-9);

    // The clip without chords is the baseline; the counts below are measured against it.
    const auto plain = notesOf (generateBassistNotes (16.0, 4, 4, 0, 0, bassist ({}), {}, {}, 0.0, 0.0));
    auto within = [] (double beat)
    { return notesOf (generateBassistNotes (16.0, 4, 4, 0, 0, bassist ({}), {chord (beat, 2.0, 0, {0, 4, 7})}, {}, 0.0, 0.0)); };
    const auto atSix = within (6.0);
    // Beat 6 lies inside a bar, so the chord change adds a root note there. The regular note on
    // that beat has degree 7, pitch 43, which is a chord tone and stays beside the new 36.
    ASSERT_EQ (atSix.size(), plain.size() + 1);
    int changeNotes = 0;
    for (const auto& n : atSix)
        changeNotes += n.start == 6.0 && n.note == 36 && n.velocity == 90 ? 1 : 0;
    EXPECT_EQ (changeNotes, 1) << "degree 0 at factor 0.88";
    EXPECT_EQ (within (8.0).size(), plain.size()) << "a chord on a bar line adds nothing";

    // The clip starts at timeline beat 4 with 2 beats cut: clip position 6 is beat 8.
    const auto moved = notesOf (generateBassistNotes (16.0, 4, 4, 0, 0, bassist ({}), {chord (8.0, 2.0, 0, {0, 4, 7})}, {},
                                                      4.0, 2.0));
    // Position 6 is timeline beat 4 + 6 - 2 = 8. Taken as a clip position, 8 would be a bar line
    // and add nothing, so the additional note proves that the conversion is made.
    EXPECT_EQ (moved.size(), plain.size() + 1);
}

TEST (BassistGenerator, RepeatsCollapseOnlyWithChords)
{
    // A scale of one tone: every note is a C; a one-bar phrase puts a fill note on top of 3.5.
    const auto state = bassist ({{"phraseBars", 1}});
    // A scale change at beat 0 whose single tone is the root, so whatever degree a note aims at
    // ends on a C.
    const std::vector<GeneratorScaleChange> onlyC{{0.0, 0, {0}}};
    // Starts are compared with a small tolerance, because they may be sums of fractions.
    auto countAt = [] (const juce::var& notes, double start)
    {
        int n = 0;
        for (const auto& note : notesOf (notes))
            n += std::abs (note.start - start) < 1e-9 ? 1 : 0;
        return n;
    };
    // The regular note and the fill note have the same pitch and start, and without chords both
    // are kept. The next call differs just by a chord of the same single tone, and there the two
    // become one.
    EXPECT_EQ (countAt (generateBassistNotes (4.0, 4, 4, 0, 0, state, {}, onlyC, 0.0, 0.0), 3.5), 2);
    EXPECT_EQ (countAt (generateBassistNotes (4.0, 4, 4, 0, 0, state, {chord (0.0, 4.0, 0, {0})}, onlyC, 0.0, 0.0), 3.5), 1);
}

TEST (BassistGenerator, NoStateObjectOrNoLengthGivesNoNotesAtAll)
{
    for (const double span : {0.0, -1.0, std::nan (""), HUGE_VAL})
        EXPECT_TRUE (generateBassistNotes (span, 4, 4, 0, 0, bassist ({}), {}, {}, 0.0, 0.0).isVoid()) << span;
    // Text as the state stands for any non-object passed in without normalising; the result is
    // void, as it is for a useless span.
    EXPECT_TRUE (generateBassistNotes (4.0, 4, 4, 0, 0, juce::var ("x"), {}, {}, 0.0, 0.0).isVoid());
}
} // namespace
