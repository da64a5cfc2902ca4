/*
 * Pins what counts as equal between two juce::var values. Small builders make fresh arrays and
 * objects, a table of pairs is compared in both directions, and two plain tests cover values that
 * share one array or object.
 */
#include "Common/VarDeepEquals.h"

#include <gtest/gtest.h>

#include <limits>

using Virodad::varDeepEquals;

namespace
{
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // DynamicObject is reference counted: the returned var takes hold of it, and it is freed with
    // the last var that refers to it, so nothing here deletes it.
    auto* o = new juce::DynamicObject();

    for (const auto& [name, value] : properties)
        o->setProperty (name, value);

    return juce::var (o);
}

juce::var array (std::initializer_list<juce::var> items)
{
    // Each call makes a new array, so two calls with the same items give equal contents without
    // shared storage, and the comparison has to look inside.
    return juce::Array<juce::var> (items);
}

struct DeepCase
{
    const char* name;
    juce::var a;
    juce::var b;
    bool equal;
};

// The empty fixture only ties the parameter type to the test; each DeepCase becomes a test of its
// own.
class VarDeepEqualsCases : public ::testing::TestWithParam<DeepCase>
{
};

TEST_P (VarDeepEqualsCases, ComparesBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ (varDeepEquals (c.a, c.b), c.equal) << c.name;
    // The swap catches a comparison that walks just the left side's properties: {a} against {a, b}
    // would pass that way round and fail the other.
    EXPECT_EQ (varDeepEquals (c.b, c.a), c.equal) << c.name << " (swapped)";
}

// Numbers compare across types, so 1 equals both 1.0 and true, but 2 is not true. Void is kept
// apart from 0, empty text, an empty array and an empty object. Order counts in objects as well as
// arrays. Infinity needs its own cases because infinity minus infinity is NaN, which a comparison
// by difference would call unequal.
INSTANTIATE_TEST_SUITE_P (
    Values, VarDeepEqualsCases,
    ::testing::Values (
        DeepCase{"void and void", {}, {}, true}, DeepCase{"void and zero", {}, 0, false},
        DeepCase{"void and empty text", {}, "", false}, DeepCase{"int and same double", 1, 1.0, true},
        DeepCase{"two and true", 2, true, false}, DeepCase{"one and true", 1, true, true},
        DeepCase{"texts", "abc", "abc", true}, DeepCase{"different texts", "abc", "abd", false},
        DeepCase{"separate equal arrays", array ({1, "x", array ({2})}), array ({1, "x", array ({2})}), true},
        DeepCase{"arrays differ inside", array ({1, array ({2})}), array ({1, array ({3})}), false},
        DeepCase{"arrays differ in length", array ({1, 2}), array ({1, 2, 3}), false},
        DeepCase{"array order", array ({1, 2}), array ({2, 1}), false},
        DeepCase{"empty array and void", array ({}), {}, false}, DeepCase{"array and number", array ({1}), 1, false},
        DeepCase{"separate equal objects", object ({{"a", 1}, {"b", array ({1})}}),
                 object ({{"a", 1}, {"b", array ({1})}}), true},
        DeepCase{"object property order", object ({{"a", 1}, {"b", 2}}), object ({{"b", 2}, {"a", 1}}), false},
        DeepCase{"object extra property", object ({{"a", 1}}), object ({{"a", 1}, {"b", 2}}), false},
        DeepCase{"object nested difference", object ({{"a", object ({{"x", 1}})}}),
                 object ({{"a", object ({{"x", 2}})}}), false},
        DeepCase{"object and array", object ({}), array ({}), false},
        DeepCase{"object and void", object ({}), {}, false},
        DeepCase{"infinities", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), true},
        DeepCase{"infinities of both signs", std::numeric_limits<double>::infinity(),
                 -std::numeric_limits<double>::infinity(), false},
        DeepCase{"infinity and the largest double", std::numeric_limits<double>::infinity(),
                 std::numeric_limits<double>::max(), false},
        DeepCase{"objects holding infinity", object ({{"0", std::numeric_limits<double>::infinity()}}),
                 object ({{"0", std::numeric_limits<double>::infinity()}}), true}));

TEST (VarDeepEquals, SameArrayOrObjectIsEqual)
{
    const auto shared = array ({object ({{"n", 60}})});
    const juce::var copy = shared; // shares the array
    EXPECT_TRUE (varDeepEquals (shared, copy));

    // Copying a var that holds an object copies the reference, so both sides point at one
    // DynamicObject.
    const auto o = object ({{"k", "v"}});
    EXPECT_TRUE (varDeepEquals (o, juce::var (o)));
}
} // namespace

TEST (VarDeepEquals, SharedValuesAreEqualWithoutAWalk)
{
    juce::Array<juce::var> notes;
    for (int i = 0; i < 3; ++i)
        notes.add (i);
    const juce::var a (notes);
    const juce::var shared = a; // the same array, as copied states hold it
    EXPECT_TRUE (Virodad::varDeepEquals (a, shared));
    // Built from `notes` again, this var has its own array, so setting index 1 to 9 leaves `a` at
    // 0, 1, 2. Changing it through `shared` would alter both sides and they would still be equal.
    juce::var changed (notes);
    changed.getArray()->set (1, 9);
    EXPECT_FALSE (Virodad::varDeepEquals (a, changed));
}
