/*
 * Copies a filled record into a temporary Action and passes that to the store, through a generic
 * template and a named function per action kind, both generated from the action-kind list.
 */
#include "store/dispatch/TypedDispatch.h"

#include "store/Action.h"
#include "store/StateStore.h"

namespace VirodadStore
{
template <typename Kind>
requires isActionKind<Kind>
void dispatchTypedAction (StateStore& store, const Kind& record)
{
    // The temporary copy dies with this scope, also when dispatch throws.
    const Action action (record);
    store.dispatch (action);
}

// The explicit instantiation lets other files link to the template, whose body is here. The name
// is pasted on: StopAction gives dispatchStopAction.
#define VIRODAD_STORE_DEFINE_TYPED_DISPATCH(name, label, flags)                                                        \
    template void dispatchTypedAction<name> (StateStore&, const name&);                                                \
    void dispatch##name (StateStore& store, const name& record)                                                        \
    {                                                                                                                  \
        dispatchTypedAction (store, record);                                                                           \
    }
VIRODAD_STORE_ACTION_KINDS (VIRODAD_STORE_DEFINE_TYPED_DISPATCH)
#undef VIRODAD_STORE_DEFINE_TYPED_DISPATCH
} // namespace VirodadStore
