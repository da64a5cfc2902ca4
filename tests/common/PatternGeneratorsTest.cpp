#include "Common/PatternGenerators.h"
#include "Common/VarDeepEquals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using namespace Virodad;

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty (key, value);
    return juce::var (o);
}

struct SettingCase
{
    const char* key;
    juce::var given;
    juce::var expected;
};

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

    for (const auto& notAnObject :
         {juce::var(), juce::var (3), juce::var ("text"), juce::var (juce::Array<juce::var>())})
    {
        const auto settings = sanitizeDrummerSettings (notAnObject);
        ASSERT_TRUE (settings.isObject());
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

TEST (PatternGeneratorSettings, DrummerValuesAreLimited)
{
    expectSanitized (sanitizeDrummerSettings, {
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
    const auto defaults = sanitizeBassistSettings ({});
    const std::pair<const char*, double> expected[] = {
        {"complexity", 0.45}, {"intensity", 0.7}, {"rhythmDensity", 0.5}, {"register", 0.35},
        {"swing", 0.0},       {"fills", 0.2},     {"noteLength", 0.55},   {"feel", 0.0},
        {"style", 0},         {"pattern", 0},     {"phraseBars", 4},
    };
    EXPECT_EQ (defaults.getDynamicObject()->getProperties().size(), (int)std::size (expected));
    for (const auto& [key, value] : expected)
        EXPECT_DOUBLE_EQ ((double)defaults[key], value) << key;

    expectSanitized (sanitizeBassistSettings, {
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
    const auto given = object ({{"complexity", 9.0}, {"kitName", "808 kit"}});
    const auto before = given.clone();

    const auto drummer = sanitizeDrummerSettings (given);
    EXPECT_TRUE (varDeepEquals (given, before));
    EXPECT_NE (drummer.getDynamicObject(), given.getDynamicObject());
    EXPECT_EQ (drummer["kitName"].toString(), "808 kit");
    EXPECT_TRUE (varDeepEquals (sanitizeDrummerSettings (drummer), drummer));

    const auto bassist = sanitizeBassistSettings (given);
    EXPECT_TRUE (varDeepEquals (given, before));
    EXPECT_TRUE (varDeepEquals (sanitizeBassistSettings (bassist), bassist));
}

// ---------------------------------------------------------------------------

struct PlainNote
{
    int note;
    double start;
    double duration;
    int velocity;
};

std::vector<PlainNote> notesOf (const juce::var& notes)
{
    std::vector<PlainNote> result;
    if (const auto* array = notes.getArray())
        for (const auto& n : *array)
            result.push_back ({(int)n["note"], (double)n["start"], (double)n["duration"], (int)n["velocity"]});
    return result;
}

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
    return sanitizeDrummerSettings (object (settings));
}

TEST (DrummerGenerator, NotesAreWellFormedAndInsideTheSpan)
{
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
            EXPECT_GE (n.start, previous); // sorted
            EXPECT_GT (n.duration, 0.0);
            EXPECT_GE (n.velocity, 1);
            EXPECT_LE (n.velocity, 127);
            previous = n.start;
        }
    }
}

TEST (DrummerGenerator, EmptyOrUnusableSpanGivesNoNotes)
{
    for (const double span : {0.0, -4.0, std::nan (""), HUGE_VAL})
    {
        const auto notes = generateDrummerNotes (span, 4, 4, drummer ({}), {});
        ASSERT_TRUE (notes.isArray());
        EXPECT_EQ (notes.size(), 0) << span;
    }
}

TEST (DrummerGenerator, SameInputsGiveSameNotesAndAShorterSpanIsAPrefix)
{
    const auto settings = drummer ({{"complexity", 0.8}, {"swing", 0.4}, {"fills", 0.5}});
    const auto full = generateDrummerNotes (32.0, 4, 4, settings, {});
    EXPECT_TRUE (varDeepEquals (full, generateDrummerNotes (32.0, 4, 4, settings, {})));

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

TEST (DrummerGenerator, FollowsTheMeter)
{
    struct MeterCase
    {
        int numerator, denominator;
        std::vector<double> kicks, snares; // over two bars, fills off
    };
    const MeterCase cases[] = {
        {4, 4, {0, 2, 4, 6}, {1, 3, 5, 7}},
        {3, 4, {0, 2, 3, 5}, {1, 4}},
        {6, 8, {0, 3}, {1.5, 4.5}}, // two pulses of three eighths
        {2, 2, {0, 4}, {2, 6}},     // half-note beats
        {7, 8, {0, 1, 2, 3, 3.5, 4.5, 5.5, 6.5}, {0.5, 1.5, 2.5, 4, 5, 6}},
        {5, 3, {0, 2, 4, 5, 7, 9}, {1, 3, 6, 8}}, // an unknown unit counts as quarters
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator));
        const auto barLength = c.numerator * 4.0 / (c.denominator == 3 ? 4 : c.denominator);
        const auto notes = notesOf (generateDrummerNotes (2 * barLength, c.numerator, c.denominator,
                                                          drummer ({{"fills", 0.0}, {"complexity", 0.2}}), {}));
        const auto kicks = startsOf (notes, kick);
        const auto snares = startsOf (notes, snare);
        ASSERT_EQ (kicks.size(), c.kicks.size());
        for (std::size_t i = 0; i < kicks.size(); ++i)
            EXPECT_DOUBLE_EQ (kicks[i], c.kicks[i]);
        ASSERT_EQ (snares.size(), c.snares.size());
        for (std::size_t i = 0; i < snares.size(); ++i)
            EXPECT_DOUBLE_EQ (snares[i], c.snares[i]);
    }
}

TEST (DrummerGenerator, ComplexitySwingAndIntensityShapeThePattern)
{
    const auto plain = notesOf (generateDrummerNotes (4.0, 4, 4, drummer ({{"fills", 0.0}, {"complexity", 0.2}}), {}));
    EXPECT_EQ (startsOf (plain, hat), (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}));

    const auto busy = notesOf (generateDrummerNotes (4.0, 4, 4, drummer ({{"fills", 0.0}, {"complexity", 0.9}}), {}));
    EXPECT_EQ (startsOf (busy, hat).size(), 16u);
    EXPECT_GT (startsOf (busy, kick).size(), startsOf (plain, kick).size());

    const auto swung = startsOf (
        notesOf (generateDrummerNotes (4.0, 4, 4, drummer ({{"fills", 0.0}, {"complexity", 0.2}, {"swing", 1.0}}), {})),
        hat);
    ASSERT_EQ (swung.size(), 8u);
    EXPECT_DOUBLE_EQ (swung[0], 0.0);  // on the beat
    EXPECT_DOUBLE_EQ (swung[1], 0.75); // the off-beat is late

    auto kickVelocity = [] (double intensity)
    {
        const auto notes = notesOf (generateDrummerNotes (4.0, 4, 4, drummer ({{"intensity", intensity}}), {}));
        return notes.front().note == kick ? notes.front().velocity : -1;
    };
    EXPECT_LT (kickVelocity (0.1), kickVelocity (0.9));
}

