#include "store/Action.h"

#include "Common/OutOfLineVariant.h"

#include <type_traits>

namespace VirodadStore
{
// Every record must move without throwing, so that moving an action never
// leaves it valueless.
#define VIRODAD_STORE_CHECK_NOTHROW_MOVE(name, label, flags)                                                           \
    static_assert (std::is_nothrow_move_constructible_v<name>, #name " must move without throwing");
VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_CHECK_NOTHROW_MOVE)
#undef VIRODAD_STORE_CHECK_NOTHROW_MOVE

// Records are placed with emplace() at their index, on top of the default
// alternative.
VIRODAD_DEFINE_OUT_OF_LINE_VARIANT (Action, ActionVariant);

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

const ActionUndoInfo& getActionUndoInfo (const Action& action)
{
    return getActionUndoInfo (const_cast<Action&> (action));
}

// Through the non-const view only: the variant instantiates its access chain
// per const-ness.
ActionUndoInfo& getActionUndoInfo (Action& action)
{
    return std::visit ([] (auto& record) -> ActionUndoInfo& { return record.undo; },
                       static_cast<ActionVariant&> (action));
}
} // namespace VirodadStore
