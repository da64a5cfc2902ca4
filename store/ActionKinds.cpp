/*
 * Builds a compile-time table of facts, one entry per kind in the VIRODAD_STORE_ACTION_KINDS list,
 * and answers look-ups against it. A look-up by variant index goes through getActionKindFacts,
 * which does the range check, while one that starts from an Action first passes checkedIndex. The
 * order of the list must therefore match the order of the variant's alternatives.
 */
#include "store/ActionKinds.h"

#include "store/Action.h"

#include <array>
#include <stdexcept>

namespace VirodadStore
{
namespace
{
// Flag words of the kind list.
constexpr unsigned NoFlags = 0;
constexpr unsigned Undo = 1;
constexpr unsigned Merge = 2;
constexpr unsigned Local = 4;

// Flags combine by bitwise or: Undo | Merge is 3, which sets recordsUndo and mergeable and leaves
// localOnly false.
constexpr ActionKindFacts makeFacts (std::string_view name, std::string_view label, unsigned flags)
{
    return {name, label, (flags & Undo) != 0, (flags & Merge) != 0, (flags & Local) != 0};
}

#define VIRODAD_STORE_ACTION_FACTS(name, label, flags) makeFacts (#name, label, flags),
constexpr std::array<ActionKindFacts, actionKindCount> kindFacts{
    {VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_ACTION_FACTS)}};
#undef VIRODAD_STORE_ACTION_FACTS

constexpr std::size_t countKinds (bool ActionKindFacts::*flag)
{
    std::size_t n = 0;

    for (const auto& facts : kindFacts)
        n += (facts.*flag) ? 1 : 0;

    return n;
}

// The class sizes the store and the collaboration layer are built around.
static_assert (actionKindCount - countKinds (&ActionKindFacts::recordsUndo) == 49);
static_assert (countKinds (&ActionKindFacts::mergeable) == 43);
static_assert (countKinds (&ActionKindFacts::localOnly) == 35);

std::size_t checkedIndex (const Action& action)
{
    // A valueless variant reports variant_npos as its index, which would otherwise surface as
    // std::out_of_range from the table look-up.
    if (action.valueless_by_exception())
        throw std::bad_variant_access();

    return action.index();
}
} // namespace

const ActionKindFacts& getActionKindFacts (std::size_t kindIndex)
{
    if (kindIndex >= kindFacts.size())
        throw std::out_of_range ("action kind index out of range");

    return kindFacts[kindIndex];
}

std::string_view getActionKindName (std::size_t kindIndex)
{
    return getActionKindFacts (kindIndex).name;
}

bool isLocalOnlyActionKind (std::size_t kindIndex)
{
    return getActionKindFacts (kindIndex).localOnly;
}

std::optional<std::size_t> findActionKindIndex (std::string_view name) noexcept
{
    for (std::size_t i = 0; i < kindFacts.size(); ++i)
        if (kindFacts[i].name == name)
            return i;

    return std::nullopt;
}

ActionUndoInfo makeActionUndoInfoForKind (std::size_t kindIndex)
{
    const auto& facts = getActionKindFacts (kindIndex);
    const auto label = juce::String (juce::CharPointer_UTF8 (facts.undoLabel.data()), facts.undoLabel.size());
    return makeActionUndoInfo (label, facts.recordsUndo, facts.mergeable);
}

juce::String getActionTypeName (const Action& action)
{
    const auto name = getActionKindName (checkedIndex (action));
    return juce::String (juce::CharPointer_UTF8 (name.data()), name.size());
}

bool isLocalOnlyAction (const Action& action)
{
    return isLocalOnlyActionKind (checkedIndex (action));
}
} // namespace VirodadStore