TEST (DrummerGenerator, FillsEndEachPhrase)
{
    const auto settings = drummer ({{"fills", 0.25}, {"phraseBars", 2}, {"complexity", 0.2}});
    const auto notes = notesOf (generateDrummerNotes (16.0, 4, 4, settings, {}));

    // The last beat of every second bar is a snare roll without hats.
    for (const double barStart : {0.0, 4.0, 8.0, 12.0})
    {
        const bool fillBar = barStart == 4.0 || barStart == 12.0;
        int lastBeatSnares = 0, lastBeatHats = 0;
        for (const auto& n : notes)
        {
            if (n.start < barStart + 3.0 || n.start >= barStart + 4.0)
                continue;
            lastBeatSnares += n.note == snare ? 1 : 0;
            lastBeatHats += n.note == hat ? 1 : 0;
        }
        EXPECT_EQ (lastBeatSnares, fillBar ? 2 : 1) << barStart;
        EXPECT_EQ (lastBeatHats, fillBar ? 0 : 2) << barStart;
    }
}

TEST (DrummerGenerator, RhythmContextAccentsTheHats)
{
    const auto settings = drummer ({{"fills", 0.0}, {"complexity", 0.2}, {"contextAmount", 1.0}});
    auto context = [] (double weight)
    {
        juce::Array<juce::var> slots;
        for (int i = 0; i < 16; ++i)
            slots.add (i == 0 ? 1.0 : weight);
        return object ({{"slots", slots}});
    };

    const auto without = generateDrummerNotes (4.0, 4, 4, settings, {});
    EXPECT_TRUE (varDeepEquals (without, generateDrummerNotes (4.0, 4, 4, settings, context (1.0))));

    const auto quiet = notesOf (generateDrummerNotes (4.0, 4, 4, settings, context (0.0)));
    const auto loud = notesOf (without);
    ASSERT_EQ (quiet.size(), loud.size());
    for (std::size_t i = 0; i < quiet.size(); ++i)
    {
        const bool dampedHat = quiet[i].note == hat && quiet[i].start > 0.0;
        if (dampedHat)
            EXPECT_LT (quiet[i].velocity, loud[i].velocity) << quiet[i].start;
        else
            EXPECT_EQ (quiet[i].velocity, loud[i].velocity) << quiet[i].start;
    }

    // A context of the wrong shape is ignored.
    EXPECT_TRUE (varDeepEquals (without, generateDrummerNotes (4.0, 4, 4, settings, object ({{"slots", 1}}))));
}

