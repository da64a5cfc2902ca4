#include "store/Action.h"

#include <type_traits>

namespace VirodadStore
{
// Every record must move without throwing, so that moving an action never
// leaves it valueless.
#define VIRODAD_STORE_CHECK_NOTHROW_MOVE(name, label, flags)                                                           \
    static_assert (std::is_nothrow_move_constructible_v<name>, #name " must move without throwing");
VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_CHECK_NOTHROW_MOVE)
#undef VIRODAD_STORE_CHECK_NOTHROW_MOVE

// Records are placed with emplace() on top of the default alternative: the
// variant's own copy and in-place constructors recurse through every
// alternative before the target one, which for 201 of them means tens of
// thousands of instantiations with very long names.
Action::Action() noexcept = default;

#define VIRODAD_STORE_ACTION_CONSTRUCTORS(name, label, flags)                                                          \
    Action::Action (const name& record)                                                                                \
    {                                                                                                                  \
        emplace<actionKindIndex<name>> (record);                                                                       \
    }                                                                                                                  \
    Action::Action (name&& record) noexcept                                                                            \
    {                                                                                                                  \
        emplace<actionKindIndex<name>> (std::move (record));                                                           \
    }
VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_ACTION_CONSTRUCTORS)
#undef VIRODAD_STORE_ACTION_CONSTRUCTORS

namespace
{
struct EmptiesTheAction
{
};

struct ThrowsOnConversion
{
    [[noreturn]] operator SetBpmAction() const { throw EmptiesTheAction(); }
};
} // namespace

// Every access below goes through a non-const view, read-only where the
// action is const: the variant instantiates its access chain per const-ness,
// and one chain is already more code than everything else here.
static ActionVariant& mutableView (const Action& action)
{
    return const_cast<Action&> (action);
}

// Copies of a valueless action are valueless, as with a plain variant. A
// failed emplace is the only way to get there without the variant's own
// assignment.
void Action::becomeValueless() noexcept
{
    try
    {
        emplace<0> (ThrowsOnConversion());
    }
    catch (const EmptiesTheAction&)
    {
    }
}

void Action::copyFrom (const Action& other)
{
    if (other.valueless_by_exception())
        becomeValueless();
    else
        std::visit ([this] (auto& record) { emplace<std::remove_cvref_t<decltype (record)>> (std::as_const (record)); },
                    mutableView (other));
}

void Action::moveFrom (Action& other) noexcept
{
    if (other.valueless_by_exception())
        becomeValueless();
    else
        std::visit ([this] (auto& record) { emplace<std::remove_cvref_t<decltype (record)>> (std::move (record)); },
                    mutableView (other));
}

Action::Action (const Action& other) : ActionVariant()
{
    copyFrom (other);
}

Action::Action (Action&& other) noexcept : ActionVariant()
{
    moveFrom (other);
}

Action& Action::operator= (const Action& other)
{
    // Through a copy, so that a throwing copy leaves this action as it was.
    if (this != &other)
    {
        Action copy (other);
        moveFrom (copy);
    }

    return *this;
}

Action& Action::operator= (Action&& other) noexcept
{
    if (this != &other)
        moveFrom (other);

    return *this;
}

Action::~Action() = default;

const ActionUndoInfo& getActionUndoInfo (const Action& action)
{
    return getActionUndoInfo (const_cast<Action&> (action));
}

ActionUndoInfo& getActionUndoInfo (Action& action)
{
    return std::visit ([] (auto& record) -> ActionUndoInfo& { return record.undo; }, mutableView (action));
}
} // namespace VirodadStore
