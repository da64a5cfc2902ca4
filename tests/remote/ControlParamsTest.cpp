/*
 * Checks the small readers that turn loose JSON parameters into plain values, mostly as tables of
 * input and expected result. Kind and switch readers refuse a bad value through their return
 * value, while the note list reader drops or corrects what it cannot use and still returns an
 * array.
 */
#include "remote/ControlParams.h"
#include "remote/ControlSnapshots.h"

#include <gtest/gtest.h>

// The kind names and note lists that many commands read the same way.
namespace
{
using namespace Virodad;

TEST (ControlParams, KindNamesAndNumbers)
{
    struct Case
    {
        const char* json; // a params value; "null" stands for an absent kind
        bool trackOk;
        int track;
        bool clipOk;
        int clip;
    };
    // Track and clip kinds have separate numberings: "drums" is 2 for a track but 3 for a clip,
    // "bus" is only a track kind and "automation" only a clip kind. An absent kind means 0,
    // numbers must lie in 0 to 3, and an empty text is an error, not an absent kind.
    const Case cases[] = {
        {"null", true, 0, true, 0},
        {R"(" Drums ")", true, 2, true, 3},
        {R"("AUDIO")", true, 1, true, 1},
        {R"("midi")", true, 0, true, 0},
        {R"("bus")", true, 3, false, 0},
        {R"("automation")", false, 0, true, 2},
        {"3", true, 3, true, 3},
        {"4", false, 0, false, 0},
        {"-1", false, 0, false, 0},
        {"true", false, 0, false, 0},
        {R"("")", false, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        const auto value = juce::JSON::fromString (c.json);
        // No kind has the value -7, so a reader that reports success without writing its result is
        // caught.
        int track = -7, clip = -7;
        EXPECT_EQ (parseTrackKind (value, track), c.trackOk) << c.json;
        EXPECT_EQ (parseContentKind (value, clip), c.clipOk) << c.json;
        if (c.trackOk)
        {
            EXPECT_EQ (track, c.track) << c.json;
        }
        if (c.clipOk)
        {
            EXPECT_EQ (clip, c.clip) << c.json;
        }
    }
}

// Switch commands take "value" only as a JSON boolean.
TEST (ControlParams, BoolValueIsAJsonBooleanOnly)
{
    struct Case
    {
        const char* json;
        bool ok;
        bool value;
    };
    const Case cases[] = {
        {R"({"value": true})", true, true},
        {R"({"value": false})", true, false},
        {R"({"value": 1})", false, false},
        {R"({"value": "true"})", false, false},
        {R"({"other": true})", false, false},
        {"true", false, false},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected value, so a result that was never written fails
        // the check below.
        bool out = ! c.value;
        EXPECT_EQ (readBoolValueParam (juce::JSON::fromString (c.json), out), c.ok) << c.json;
        if (c.ok)
        {
            EXPECT_EQ (out, c.value) << c.json;
        }
    }
}

TEST (ControlParams, NoteListsAreLimitedAndDefaulted)
{
    // Five entries give three notes, since 5 and "x" are not objects. Velocity 0 rises to 1 and
    // duration 0.01 to 0.03125, while note 300 falls to 127 and pan -3 is held at -1.0. The empty
    // object becomes a note made of defaults.
    const auto notes = normaliseNoteList (juce::JSON::parse (
        R"([{"note": 64, "velocity": 0, "duration": 0.01}, 5, "x",
            {"note": 300, "velocity": 400, "start": -2, "pan": -3},
            {}])"));
    ASSERT_TRUE (notes.isArray());
    EXPECT_EQ (juce::JSON::toString (notes, true),
               R"([{"note": 64, "velocity": 1, "start": 0.0, "duration": 0.03125, "pan": 0.0}, )"
               R"({"note": 127, "velocity": 127, "start": 0.0, "duration": 1.0, "pan": -1.0}, )"
               R"({"note": 60, "velocity": 100, "start": 0.0, "duration": 1.0, "pan": 0.0}])");
    EXPECT_EQ (normaliseNoteList (juce::JSON::parse (R"({"note": 60})")).size(), 0);
    EXPECT_TRUE (normaliseNoteList (juce::var()).isArray());
}
} // namespace

namespace
{
TEST (ControlParams, UnsetSentinelsAndConstantMeters)
{
    // The match with -1 has a small tolerance on both sides: a distance of 9e-10 still counts as
    // unset, 1e-8 does not.
    const std::pair<double, bool> values[] = {{-1.0, true}, {-1.0 + 5e-10, true}, {-1.0 - 9e-10, true},
                                              {-1.0 + 1e-8, false}, {0.0, false}, {1.0, false}, {-2.0, false}};
    for (const auto& [value, unset] : values)
        EXPECT_EQ (Virodad::isUnsetSentinel (value), unset) << value;

    Virodad::MeterMap map;
    EXPECT_TRUE (Virodad::isConstantMeterMap (map)) << "one point";
    map.setPoints ({{0, 3, 4, 0}, {8, 7, 8, 0}});
    // Makes sure both points were kept, since a map reduced to one point would count as constant.
    ASSERT_EQ (map.getPoints().size(), 2u);
    EXPECT_FALSE (Virodad::isConstantMeterMap (map));
}
} // namespace