// ---------------------------------------------------------------------------

juce::var bassist (std::initializer_list<std::pair<const char*, juce::var>> settings)
{
    return sanitizeBassistSettings (object (settings));
}

TEST (BassistGenerator, PlaysTheScaleRootWithinTheRegister)
{
    struct RegisterCase
    {
        double reg;
        int lowest;
    };
    for (const auto& c : {RegisterCase{0.0, 28}, RegisterCase{0.5, 40}, RegisterCase{1.0, 52}})
    {
        SCOPED_TRACE (c.reg);
        const auto notes =
            notesOf (generateBassistNotes (8.0, 4, 4, 9, 1, bassist ({{"register", c.reg}}), {}, {}, 0.0, 0.0));
        ASSERT_EQ (notes.size(), 8u); // one a beat at the default density
        for (const auto& n : notes)
        {
            EXPECT_EQ (n.note % 12, 9);
            EXPECT_GE (n.note, c.lowest);
            EXPECT_LT (n.note, c.lowest + 12);
        }
    }
}

TEST (BassistGenerator, DensityAndMeterSetTheGrid)
{
    struct GridCase
    {
        double density;
        int numerator, denominator;
        std::size_t notesInTwelveBeats;
    };
    const GridCase cases[] = {
        {0.1, 4, 4, 3}, {0.5, 4, 4, 12}, {0.9, 4, 4, 24}, {0.1, 3, 4, 4}, {0.5, 6, 8, 24}, {0.1, 6, 8, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.density) + " " + juce::String (c.numerator) + "/" + juce::String (c.denominator));
        const auto notes = notesOf (generateBassistNotes (12.0, c.numerator, c.denominator, 0, 0,
                                                          bassist ({{"rhythmDensity", c.density}}), {}, {}, 0.0, 0.0));
        EXPECT_EQ (notes.size(), c.notesInTwelveBeats);
        for (const auto& n : notes)
            EXPECT_LE (n.start + n.duration, 12.0 + 1e-9);
    }
}

TEST (BassistGenerator, FollowsChordsAtTheClipsPlaceOnTheTimeline)
{
    // C major project; scale change to D at beat 16; chords G/B at 6..8 and F at 10..12.
    const std::vector<GeneratorScaleChange> scales = {{16.0, 2, "major"}};
    const std::vector<GeneratorChord> chords = {{6.0, 2.0, 7, "maj", 11, 0}, {10.0, 2.0, 5, "maj", -1, 0}};
    const auto settings = bassist ({{"rhythmDensity", 0.1}}); // one note a bar, plus every change

    // The clip starts at beat 4 and shows its content from offset 0: content t is beat 4 + t.
    const auto notes = notesOf (generateBassistNotes (16.0, 4, 4, 0, 0, settings, scales, chords, 4.0, 0.0));
    std::vector<std::pair<double, int>> heard;
    for (const auto& n : notes)
        heard.push_back ({n.start, n.note % 12});

    const std::vector<std::pair<double, int>> expected = {
        {0.0, 0}, {2.0, 11}, {4.0, 0}, {6.0, 5}, {8.0, 0}, {12.0, 2},
    };
    EXPECT_EQ (heard, expected);

    // With an offset of 2 the content is shifted: content t is beat 2 + t.
    const auto shifted = notesOf (generateBassistNotes (16.0, 4, 4, 0, 0, settings, scales, chords, 4.0, 2.0));
    std::set<double> starts;
    for (const auto& n : shifted)
        starts.insert (n.start);
    EXPECT_TRUE (starts.count (4.0) && starts.count (6.0) && starts.count (8.0) && starts.count (14.0));

    EXPECT_TRUE (varDeepEquals (generateBassistNotes (16.0, 4, 4, 0, 0, settings, scales, chords, 4.0, 0.0),
                                generateBassistNotes (16.0, 4, 4, 0, 0, settings, scales, chords, 4.0, 0.0)));
}

TEST (BassistGenerator, EmptyOrUnusableSpanGivesNoNotes)
{
    for (const double span : {0.0, -1.0, std::nan ("")})
        EXPECT_EQ (generateBassistNotes (span, 4, 4, 0, 0, bassist ({}), {}, {}, 0.0, 0.0).size(), 0) << span;
}
} // namespace
