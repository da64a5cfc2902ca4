/*
 * Exercises how command sets hand their actions to the live registry, and how ids and key presses
 * are turned into an action's answer. Each test creates the registry first and then its sets: a
 * set built with true publishes its commands there, one built with false keeps them to itself.
 * Small counting actions with a fixed answer let a test see both the reported result and which
 * actions ran. A set can run its own commands without a registry, but needs one for ids it does
 * not hold.
 */
#include "widgets/CommandSet.h"

#include <gtest/gtest.h>

namespace
{
using Virodad::CommandRegistry;
using Virodad::CommandSet;
using K = juce::KeyPress;

// The returned action ignores its argument, counts the call if a counter is given, and returns the
// same value on every call. The counter is kept as a bare pointer, so it must outlive any set that
// can still run the action.
CommandSet::Action answering (juce::var value, int* calls = nullptr)
{
    return [value, calls] (const juce::var&)
    {
        if (calls != nullptr)
            ++*calls;
        return value;
    };
}

TEST (CommandRegistry, ResultsFollowTheActionsAnswer)
{
    CommandRegistry registry;
    CommandSet set (true);
    struct Case
    {
        const char* id;
        juce::var answer;
        // Only a boolean false means failure. Void, the number 0 and the text "no" all count as
        // success, so the result must not come from converting the answer to bool.
        bool succeeded;
    };
    for (const auto& c : {Case{"a.void", juce::var(), true}, Case{"a.false", juce::var (false), false},
                          Case{"a.true", juce::var (true), true}, Case{"a.number", juce::var (0), true},
                          Case{"a.text", juce::var ("no"), true}})
        set.add ({c.id, c.id, "Test"}, {}, answering (c.answer));
    for (const auto& c : {Case{"a.void", juce::var(), true}, Case{"a.false", juce::var (false), false},
                          Case{"a.true", juce::var (true), true}, Case{"a.number", juce::var (0), true},
                          Case{"a.text", juce::var ("no"), true}})
    {
        EXPECT_EQ (registry.execute (c.id).succeeded, c.succeeded) << c.id;
        EXPECT_EQ (set.execute (c.id).succeeded, c.succeeded) << c.id;
    }
    const auto unknown = registry.execute ("no.such");
    EXPECT_FALSE (unknown.succeeded);
    EXPECT_TRUE (unknown.value.isVoid());
    EXPECT_EQ (registry.listCommands().size(), 5u);
    EXPECT_EQ (registry.listCommands().front().id, "a.false"); // ascending ids
}

TEST (CommandRegistry, KeysResolveInTwoPassesAndTravelOnWhenRefused)
{
    CommandRegistry registry;
    CommandSet set (true);
    int disabledCalls = 0, refusedCalls = 0, takenCalls = 0, priorityCalls = 0;
    // Three commands share the key p. The press passes over the disabled one without calling it,
    // calls the second, takes its false as a refusal and goes on to the third, whose void answer
    // ends the search.
    set.add ({"x.disabled", "", ""}, {K ('p', juce::ModifierKeys(), 0)}, answering ({}, &disabledCalls), [] { return false; });
    set.add ({"x.refuses", "", ""}, {K ('p', juce::ModifierKeys(), 0)}, answering (false, &refusedCalls));
    set.add ({"x.takes", "", ""}, {K ('p', juce::ModifierKeys(), 0)}, answering ({}, &takenCalls));
    set.add ({"x.priority", "", ""}, {}, answering ({}, &priorityCalls));
    // The final true makes this a priority binding, which is matched when handleKeyPress gets 0 as
    // its second argument. The plain p bindings are not matched in that pass.
    set.addKeyBinding (K ('n', juce::ModifierKeys::commandModifier, 0), "x.priority", {}, true);
    set.addKeyBinding (K ('q', juce::ModifierKeys(), 0), "no.such");

    EXPECT_TRUE (set.handleKeyPress (K ('P', juce::ModifierKeys(), 0), 1)); // "P" and "p" match
    EXPECT_EQ (disabledCalls, 0);
    EXPECT_EQ (refusedCalls, 1);
    EXPECT_EQ (takenCalls, 1);
    EXPECT_FALSE (set.handleKeyPress (K ('p', juce::ModifierKeys::shiftModifier, 0), 2)); // modifiers must be identical
    EXPECT_FALSE (set.handleKeyPress (K ('q', juce::ModifierKeys(), 0), 2));

    const K ctrlN ('n', juce::ModifierKeys::commandModifier, 0);
    EXPECT_FALSE (set.handleKeyPress (ctrlN, 1)); // a priority binding is not in the second pass
    EXPECT_TRUE (set.handleKeyPress (ctrlN, 0));
    EXPECT_FALSE (set.handleKeyPress (K ('p', juce::ModifierKeys(), 0), 0));
    EXPECT_EQ (priorityCalls, 1);
}

TEST (CommandRegistry, TheLastRegistrationWinsAndEachSetRemovesOnlyItsOwn)
{
    CommandRegistry registry;
    int first = 0, second = 0;
    auto a = std::make_unique<CommandSet> (true);
    a->add ({"same.id", "A", ""}, {}, answering ({}, &first));
    auto b = std::make_unique<CommandSet> (true);
    b->add ({"same.id", "B", ""}, {}, answering ({}, &second));
    registry.execute ("same.id");
    EXPECT_EQ (second, 1);
    // Destroying the older set must not take away the id, because the newer set's registration now
    // holds it.
    a.reset();
    EXPECT_TRUE (registry.contains ("same.id"));
    registry.execute ("same.id");
    EXPECT_EQ (second, 2);

    auto c = std::make_unique<CommandSet> (true);
    c->add ({"other.id", "C", ""}, {}, answering ({}));
    b.reset();
    EXPECT_FALSE (registry.contains ("same.id"));
    EXPECT_TRUE (registry.contains ("other.id"));

    // A set that does not publish stays invisible to the registry.
    CommandSet local (false);
    local.add ({"local.id", "L", ""}, {}, answering ({}));
    EXPECT_FALSE (registry.contains ("local.id"));
    EXPECT_TRUE (local.execute ("local.id").succeeded);
}

TEST (CommandRegistry, SetsOutliveTheirRegistryAndBindingsWithoutALocalEntryThenFail)
{
    auto registry = std::make_unique<CommandRegistry>();
    CommandSet main (true), floating (false);
    int runs = 0;
    main.add ({"t.play", "Play", "Transport"}, {K (K::spaceKey, juce::ModifierKeys(), 0)}, answering ({}, &runs));
    // This set has a binding but no command of that id, so the press reaches main's action through
    // the registry. Once the registry is gone the same press is not handled, while main still
    // finds its own entry.
    floating.addKeyBinding (K (K::spaceKey, juce::ModifierKeys(), 0), "t.play");
    EXPECT_TRUE (floating.handleKeyPress (K (K::spaceKey, juce::ModifierKeys(), 0)));
    EXPECT_EQ (runs, 1);
    registry.reset();
    EXPECT_EQ (CommandRegistry::instance(), nullptr);
    EXPECT_FALSE (floating.handleKeyPress (K (K::spaceKey, juce::ModifierKeys(), 0)));
    EXPECT_TRUE (main.handleKeyPress (K (K::spaceKey, juce::ModifierKeys(), 0)));
    EXPECT_EQ (runs, 2);

    // Dropping the bindings leaves the command registered in the set.
    main.removeBindingsFor ("t.play");
    EXPECT_TRUE (main.getBindings().empty());
    EXPECT_EQ (main.getCommands().size(), 1u);
}
} // namespace
